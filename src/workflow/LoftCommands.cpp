/*
 * Edits the loft layers of a design, and the primitives inside them, through positions in
 * DrawnLayers. New layers are appended whatever their height, so code that needs height order
 * scans the list or sorts a separate list of positions. Positions are checked by Valid, directly
 * or through SelectedLayer and PrimitiveAt, before an element is touched. The pointers these
 * lookups return lead into the vectors themselves, so they must not be kept across an append or an
 * erase.
 */
#include "workflow/LoftCommands.h"

#include "files/FileNames.h"
#include "model/NumberFormat.h"
#include "model/Numeric.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

namespace Kelmora::Services::LoftCommands {

using Models::CeramicModel;
using Models::DrawnCrossSection;

std::optional<long long> ParseWholeNumber(std::string_view text) { return ParseTypedWhole(text); }

namespace {

// A defined member by name or number; a number without a member is refused.
template <class E>
std::optional<E> ParseDefinedMember(std::string_view text) {
    const auto v = Models::ParseEnum<E>(TrimWhite(text));
    if (!v) return std::nullopt;
    for (const auto& m : Models::EnumMembers<E>())
        if (m.Value == *v) return v;
    return std::nullopt;
}

bool Valid(const CeramicModel& m, int i) { return i >= 0 && static_cast<size_t>(i) < m.DrawnLayers.size(); }

}  // namespace

DrawnCrossSection* SelectedLayer(CeramicModel& m, int selected) {
    return Valid(m, selected) ? &m.DrawnLayers[static_cast<size_t>(selected)] : nullptr;
}
const DrawnCrossSection* SelectedLayer(const CeramicModel& m, int selected) {
    return Valid(m, selected) ? &m.DrawnLayers[static_cast<size_t>(selected)] : nullptr;
}

std::optional<int> ParseLayerHeight(std::string_view text) {
    auto v = ParseWholeNumber(text);
    if (!v) return std::nullopt;
    // Clamped while still a long long, so 5000000000 becomes 100 instead of wrapping in the
    // narrowing to int; -5 becomes 0.
    return static_cast<int>(std::clamp<long long>(*v, 0, 100));
}

DrawnCrossSection SeedCircleLayer(double heightRatio) {
    DrawnCrossSection layer;
    layer.HeightRatio = heightRatio;
    layer.Points.reserve(16);
    for (int i = 0; i < 16; ++i) {
        // Steps of 22.5 degrees: i = 4 gives about (0, 0.7). The loop stops at 15, so the first
        // point is not repeated at the end.
        const double a = TwoPi * i / 16.0;
        layer.Points.push_back({0.7 * std::cos(a), 0.7 * std::sin(a)});
    }
    return layer;
}

bool AddLayer(CeramicModel& m, int& selected) {
    double h = 1.0;
    if (!m.DrawnLayers.empty()) {
        double top = m.DrawnLayers.front().HeightRatio;
        // The list is not in height order, so the top has to be searched for.
        for (const auto& l : m.DrawnLayers) top = std::max(top, l.HeightRatio);
        // Repeated adds close in on 1: a top of 0.5 is followed by 0.75, 0.875, 0.9375 and
        // 0.96875, and then by 1, because 0.96875 is no longer below 0.95.
        if (top < 0.95) h = std::min((top + 1) / 2, 1.0);
    }
    m.DrawnLayers.push_back(SeedCircleLayer(h));
    selected = static_cast<int>(m.DrawnLayers.size()) - 1;
    return true;
}

bool DuplicateActiveLayer(CeramicModel& m, int& selected) {
    const DrawnCrossSection* src = SelectedLayer(m, selected);
    if (!src) return false;
    // Stands for the ceiling when no layer lies above. A source at 0.2 with the next layer at 0.6
    // puts the copy at 0.4; with nothing above, the copy goes to 0.6.
    double next = 1.0;
    for (const auto& l : m.DrawnLayers)
        if (&l != src && l.HeightRatio > src->HeightRatio && l.HeightRatio < next) next = l.HeightRatio;
    double h = (src->HeightRatio + next) / 2;
    // With almost no room above, the copy goes 0.05 higher instead, even if that passes the
    // neighbour: 0.5 below 0.501 gives 0.55. A source at 1 gets its copy at 1 as well.
    if (h <= src->HeightRatio + 0.001) h = std::min(src->HeightRatio + 0.05, 1.0);
    DrawnCrossSection copy;
    copy.HeightRatio = std::clamp(h, 0.0, 1.0);
    copy.Mode = src->Mode;
    copy.Style = src->Style;
    copy.Scale = src->Scale;
    copy.Points = src->Points;  // primitives are not copied
    m.DrawnLayers.push_back(std::move(copy));  // src may dangle from here on
    selected = static_cast<int>(m.DrawnLayers.size()) - 1;
    return true;
}

bool MoveLayer(CeramicModel& m, int index, int heightPercent) {
    DrawnCrossSection* layer = SelectedLayer(m, index);
    if (!layer) return false;
    layer->HeightRatio = std::clamp(heightPercent / 100.0, 0.0, 1.0);
    return true;
}

bool DeleteLayer(CeramicModel& m, int& selected, int index) {
    if (!Valid(m, index)) return false;
    m.DrawnLayers.erase(m.DrawnLayers.begin() + index);
    const int count = static_cast<int>(m.DrawnLayers.size());
    // With three layers and selection 2, deleting one moves the selection to 1.
    if (selected >= count) selected = count - 1;
    return true;
}

void EnsureLoftLayers(CeramicModel& m, int& selected) {
    // Two or more layers are left as they are, whatever their heights. A single layer at 0.5 gets
    // both circles and ends up as one of three; a single layer at 0 gets only the top one.
    if (m.Mode != Models::ModelingMode::Loft || m.DrawnLayers.size() >= 2) return;
    const bool hasBottom = std::any_of(m.DrawnLayers.begin(), m.DrawnLayers.end(),
                                       [](const auto& l) { return l.HeightRatio < 0.05; });
    const bool hasTop = std::any_of(m.DrawnLayers.begin(), m.DrawnLayers.end(),
                                    [](const auto& l) { return l.HeightRatio > 0.95; });
    // Appended, not inserted, so existing positions and the selection stay valid. The bottom layer
    // can therefore come after a higher one in the list.
    if (!hasBottom) m.DrawnLayers.push_back(SeedCircleLayer(0.0));
    if (!hasTop) m.DrawnLayers.push_back(SeedCircleLayer(1.0));
    if (selected < 0 && !m.DrawnLayers.empty()) selected = 0;
}

const DrawnCrossSection* GetAdjacentLayer(const CeramicModel& m, int selected, bool below) {
    if (m.Mode != Models::ModelingMode::Loft) return nullptr;
    const DrawnCrossSection* cur = SelectedLayer(m, selected);
    if (!cur) return nullptr;
    const DrawnCrossSection* best = nullptr;
    for (const auto& l : m.DrawnLayers) {
        if (&l == cur) continue;
        // Layers at the same height as the selected one are skipped, unlike in
        // ResolveAdjacentLayer, where they count as places. The negated comparisons also skip a
        // height that is NaN.
        if (below ? !(l.HeightRatio < cur->HeightRatio) : !(l.HeightRatio > cur->HeightRatio)) continue;
        // The comparison is strict, so among equally near layers the first in the list wins.
        if (!best || (below ? l.HeightRatio > best->HeightRatio : l.HeightRatio < best->HeightRatio)) best = &l;
    }
    return best;
}

std::vector<int> LayersHighestFirst(const CeramicModel& m) {
    std::vector<int> order(m.DrawnLayers.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m.DrawnLayers[static_cast<size_t>(a)].HeightRatio > m.DrawnLayers[static_cast<size_t>(b)].HeightRatio;
    });
    return order;
}

