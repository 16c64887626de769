#pragma once
// Lengths, diameters, anatomy and volume of a design, measured from its side profile. Shared by the
// dimension overlay, the dimension readout, the build-plate fit test and the pottery tools.
#include "model/CeramicModel.h"
#include "model/NumberFormat.h"

#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Models {

// The units a length is shown in; anything else reads as millimetres.
namespace DimensionUnits {
inline constexpr std::string_view Metric = "mm";
inline constexpr std::string_view Inch = "in";
} // namespace DimensionUnits

struct AnatomyPoint {
    std::string Letter;
    std::string Name;
    double Hr = 0;
    double DxMm = 0;
    double DzMm = 0;
    friend bool operator==(const AnatomyPoint&, const AnatomyPoint&) = default;
};

struct Diameters {
    double XMm = 0;
    double ZMm = 0;
};

struct WidestDiameter {
    double XMm = 0;
    double ZMm = 0;
    double Hr = 0;  // height fraction of the widest point of the curve
};

// The five anatomy roles, in marker order.
namespace AnatomyTexts {
inline constexpr std::string_view BaseLetter = "B";
inline constexpr std::string_view BaseName = "Base";
inline constexpr std::string_view WaistLetter = "W";
inline constexpr std::string_view WaistName = "Lower waist";
inline constexpr std::string_view WidestLetter = "S";
inline constexpr std::string_view WidestName = "Widest point";
inline constexpr std::string_view NeckLetter = "N";
inline constexpr std::string_view NeckName = "Neck";
inline constexpr std::string_view RimLetter = "R";
inline constexpr std::string_view RimName = "Rim";
} // namespace AnatomyTexts

// Every measure describes the vessel as it is meshed and printed: a profile X of 1 lies on half the
// Diameter (80 mm when Diameter is not positive), and between the control points the curve is the
// mesher's interpolated one, not straight lines.

// The side profile sampled densely along the mesher's curve (fewer than two points come back as they are).
inline constexpr size_t MaxMeasuredSamples = 65536;
std::vector<ProfilePoint> MeasuredProfile(const CeramicModel& model);
// Millimetres of radius per unit of profile X, before the horizontal scales.
double EffectiveRadiusBaseMm(const CeramicModel& model);
// The overlay's sampler, on the curve: 0.5 without a profile.
double SampleProfileX(const CeramicModel& model, double hr);
// The pottery tools' sampler, on the curve: 1.0 without a profile; clamps hr.
double SampleProfileXAtHr(const CeramicModel& model, double hr);
Diameters DiametersAt(const CeramicModel& model, double hr);
WidestDiameter MaxDiameter(const CeramicModel& model);
// Empty, or base, lower waist, widest point, neck and rim.
std::vector<AnatomyPoint> ComputeAnatomy(const CeramicModel& model);
AnatomyPoint MakeAnatomy(const CeramicModel& model, std::string_view letter, std::string_view name, double hr);
// Volume inside the outer surface of revolution, millilitres.
double ApproxVolumeMl(const CeramicModel& model);
// Height in millimetres after scaling: the span of profile Y from 0 to 1.
double ScaledHeightMm(const CeramicModel& model);
// The vessel's own height after scaling: from its foot (the profile's zero for a closed body) to its top;
// the scaled height for a loft or a profile of fewer than two points.
double VesselHeightMm(const CeramicModel& model);

// A length or the volume for display in the unit (the inch text, or anything else as millimetres).
std::string FormatDim(double mm, std::string_view unit, const NumberCulture& culture = NumberCulture::Invariant());
std::string FormatVolume(const CeramicModel& model, std::string_view unit,
                         const NumberCulture& culture = NumberCulture::Invariant());

} // namespace Kelmora::Models
