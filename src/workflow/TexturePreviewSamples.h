#pragma once
// The numbers a texture thumbnail is drawn from: 120 signed waveform samples of a
// one-dimensional type, or an n by n grey relief of a two-dimensional type or preset graph.
// Only numbers reach the page; it draws them itself.
#include "model/Enums.h"

#include <cstdint>
#include <vector>

namespace Kelmora::Services {

inline constexpr int WaveformSampleCount = 120;

// One full turn at mid-height; sample = round(value * 127), halves to even.
std::vector<int8_t> WaveformSamples(Models::Texture1DType type, double cells);
// Row by row from the bottom fraction 0 up; 128 is flat. The user graph (no preset) is all 128.
// n below 2 gives an empty image.
std::vector<uint8_t> HeightmapPixels(Models::Texture2DType type, int n, double cells);

}  // namespace Kelmora::Services
