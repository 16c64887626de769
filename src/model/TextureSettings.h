#pragma once
// The surface texture of a design and its two companion records.
// Fields are in project-file order; do not reorder.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/Enums.h"

namespace Kelmora::Models {

// An extra height band that also carries the texture. Start and End may come in
// either order.
struct TextureBand {
    double Start = 0;
    double End = 0;
    bool FadeStart = false;
    bool FadeEnd = false;
    double FadeMm = 0;
};

// A grey-scale mask, row 0 at the top of the vessel, Width bytes per row.
struct TextureMask {
    int32_t Width = 256;
    int32_t Height = 128;
    std::vector<uint8_t> Data;

    // Mask value 0..1 at u (turns, any real number) and v (height fraction).
    // An unusable mask (size mismatch, non-positive size) gives 1 everywhere.
    double Sample(double u, double v) const;
};

struct TextureSettings {
    TextureDimension Dimension = TextureDimension::OneDimensional;
    Texture1DType Type1D = Texture1DType::None;
    Texture2DType Type2D = Texture2DType::None;
    PatternDirection Direction = PatternDirection::Around;
    double TextureAmplitude = 2.5;
    double ContourGap = 0;
    int32_t SpacingLayer = 0;
    int32_t TextureLayer = 0;
    double RowPatternSize = 1;
    double ColumnPatternSize = 1;
    int32_t RotateGroup = 0;
    double RotateAngle = 0;
    double RotateEffect = 0;
    double TextureScopeStart = 0;
    double TextureScopeEnd = 1;
    bool ScopeFadeStart = false;
    bool ScopeFadeEnd = false;
    double ScopeFadeMm = 5;
    bool DoubleDeck = false;
    bool Inverted = false;
    bool SymmetricDisplacement = true;
    double UvScale = 1;
    double UvOffsetU = 0;
    double UvOffsetV = 0;
    double UvRotationDeg = 0;
    bool CrossArrangement = false;
    ContourDesignType ContourDesign = ContourDesignType::None;
    double LeftBoundary = 0;
    double RightBoundary = 1;
    double RotateDegree = 0;
    double RotateAmplitude = 0;
    double PatternSparse = 1;
    double Sharpness = 0.5;
    double Smoothing = 0.5;
    double Jitter = 0;
    double CellRotationDeg = 0;
    double SpacingMmX = 0;
    double SpacingMmY = 0;
    std::optional<TextureMask> Mask;          // null: no mask
    bool MaskEnabled = false;
    std::optional<std::string> UserGraphJson;  // null: no user graph
    std::vector<TextureBand> ExtraBands;       // a null list in a file reads as empty
};

// True when the chosen dimension has a non-zero type (any other Dimension: false).
inline bool IsTextureActive(const TextureSettings& t) {
    if (t.Dimension == TextureDimension::OneDimensional) return t.Type1D != Texture1DType::None;
    if (t.Dimension == TextureDimension::TwoDimensional) return t.Type2D != Texture2DType::None;
    return false;
}

}  // namespace Kelmora::Models
