/*
 * Checks the texture previews on two levels: the sample arrays worked out for a texture type, and
 * the component that hands them to the page for drawing. The component tests count the draw calls
 * on a fake page, because a redraw is wanted only when the picture would differ. A one-dimensional
 * type goes out as a waveform, a two-dimensional one as a Base64 square of bytes, and without a
 * type nothing is sent.
 */
#include "main_window/side_panel/texture/PatternPreview.h"
#include "model/Base64.h"
#include "support/TestRenderer.h"
#include "viewer_bridge/PageFunctions.h"
#include "workflow/TexturePreviewSamples.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Kelmora::Components {
namespace {

using Models::Texture1DType;
using Models::Texture2DType;
namespace PageFn = Services::PageFn;

TEST(TexturePreviewSamplesTest, WaveformCoversOneTurnInSignedBytes) {
    const auto s = Services::WaveformSamples(Texture1DType::Sine, 3);
    // The number of samples is fixed at 120. It doesn't depend on the preview's size, which is why
    // a new size alone causes no redraw further down.
    ASSERT_EQ(s.size(), 120u);
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](int8_t v) { return v != 0; }));
    EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](int8_t v) { return v >= -127; }));  // never -128
    const auto none = Services::WaveformSamples(Texture1DType::None, 3);
    EXPECT_TRUE(std::all_of(none.begin(), none.end(), [](int8_t v) { return v == 0; }));
}

TEST(TexturePreviewSamplesTest, HeightmapOfCellsGraphsAndTheUserGraph) {
    const auto cells = Services::HeightmapPixels(Texture2DType::Diamond, 56, 4);
    // One byte for each pixel of a square, 56 * 56 = 3136, with 128 as the flat level.
    ASSERT_EQ(cells.size(), 56u * 56u);
    EXPECT_TRUE(std::any_of(cells.begin(), cells.end(), [](uint8_t v) { return v != 128; }));
    const auto graph = Services::HeightmapPixels(Texture2DType::TwistedSpike, 20, 4);
    EXPECT_TRUE(std::any_of(graph.begin(), graph.end(), [](uint8_t v) { return v != 128; }));
    const auto user = Services::HeightmapPixels(Texture2DType::UserGraph, 20, 4);
    // The user's own graph isn't passed in here, so the picture stays flat at 128.
    EXPECT_TRUE(std::all_of(user.begin(), user.end(), [](uint8_t v) { return v == 128; }));
    // A side of one pixel is too small for a picture and gives an empty array.
    EXPECT_TRUE(Services::HeightmapPixels(Texture2DType::Diamond, 1, 4).empty());
}

struct PatternPreviewTest : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    size_t Calls(std::string_view fn) { return ui.Page().CallCount(fn); }
};

TEST_F(PatternPreviewTest, DrawsOnceAndAgainOnlyForAChangeThatShows) {
    ui.Page().On(PageFn::DrawWaveform).Returns(nullptr);
    ui.Page().On(PageFn::DrawHeightmap).Returns(nullptr);
    auto& p = ui.Render<PatternPreview>([](PatternPreview& c) {
        c.Type1D = Texture1DType::Pleated;
        c.Type2D = Texture2DType::Diamond;  // a one-dimensional type wins
        c.Cells = 3;
    });
    ASSERT_EQ(Calls(PageFn::DrawWaveform), 1u);
    EXPECT_EQ(Calls(PageFn::DrawHeightmap), 0u);
    const auto call = ui.Page().LastCall(PageFn::DrawWaveform);
    EXPECT_EQ(call->Args[0].get<std::string>(), p.CanvasId());
    EXPECT_EQ(call->Args[2], 120);
    EXPECT_TRUE(ui.ById(p.CanvasId()).HasClass("pattern-preview"));

    // Changes the component on the UI thread and asks for a rendering, as a parent with new
    // parameters would.
    auto rerender = [&](auto change) {
        ui.OnUi([&] {
            change(p);
            p.StateHasChanged();
        });
    };
    // Differs from 3 by 0.0000005, which counts as unchanged. The step of 0.00001 below does
    // redraw, so the tolerance lies between the two.
    rerender([](PatternPreview& c) { c.Cells = 3.0000005; });
    rerender([](PatternPreview& c) { c.Size = 80; });
    EXPECT_EQ(Calls(PageFn::DrawWaveform), 1u);
    rerender([](PatternPreview& c) { c.Cells = 3.00001; });
    EXPECT_EQ(Calls(PageFn::DrawWaveform), 2u);

    // Dropping the one-dimensional type uncovers the Diamond set at the first rendering. The
    // heightmap does depend on the size: 24 gives 24 * 24 = 576 bytes.
    rerender([](PatternPreview& c) { c.Type1D.reset(); c.Size = 24; });
    ASSERT_EQ(Calls(PageFn::DrawHeightmap), 1u);
    const auto image = ui.Page().LastCall(PageFn::DrawHeightmap);
    EXPECT_EQ(image->Args[2], 24);
    EXPECT_EQ(image->Args[4], true);
    const auto bytes = DecodeBase64(image->Args[1].get<std::string>());
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 24u * 24u);
}

TEST_F(PatternPreviewTest, NoTypeDrawsNothing) {
    ui.Render<PatternPreview>([](PatternPreview&) {});
    EXPECT_EQ(Calls(PageFn::DrawWaveform) + Calls(PageFn::DrawHeightmap), 0u);
}

}  // namespace
}  // namespace Kelmora::Components
