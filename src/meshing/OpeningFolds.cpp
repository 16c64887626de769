#include "meshing/OpeningFolds.h"

#include <algorithm>
#include <cmath>

#include "meshing/OpeningEdges.h"
#include "model/Numeric.h"
#include "model/Parallel.h"

namespace Kelmora::Services {

namespace {

// A kept triangle keeps at least this share of its area in the grid.
constexpr double MinAreaShare = 0.05;
// Rim edges that do not share a corner stay this far apart, in grid steps.
constexpr double MinRimGap = 0.03;
// Rounds that move folded vertices to other points of the line; later rounds
// send what still folds (and its neighbours) back to the grid, where nothing does.
constexpr int LineRounds = 6;
constexpr int GridRounds = 6;
// Samples along a search ray before the crossing is bisected.
constexpr int SearchSteps = 8;
constexpr int Bisections = 20;
// Rim vertices per parallel chunk of the look for folds.
constexpr size_t MinCheckedPerChunk = 256;
// Off the line: directions tried, the first and last distance (grid steps), bisections.
constexpr int OffDirections = 12;
constexpr double OffFirst = 0.005, OffLast = 1.3;
constexpr int OffBisections = 8;
// Bucket size for rim edges, in grid steps, and the slack around each edge.
constexpr int BucketSize = 2;
constexpr double BucketSlack = 1.5;

struct Pt {
    double x, y;
};
Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
Pt operator*(double s, Pt a) { return {s * a.x, s * a.y}; }
double CrossOf(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
double Turn(Pt a, Pt b, Pt c) { return CrossOf(b - a, c - a); }
double Length(Pt a) { return std::hypot(a.x, a.y); }

double PointSegment(Pt p, Pt a, Pt b) {
    const Pt d = b - a;
    const double l2 = d.x * d.x + d.y * d.y;
    double t = l2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return Length(p - (a + t * d));
}

double SegmentGap(Pt a, Pt b, Pt c, Pt d) {
    const double d1 = Turn(a, b, c), d2 = Turn(a, b, d), d3 = Turn(c, d, a), d4 = Turn(c, d, b);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
    return std::min({PointSegment(a, c, d), PointSegment(b, c, d), PointSegment(c, a, b), PointSegment(d, a, b)});
}

int Wrap(int r, int S) { return ((r % S) + S) % S; }

// The rims in the grid's plane: x = angle in ring steps, y = height in rows of
// the mean row height. Grid vertex (r, j) sits at (r, Y_j (N - 1)) before the
// steps; columns past the seam repeat shifted by S.
class RimPlane {
public:
    RimPlane(const RevolutionLayout& L, const std::vector<double>& V, const std::vector<uint32_t>& edges,
             const std::function<double(double, double)>& field, double lowest, double highest)
        : L_(L), field_(field), S_(L.Segments), N_(L.Samples), rowScale_(std::max(L.Samples - 1, 1)),
          dth_(TwoPi / L.Segments), lowY_(lowest * rowScale_), highY_(highest * rowScale_) {
        const size_t n = static_cast<size_t>(S_) * static_cast<size_t>(N_);
        pos_.resize(n);
        rim_.assign(n, 0);
        for (int r = 0; r < S_; ++r)
            for (int j = 0; j < N_; ++j) pos_[Id(r, j)] = Grid(r, j);
        // Every rim as it stands (another opening's pass may have moved some); only the
        // given ones move here.
        const double ax = std::max(L.ScaleX, 1e-6), az = std::max(L.ScaleZ, 1e-6);
        for (uint32_t e : FindEdgeVertices(L)) {
            const int r = static_cast<int>(e / static_cast<uint32_t>(N_)), j = static_cast<int>(e % static_cast<uint32_t>(N_));
            const double* p = &V[3 * static_cast<size_t>(OuterIdx(r, j, L))];
            const double theta = std::atan2(p[2] / az, p[0] / ax);
            const double v = L.Height > 0 ? p[1] / L.Height : L.Profile[j].Y;
            pos_[Id(r, j)] = {r + std::remainder(theta - r * dth_, TwoPi) / dth_, v * rowScale_};
        }
        for (uint32_t e : edges) {
            const int r = static_cast<int>(e / static_cast<uint32_t>(N_)), j = static_cast<int>(e % static_cast<uint32_t>(N_));
            if (r >= S_ || rim_[Id(r, j)]) continue;
            rim_[Id(r, j)] = 1;
            order_.push_back(Id(r, j));
        }
        start_ = pos_;
        BuildRimEdges();
    }

    std::vector<RimMove> Unfold() {
        for (int round = 0; round < LineRounds + GridRounds; ++round) {
            BuildBuckets();
            // Looking only reads, so it is spread over threads; the moves stay in order.
            std::vector<uint8_t> bad(order_.size(), 0);
            ParallelForChunks(
                order_.size(),
                [&](size_t b, size_t e) {
                    for (size_t k = b; k < e; ++k) bad[k] = !VertexOk(order_[k]);
                },
                0, MinCheckedPerChunk);
            std::vector<size_t> folded;
            for (size_t k = 0; k < order_.size(); ++k)
                if (bad[k]) folded.push_back(order_[k]);
            if (folded.empty()) break;
            const bool toGrid = round >= LineRounds;
            for (size_t id : folded) {
                if (toGrid) {
                    // Its rim neighbours too: two rims that keep meeting both go back.
                    const int r = static_cast<int>(id / static_cast<size_t>(N_)), j = static_cast<int>(id % static_cast<size_t>(N_));
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dj = -1; dj <= 1; ++dj)
                            if (j + dj >= 0 && j + dj < N_) SendHome(Id(Wrap(r + dr, S_), j + dj));
                    for (size_t e : edgesAt_[id])
                        for (size_t other : {rimEdges_[e].A, rimEdges_[e].B}) SendHome(other);
                } else if (!VertexOk(id)) {
                    Repair(id);
                }
            }
        }
        std::vector<RimMove> moves;
        for (size_t id : order_) {
            const Pt p = pos_[id], s = start_[id];
            if (p.x == s.x && p.y == s.y) continue;
            moves.push_back({static_cast<uint32_t>(id), std::remainder(p.x * dth_, TwoPi), p.y / rowScale_});
        }
        return moves;
    }

private:
    struct RimEdge {
        size_t A, B;      // grid vertices
        int ColA, ColB;   // their columns, 0..S (S: ring 0 seen past the seam)
    };

    size_t Id(int r, int j) const { return static_cast<size_t>(r) * static_cast<size_t>(N_) + static_cast<size_t>(j); }
    Pt Grid(int r, int j) const { return {static_cast<double>(r), L_.Profile[j].Y * rowScale_}; }
    Pt At(int r, int j) const {
        const int w = Wrap(r, S_);
        Pt p = pos_[Id(w, j)];
        p.x += r - w;
        return p;
    }
    bool Kept(int c, int k) const { return k >= 0 && k <= N_ - 2 && !L_.Mask.Get(Wrap(c, S_), k); }
    double Field(Pt p) const { return field_(std::remainder(p.x * dth_, TwoPi), p.y / rowScale_); }

    // The kept triangles at (r, j) keep their turn and a share of their area. With
    // raise given, it also collects for each one that does not the direction in
    // which moving (r, j) gives it back its area fastest.
    bool TrianglesOk(int r, int j, std::vector<Pt>* raise = nullptr) const {
        bool all = true;
        // The corner at (r, j) is (a0, a1); the other two follow in the triangle's turn.
        auto ok = [&](int a0, int a1, int b0, int b1, int c0, int c1) {
            const double g = Turn(Grid(a0, a1), Grid(b0, b1), Grid(c0, c1));
            if (!(std::fabs(g) > 1e-12)) return true;
            const Pt a = At(a0, a1), b = At(b0, b1), c = At(c0, c1);
            if (Turn(a, b, c) / g >= MinAreaShare) return true;
            all = false;
            if (raise) {
                const double sign = g > 0 ? 1 : -1;
                const Pt d{sign * (b.y - c.y), sign * (c.x - b.x)};
                if (Length(d) > 0) raise->push_back((1 / Length(d)) * d);
            }
            return raise != nullptr;  // collecting: look at the others too
        };
        // Quad (c, k): lower (c,k) (c,k+1) (c+1,k), upper (c,k+1) (c+1,k+1) (c+1,k); each
        // written from the corner (r, j) on.
        auto quad = [&](int c, int k, int corner) {
            if (!Kept(c, k)) return true;
            switch (corner) {
                case 0: return ok(c, k, c, k + 1, c + 1, k);                    // (r, j) = (c, k)
                case 1: return ok(c, k + 1, c + 1, k, c, k) && ok(c, k + 1, c + 1, k + 1, c + 1, k);  // (c, k+1)
                case 2: return ok(c + 1, k, c, k, c, k + 1) && ok(c + 1, k, c, k + 1, c + 1, k + 1);  // (c+1, k)
                default: return ok(c + 1, k + 1, c + 1, k, c, k + 1);            // (c+1, k+1)
            }
        };
        return quad(r, j, 0) && quad(r - 1, j, 2) && quad(r, j - 1, 1) && quad(r - 1, j - 1, 3) && all;
    }

    void EdgeEnds(const RimEdge& e, Pt& a, Pt& b) const {
        a = At(e.ColA, static_cast<int>(e.A % static_cast<size_t>(N_)));
        b = At(e.ColB, static_cast<int>(e.B % static_cast<size_t>(N_)));
    }

    bool EdgeClear(size_t k) const {
        const RimEdge& e = rimEdges_[k];
        Pt a, b;
        EdgeEnds(e, a, b);
        const double lox = std::min(a.x, b.x), hix = std::max(a.x, b.x);
        const double loy = std::min(a.y, b.y), hiy = std::max(a.y, b.y);
        const int bx0 = static_cast<int>(std::floor(lox / BucketSize)), bx1 = static_cast<int>(std::floor(hix / BucketSize));
        const int by0 = std::max(0, static_cast<int>(std::floor(loy / BucketSize)));
        const int by1 = std::min(bucketRows_ - 1, static_cast<int>(std::floor(hiy / BucketSize)));
        for (int bx = bx0; bx <= bx1; ++bx) {
            const int column = Wrap(bx, bucketColumns_);
            for (int by = by0; by <= by1; ++by) {
                for (size_t f : buckets_[static_cast<size_t>(column) * bucketRows_ + by]) {
                    if (f == k) continue;
                    const RimEdge& o = rimEdges_[f];
                    if (o.A == e.A || o.A == e.B || o.B == e.A || o.B == e.B) continue;
                    Pt c, d;
                    EdgeEnds(o, c, d);
                    const double shift = S_ * std::round(((a.x + b.x) - (c.x + d.x)) / (2.0 * S_));
                    c.x += shift;
                    d.x += shift;
                    if (std::max(c.x, d.x) < lox - MinRimGap || std::min(c.x, d.x) > hix + MinRimGap ||
                        std::max(c.y, d.y) < loy - MinRimGap || std::min(c.y, d.y) > hiy + MinRimGap)
                        continue;
                    if (SegmentGap(a, b, c, d) < MinRimGap) return false;
                }
            }
        }
        return true;
    }

    bool VertexOk(size_t id) const {
        const int r = static_cast<int>(id / static_cast<size_t>(N_)), j = static_cast<int>(id % static_cast<size_t>(N_));
        if (!TrianglesOk(r, j)) return false;
        for (size_t k : edgesAt_[id])
            if (!EdgeClear(k)) return false;
        return true;
    }

    // The nearest point to the vertex's place after the steps, on the line and
    // where nothing folds; else partway back to its grid place.
    void Repair(size_t id) {
        const int r = static_cast<int>(id / static_cast<size_t>(N_)), j = static_cast<int>(id % static_cast<size_t>(N_));
        const Pt home = Grid(r, j), stepped = pos_[id];
        auto tryAt = [&](Pt p) {
            if (p.y < lowY_ || p.y > highY_) return false;
            pos_[id] = p;
            return VertexOk(id);
        };
        std::vector<Pt> targets;
        constexpr int Around[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
        for (const auto& d : Around)
            if (j + d[1] >= 0 && j + d[1] < N_) targets.push_back(Grid(r + d[0], j + d[1]));
        if (Length(stepped - home) > 1e-9) targets.push_back(home + 1.5 * (stepped - home));
        bool found = false;
        Pt best{};
        double bestGap = 0;
        // Slid along the line from where the steps put it: enough where the line bends.
        const Pt g = Gradient(stepped);
        const double gl = Length(g);
        if (gl > 1e-12) {
            const Pt along{-g.y / gl, g.x / gl};
            for (double slide : {0.05, -0.05, 0.1, -0.1, 0.2, -0.2, 0.4, -0.4}) {
                Pt c = stepped + slide * along;
                if (!OntoLine(c, g)) continue;
                const double gap = Length(c - stepped);
                if (found && gap >= bestGap) continue;
                if (tryAt(c)) {
                    found = true;
                    best = c;
                    bestGap = gap;
                }
            }
        }
        // Where the line crosses the way from the grid place to a neighbour's.
        const double f0 = Field(home);
        for (Pt target : targets) {
            if (!(std::isfinite(f0))) break;
            Pt lo = home, hi = home;
            double flo = f0;
            bool crossing = f0 == 0;
            for (int s = 1; s <= SearchSteps && !crossing; ++s) {
                const Pt q = home + (static_cast<double>(s) / SearchSteps) * (target - home);
                const double fq = Field(q);
                if (!std::isfinite(fq)) break;
                if ((fq <= 0) != (flo <= 0) || fq == 0) {
                    hi = q;
                    crossing = true;
                } else {
                    lo = q;
                    flo = fq;
                }
            }
            if (!crossing) continue;
            if (found && PointSegment(stepped, lo, hi) >= bestGap) continue;
            for (int b = 0; b < Bisections && !(lo.x == hi.x && lo.y == hi.y); ++b) {
                const Pt m = 0.5 * (lo + hi);
                const double fm = Field(m);
                if ((fm <= 0) == (flo <= 0)) lo = m;
                else hi = m;
            }
            const Pt c = f0 == 0 ? home : hi;
            const double gap = Length(c - stepped);
            if (found && gap >= bestGap) continue;
            if (tryAt(c)) {
                found = true;
                best = c;
                bestGap = gap;
            }
        }
        if (found) {
            pos_[id] = best;
            return;
        }
        // Off the line by as little as unfolds it: where the line is straight, three rim
        // corners of one kept triangle cannot all lie on it.
        double least = 0;
        std::vector<Pt> directions;
        pos_[id] = stepped;
        TrianglesOk(r, j, &directions);
        if (directions.size() > 1) {
            Pt sum{0, 0};
            for (Pt d : directions) sum = sum + d;
            if (Length(sum) > 1e-9) directions.insert(directions.begin(), (1 / Length(sum)) * sum);
        }
        for (int k = 0; k < OffDirections; ++k) {
            const double a = TwoPi * k / OffDirections;
            directions.push_back({std::cos(a), std::sin(a)});
        }
        for (const Pt d : directions) {
            double lo = 0, hi = 0;
            for (double t = OffFirst; t <= OffLast; t *= 2) {
                if (found && t >= 2 * least) break;
                if (tryAt(stepped + t * d)) {
                    hi = t;
                    break;
                }
                lo = t;
            }
            if (hi == 0) continue;
            for (int b = 0; b < OffBisections; ++b) {
                const double t = 0.5 * (lo + hi);
                if (tryAt(stepped + t * d)) hi = t;
                else lo = t;
            }
            if (!found || hi < least) {
                found = true;
                least = hi;
                best = stepped + hi * d;
            }
        }
        if (found) {
            pos_[id] = best;
            return;
        }
        pos_[id] = home;  // its neighbours will make room
    }

    Pt Gradient(Pt p) const {
        constexpr double h = 0.01;
        return {(Field({p.x + h, p.y}) - Field({p.x - h, p.y})) / (2 * h),
                (Field({p.x, p.y + h}) - Field({p.x, p.y - h})) / (2 * h)};
    }

    // A few steps onto the line along the gradient g found nearby; false when they do not get there.
    bool OntoLine(Pt& p, Pt g) const {
        const double g2 = g.x * g.x + g.y * g.y;
        if (!(g2 > 1e-18)) return false;
        const double tolerance = 1e-6 * std::max(1.0, std::sqrt(g2));
        for (int it = 0; it < 8; ++it) {
            const double f = Field(p);
            if (!std::isfinite(f)) return false;
            if (std::fabs(f) <= tolerance) return true;
            p = p - (f / g2) * g;
        }
        return false;
    }

    void SendHome(size_t id) {
        if (!rim_[id]) return;
        const int r = static_cast<int>(id / static_cast<size_t>(N_)), j = static_cast<int>(id % static_cast<size_t>(N_));
        pos_[id] = Grid(r, j);
    }

    void BuildRimEdges() {
        edgesAt_.assign(pos_.size(), {});
        const int j0 = L_.InnerStart;
        if (!L_.Mask.Exists() || j0 < 0) return;
        auto add = [&](int c0, int k0, int c1, int k1) {
            const size_t a = Id(Wrap(c0, S_), k0), b = Id(Wrap(c1, S_), k1);
            edgesAt_[a].push_back(rimEdges_.size());
            edgesAt_[b].push_back(rimEdges_.size());
            rimEdges_.push_back({a, b, c0, c1});
        };
        for (int r = 0; r < S_; ++r)
            for (int j = j0; j <= N_ - 2; ++j) {
                if (!L_.Mask.Get(r, j)) continue;
                ForEachOpenSide(L_, r, j, [&](int side) {
                    switch (side) {
                        case 1: add(r, j, r, j + 1); break;
                        case 2: add(r + 1, j, r + 1, j + 1); break;
                        case 3: add(r, j, r + 1, j); break;
                        default: add(r, j + 1, r + 1, j + 1); break;
                    }
                });
            }
    }

    void BuildBuckets() {
        bucketColumns_ = std::max(1, (S_ + BucketSize - 1) / BucketSize);
        bucketRows_ = std::max(1, static_cast<int>(std::ceil((rowScale_ + 1) / BucketSize)) + 1);
        if (S_ % BucketSize != 0) bucketColumns_ = 1;  // wrapping buckets must tile the circle
        buckets_.assign(static_cast<size_t>(bucketColumns_) * bucketRows_, {});
        for (size_t k = 0; k < rimEdges_.size(); ++k) {
            Pt a, b;
            EdgeEnds(rimEdges_[k], a, b);
            const int bx0 = static_cast<int>(std::floor((std::min(a.x, b.x) - BucketSlack) / BucketSize));
            const int bx1 = static_cast<int>(std::floor((std::max(a.x, b.x) + BucketSlack) / BucketSize));
            const int by0 = std::max(0, static_cast<int>(std::floor((std::min(a.y, b.y) - BucketSlack) / BucketSize)));
            const int by1 =
                std::min(bucketRows_ - 1, static_cast<int>(std::floor((std::max(a.y, b.y) + BucketSlack) / BucketSize)));
            const int columns = std::min(bx1 - bx0 + 1, bucketColumns_);
            for (int i = 0; i < columns; ++i)
                for (int by = by0; by <= by1; ++by)
                    buckets_[static_cast<size_t>(Wrap(bx0 + i, bucketColumns_)) * bucketRows_ + by].push_back(k);
        }
    }

    const RevolutionLayout& L_;
    const std::function<double(double, double)>& field_;
    const int S_, N_;
    const double rowScale_, dth_, lowY_, highY_;
    std::vector<Pt> pos_, start_;
    std::vector<uint8_t> rim_;
    std::vector<size_t> order_;
    std::vector<RimEdge> rimEdges_;
    std::vector<std::vector<size_t>> edgesAt_;
    std::vector<std::vector<size_t>> buckets_;
    int bucketColumns_ = 1, bucketRows_ = 1;
};

}  // namespace

std::vector<RimMove> UnfoldRims(const RevolutionLayout& layout, const std::vector<double>& vertices,
                                const std::function<double(double, double)>& field,
                                const std::vector<uint32_t>& edges, double lowest, double highest) {
    if (layout.Segments <= 0 || layout.Samples < 2 || edges.empty() || !layout.Mask.Exists() ||
        !(layout.Height > 0))
        return {};
    RimPlane plane(layout, vertices, edges, field, lowest, highest);
    return plane.Unfold();
}

}  // namespace Kelmora::Services
