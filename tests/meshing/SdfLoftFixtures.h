#pragma once
// Distance-field loft designs shared by the meshing and export tests and the bench: one whose
// smoothing folds a thin rim, one with many primitives a layer.
#include <cmath>

#include "model/CeramicModel.h"

namespace Kelmora::Testing {

inline Models::CeramicModel PrimitiveLoft(double height, double diameter) {
    Models::CeramicModel m;
    m.Mode = Models::ModelingMode::Loft;
    m.LoftingMode = Models::LoftingMode::Primitives;
    m.Height = height;
    m.Diameter = diameter;
    return m;
}

inline Models::CeramicModel FoldingDistanceFieldLoft() {
    using namespace Models;
    CeramicModel m = PrimitiveLoft(120, 100);
    auto layer = [](double h, double w, double d) {
        DrawnCrossSection l;
        l.HeightRatio = h;
        LoftPrimitive p;
        p.Width = w;
        p.Height = d;
        LoftPrimitive q = p;
        q.Shape = LoftPrimitiveShape::Rectangle;
        q.CenterX = 0.25;
        q.Width = w / 2;
        q.Height = d / 2;
        l.Primitives = {p, q};
        return l;
    };
    m.DrawnLayers = {layer(0, 0.8, 0.6), layer(0.5, 0.6, 0.8), layer(1, 0.9, 0.7)};
    return m;
}

// Layers of 16 overlapping lobes (ellipses and turned rectangles in turn) around the axis,
// twisted and narrowed from layer to layer: most lobes lie far from most samples.
inline Models::CeramicModel LobedDistanceFieldLoft() {
    using namespace Models;
    CeramicModel m = PrimitiveLoft(140, 110);
    for (int layer = 0; layer < 3; ++layer) {
        DrawnCrossSection l;
        l.HeightRatio = 0.5 * layer;
        for (int k = 0; k < 16; ++k) {
            const double a = 2 * 3.141592653589793 * (k + 0.3 * layer) / 16;
            const double ring = 0.55 - 0.1 * layer;
            LoftPrimitive p;
            p.Shape = k % 2 ? LoftPrimitiveShape::Rectangle : LoftPrimitiveShape::Ellipse;
            p.CenterX = ring * std::cos(a);
            p.CenterZ = ring * std::sin(a);
            p.Width = 0.2 - 0.03 * layer;
            p.Height = 0.12;
            p.RotationDeg = a * 180 / 3.141592653589793;
            l.Primitives.push_back(p);
        }
        m.DrawnLayers.push_back(l);
    }
    return m;
}

}  // namespace Kelmora::Testing
