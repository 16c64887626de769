#pragma once
// The seeded generator behind every random choice of the loft and the surface
// effects (Knuth's subtractive method). Changing it would move every seed and
// depth of every stored design. Not thread-safe: one generator per call.
#include <array>
#include <cstdint>

namespace Kelmora::Services {

class SeededRandom {
public:
    explicit SeededRandom(int32_t seed);

    // The next value in [0, 1).
    double NextDouble();

private:
    int32_t Sample();

    std::array<int32_t, 56> table_{};
    int first_ = 0;
    int second_ = 21;
};

}  // namespace Kelmora::Services
