#include "printing/PunchIndex.h"

#include <algorithm>
#include <cmath>

#include "meshing/PotteryMarks.h"
#include "model/Numeric.h"

namespace Kelmora::Services {

namespace {

int BandOf(double y, double height) {
    const double b = std::floor(y / height * PunchIndex::Bands);
    return static_cast<int>(std::clamp(b, 0.0, static_cast<double>(PunchIndex::Bands - 1)));
}

// Column of an angle in -2 pi .. 2 pi, before wrapping.
int RawColumn(double theta) { return static_cast<int>(std::floor((theta + Pi) / TwoPi * PunchIndex::Columns)); }

int ColumnOf(double theta) {
    const double c = std::floor((theta + Pi) / TwoPi * PunchIndex::Columns);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(PunchIndex::Columns - 1)));
}

}  // namespace

PunchIndex::PunchIndex(const std::vector<Models::PotteryMark>& marks, double heightMm, double minRadiusMm)
    : height_(heightMm), usableHeight_(std::isfinite(heightMm) && heightMm > 0) {
    const size_t first = marks.size() > PotteryMarks::MaxMarks ? marks.size() - PotteryMarks::MaxMarks : 0;
    for (size_t k = first; k < marks.size(); ++k) {
        const auto& m = marks[k];
        if (m.Type == Models::PotteryMarkType::Punched && m.Radius > 0 && std::isfinite(m.Theta) &&
            std::isfinite(m.HeightRatio))
            holes_.push_back({m.Theta, m.HeightRatio, m.Radius});
    }
    if (holes_.empty()) return;

    // The cell rectangle of each hole, one cell wider on every side than its
    // reach so that rounding never drops a hit. Count -1 marks a hole tested
    // everywhere, 0 one that no sample reaches.
    const double rho = std::max(std::isnan(minRadiusMm) ? 0.001 : minRadiusMm, 0.001);
    struct Span { int B0, B1, C0, Count; };  // Count columns from C0, wrapping
    std::vector<Span> spans(holes_.size());
    std::vector<uint32_t> counts(static_cast<size_t>(Bands) * Columns, 0);
    for (size_t i = 0; i < holes_.size(); ++i) {
        const Hole& h = holes_[i];
        Span& s = spans[i];
        const double centre = h.HeightRatio * height_;
        if (!usableHeight_ || !std::isfinite(h.Radius) || !std::isfinite(centre)) {
            // Left to the exact test: an infinite radius reaches everything, an
            // infinite centre nothing.
            s = {0, 0, 0, -1};
            continue;
        }
        const double lo = centre - h.Radius, hi = centre + h.Radius;
        const double band = height_ / Bands;
        if (hi < -band || lo > height_ + band) {
            s = {0, 0, 0, 0};  // above or below the whole path
            continue;
        }
        s.B0 = std::max(0, BandOf(lo, height_) - 1);
        s.B1 = std::min(Bands - 1, BandOf(hi, height_) + 1);
        const double reach = h.Radius / rho;  // widest angle the hole can cover
        if (!(reach < Pi)) {
            s.C0 = 0;
            s.Count = Columns;
        } else {
            // Columns of the unwrapped interval; taken modulo the column count,
            // they wrap round at +-pi like the angles do.
            const double c = NormalizeAngle(h.Theta);
            const int a = RawColumn(c - reach) - 1, b = RawColumn(c + reach) + 1;
            s.C0 = ((a % Columns) + Columns) % Columns;
            s.Count = std::min(Columns, b - a + 1);
        }
        const int64_t cells = int64_t{s.B1 - s.B0 + 1} * s.Count;
        if (cells > MaxCellsPerHole) {
            s.Count = -1;
            continue;
        }
        for (int b = s.B0; b <= s.B1; ++b)
            for (int j = 0; j < s.Count; ++j) ++counts[static_cast<size_t>(b) * Columns + (s.C0 + j) % Columns];
    }

    offsets_.assign(counts.size() + 1, 0);
    for (size_t c = 0; c < counts.size(); ++c) offsets_[c + 1] = offsets_[c] + counts[c];
    cells_.resize(offsets_.back());
    std::vector<uint32_t> fill(offsets_.begin(), offsets_.end() - 1);
    for (size_t i = 0; i < holes_.size(); ++i) {
        const Span& s = spans[i];
        if (s.Count < 0) {
            wide_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        for (int b = s.B0; b <= s.B1 && s.Count > 0; ++b)
            for (int j = 0; j < s.Count; ++j)
                cells_[fill[static_cast<size_t>(b) * Columns + (s.C0 + j) % Columns]++] = static_cast<uint32_t>(i);
    }
}

bool PunchIndex::Hits(const Hole& h, double theta, double hr, double r0) const {
    const double dy = (hr - h.HeightRatio) * height_;
    const double arc = NormalizeAngle(theta - h.Theta) * std::max(r0, 0.001);
    return dy * dy + arc * arc <= h.Radius * h.Radius;
}

bool PunchIndex::Pierces(double theta, double hr, double r0) const {
    if (holes_.empty()) return false;
    for (uint32_t i : wide_)
        if (Hits(holes_[i], theta, hr, r0)) return true;
    if (!usableHeight_ || !std::isfinite(theta) || !std::isfinite(hr)) return false;
    const size_t cell = static_cast<size_t>(BandOf(hr * height_, height_)) * Columns + ColumnOf(NormalizeAngle(theta));
    for (uint32_t k = offsets_[cell]; k < offsets_[cell + 1]; ++k)
        if (Hits(holes_[cells_[k]], theta, hr, r0)) return true;
    return false;
}

}  // namespace Kelmora::Services
