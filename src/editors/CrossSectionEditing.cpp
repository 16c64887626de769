/*
 * Edits one drawn outline in a square from -1 to 1 and builds the path text that shows it. An
 * editing method pushes a snapshot before it touches the attached layer and calls MarkSeen
 * afterwards; Attach compares the layer with seen_ to find changes made elsewhere, which clear the
 * history. Only the drawn points are edited: mirrored copies are worked out from them on demand
 * through the mesher's resampling code. The view functions keep no state and convert between
 * outline and canvas coordinates.
 */
#include "editors/CrossSectionEditing.h"

#include "editors/EditorCanvas.h"
#include "meshing/LayerResampling.h"
#include "model/Numeric.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Components {

using Models::DrawMode;
using Models::DrawnCrossSection;
using Models::DrawnPoint;
using Models::DrawShapeStyle;
using Template = Services::CrossSectionTemplates::Template;
namespace Resampling = Services::LayerResampling;

namespace {
DrawnPoint MakePoint(double x, double z) {
    DrawnPoint p;
    p.X = x;
    p.Z = z;
    return p;
}
double Clamp1(double v) { return std::clamp(v, -1.0, 1.0); }
}  // namespace

namespace CrossSectionView {

// Z grows upwards but screen y grows downwards, hence the flip: (-1, 1) maps to the top left
// corner (0, 0), and (0, 0) to the middle of the view.
std::pair<double, double> ToScreen(double x, double z) {
    return {(x + 1) * 0.5 * EditorViewSize, (1 - (z + 1) * 0.5) * EditorViewSize};
}

// Inverse of ToScreen. A position outside the canvas lands on its edge: 1.25 view widths gives
// 1.5, which is clamped to 1.
std::pair<double, double> FromScreen(double sx, double sy) {
    return {Clamp1(sx / EditorViewSize * 2 - 1), Clamp1(-(sy / EditorViewSize * 2 - 1))};
}

// Keeps the view centred: zoom 2 gives half the side and an offset of a quarter. Zoom must not be
// zero, since it is the divisor.
std::pair<double, double> ViewBox(double zoom) {
    double w = EditorViewSize / zoom;
    return {(EditorViewSize - w) / 2, w};
}

std::string ViewBoxText(double zoom) {
    auto [o, w] = ViewBox(zoom);
    return CanvasNumber(o) + " " + CanvasNumber(o) + " " + CanvasNumber(w) + " " + CanvasNumber(w);
}

// Appends the reflected points in reverse order, so the outline runs on from its last point and
// back: A, B becomes A, B, B', A'.
std::vector<DrawnPoint> Mirror(const std::vector<DrawnPoint>& points, bool flipX, bool flipZ) {
    if (!flipX && flipZ) return Resampling::MirrorAlongZ(points);
    std::vector<DrawnPoint> out(points);
    for (std::size_t k = points.size(); k-- > 0;)
        out.push_back(MakePoint(flipX ? -points[k].X : points[k].X, flipZ ? -points[k].Z : points[k].Z));
    return out;
}

std::vector<DrawnPoint> MirrorQuad(const std::vector<DrawnPoint>& points) { return Resampling::MirrorBoth(points); }

std::vector<DrawnPoint> Windmill(const std::vector<DrawnPoint>& points) { return Resampling::RotateCopies(points, 4); }

// The mesher's expansion itself, so the editor and the loft never disagree.
std::vector<DrawnPoint> ExpandedPoints(const DrawnCrossSection& layer) { return Resampling::ExpandLayerPoints(layer); }

// Relies on the expansion starting with the drawn points: with 4 drawn and 16 expanded, the last
// 12 are returned. The minimum keeps the start iterator in range if the expansion is shorter.
std::vector<DrawnPoint> MirrorPreviewPoints(const DrawnCrossSection& layer) {
    if (static_cast<int>(layer.Mode) == 3) return {};
    std::vector<DrawnPoint> all = ExpandedPoints(layer);
    std::size_t n = std::min(layer.Points.size(), all.size());
    return std::vector<DrawnPoint>(all.begin() + static_cast<std::ptrdiff_t>(n), all.end());
}

namespace {
// The ratio scales around the outline's origin, not its centroid. Fewer than two points give an
// empty path; otherwise Z closes it.
std::string PathOf(const std::vector<DrawnPoint>& e, double ratio) {
    if (e.size() < 2) return {};
    std::string out;
    out.reserve(e.size() * 20);
    for (std::size_t i = 0; i < e.size(); ++i) {
        auto [sx, sy] = ToScreen(e[i].X * ratio, e[i].Z * ratio);
        out += i == 0 ? "M " : "L ";
        out += CanvasNumber(sx);
        out += ' ';
        out += CanvasNumber(sy);
        out += ' ';
    }
    out += 'Z';
    return out;
}
}  // namespace

std::string FullShapePath(const DrawnCrossSection& layer) { return PathOf(ExpandedPoints(layer), 1); }

// Draws the neighbour in this layer's units: scales of 2 here and 3 there give a ratio of 1.5. A
// scale that is zero, negative or NaN counts as 1. The result is not clamped, so it may reach past
// the canvas.
std::string NeighborShapePath(const DrawnCrossSection& layer, const DrawnCrossSection& neighbor) {
    if (neighbor.Points.empty()) return {};
    double own = layer.Scale > 0 ? layer.Scale : 1;
    double other = neighbor.Scale > 0 ? neighbor.Scale : 1;
    double ratio = other / std::max(own, 0.000001);
    if (!std::isfinite(ratio)) return {};
    return PathOf(ExpandedPoints(neighbor), ratio);
}

}  // namespace CrossSectionView

