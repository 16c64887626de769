#pragma once
// Shared description of one revolution mesh under construction: sampling,
// dimensions, vertex layout and the removal mask of openings. The mesher, the
// closures, the openings and the analytical normals all read it, so their
// vertex numbering cannot drift apart.
#include <cstdint>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "model/SurfaceEffectSettings.h"

namespace Kelmora::Services {

// Angular segments and profile sampling factor of one mesh quality.
struct RevolutionDensity {
    int Segments = 192;
    int ProfileFactor = 16;
};

// Quality 0..4 select the rows in order; any other value meshes like 1.
RevolutionDensity RevolutionDensityFor(Models::MeshQuality quality);

// N = max(32, points x factor), in 64 bits so a huge profile cannot wrap.
int64_t RevolutionSampleCount(size_t profilePoints, int profileFactor);

// Cosine and sine of ring r at the angle 2 pi r / S, r = 0..S, computed once per
// mesh. Ring S repeats ring 0 exactly, so the seam's twin vertices coincide.
struct RingTrig {
    std::vector<double> Cos;
    std::vector<double> Sin;
};
RingTrig MakeRingTrig(int segments);

// One pair of the inner profile, in millimetres (mean horizontal scale).
struct InnerProfileSample {
    double Radius = 0;
    double Height = 0;
};

// Inner profile of the samples: radius max(0, X R m - wall) at Y H, 0 below the
// bottom thickness, and 0 at the top when the top is closed. Returns j0, the
// first sample with a radius above 0.001 mm, or -1.
int ComputeInnerProfile(const std::vector<Models::ProfilePoint>& samples, double height, double radius,
                        double meanScale, double wall, double bottom, bool openTop,
                        std::vector<InnerProfileSample>& inner);

// Quads of the revolution grid that an opening removes: S columns (ring r to
// r + 1) by N - 1 rows (sample j to j + 1). A default-constructed mask is the
// absent mask: no quad is removed.
class RemovalMask {
public:
    RemovalMask() = default;
    RemovalMask(int columns, int rows)
        : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0) {}

    bool Exists() const { return columns_ > 0 && rows_ > 0; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    bool Get(int column, int row) const { return cells_[Offset(column, row)] != 0; }
    void Set(int column, int row, bool removed = true) { cells_[Offset(column, row)] = removed ? 1 : 0; }
    // Whether a quad is removed; false for every quad when the mask is absent.
    bool Removed(int column, int row) const { return Exists() && Get(column, row); }

private:
    size_t Offset(int column, int row) const {
        return static_cast<size_t>(column) * static_cast<size_t>(rows_) + static_cast<size_t>(row);
    }
    int columns_ = 0;
    int rows_ = 0;
    std::vector<uint8_t> cells_;
};

struct RevolutionLayout {
    const Models::SurfaceEffectSettings* Effect = nullptr;  // null when the model has none
    int OuterBase = 0;
    int OuterStride = 0;   // N
    int InnerBase = 0;     // (S + 1) N
    int InnerStride = 0;   // N - j0
    int InnerStart = -1;   // j0, -1 without an inner wall
    std::vector<Models::ProfilePoint> Profile;       // the N samples
    std::vector<InnerProfileSample> InnerProfile;    // N pairs
    double Height = 0;  // H
    double Radius = 0;  // R

    int Segments = 0;   // S
    int Samples = 0;    // N
    double ScaleX = 1;  // sx, on the outer wall
    double ScaleZ = 1;  // sz
    // The inner wall follows the outer wall's ellipse: an inner vertex of
    // inner-profile radius rho at angle a sits at
    // (rho cos a InnerScaleX, y, rho sin a InnerScaleZ), with InnerScale = s / mean scale.
    // Equal scales give 1 and 1.
    double InnerScaleX = 1;
    double InnerScaleZ = 1;
    double Wall = 0.1;
    double Bottom = 0;
    RingTrig Trig;
    RemovalMask Mask;
};

inline uint32_t OuterIdx(int ring, int sample, const RevolutionLayout& layout) {
    return static_cast<uint32_t>(layout.OuterBase + ring * layout.OuterStride + sample);
}

// sample is the profile sample number (j0 ... N - 1), not the number within the ring.
inline uint32_t InnerIdx(int ring, int sample, const RevolutionLayout& layout) {
    return static_cast<uint32_t>(layout.InnerBase + ring * layout.InnerStride + (sample - layout.InnerStart));
}

}  // namespace Kelmora::Services
