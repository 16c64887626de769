// A mesh rebuilt into the arrays of an earlier one must equal a fresh build:
// nothing of the earlier design, size or error may stay behind.
#include <gtest/gtest.h>

#include "RevolutionFixtures.h"
#include "meshing/ModelingService.h"
#include "meshing/RevolutionMesher.h"

namespace Kelmora::Services {
namespace {

using Testing::Quality;

TEST(RevolutionRebuild, KeptMeshEqualsFreshBuildAcrossDesigns) {
    ModelingService service;
    Models::CeramicModel vase = service.CreateNewModel("Vase");
    Models::CeramicModel open = vase;
    open.ClosedSolid = false;
    Models::CeramicModel cylinder = Testing::CylinderModel();
    Models::CeramicModel mirrored = vase;
    mirrored.ScaleX = -1;
    Models::CeramicModel flat = vase;
    flat.RevolutionProfile.resize(1);  // too few points: empty, no error
    Models::CeramicModel huge = vase;
    huge.RevolutionProfile.resize(400000, huge.RevolutionProfile.back());  // over the vertex budget

    struct Step { const Models::CeramicModel* model; int quality; };
    const Step steps[] = {{&vase, 3}, {&open, 1}, {&huge, 4}, {&cylinder, 2}, {&flat, 2}, {&mirrored, 0}, {&vase, 3}};
    MeshResult kept;
    for (const Step& s : steps) {
        service.RebuildRevolutionMesh(*s.model, Quality(s.quality), false, kept);
        MeshResult fresh = service.GenerateRevolutionMeshWithOuter(*s.model, Quality(s.quality), false);
        EXPECT_EQ(kept.Vertices, fresh.Vertices);
        EXPECT_EQ(kept.Indices, fresh.Indices);
        EXPECT_EQ(kept.OuterVertexCount, fresh.OuterVertexCount);
        EXPECT_EQ(kept.Message(), fresh.Message());
        EXPECT_EQ(kept.Kind(), fresh.Kind());
        EXPECT_EQ(fresh.Ok(), s.model != &huge);
    }
}

}  // namespace
}  // namespace Kelmora::Services
