/*
 * Converts STL data to and from vertex and index arrays. For reading, the byte length and first
 * characters choose between the text and the binary reader; both drop triangles with a non-finite
 * corner, give each remaining triangle three vertices of its own and apply the same cap. For
 * writing, the mesh is checked first, then a header and 50-byte records go to a sink piece by
 * piece, turned from Y-up to Z-up on the way; the in-memory variant is the same writer with a sink
 * that collects bytes. Reading leaves the axes as they are in the file, so turning them back is a
 * separate call.
 */
#include "files/StlFile.h"

#include "files/InvariantNumbers.h"
#include "model/AsciiCase.h"

#include "model/OutputBuffers.h"
#include "model/Parallel.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Kelmora::Services {
namespace {

// The base number is taken before the corners are inserted: with 18 coordinates stored, the new
// triangle gets vertices 6, 7 and 8.
void AppendTriangle(MeshBuffers& mesh, const double* t) {
    auto b = static_cast<uint32_t>(mesh.Positions.size() / 3);
    mesh.Positions.insert(mesh.Positions.end(), t, t + 9);
    mesh.Indices.push_back(b);
    mesh.Indices.push_back(b + 1);
    mesh.Indices.push_back(b + 2);
}

Error CapFailure(size_t cap) {
    return Fail(ErrorKind::TooLarge, "The mesh has more than " + std::to_string(cap) + " triangles.");
}

// Records are 50 bytes long, so their fields are often not aligned to four bytes; memcpy makes the
// read valid at any address. STL numbers are little-endian, hence the swap on big-endian machines.
inline uint32_t ReadU32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    return v;
}

// Reinterprets the bits; a plain conversion would turn the bit pattern into its integer value.
inline float ReadF32(const uint8_t* p) { return std::bit_cast<float>(ReadU32(p)); }

inline void WriteU32(uint8_t* p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}

inline void WriteF32(uint8_t* p, float f) { WriteU32(p, std::bit_cast<uint32_t>(f)); }

}  // namespace

// Fewer than 84 bytes cannot hold the binary header and triangle count, so such data count as
// text; this test also keeps the reads below within bounds.
bool StlFile::LooksLikeAsciiStl(std::span<const uint8_t> data) {
    if (data.size() < 84) return true;
    uint64_t n = ReadU32(data.data() + 80);
    // The exact length outranks the first word, because a binary header may itself begin with
    // "solid". A count of 2 means 84 + 100 = 184 bytes. The sum is done in 64 bits, where even the
    // largest 32-bit count cannot wrap.
    if (84 + 50 * n == static_cast<uint64_t>(data.size())) return false;
    std::string_view head(reinterpret_cast<const char*>(data.data()), 5);
    return EqualsIgnoreCase(head, "solid");
}

MeshReadResult StlFile::ParseStl(std::span<const uint8_t> data, size_t maxTriangles) {
    if (LooksLikeAsciiStl(data)) {
        // Non-ASCII bytes can be neither keyword nor number, so the bytes are read as they stand.
        std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
        MeshReadResult r = ParseAsciiStl(text, maxTriangles);
        // An exceeded cap is a final answer: the text was readable, so the binary reader is not
        // tried.
        if (r || r.Is(ErrorKind::TooLarge)) return r;
        return ParseBinaryStl(data, maxTriangles);
    }
    return ParseBinaryStl(data, maxTriangles);
}