const DrawnCrossSection* ResolveAdjacentLayer(const CeramicModel& m, int index, int offset) {
    if (!Valid(m, index)) return nullptr;
    std::vector<int> order(m.DrawnLayers.size());
    std::iota(order.begin(), order.end(), 0);
    // Sorts positions, not layers: heights 1, 0 and 0.5 give the order 1, 2, 0. From index 2,
    // offset 1 then leads to layer 0 and offset -1 to layer 1.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m.DrawnLayers[static_cast<size_t>(a)].HeightRatio < m.DrawnLayers[static_cast<size_t>(b)].HeightRatio;
    });
    const auto at = std::find(order.begin(), order.end(), index) - order.begin();
    // Added as long long, so a very large offset cannot overflow before the range test.
    const long long j = static_cast<long long>(at) + offset;
    if (j < 0 || j >= static_cast<long long>(order.size())) return nullptr;
    return &m.DrawnLayers[static_cast<size_t>(order[static_cast<size_t>(j)])];
}

int SelectionForLoadedModel(const CeramicModel& m) { return m.DrawnLayers.empty() ? -1 : 0; }

// Rounding matters because 0.29 * 100 comes out just under 29 in floating point, and a plain cast
// would show 28.
int HeightPercent(double heightRatio) { return RoundToInt(heightRatio * 100); }

