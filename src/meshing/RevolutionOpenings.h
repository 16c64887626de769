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
//   FollowClosures      after the closures: the bottom disk and inside floor
//                       rings follow the wall vertices the shaping moved; for
//                       the export, a rounding that folds the mesh (closures
//                       included) is taken back there.
//
// The walls and the top rim already leave out every quad the mask marks. All
// triangles face out of the clay (counter-clockwise seen from outside); the side
// walls therefore face into the opening. Inner vertices carry the inner scales
// of the layout (see RevolutionLayout::InnerScaleX).
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "meshing/OpeningEdges.h"
#include "meshing/OpeningFields.h"
#include "meshing/RevolutionLayout.h"
#include "model/CeramicModel.h"

namespace Kelmora::Services {

class RevolutionOpenings {
public:
    void MarkQuads(const Models::CeramicModel& model, RevolutionLayout& layout);
    size_t SideWallIndexCount(const RevolutionLayout& layout) const;
    void AddSideWalls(const RevolutionLayout& layout, std::vector<uint32_t>& indices) const;
    // uncrossed: keep the places before rounding, so that FollowClosures can take it back.
    void ShapeEdges(const RevolutionLayout& layout, std::vector<double>& vertices, bool draft, bool uncrossed = false);
    // Centres of the two fans; NoClosure for a fan that was not built.
    static constexpr uint32_t NoClosure = std::numeric_limits<uint32_t>::max();
    // uncrossed: the whole mesh; where the rounding made triangles cross (the closures' fans
    // too, which follow the rounded rims near the floor), it is taken back.
    void FollowClosures(const RevolutionLayout& layout, std::vector<double>& vertices, uint32_t diskCentre,
                        uint32_t floorCentre, const std::vector<uint32_t>* uncrossed = nullptr);

    bool Punched() const { return punch_ != nullptr; }
    bool CutThrough() const { return cut_ != nullptr; }

private:
    // Rim vertices beside a cut-through opening, and beside a punched one (some are both).
    void SplitRims(const RevolutionLayout& layout, const std::vector<uint32_t>& edges, std::vector<uint32_t>& cutRims,
                   std::vector<uint32_t>& punchRims) const;

    std::unique_ptr<PunchField> punch_;  // set when punch marks opened the wall
    std::unique_ptr<CutField> cut_;      // set when the cut-through conditions held
    RemovalMask punched_;                // the quads punch marks removed, with a cut-through too
    ClosureRings closures_;              // closure rings as built, before shaping
    std::vector<double> unrounded_;      // the vertices before rounding, kept for the export
    bool shaped_ = false;
};

}  // namespace Kelmora::Services