// Looks at vertex lines alone; facet, normal and loop lines are ignored. Every third usable vertex
// closes a triangle, and one or two left over at the end are dropped. A text without vertex lines
// gives an empty mesh, not an error.
MeshReadResult StlFile::ParseAsciiStl(std::string_view text, size_t maxTriangles) {
    MeshBuffers mesh;
    mesh.Positions.reserve(4096);
    mesh.Indices.reserve(4096);
    double tri[9];
    int corner = 0;
    size_t triangles = 0;

    size_t pos = 0;
    // A last line without a newline is still read: the end then stands in for the newline, and the
    // next position lies past the size, which ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = TrimLine(text.substr(pos, nl - pos));
        pos = nl + 1;

        if (line.size() < 6 || !EqualsIgnoreCase(line.substr(0, 6), "vertex")) continue;
        // Tokens split at blank, tab, CR and vertical tab; empty ones dropped.
        std::string_view tokens[4];
        int count = 0;
        size_t i = 0;
        // Stops after the keyword and three coordinates, so anything further on the line is
        // ignored.
        while (i < line.size() && count < 4) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\v')) ++i;
            size_t start = i;
            while (i < line.size() && !(line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\v')) ++i;
            if (i > start) tokens[count++] = line.substr(start, i - start);
        }
        if (count < 4) continue;
        double x, y, z;
        if (!ParseInvariantDouble(tokens[1], x) || !ParseInvariantDouble(tokens[2], y) ||
            !ParseInvariantDouble(tokens[3], z))
            continue;
        tri[corner * 3] = x;
        tri[corner * 3 + 1] = y;
        tri[corner * 3 + 2] = z;
        if (++corner == 3) {
            corner = 0;
            if (TriangleIsFinite(std::span<const double, 9>(tri, 9))) {
                // Tested before appending and after the finite check, so a mesh of exactly the cap
                // is accepted and dropped triangles do not count towards it.
                if (triangles == maxTriangles) return CapFailure(maxTriangles);
                AppendTriangle(mesh, tri);
                ++triangles;
            }
        }
    }
    return mesh;
}

MeshReadResult StlFile::ParseBinaryStl(std::span<const uint8_t> data, size_t maxTriangles) {
    if (data.size() < 84) return Fail(ErrorKind::InvalidData, std::string(TooShortMessage));
    const uint64_t n = ReadU32(data.data() + 80);
    // Longer data are accepted, and bytes after the last counted record are ignored.
    if (static_cast<uint64_t>(data.size()) < 84 + 50 * n) return Fail(ErrorKind::InvalidData, std::string(TruncatedMessage));
    // The most triangles that may be stored. Without a cap this is the file's own count, which the
    // stored number can never pass.
    const uint64_t keep = std::min<uint64_t>(n, maxTriangles == NoTriangleCap ? n : maxTriangles);
    MeshBuffers mesh;
    ReserveOutput(mesh.Positions, static_cast<size_t>(keep) * 9);
    ReserveOutput(mesh.Indices, static_cast<size_t>(keep) * 3);

    // Pieces of records are converted in parallel chunks, each into its own
    // part of a reused scratch with the triangles that are finite, then
    // appended in file order: the arrays are written once, in the order a
    // serial read gives.
    constexpr size_t PieceTriangles = 65536, ChunkTriangles = 8192;
    constexpr size_t Chunks = PieceTriangles / ChunkTriangles;
    std::vector<double> scratch(PieceTriangles * 9);
    std::vector<uint32_t> numbers;
    size_t kept[Chunks];
    const uint8_t* records = data.data() + 84;
    size_t stored = 0;
    for (uint64_t first = 0; first < n; first += PieceTriangles) {
        const size_t count = static_cast<size_t>(std::min<uint64_t>(PieceTriangles, n - first));
        // Rounds up so that a partial chunk is included: for 70000 triangles the second piece
        // holds 4464, which makes one chunk, while a full piece makes eight.
        const size_t chunks = (count + ChunkTriangles - 1) / ChunkTriangles;
        ParallelFor(chunks, [&](size_t c) {
            const size_t b = c * ChunkTriangles, e = std::min(count, b + ChunkTriangles);
            // Each chunk writes to its own range of the scratch and its own entry in kept, so the
            // threads need no lock.
            double* out = scratch.data() + b * 9;
            const uint8_t* rec = records + 50 * (first + b);
            size_t k = 0;
            for (size_t i = b; i < e; ++i, rec += 50) {
                double t[9];
                // Skips the 12 bytes of the stored normal and reads the nine corner floats; the
                // two attribute bytes at the end are ignored too.
                for (int v = 0; v < 9; ++v) t[v] = static_cast<double>(ReadF32(rec + 12 + 4 * v));
                if (!TriangleIsFinite(std::span<const double, 9>(t, 9))) continue;
                // Finite triangles are packed at the front of the chunk's range, so the appending
                // step below can copy them as one block.
                std::memcpy(out + 9 * k, t, sizeof t);
                ++k;
            }
            kept[c] = k;
        }, static_cast<unsigned>(std::min<size_t>(chunks, DefaultThreadCount())));
        for (size_t c = 0; c < chunks; ++c) {
            // The cap is compared with finite triangles, not the header's count. With a cap of
            // 100, a file of 150 records passes if 60 are dropped, and fails if 40 are.
            if (stored + kept[c] > keep) return CapFailure(maxTriangles);
            const double* from = scratch.data() + c * ChunkTriangles * 9;
            mesh.Positions.insert(mesh.Positions.end(), from, from + 9 * kept[c]);
            AppendRow(mesh.Indices, numbers, 3 * kept[c], [&](uint32_t* out) {
                // Vertices are unshared, so the indices simply count on: after 5 stored triangles
                // the next one gets 15, 16 and 17.
                for (size_t i = 0; i < 3 * kept[c]; ++i) out[i] = static_cast<uint32_t>(3 * stored + i);
            });
            stored += kept[c];
        }
    }
    return mesh;
}

