/*
 * Keeps the design's height and diameter between 10 mm and what its build plate allows, and words
 * the status texts for these changes. The two limit functions supply the upper bounds; typed sizes
 * and the vessel reset go through ClampSizes, while scaling clamps its own products against the
 * same limits. The starter profiles are separate: they refill the revolution profile and leave the
 * sizes alone. Nothing here starts a refresh.
 */
#include "workflow/SizeCommands.h"

#include "model/NumberFormat.h"
#include "workflow/LoftCommands.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Services::SizeCommands {

using Models::CeramicModel;

double MaxModelHeight(const CeramicModel& m) {
    const double h = m.BuildPlate.HeightMm;
    // The floor of 20 keeps the upper limit above MinSizeMm, which std::clamp needs. A plate
    // height of 5, or one that is not finite, gives 20.
    return std::isfinite(h) ? std::max(h, MinLimitMm) : MinLimitMm;
}

double MaxModelDiameter(const CeramicModel& m) {
    const auto& p = m.BuildPlate;
    // A plate that is not round is limited by its shorter side: 200 by 150 allows a diameter of
    // 150.
    const double d = p.Shape == Models::BuildPlateShape::Round ? p.DiameterMm : std::min(p.WidthMm, p.DepthMm);
    return std::isfinite(d) ? std::max(d, MinLimitMm) : MinLimitMm;
}

bool ClampSizes(CeramicModel& m) {
    const double h = std::clamp(m.Height, MinSizeMm, MaxModelHeight(m));
    const double d = std::clamp(m.Diameter, MinSizeMm, MaxModelDiameter(m));
    // A stored NaN fails both comparisons of clamp; it becomes the smallest size.
    const double hh = std::isnan(h) ? MinSizeMm : h, dd = std::isnan(d) ? MinSizeMm : d;
    // hh and dd are never NaN, so a stored NaN compares unequal here and counts as a change.
    const bool changed = hh != m.Height || dd != m.Diameter;
    m.Height = hh;
    m.Diameter = dd;
    return changed;
}

std::string ClampTypedSizes(CeramicModel& m) {
    // Taken before ClampSizes overwrites the fields; the notes compare these with the kept values.
    const double typedHeight = m.Height, typedDiameter = m.Diameter;
    if (!ClampSizes(m)) return {};
    std::string text;
    auto note = [&](const KeptWording& w, double typed, double kept) {
        if (typed == kept) return;
        if (!text.empty()) text += "; ";
        // A NaN was no size at all: it became the smallest one.
        text += KeptText(w, {kept, typed > kept ? KeptAt::Max : KeptAt::Min});
    };
    note(HeightWording, typedHeight, m.Height);
    note(DiameterWording, typedDiameter, m.Diameter);
    return text;
}

std::optional<std::string> ScaleBy(CeramicModel& m, double factor) {
    if (!std::isfinite(factor) || !(factor > 0)) return std::nullopt;
    // Each size stops at its own limit, so the proportions can change: 150 high times 2 under a
    // limit of 200 gives 200.
    m.Height = std::clamp(m.Height * factor, MinSizeMm, MaxModelHeight(m));
    m.Diameter = std::clamp(m.Diameter * factor, MinSizeMm, MaxModelDiameter(m));
    return "Scaled by " + FormatFixed(factor, 0, 3) + ": height " + FormatFixed(m.Height, 1, 1) + " mm, diameter " +
           FormatFixed(m.Diameter, 1, 1) + " mm";
}

int ProfileShapeParam(const ProfileTemplates::Template& t, const std::map<std::string, int>& chosen) {
    if (!t.ParameterLabel) return 0;
    auto it = chosen.find(t.Name);
    const int v = it != chosen.end() ? it->second : t.DefaultValue;
    // Ordering the two ends first keeps the clamp valid even when a template lists its range the
    // wrong way round.
    return std::clamp(v, std::min(t.MinValue, t.MaxValue), std::max(t.MinValue, t.MaxValue));
}

std::string LoadStarterTemplate(CeramicModel& m, const ProfileTemplates::Template& t, int parameter) {
    auto& profile = m.RevolutionProfile;
    profile.clear();
    if (t.Build) {
        auto points = t.Build(parameter);
        profile.insert(profile.end(), points.begin(), points.end());
    }
    const std::string param = t.ParameterLabel ? " (" + *t.ParameterLabel + ": " + std::to_string(parameter) + ")" : "";
    return "Starter shape " + t.Name + param + " loaded with " + std::to_string(profile.size()) + " points";
}

const ProfileTemplates::Template* FindProfileTemplate(std::string_view name) {
    for (const auto& t : ProfileTemplates::All())
        if (t.Name == name) return &t;
    return nullptr;
}

std::string ResetVessel(CeramicModel& m) {
    const CeramicModel defaults;
    m.Height = defaults.Height;
    m.Diameter = defaults.Diameter;
    m.ScaleX = defaults.ScaleX;
    m.ScaleY = defaults.ScaleY;
    m.ScaleZ = defaults.ScaleZ;
    m.ScaleUniform = defaults.ScaleUniform;
    m.ProfileShape = defaults.ProfileShape;
    m.ChamferRadius = defaults.ChamferRadius;
    // The defaults know nothing of this design's plate, so they are fitted to it after being
    // copied.
    if (ClampSizes(m))
        return "Vessel settings reset; the size was reduced to fit the build plate (" + FormatFixed(m.Height, 0, 1) +
               " × " + FormatFixed(m.Diameter, 0, 1) + " mm)";
    return "Vessel settings reset";
}

}  // namespace Kelmora::Services::SizeCommands
