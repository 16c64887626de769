#pragma once
// A thumbnail of one texture type: a waveform for a one-dimensional type, a relief image for a
// two-dimensional one. It computes the numbers and the page paints its canvas; it paints again
// only when the type, the shading or the cell count changed.
#include "model/Enums.h"
#include "platform/Ui.h"

#include <optional>
#include <string>

namespace Kelmora::Components {

class PatternPreview : public Platform::Component {
public:
    PatternPreview();

    std::optional<Models::Texture1DType> Type1D;
    std::optional<Models::Texture2DType> Type2D;
    int Size = 56;
    double Cells = 4.0;
    bool Shaded = true;

    const std::string& CanvasId() const { return canvasId_; }

protected:
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;

private:
    Platform::Task<void> Render();
    std::string canvasId_;
    std::optional<Models::Texture1DType> lastType1D_;
    std::optional<Models::Texture2DType> lastType2D_;
    bool lastShaded_ = false;
    double lastCells_ = 0;
};

}  // namespace Kelmora::Components