bool StlFile::TriangleIsFinite(std::span<const double, 9> corners) {
    for (double v : corners)
        if (!std::isfinite(v)) return false;
    return true;
}

std::vector<double> StlFile::RotateForExport(const std::vector<double>& positions) {
    std::vector<double> out(positions.size());
    // Ten values give 9 here, so the tenth is copied as it stands by the last loop.
    const size_t whole = positions.size() / 3 * 3;
    for (size_t i = 0; i < whole; i += 3) {
        out[i] = positions[i];
        out[i + 1] = -positions[i + 2];
        out[i + 2] = positions[i + 1];
    }
    for (size_t i = whole; i < positions.size(); ++i) out[i] = positions[i];
    return out;
}

void StlFile::TurnToYUp(std::vector<double>& positions) {
    for (size_t i = 0; i + 2 < positions.size(); i += 3) {
        // Saved first because the next line overwrites it. The point (1, 2, 3) is exported as (1,
        // -3, 2), and this turn brings it back to (1, 2, 3).
        const double y = positions[i + 1];
        positions[i + 1] = positions[i + 2];
        positions[i + 2] = -y;
    }
}

Status StlFile::WriteStlBinary(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                               std::string_view name, const ByteSink& sink) {
    if (positions.size() % 3 != 0) return Fail(ErrorKind::InvalidData, std::string(NotTriplesMessage));
    const uint64_t vertexCount = positions.size() / 3;
    // One or two indices after the last whole triangle are neither checked nor written.
    const size_t triangles = indices.size() / 3;
    for (size_t i = 0; i < triangles * 3; ++i) {
        if (indices[i] >= vertexCount) {
            return Fail(ErrorKind::InvalidData, "Triangle " + std::to_string(i / 3) + " names vertex " +
                                                    std::to_string(indices[i]) + ", but the mesh has only " +
                                                    std::to_string(vertexCount) + " vertices.");
        }
    }
    // The count field in the file has 32 bits, so a larger number could not be stored.
    if (triangles > std::numeric_limits<uint32_t>::max())
        return Fail(ErrorKind::TooLarge, "The mesh has too many triangles for an STL file.");

    // Header: prefix and name, one byte per character (non-ASCII as '?'), at most 80 bytes.
    uint8_t head[84] = {};
    std::string header(HeaderPrefix);
    for (size_t i = 0; i < name.size(); ++i) {
        auto b = static_cast<uint8_t>(name[i]);
        // Continuation bytes of UTF-8 are dropped and lead bytes become the mark, so a two-byte
        // letter takes one place in the header.
        if (b < 0x80) header.push_back(static_cast<char>(b));
        else if ((b & 0xC0) != 0x80) header.push_back('?');  // one mark per encoded character
    }
    std::memcpy(head, header.data(), std::min<size_t>(80, header.size()));
    WriteU32(head + 80, static_cast<uint32_t>(triangles));
    // A failing sink ends the write at once and its error goes back to the caller. A mesh without
    // triangles ends after these 84 bytes.
    if (Status s = sink(head); !s) return s;

    // Each triangle owns its 50 bytes, so a piece is filled in parallel chunks.
    constexpr size_t PieceTriangles = StreamPieceBytes / 50;
    std::vector<uint8_t> piece(std::min(triangles, PieceTriangles) * 50);
    const double* p = positions.data();
    const uint32_t* idx = indices.data();
    for (size_t first = 0; first < triangles; first += PieceTriangles) {
        const size_t count = std::min(PieceTriangles, triangles - first);
        ParallelForChunks(
            count,
            [&](size_t begin, size_t end) {
                for (size_t t = first + begin; t < first + end; ++t) {
                    // Corners as plain locals, turned to Z-up: (x, -z, y).
                    const double* q0 = p + 3 * static_cast<size_t>(idx[3 * t]);
                    const double* q1 = p + 3 * static_cast<size_t>(idx[3 * t + 1]);
                    const double* q2 = p + 3 * static_cast<size_t>(idx[3 * t + 2]);
                    const float v0x = static_cast<float>(q0[0]), v0y = static_cast<float>(-q0[2]),
                                v0z = static_cast<float>(q0[1]);
                    const float v1x = static_cast<float>(q1[0]), v1y = static_cast<float>(-q1[2]),
                                v1z = static_cast<float>(q1[1]);
                    const float v2x = static_cast<float>(q2[0]), v2y = static_cast<float>(-q2[2]),
                                v2z = static_cast<float>(q2[1]);
                    // Edges are taken from the corners already narrowed to float, so the normal
                    // belongs to the triangle as stored in the file.
                    float e1x = v1x - v0x, e1y = v1y - v0y, e1z = v1z - v0z;
                    float e2x = v2x - v0x, e2y = v2y - v0y, e2z = v2z - v0z;
                    float nx = e1y * e2z - e1z * e2y;
                    float ny = e1z * e2x - e1x * e2z;
                    float nz = e1x * e2y - e1y * e2x;
                    float len = std::sqrt(nx * nx + ny * ny + nz * nz);
                    // A triangle without area has a zero cross product; it keeps the normal (0, 0,
                    // 0) instead of being divided by zero.
                    if (len > 0.0f) {
                        nx /= len;
                        ny /= len;
                        nz /= len;
                    }
                    // t counts through the whole mesh, while the buffer starts at the current
                    // piece, hence the subtraction.
                    uint8_t* r = piece.data() + 50 * (t - first);
                    // -0 is written as 0: readers that match corners by their bytes
                    // would otherwise split the points on the axis in two.
                    const float record[12] = {nx,         ny,         nz,         v0x + 0.0f, v0y + 0.0f, v0z + 0.0f,
                                              v1x + 0.0f, v1y + 0.0f, v1z + 0.0f, v2x + 0.0f, v2y + 0.0f, v2z + 0.0f};
                    for (int k = 0; k < 12; ++k) WriteF32(r + 4 * k, record[k]);
                    r[48] = 0;  // attribute word
                    r[49] = 0;
                }
            },
            0, 4096);
        // The last piece may fill just part of the buffer, so its own length is passed on; the
        // rest still holds older records.
        if (Status s = sink(std::span<const uint8_t>(piece.data(), 50 * count)); !s) return s;
    }
    return {};
}

BytesResult StlFile::BuildStlBinary(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                    std::string_view name) {
    std::vector<uint8_t> bytes;
    Status written = WriteStlBinary(positions, indices, name, [&](std::span<const uint8_t> piece) -> Status {
        // The first call brings the header, after the mesh has passed its checks, so the full size
        // is reserved once and not for a refused mesh.
        if (bytes.empty()) ReserveOutput(bytes, 84 + 50 * static_cast<size_t>(indices.size() / 3));
        bytes.insert(bytes.end(), piece.begin(), piece.end());
        return {};
    });
    if (!written) return written.TakeError();
    return bytes;
}

}  // namespace Kelmora::Services
