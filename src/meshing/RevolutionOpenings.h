#pragma once
// Openings through the wall of a closed revolution body: punch marks and the
// cut-through of a surface effect. The revolution mesher calls these steps in
// order; every state they share lives in this object, one per mesh build.
//
//   MarkQuads           after the outer vertices, before any wall: create
//                       layout.Mask and mark the removed quads. Called only for
//                       a closed solid with an inner wall (layout.InnerStart >= 0).
//   SideWallIndexCount  after MarkQuads: indices AddSideWalls will append, so
//                       the index array is allocated once.
//   AddSideWalls        after both walls, when layout.Mask exists.
//   ShapeEdges          after the side walls, before the closures: edge passes
//                       (skipped when draft), rounding and smoothing.
//
// The walls and the top rim already leave out every quad the mask marks. All
// triangles face out of the clay (counter-clockwise seen from outside); the side
// walls therefore face into the opening. Inner vertices carry the inner scales
// of the layout (see RevolutionLayout::InnerScaleX).
#include <cstdint>
#include <vector>

#include "meshing/RevolutionLayout.h"
#include "model/CeramicModel.h"

namespace Kelmora::Services {

class RevolutionOpenings {
public:
    void MarkQuads(const Models::CeramicModel& model, RevolutionLayout& layout);
    size_t SideWallIndexCount(const RevolutionLayout& layout) const;
    void AddSideWalls(const RevolutionLayout& layout, std::vector<uint32_t>& indices) const;
    void ShapeEdges(const RevolutionLayout& layout, std::vector<double>& vertices, bool draft);
};

}  // namespace Kelmora::Services
