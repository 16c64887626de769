#include "main_window/side_panel/texture/PatternPreview.h"

#include "model/Base64.h"
#include "model/Numeric.h"
#include "viewer_bridge/PageFunctions.h"
#include "workflow/TexturePreviewSamples.h"

#include <cmath>
#include <span>

namespace Kelmora::Components {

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
    lastType1D_ = Type1D;
    lastType2D_ = Type2D;
    lastShaded_ = Shaded;
    lastCells_ = Cells;
    co_await Render();
}

Platform::Task<void> PatternPreview::Render() {
    namespace PageFn = Services::PageFn;
    if (Type1D) {
        const auto samples = Services::WaveformSamples(*Type1D, Cells);
        const std::string text = EncodeBase64(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()), samples.size()));
        co_await Js().InvokeVoidAsync(PageFn::DrawWaveform, canvasId_, text, Services::WaveformSampleCount);
    } else if (Type2D) {
        const int n = Size;
        const auto pixels = Services::HeightmapPixels(*Type2D, n, Cells);
        if (pixels.empty()) co_return;
        const std::string text = EncodeBase64(pixels);
        co_await Js().InvokeVoidAsync(PageFn::DrawHeightmap, canvasId_, text, n, n, Shaded);
    }
}

}  // namespace Kelmora::Components
