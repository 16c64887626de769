#pragma once
// What each subsystem makes of the design's wall thickness: the wall the meshers
// build, the wall the distance-field loft needs, the wall marks and checks read,
// and how deep a surface may be carved into it. One home per rule, so the carved
// mesh, the print path and the checks agree.
namespace Kelmora::Models {

struct CeramicModel;

// The thinnest wall the revolution and loft meshers build, and their normals assume.
inline constexpr double MinBuiltWallMm = 0.1;
// The thinnest wall the distance-field loft samples.
inline constexpr double MinFieldWallMm = 0.5;

// The built wall: at least MinBuiltWallMm; NaN builds the thinnest wall.
double BuiltWallMm(const CeramicModel& model);
// The distance-field wall: at least MinFieldWallMm; NaN samples the thinnest wall.
double FieldWallMm(const CeramicModel& model);
// The wall the pottery marks press into: a negative or NaN thickness reads as none (0).
double MarkedWallMm(const CeramicModel& model);
// The wall the printability checks judge: a negative one reads as 0, NaN stays NaN
// (so that it fails every comparison and is never reported as a thin wall).
double CheckedWallMm(const CeramicModel& model);

// The deepest a texture or surface effect may carve inward (mm): 80 % of the wall,
// at least 0.4 mm, on a closed solid with a wall; infinity otherwise (an open shell).
double MaxInwardCarveMm(const CeramicModel& model);

}  // namespace Kelmora::Models
