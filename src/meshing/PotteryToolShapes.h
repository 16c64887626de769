#pragma once
// Tool geometry of the pottery marks: the size and sharpness of each tool
// shape, the depth weight inside a mark, and the stamp outlines.
#include <utility>
#include <vector>

#include "model/Enums.h"

namespace Kelmora::Services::PotteryTools {

// A closed polygon (x along the mark's u axis, y along its v axis) in units of
// the mark's half-size; the last point joins the first.
using Outline = std::vector<std::pair<double, double>>;

struct ToolProfile {
    double U = 0;          // half-size along the circumference, mm
    double V = 0;          // half-size along the height, mm
    double Sharpness = 0;  // 0..1
    Models::CarveFalloffProfile Profile = Models::CarveFalloffProfile::Cone;
};

ToolProfile ShapeProfile(Models::PotteryToolShape shape, Models::BladeOrientation orientation,
                         double radius, double falloff);
// The same as the orientation "as is".
ToolProfile ShapeProfile(Models::PotteryToolShape shape, double radius, double falloff);

// Weight 0..1 at normalised mark coordinates; stamps test their outline, other
// profiles use the radial curve.
double EvaluateFalloff(double u, double v, double sharpness, Models::CarveFalloffProfile profile);
// Weight of the radial curve at the squared normalised radius r2.
double EvaluateFalloff(double r2, double sharpness, Models::CarveFalloffProfile profile);

// The shared outline of a stamp profile (5..10), or nullptr for a radial one.
const Outline* PolyForPatternProfile(Models::CarveFalloffProfile profile);

bool PointInPolygon(const Outline& outline, double x, double y);
// Distance to the outline, positive inside and negative outside.
double PolygonSdfSigned(const Outline& outline, double x, double y);
// The unsigned distance, |PolygonSdfSigned|, without the inside test.
double PolygonDistance(const Outline& outline, double x, double y);
// Coverage rising from 0 at the edge to 1 at `feather` inside.
double PolygonAaInside(const Outline& outline, double x, double y, double feather);
bool PointInStar(double x, double y);
bool PointInHeart(double x, double y);

Outline BuildStarPoly();
Outline BuildHeartPoly();
Outline BuildDiamondPoly();
Outline BuildTrianglePoly();
Outline BuildSquarePoly();
Outline BuildHexagonPoly();

}  // namespace Kelmora::Services::PotteryTools
