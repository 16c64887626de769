/*
 * Gives effect tests access to private helpers of the service, settings with one chosen type, and
 * a small mesh to displace. Cylinder writes vertices as flat x, y, z triples and RadiusAt reads
 * the same layout, so a test can compare a vertex's distance from the y axis before and after an
 * effect.
 */
#pragma once
// Shared fixtures of the surface-effect tests.
#include <cmath>
#include <span>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Numeric.h"
#include "model/SurfaceEffectSettings.h"
#include "texturing/SurfaceEffectService.h"

namespace Kelmora::Services {

// Reaches the private building blocks of the service.
struct SurfaceEffectServiceTestAccess {
    static double Hash01(int32_t n) { return SurfaceEffectService::Hash01(n); }
    static double Wrap01(double x) { return SurfaceEffectService::Wrap01(x); }
    static int32_t CellsFromDensity(const Models::SurfaceEffectSettings& s) {
        return SurfaceEffectService::CellsFromDensity(s);
    }
    static bool IsTessellation(Models::SurfaceEffectType t) { return SurfaceEffectService::IsTessellation(t); }
};

namespace EffectTest {

inline Models::SurfaceEffectSettings Effect(Models::SurfaceEffectType type) {
    Models::SurfaceEffectSettings s;
    s.Type = type;
    return s;
}

// An open cylinder wall of the given radius over the model height, with one vertex on the axis.
inline std::vector<double> Cylinder(double radius, double height, int around, int rings) {
    std::vector<double> v;
    v.reserve(3 * (static_cast<size_t>(around) * rings + 1));
    for (int j = 0; j < rings; ++j) {
        // Needs at least two rings: with one, 0 / 0 makes the height NaN.
        double y = height * j / (rings - 1);
        for (int i = 0; i < around; ++i) {
            // The first vertex is not repeated at the full turn: with around = 4 the angles are 0,
            // 90, 180 and 270 degrees.
            double a = TwoPi * i / around;
            v.push_back(radius * std::cos(a));
            v.push_back(y);
            v.push_back(radius * std::sin(a));
        }
    }
    // The last vertex, index around * rings: at radius 0 it has no outward direction.
    v.push_back(0.0);
    v.push_back(height / 2);
    v.push_back(0.0);
    return v;
}

// i counts vertices, not array entries: vertex 2 has its x at 6 and its z at 8.
inline double RadiusAt(const std::vector<double>& v, size_t i) {
    return std::sqrt(v[3 * i] * v[3 * i] + v[3 * i + 2] * v[3 * i + 2]);
}

inline const Models::SurfaceEffectType AllTessellations[] = {
    Models::SurfaceEffectType::HexLattice,  Models::SurfaceEffectType::Triangulated,
    Models::SurfaceEffectType::Truchet,     Models::SurfaceEffectType::Pinwheel,
    Models::SurfaceEffectType::CurlCushion, Models::SurfaceEffectType::StarLattice,
    Models::SurfaceEffectType::DiagonalLattice, Models::SurfaceEffectType::Gyroid,
    Models::SurfaceEffectType::Penrose};

}  // namespace EffectTest
}  // namespace Kelmora::Services
