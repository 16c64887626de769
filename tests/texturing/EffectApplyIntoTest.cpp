// Writing the effect into a kept output buffer must give exactly what Apply
// gives, for every effect, whatever the buffer held before and however many
// vertices count as the outer wall.
#include <gtest/gtest.h>

#include "texturing/EffectTestSupport.h"

using namespace Kelmora;
using namespace Kelmora::Services;
using T = Models::SurfaceEffectType;

namespace {

TEST(EffectApplyInto, MatchesApplyWithAKeptBuffer) {
    SurfaceEffectService service;
    Models::CeramicModel model;
    std::vector<double> mesh = EffectTest::Cylinder(40, 200, 256, 121);
    mesh.push_back(7.5);  // a trailing incomplete triple is copied as it stands
    const int all = static_cast<int>(mesh.size() / 3);
    std::vector<double> kept(5, -1.0);
    for (int type = 0; type <= 12; ++type) {
        Models::SurfaceEffectSettings s = EffectTest::Effect(static_cast<T>(type));
        for (int outer : {all, all / 3, 0, all + 5}) {
            const std::vector<double> expected = service.Apply(mesh, &s, model, outer);
            service.ApplyInto(mesh, &s, model, outer, kept);
            ASSERT_EQ(kept, expected) << "type " << type << ", outer " << outer;
        }
    }
    service.ApplyInto(mesh, nullptr, model, all, kept);
    EXPECT_EQ(kept, mesh);
    Models::CeramicModel flat;
    flat.Height = 0;  // effects that need a height leave the mesh as it is
    Models::SurfaceEffectSettings strip = EffectTest::Effect(T::Strip);
    service.ApplyInto(mesh, &strip, flat, all, kept);
    EXPECT_EQ(kept, mesh);
}

}  // namespace
