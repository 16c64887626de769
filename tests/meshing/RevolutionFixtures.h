#pragma once
// Small designs shared by the revolution mesh tests.
#include <initializer_list>
#include <utility>

#include "model/CeramicModel.h"

namespace Kelmora::Testing {

inline Models::ProfilePoint Point(double x, double y, bool straight = false) {
    Models::ProfilePoint p;
    p.X = x;
    p.Y = y;
    p.Interpolation = straight ? Models::PointInterpolation::Linear : Models::PointInterpolation::Smooth;
    return p;
}

inline std::vector<Models::ProfilePoint> Profile(std::initializer_list<std::pair<double, double>> xy) {
    std::vector<Models::ProfilePoint> points;
    for (auto [x, y] : xy) points.push_back(Point(x, y));
    return points;
}

// Two smooth points (1, 0) and (1, 1), height 100, diameter 100, wall 2.5,
// bottom 3, closed solid with an open top. At quality 0: S = 64, N = 32, j0 = 2.
inline Models::CeramicModel CylinderModel() {
    Models::CeramicModel model;
    model.RevolutionProfile = Profile({{1, 0}, {1, 1}});
    model.Height = 100;
    model.Diameter = 100;
    model.ScaleUniform = model.ScaleX = model.ScaleY = model.ScaleZ = 1;
    model.ClosedSolid = true;
    model.WallThickness = 2.5;
    model.BottomThickness = 3;
    model.OpenTop = true;
    return model;
}

inline Models::MeshQuality Quality(int value) { return static_cast<Models::MeshQuality>(value); }

}  // namespace Kelmora::Testing
