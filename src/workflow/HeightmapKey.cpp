/*
 * Folds the texture settings and the model's size into one number, in a fixed order that ends with
 * the user graph's text. Each step multiplies the running value by 31, so order counts: from 17,
 * adding 1 then 2 gives 16370, but 2 then 1 gives 16400. Moving, adding or dropping a field
 * therefore changes the keys.
 */
#include "workflow/HeightmapKey.h"

#include <bit>
#include <string_view>

#include "model/Utf8.h"

namespace Kelmora::Services {
namespace {

// h = h * 31 + v in wrapping 64-bit arithmetic.
struct Fold {
    uint64_t h = 17;
    void Add(int64_t v) { h = h * 31u + static_cast<uint64_t>(v); }
    // Hashes the bit pattern, not the value, so 0.0 and -0.0 give different keys.
    void Add(double v) { Add(std::bit_cast<int64_t>(v)); }
    void Add(bool v) { Add(int64_t{v ? 1 : 0}); }
};

// Folds the UTF-16 code units of a UTF-8 text (a malformed byte counts as U+FFFD).
void FoldUtf16(Fold& f, std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        uint32_t cp = NextCodePoint(s, i);
        if (cp < 0x10000) {
            f.Add(int64_t{cp});
        } else {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
            cp -= 0x10000;
            f.Add(int64_t{0xD800 + (cp >> 10)});
            f.Add(int64_t{0xDC00 + (cp & 0x3FF)});
        }
    }
}

template <class E>
int64_t Num(E e) {
    return static_cast<int64_t>(static_cast<int32_t>(e));
}

}  // namespace

int64_t ComputeHeightmapKey(const Models::CeramicModel& m) {
    if (!m.Texture) return 0;
    const Models::TextureSettings& t = *m.Texture;
    Fold f;
    f.Add(Num(t.Dimension));
    f.Add(Num(t.Type1D));
    f.Add(Num(t.Type2D));
    f.Add(Num(t.Direction));
    f.Add(t.Inverted);
    f.Add(t.CrossArrangement);
    f.Add(Num(t.ContourDesign));
    // The layer pair: the product wraps in 32 bits, and both terms join one fold.
    const auto product = static_cast<int32_t>(static_cast<uint32_t>(t.TextureLayer) * 7919u);
    // The product is widened with its sign: a TextureLayer of 300000 gives 2375700000, which wraps
    // to -1919267296.
    f.h = f.h * 31u + static_cast<uint64_t>(int64_t{t.SpacingLayer}) + static_cast<uint64_t>(int64_t{product});
    for (double v : {t.RowPatternSize, t.ColumnPatternSize, t.PatternSparse, t.Sharpness, t.Smoothing, t.Jitter,
                     t.CellRotationDeg, t.SpacingMmX, t.SpacingMmY, t.TextureScopeStart, t.TextureScopeEnd,
                     t.ContourGap, t.UvScale, t.UvOffsetU, t.UvOffsetV, t.UvRotationDeg, m.Diameter, m.Height,
                     m.ScaleX, m.ScaleY, m.ScaleZ, m.ScaleUniform})
        f.Add(v);
    for (const auto& band : t.ExtraBands) {
        f.Add(band.Start);
        f.Add(band.End);
    }
    // An empty text folds nothing, just like an absent one.
    if (t.UserGraphJson && !t.UserGraphJson->empty()) FoldUtf16(f, *t.UserGraphJson);
    return static_cast<int64_t>(f.h);
}

}  // namespace Kelmora::Services