std::optional<Models::LoftingMode> ParseLoftingMode(std::string_view text) {
    return ParseDefinedMember<Models::LoftingMode>(text);
}

std::optional<Models::LoftPrimitiveShape> ParsePrimitiveShape(std::string_view text) {
    return ParseDefinedMember<Models::LoftPrimitiveShape>(text);
}

std::optional<double> ParseInvariantNumber(std::string_view text) { return ParseTypedNumber(text); }

bool SetLoftSmoothness(CeramicModel& m, std::string_view text) {
    auto v = ParseInvariantNumber(text);
    if (!v) return false;
    m.LoftSmoothness = std::clamp(*v, 0.0, 1.0);
    return true;
}

bool AddPrimitive(CeramicModel& m, int selected, Models::LoftPrimitiveShape shape) {
    DrawnCrossSection* layer = SelectedLayer(m, selected);
    if (!layer || layer->Primitives.size() >= MaxPrimitivesPerLayer) return false;
    Models::LoftPrimitive p;
    p.Shape = shape;
    layer->Primitives.push_back(p);
    return true;
}

namespace {
Models::LoftPrimitive* PrimitiveAt(CeramicModel& m, int selected, int index) {
    DrawnCrossSection* layer = SelectedLayer(m, selected);
    if (!layer || index < 0 || static_cast<size_t>(index) >= layer->Primitives.size()) return nullptr;
    return &layer->Primitives[static_cast<size_t>(index)];
}
}  // namespace

bool RemovePrimitive(CeramicModel& m, int selected, int index) {
    if (!PrimitiveAt(m, selected, index)) return false;
    // PrimitiveAt has already proved both the layer and the index, so the list is indexed
    // directly.
    auto& list = m.DrawnLayers[static_cast<size_t>(selected)].Primitives;
    list.erase(list.begin() + index);
    return true;
}

bool SetPrimitiveShape(CeramicModel& m, int selected, int index, std::string_view text) {
    Models::LoftPrimitive* p = PrimitiveAt(m, selected, index);
    auto shape = ParsePrimitiveShape(text);
    if (!p || !shape) return false;
    p->Shape = *shape;
    return true;
}

bool UpdatePrimitive(CeramicModel& m, int selected, int index, const std::function<void(Models::LoftPrimitive&)>& edit) {
    Models::LoftPrimitive* p = PrimitiveAt(m, selected, index);
    if (!p || !edit) return false;
    // The edit works on the stored primitive in place, and its values are not clamped here. It
    // must not add or remove primitives of this layer, as that could leave its reference dangling.
    // The result is true even if the edit changes nothing.
    edit(*p);
    return true;
}

PhysicalScaleOutcome GrowSelectedLayer(CeramicModel& m, int selected, double factor, double maxModelDiameter) {
    PhysicalScaleOutcome out;
    DrawnCrossSection* layer = SelectedLayer(m, selected);
    // Written as a negation so that a NaN factor is refused too. The outcome then has an empty
    // status.
    if (!(factor > 1) || m.Mode != Models::ModelingMode::Loft || !layer) return out;
    // The width limit stays 10 mm inside the given diameter but never drops under 20 mm. For 200
    // the limit is 190; with a design diameter of 100 the largest scale is 1.9, so a layer at 1.5
    // grown by 1.5 stops at 1.9 instead of 2.25.
    const double limit = std::max(maxModelDiameter - 10, 20.0);
    // The floor of 1 keeps the division below from blowing up on a zero or tiny diameter.
    const double d = std::max(m.Diameter, 1.0);
    const double maxScale = limit / d;
    // A scale of zero or less counts as 1, as growing from it would lead nowhere.
    const double cur = layer->Scale > 0 ? layer->Scale : 1;
    const double wanted = std::min(cur * factor, maxScale);
    // The margin keeps a rounding-sized step at the limit from counting as growth. A layer already
    // above the limit also takes the other branch, so it is never shrunk here.
    if (wanted > cur + 0.001) {
        layer->Scale = wanted;
        out.Grew = true;
        out.Status = "Layer at " + std::to_string(HeightPercent(layer->HeightRatio)) + "% grown to " +
                     FormatFixed(d * wanted, 0, 1) + " mm wide (limit " + FormatFixed(limit, 0, 1) + " mm)";
    } else {
        out.Status = "The layer is already as wide as the build plate allows (" + FormatFixed(limit, 0, 1) + " mm)";
    }
    return out;
}

}  // namespace Kelmora::Services::LoftCommands
