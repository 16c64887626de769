/*
 * Keeps a texel map that is filled on request. Locate turns vertices into map spots, marks the
 * four texels each spot reads and passes them to RenderWanted, which fills the marked ones still
 * missing and counts them. PrepareFor stops there, while Apply goes on to move the vertices by the
 * same spots. The state of each texel, the missing count of each row and the scratch lists are
 * shared by these steps and written without locks, so calls on one object must not overlap.
 */
#include "texturing/OnDemandHeightmap.h"

#include <algorithm>
#include <cmath>

#include "model/Numeric.h"
#include "model/Parallel.h"
#include "texturing/HeightmapRows.h"
#include "texturing/TextureMapCoding.h"

namespace Kelmora::Services {

namespace {
// Fewest vertices worth a thread of their own when locating them.
constexpr size_t LocateChunk = 16384;
// Rows of the map rendered as one piece of work.
constexpr size_t RowPiece = 8;
}  // namespace

OnDemandHeightmap::OnDemandHeightmap(const Models::TextureSettings& texture, const Models::CeramicModel& model,
                                     int width, int height) {
    Reset(texture, model, width, height);
}

void OnDemandHeightmap::Reset(const Models::TextureSettings& texture, const Models::CeramicModel& model, int width,
                              int height) {
    // Dropped before the copy below, since the renderer holds a reference to texture_ and needs it
    // unchanged while it lives.
    rows_.reset();  // it refers to texture_
    texture_ = texture;
    width_ = width;
    height_ = height;
    texelsRendered_ = 0;
    rows_ = std::make_unique<HeightmapRows>(texture_, model, width, height);
    // An empty map leaves before the buffers are sized; Locate and RenderAll test Empty() before
    // they touch them.
    if (rows_->Empty()) return;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Old texel values may stay here: state_ is what tells whether a texel counts, and it starts
    // again as Missing.
    texels_.resize(n);
    state_.assign(n, Missing);
    missingInRow_.assign(static_cast<size_t>(height), width);
    rowWanted_.assign(static_cast<size_t>(height), 0);
}

// Defined here because the header only forward-declares HeightmapRows and MapSpot, and destroying
// the members needs their full types.
OnDemandHeightmap::~OnDemandHeightmap() = default;

bool OnDemandHeightmap::Empty() const { return rows_->Empty(); }

// Marking twice is harmless and a Done texel stays Done. The row flag is set even then, so a
// flagged row may have nothing to render.
void OnDemandHeightmap::Want(int x, int y) {
    uint8_t& s = state_[Index(x, y)];
    s = s == Done ? Done : Wanted;
    rowWanted_[static_cast<size_t>(y)] = 1;
}

// On false the outputs may be unset, so callers must not read them. On true, spots_ holds one
// entry for each of the first `count` vertices, valid until the next call.
bool OnDemandHeightmap::Locate(const std::vector<double>& vertices, int outerVertexCount,
                               const Models::TextureSettings* texture, double heightMm, unsigned threads,
                               size_t& count, double& ymin, double& yrange) {
    if (Empty()) return false;
    count = MapVertexCount(vertices.size() / 3, outerVertexCount);
    if (count == 0) return false;
    if (!MapHeightRange(vertices, count, ymin, yrange)) return false;
    // Where each vertex reads (in parallel), then the texels marked, then rendered row by row.
    const MapReader reader(texture, heightMm, width_, height_, ymin, yrange);
    spots_.resize(count);
    ParallelFor(count, [&](size_t i) {
        const double* p = vertices.data() + 3 * i;
        // Written as a negated test so that a NaN radius also takes this branch.
        const double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        if (!(r >= 0.001)) {  // on the axis: not moved, reads nothing
            spots_[i].R0 = -1;
            return;
        }
        spots_[i] = reader.Locate(std::atan2(p[2], p[0]), reader.HeightFraction(p[1]));
    }, threads, LocateChunk);
    // With the whole map rendered the marking pass is skipped, but spots_ is already filled for
    // Apply.
    if (texelsRendered_ == static_cast<int64_t>(texels_.size())) return true;
    // Runs on one thread: neighbouring vertices often share texels, and parallel marking would
    // race on state_ and rowWanted_.
    for (size_t i = 0; i < count; ++i) {
        const MapSpot& s = spots_[i];
        if (s.R0 < 0) continue;
        const int r1 = MapNextRow(s.R0, height_), x1 = MapNextColumn(s.X0, width_);
        Want(s.X0, s.R0);
        Want(x1, s.R0);
        Want(s.X0, r1);
        Want(x1, r1);
    }
    RenderWanted(threads);
    return true;
}

void OnDemandHeightmap::PrepareFor(const std::vector<double>& vertices, int outerVertexCount,
                                   const Models::TextureSettings* texture, double heightMm, unsigned threads) {
    size_t count;
    double ymin, yrange;
    Locate(vertices, outerVertexCount, texture, heightMm, threads, count, ymin, yrange);
}

// Takes the vertices by value and moves them in place. Locating finishes before the first vertex
// moves, so the height range and spots come from the unmoved mesh.
std::vector<double> OnDemandHeightmap::Apply(std::vector<double> vertices, double amplitude, int outerVertexCount,
                                             const Models::TextureSettings* texture, double heightMm,
                                             double wallThickness, bool closedSolid, unsigned threads) {
    // The early returns of ApplyTextureFromHeightmap: nothing to move, nothing rendered.
    if (!(amplitude > 0)) return vertices;
    size_t count;
    double ymin, yrange;
    if (!Locate(vertices, outerVertexCount, texture, heightMm, threads, count, ymin, yrange)) return vertices;
    // Built from the same range and size as the reader in Locate, so the height fractions agree
    // with the stored spots.
    const MapReader reader(texture, heightMm, width_, height_, ymin, yrange);
    const MapDisplacement move(texels_.data(), width_, height_, amplitude, texture, heightMm, wallThickness,
                               closedSolid);
    ParallelFor(count, [&](size_t i) {
        const MapSpot& s = spots_[i];
        if (s.R0 < 0) return;
        double* p = vertices.data() + 3 * i;
        const double r = std::sqrt(p[0] * p[0] + p[2] * p[2]);
        move.Move(p, r, reader.HeightFraction(p[1]), s);
    }, threads, LocateChunk);
    return vertices;
}

void OnDemandHeightmap::RenderAll(unsigned threads) {
    if (Empty()) return;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Want(x, y);
    RenderWanted(threads);
}

void OnDemandHeightmap::RenderWanted(unsigned threads) {
    wantedRows_.clear();
    // A row with nothing missing is dropped even if flagged, as its marks fell on Done texels.
    // Each row is listed once, so threads never write to the same row.
    for (int y = 0; y < height_; ++y)
        if (rowWanted_[static_cast<size_t>(y)] && missingInRow_[static_cast<size_t>(y)] > 0) wantedRows_.push_back(y);
    std::fill(rowWanted_.begin(), rowWanted_.end(), 0);
    if (wantedRows_.empty()) return;
    if (rows_->CheapRows()) threads = 1;
    if (threads == 0) threads = DefaultThreadCount();
    // Pieces of listed rows go to threads as they come free: rows cost unevenly (scope, seam, how many
    // texels are wanted), and a loaded machine slows some threads down.
    const size_t count = wantedRows_.size();
    // One counter per piece spares the threads a shared total. With 20 rows there are (20 + 7) / 8
    // = 3 counters, and the piece starting at row 16 of the list adds to counter 2.
    std::vector<int64_t> rendered((count + RowPiece - 1) / RowPiece, 0);
    ParallelForPieces(count, RowPiece, [&](size_t begin, size_t end) {
        std::vector<int> xs;
        std::vector<double> scratchU;
        std::vector<uint8_t> scratchTexels;
        xs.reserve(static_cast<size_t>(width_));
        int64_t& done = rendered[begin / RowPiece];
        for (size_t j = begin; j < end; ++j) {
            const int y = wantedRows_[j];
            uint8_t* state = state_.data() + Index(0, y);
            uint8_t* row = texels_.data() + Index(0, y);
            const int missing = missingInRow_[static_cast<size_t>(y)];
            xs.clear();
            for (int x = 0; x < width_; ++x)
                if (state[x] == Wanted) xs.push_back(x);
            // At width 100, 51 wanted texels render the whole row and 50 render just their
            // columns.
            if (2 * xs.size() > static_cast<size_t>(width_)) {
                // Most of a row: the whole row costs less per texel (texels already there come out the same).
                rows_->Render(y, row);
                std::fill(state, state + width_, Done);
                missingInRow_[static_cast<size_t>(y)] = 0;
                // Adds what was missing, not the width, so texels already Done aren't counted
                // twice: with 10 of 100 Done, this adds 90.
                done += missing;
                continue;
            }
            rows_->RenderColumns(y, xs.data(), static_cast<int>(xs.size()), row, scratchU, scratchTexels);
            for (int x : xs) state[x] = Done;
            missingInRow_[static_cast<size_t>(y)] = missing - static_cast<int>(xs.size());
            done += static_cast<int64_t>(xs.size());
        }
    }, threads);
    for (int64_t n : rendered) texelsRendered_ += n;
}

}  // namespace Kelmora::Services