CrossSectionEditing::CrossSectionEditing() : layer_(&own_) {}

// Null selects the editor's own layer. The same layer with unchanged content returns false and
// keeps the history, so repeated calls are harmless. Otherwise the undo steps are dropped, as they
// belong to other content. The layer is not owned and must outlive its use here.
bool CrossSectionEditing::Attach(DrawnCrossSection* layer) {
    if (!layer) layer = &own_;
    auto same = [](const DrawnPoint& a, const DrawnPoint& b) { return a.X == b.X && a.Z == b.Z; };
    if (layer == layer_ && layer->Mode == seen_.Mode && layer->Style == seen_.Style &&
        std::equal(layer->Points.begin(), layer->Points.end(), seen_.Points.begin(), seen_.Points.end(), same))
        return false;
    layer_ = layer;
    history_.Clear();
    SelectedIndex = -1;
    activeTemplate_.reset();
    cumulativeRotation_ = 0;
    MarkSeen();
    return true;
}

// Holds points, mode and style; the layer's Scale is left out, so undo does not alter it.
CrossSectionEditing::Snapshot CrossSectionEditing::TakeSnapshot() const {
    Snapshot s;
    s.Points.reserve(layer_->Points.size());
    for (const DrawnPoint& p : layer_->Points) s.Points.push_back(MakePoint(p.X, p.Z));
    s.Mode = layer_->Mode;
    s.Style = layer_->Style;
    return s;
}

void CrossSectionEditing::PushUndo() {
    history_.Push(TakeSnapshot());
}

void CrossSectionEditing::RestoreFrom(const Snapshot& s) {
    layer_->Points.assign(s.Points.begin(), s.Points.end());
    layer_->Mode = s.Mode;
    layer_->Style = s.Style;
    // Keeps the selection inside the restored list: index 4 with 3 points restored becomes 2, and
    // an empty list gives -1.
    SelectedIndex = std::min(SelectedIndex, static_cast<int>(layer_->Points.size()) - 1);
    MarkSeen();
}

bool CrossSectionEditing::Undo() {
    auto s = history_.Undo([this] { return TakeSnapshot(); });
    if (s) RestoreFrom(*s);
    return s.has_value();
}

bool CrossSectionEditing::Redo() {
    auto s = history_.Redo([this] { return TakeSnapshot(); });
    if (s) RestoreFrom(*s);
    return s.has_value();
}

void CrossSectionEditing::AddPoint(double x, double z) {
    PushUndo();
    layer_->Points.push_back(MakePoint(Clamp1(x), Clamp1(z)));
    SelectedIndex = static_cast<int>(layer_->Points.size()) - 1;
    MarkSeen();
}

