#pragma once
// The distance-field loft design whose smoothing folds a thin rim: shared by the meshing and
// export tests.
#include "model/CeramicModel.h"

namespace Kelmora::Testing {

inline Models::CeramicModel FoldingDistanceFieldLoft() {
    using namespace Models;
    CeramicModel m;
    m.Mode = ModelingMode::Loft;
    m.LoftingMode = LoftingMode::Primitives;
    m.Height = 120;
    m.Diameter = 100;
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

}  // namespace Kelmora::Testing
