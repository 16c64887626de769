#pragma once
// Height ranges that carry a texture: the scope, the extra bands, the contour gap and
// the stripes. Internal to the texture code.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/TextureSettings.h"

namespace Kelmora::Services::TextureScope {

inline const std::vector<Models::TextureBand>& Bands(const Models::TextureSettings& t) { return t.ExtraBands; }

inline double BandLo(const Models::TextureBand& b) { return std::min(b.Start, b.End); }
inline double BandHi(const Models::TextureBand& b) { return std::max(b.Start, b.End); }

inline bool StripesOn(const Models::TextureSettings& t) { return t.SpacingLayer >= 1 && t.TextureLayer >= 1; }
inline int64_t StripePeriod(const Models::TextureSettings& t) {
    return int64_t{t.SpacingLayer} + int64_t{t.TextureLayer};
}

// The in-range test of the per-point paths (sampler, direct displacement): the scope ends
// are taken as stored, so a scope whose start lies above its end holds no point.
inline bool ContainsUnclamped(const Models::TextureSettings& t, double v, double heightMm) {
    const auto& bands = Bands(t);
    const double s = t.TextureScopeStart, e = t.TextureScopeEnd;
    bool inMain = s <= v && v <= e;
    bool inBand = false;
    for (const auto& b : bands)
        if (BandLo(b) <= v && v <= BandHi(b)) { inBand = true; break; }
    if (!inMain && !inBand) return false;
    if (t.ContourGap > 0 && heightMm > 0) {
        double g = t.ContourGap / heightMm;
        bool inner = inMain && s + g <= v && v <= e - g;
        if (!inner && inBand)
            for (const auto& b : bands)
                if (BandLo(b) + g <= v && v <= BandHi(b) - g) { inner = true; break; }
        if (!inner) return false;
    }
    if (StripesOn(t) && std::fmod(v * 100, static_cast<double>(StripePeriod(t))) < t.SpacingLayer) return false;
    return true;
}

}  // namespace Kelmora::Services::TextureScope