bool CrossSectionEditing::SetMode(DrawMode m) {
    // Leaving before PushUndo avoids an undo step that would change nothing.
    if (layer_->Mode == m) return false;
    PushUndo();
    layer_->Mode = m;
    MarkSeen();
    return true;
}

bool CrossSectionEditing::SetStyle(DrawShapeStyle s) {
    if (layer_->Style == s) return false;
    PushUndo();
    layer_->Style = s;
    MarkSeen();
    return true;
}

int CrossSectionEditing::GetShapeParam(const Template& t) const {
    if (!t.ParameterLabel) return 0;
    auto it = shapeParams_.find(t.Name);
    return it != shapeParams_.end() ? it->second : t.DefaultValue;
}

// Stores the value under the template's name without rebuilding the points; LoadStarterShape reads
// it later. True means that the active template uses this value.
bool CrossSectionEditing::SetShapeParam(const Template& t, int value) {
    if (!t.ParameterLabel) return false;
    shapeParams_[t.Name] = value;
    return activeTemplate_ && *activeTemplate_ == t.Name;
}

void CrossSectionEditing::LoadStarterShape(const Template& t) {
    PushUndo();
    layer_->Points.clear();
    if (t.Build) {
        for (const DrawnPoint& p : t.Build(GetShapeParam(t))) layer_->Points.push_back(p);
    }
    layer_->Mode = DrawMode::Free;
    SelectedIndex = -1;
    activeTemplate_ = t.Name;
    cumulativeRotation_ = 0;
    MarkSeen();
}

const Template* CrossSectionEditing::ActiveParameterTemplate() const {
    if (!activeTemplate_) return nullptr;
    for (const Template& t : Services::CrossSectionTemplates::All())
        if (t.Name == *activeTemplate_ && t.ParameterLabel) return &t;
    return nullptr;
}

// The mean of the drawn points, not the centre of the area. Callers rule out an empty list first,
// since it would give 0/0.
std::pair<double, double> CrossSectionEditing::Centroid() const {
    double cx = 0, cz = 0;
    for (const DrawnPoint& p : layer_->Points) {
        cx += p.X;
        cz += p.Z;
    }
    double n = static_cast<double>(layer_->Points.size());
    return {cx / n, cz / n};
}

bool CrossSectionEditing::RotatePoints(double a) {
    if (layer_->Points.empty() || !std::isfinite(a)) return false;
    // The total turn stays within 360 degrees either way: at 350, a request for 20 applies 10. At
    // the limit nothing is left to apply, so the call returns false without an undo step.
    double next = cumulativeRotation_ + a;
    double applied = a;
    if (next > 360) applied = 360 - cumulativeRotation_;
    else if (next < -360) applied = -360 - cumulativeRotation_;
    if (std::fabs(applied) < 0.001) return false;
    PushUndo();
    auto [cx, cz] = Centroid();
    double r = applied * Pi / 180, c = std::cos(r), s = std::sin(r);
    for (DrawnPoint& p : layer_->Points) {
        double dx = p.X - cx, dz = p.Z - cz;
        p.X = Clamp1(cx + dx * c - dz * s);
        p.Z = Clamp1(cz + dx * s + dz * c);
    }
    cumulativeRotation_ = std::clamp(next, -360.0, 360.0);
    MarkSeen();
    return true;
}

