#pragma once
// The vessel's overall size: the largest height and diameter the build plate allows, the clamping
// of the size inputs, scaling by a factor, the starter profiles with their one shape parameter,
// and the vessel reset. Plain functions over the design; the window awaits the refresh.
#include "model/CeramicModel.h"
#include "model/ProfileTemplates.h"
#include "model/TypedNumber.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services::SizeCommands {

inline constexpr double MinSizeMm = 10;
inline constexpr double MinLimitMm = 20;

// What a height or diameter kept in its range says, typed into the shape tab or not.
inline constexpr KeptWording HeightWording{"Height", "mm", "the smallest size is", "the build plate allows at most"};
inline constexpr KeptWording DiameterWording{"Diameter", "mm", "the smallest size is", "the build plate allows at most"};

double MaxModelHeight(const Models::CeramicModel& m);
double MaxModelDiameter(const Models::CeramicModel& m);

// Brings height and diameter into 10..limit; true when either had to move.
bool ClampSizes(Models::CeramicModel& m);
// ClampSizes for typed sizes: the status text saying what each moved value was kept at and why,
// empty when both were within their range.
std::string ClampTypedSizes(Models::CeramicModel& m);

// Height and diameter times factor, each clamped to 10..limit. No value (and nothing changed) for
// a factor that is not finite and above 0; otherwise the status text.
std::optional<std::string> ScaleBy(Models::CeramicModel& m, double factor);

// The parameter a starter template is built with: 0 without a parameter, else the one chosen in
// this run, else its default; always within the template's range.
int ProfileShapeParam(const ProfileTemplates::Template& t, const std::map<std::string, int>& chosen);
// Refills the revolution profile from the template (the list object stays the same) and returns
// the status text. Nothing else of the design changes.
std::string LoadStarterTemplate(Models::CeramicModel& m, const ProfileTemplates::Template& t, int parameter);
// The template of that name, or null.
const ProfileTemplates::Template* FindProfileTemplate(std::string_view name);

// Vessel reset: the built-in height, diameter, scales, profile shape and chamfer, with the height
// and diameter brought within the plate. Returns the status text (it says when it had to shrink).
std::string ResetVessel(Models::CeramicModel& m);

}  // namespace Kelmora::Services::SizeCommands
