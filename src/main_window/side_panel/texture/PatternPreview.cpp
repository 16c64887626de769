/*
 * Sets out a canvas, then after a render samples the chosen texture and sends the numbers to the
 * page to draw. The last drawn inputs are kept so that an unchanged preview costs nothing.
 */
#include "main_window/side_panel/texture/PatternPreview.h"

#include "model/Numeric.h"
#include "viewer_bridge/PageCalls.h"
#include "workflow/TexturePreviewSamples.h"

#include <cmath>
#include <utility>

namespace Kelmora::Components {

// The page calls address the canvas by this id, so previews shown together need different ones.
PatternPreview::PatternPreview() : canvasId_("pp-" + Kelmora::NewGuid().substr(0, 8)) {}

void PatternPreview::BuildRenderTree(Platform::RenderTreeBuilder& b) {
    b.OpenElement("canvas");
    b.AddAttribute("id", canvasId_);
    b.AddAttribute("class", "pattern-preview");
    const std::string size = std::to_string(Size);
    b.AddAttribute("style", "width:" + size + "px;height:" + size + "px");
    b.CloseElement();
}

Platform::Task<void> PatternPreview::OnAfterRenderAsync(bool firstRender) {
    if (!firstRender && Type1D == lastType1D_ && Type2D == lastType2D_ && Shaded == lastShaded_ &&
        std::abs(Cells - lastCells_) <= 1e-6)
        co_return;
    // Recorded before the await, so a render that comes while drawing is pending does not start
    // the same drawing again.
    lastType1D_ = Type1D;
    lastType2D_ = Type2D;
    lastShaded_ = Shaded;
    lastCells_ = Cells;
    co_await Render();
}

Platform::Task<void> PatternPreview::Render() {
    Services::PageCalls page(Js());
    // A one-dimensional type wins if both are set.
    if (Type1D) {
        co_await page.DrawWaveform(canvasId_, Services::WaveformSamples(*Type1D, Cells));
    } else if (Type2D) {
        const int n = Size;
        auto pixels = Services::HeightmapPixels(*Type2D, n, Cells);
        if (pixels.empty()) co_return;
        co_await page.DrawHeightmap(canvasId_, std::move(pixels), n, n, Shaded);
    }
}

}  // namespace Kelmora::Components