// Scales around the centroid. When growing with a listener, the points grow only until one reaches
// the edge and the rest is handed back: with the centroid at 0, a farthest point at 0.8 and f = 2,
// the points grow by 1.25 and PhysicalRequest is 1.6. Without a listener the whole factor is
// applied and points are clamped. The test !(f > 0) also rejects NaN.
CrossSectionEditing::ScaleResult CrossSectionEditing::ScalePoints(double f, bool hasListener) {
    ScaleResult result;
    if (layer_->Points.empty() || !(f > 0) || !std::isfinite(f)) return result;
    PushUndo();
    result.Changed = true;
    auto [cx, cz] = Centroid();
    auto scaleBy = [&](double g) {
        for (DrawnPoint& p : layer_->Points) {
            p.X = Clamp1(cx + (p.X - cx) * g);
            p.Z = Clamp1(cz + (p.Z - cz) * g);
        }
    };
    if (f > 1 && hasListener) {
        double g = f;
        // Solves c + d * t = 1 and = -1 for t; the positive solution is the edge this point moves
        // towards. A point almost level with the centroid hardly moves and would divide by zero.
        auto limit = [&](double d, double c) {
            if (std::fabs(d) <= 1e-9) return;
            for (double t : {(1 - c) / d, (-1 - c) / d})
                if (t > 0) g = std::min(g, t);
        };
        for (const DrawnPoint& p : layer_->Points) {
            limit(p.X - cx, cx);
            limit(p.Z - cz, cz);
        }
        // A point already on the edge can give a factor just under 1 through rounding; growing
        // must never shrink the outline.
        g = std::max(g, 1.0);
        if (g > 1.0001) scaleBy(g);
        double rest = f / g;
        if (rest > 1.0001) result.PhysicalRequest = rest;
        MarkSeen();
        return result;
    }
    scaleBy(f);
    MarkSeen();
    return result;
}

bool CrossSectionEditing::TranslatePoints(double dx, double dz) {
    if (layer_->Points.empty() || !std::isfinite(dx) || !std::isfinite(dz)) return false;
    PushUndo();
    // Points are clamped one by one, so a move against the edge changes the shape: a shift of 0.3
    // takes 0.2 to 0.5 but 0.9 only to 1.
    for (DrawnPoint& p : layer_->Points) {
        p.X = Clamp1(p.X + dx);
        p.Z = Clamp1(p.Z + dz);
    }
    MarkSeen();
    return true;
}

bool CrossSectionEditing::CenterPoints() {
    if (layer_->Points.empty()) return false;
    PushUndo();
    auto [cx, cz] = Centroid();
    for (DrawnPoint& p : layer_->Points) {
        p.X = Clamp1(p.X - cx);
        p.Z = Clamp1(p.Z - cz);
    }
    MarkSeen();
    return true;
}

void CrossSectionEditing::ResetCircle() {
    PushUndo();
    layer_->Points.clear();
    cumulativeRotation_ = 0;
    int n = 16;
    double from = 0, to = 2 * Pi;
    // The mode sets how much arc is drawn: half a circle for 0, a quarter for 1 and 2, and a full
    // turn otherwise.
    switch (static_cast<int>(layer_->Mode)) {
        case 0: n = 8, to = Pi; break;
        case 1: n = 5, to = Pi / 2; break;
        case 2: n = 4, to = Pi / 2; break;
        default: break;
    }
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 includes both ends: 5 points over a quarter stand at 0, 22.5, 45, 67.5
        // and 90 degrees.
        double t = static_cast<double>(i) / std::max(1, n - 1);
        double angle = from + (to - from) * t;
        layer_->Points.push_back(MakePoint(0.7 * std::cos(angle), 0.7 * std::sin(angle)));
    }
    SelectedIndex = -1;
    MarkSeen();
}

bool CrossSectionEditing::RemoveSelected() {
    if (!HasSelection()) return false;
    PushUndo();
    layer_->Points.erase(layer_->Points.begin() + SelectedIndex);
    // The index stays, so the following point becomes selected; after removing the last point it
    // moves back by one, and to -1 when none remain.
    SelectedIndex = std::min(SelectedIndex, static_cast<int>(layer_->Points.size()) - 1);
    MarkSeen();
    return true;
}

bool CrossSectionEditing::UpdateSelected(std::optional<double> x, std::optional<double> z) {
    if (!HasSelection()) return false;
    // Both values are checked before the snapshot, so a refused call changes neither coordinate
    // nor the history. An absent value leaves its coordinate alone.
    if ((x && !std::isfinite(*x)) || (z && !std::isfinite(*z))) return false;
    PushUndo();
    DrawnPoint& p = layer_->Points[SelectedIndex];
    if (x) p.X = Clamp1(*x);
    if (z) p.Z = Clamp1(*z);
    MarkSeen();
    return true;
}

}  // namespace Kelmora::Components
