#pragma once
// Texture settings of one chosen pattern, for the texture tests.
#include "model/TextureSettings.h"

namespace Kelmora::Testing {

inline Models::TextureSettings OneD(int type, int direction = 0) {
    Models::TextureSettings t;
    t.Type1D = static_cast<Models::Texture1DType>(type);
    t.Direction = static_cast<Models::PatternDirection>(direction);
    return t;
}

inline Models::TextureSettings TwoD(int type) {
    Models::TextureSettings t;
    t.Dimension = Models::TextureDimension::TwoDimensional;
    t.Type2D = static_cast<Models::Texture2DType>(type);
    return t;
}

}  // namespace Kelmora::Testing
