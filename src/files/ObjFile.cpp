#include "files/ObjFile.h"

#include "files/NumberText.h"

#include <fast_float/fast_float.h>

#include "files/FileNames.h"
#include "files/InvariantNumbers.h"
#include "model/OutputBuffers.h"
#include "model/Parallel.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <memory>
#include <charconv>
#include <limits>
#include <cmath>
#include <cstring>

namespace Kelmora::Services {
namespace {

constexpr std::string_view CurrencySign = "\xC2\xA4";

struct LenientNumber {
    double Value = 0;
    bool FractionAllZero = true;
};

bool ParseLenient(std::string_view text, LenientNumber& out) {
    std::string_view s = TrimLine(text);
    bool negative = false;
    bool signSeen = false;
    auto stripCurrency = [&]() {
        if (s.size() >= 2 && s.substr(0, 2) == CurrencySign) s = TrimLine(s.substr(2));
        else if (s.size() >= 2 && s.substr(s.size() - 2) == CurrencySign) s = TrimLine(s.substr(0, s.size() - 2));
    };
    stripCurrency();
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        signSeen = true;
        s = TrimLine(s.substr(1, s.size() - 2));
        stripCurrency();
    }
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        if (signSeen) return false;
        negative = s.front() == '-';
        signSeen = true;
        s = TrimLine(s.substr(1));
        stripCurrency();
    } else if (!s.empty() && (s.back() == '+' || s.back() == '-')) {
        if (signSeen) return false;
        negative = s.back() == '-';
        signSeen = true;
        s = TrimLine(s.substr(0, s.size() - 1));
        stripCurrency();
    }
    if (s.empty()) return false;
    double special;
    char c0 = s.front();
    if (!((c0 >= '0' && c0 <= '9') || c0 == '.')) {
        // Only the words for infinity and not-a-number remain possible.
        if (!ParseInvariantDouble(s, special) || s.front() == '+' || s.front() == '-') return false;
        out.Value = negative ? -special : special;
        out.FractionAllZero = !std::isnan(special);
        return true;
    }
    // Drop thousands separators from the whole part; keep the rest as it is.
    char buf[128];
    size_t n = 0;
    bool inWhole = true;
    bool digitSeen = false;
    for (char c : s) {
        if (c == ',' && inWhole) {
            if (!digitSeen) return false;
            continue;
        }
        if (c == '.' || c == 'e' || c == 'E') inWhole = false;
        if (c >= '0' && c <= '9' && inWhole) digitSeen = true;
        if (n == sizeof buf) return false;
        buf[n++] = c;
    }
    std::string_view cleaned(buf, n);
    double v;
    if (!ParseInvariantDouble(cleaned, v)) return false;
    if (cleaned.front() == '+' || cleaned.front() == '-') return false;
    // Whether every fraction digit is a zero (for whole-number references).
    size_t dot = cleaned.find('.');
    if (dot != std::string_view::npos) {
        for (size_t i = dot + 1; i < cleaned.size() && cleaned[i] != 'e' && cleaned[i] != 'E'; ++i)
            if (cleaned[i] != '0') out.FractionAllZero = false;
    }
    out.Value = negative ? -v : v;
    return true;
}

inline bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Calls f(token) for each token separated by blanks and tabs, skipping empty ones.
template <class F>
void ForEachToken(std::string_view line, F&& f) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlankOrTab(line[i])) ++i;
        size_t start = i;
        while (i < line.size() && !IsBlankOrTab(line[i])) ++i;
        if (i > start && !f(line.substr(start, i - start))) return;
    }
}


}  // namespace

bool ParseLenientDouble(std::string_view text, double& value) {
    if (ParsePlainDouble(text, value)) return true;
    LenientNumber n;
    if (!ParseLenient(text, n)) return false;
    value = n.Value;
    return true;
}

bool ParseLenientInt(std::string_view text, int32_t& value) {
    if (!text.empty() && ((text[0] >= '0' && text[0] <= '9') || text[0] == '-')) {
        int32_t v;
        auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && ptr == text.data() + text.size()) {
            value = v;
            return true;
        }
    }
    LenientNumber n;
    if (!ParseLenient(text, n)) return false;
    if (!std::isfinite(n.Value) || !n.FractionAllZero || n.Value != std::trunc(n.Value)) return false;
    if (n.Value < -2147483648.0 || n.Value > 2147483647.0) return false;
    value = static_cast<int32_t>(n.Value);
    return true;
}

namespace {

// What one run of lines holds, read on its own: the finite positions, whether
// each vertex record is finite, and the faces with their references as written
// and the number of vertex records before them within the run.
struct ObjRun {
    size_t Begin = 0, End = 0;  // byte range; starts at a line start
    std::vector<double> Positions;
    std::vector<uint8_t> Finite;  // per vertex record
    std::vector<int32_t> Refs;
    std::vector<uint32_t> FaceEnds;     // end of each face's references in Refs
    std::vector<uint64_t> FaceRecords;  // vertex records of the run before the face
    std::vector<uint32_t> Indices;      // resolved triangles
    uint64_t RecordsBefore = 0, StoredBefore = 0;
};

// The first run (or the only one) has no vertices before it, so it resolves
// its faces as it goes, like a line-by-line read; later runs keep the
// references until the vertex counts before them are known.
// The end of the line starting at pos (its line feed, or end).
inline size_t LineEnd(std::string_view text, size_t pos, size_t end) {
    const void* nl = std::memchr(text.data() + pos, '\n', end - pos);
    return nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) : end;
}

// A line whose first and last bytes are printable ASCII has nothing to trim
// (every white space character, ASCII or UTF-8, starts and ends outside that).
inline std::string_view Trimmed(std::string_view line) {
    if (!line.empty()) {
        const auto a = static_cast<uint8_t>(line.front()), b = static_cast<uint8_t>(line.back());
        if (a > 0x20 && a < 0x80 && b > 0x20 && b < 0x80) return line;
    }
    return TrimLine(line);
}

inline bool EndsToken(const char* p, const char* end) { return p == end || *p == ' ' || *p == '\t' || *p == '\n'; }

// The lines writers produce, "v x y z" with plain numbers and "f a b c ..."
// with plain references (each maybe followed by /...), read in one walk over
// their bytes. Anything else (other white space, more fields, lenient
// numbers) returns false and the line is read by the general path, which
// gives these lines the same values. On success p is at the line's end.
bool PlainVertexLine(const char*& p, const char* end, double xyz[3]) {
    const char* q = p + 2;
    for (int k = 0; k < 3; ++k) {
        while (q != end && (*q == ' ' || *q == '\t')) ++q;
        const char* digit = q != end && *q == '-' ? q + 1 : q;
        if (digit == end || !((*digit >= '0' && *digit <= '9') || *digit == '.')) return false;
        // fast_float's value is the library's (both round correctly) for every
        // normal result; zero, subnormal and out-of-range results, where the
        // library's errors may differ, are the library's own.
        const char* ptr;
        std::errc ec;
        double v;
        const auto quick = fast_float::from_chars(q, end, v);
        ptr = quick.ptr;
        ec = quick.ec;
        if (ec != std::errc() || !(std::fabs(v) >= std::numeric_limits<double>::min() &&
                                   std::fabs(v) <= std::numeric_limits<double>::max())) {
            const auto exact = std::from_chars(q, end, v);
            ptr = exact.ptr;
            ec = exact.ec;
        }
        if (ec != std::errc() || !EndsToken(ptr, end)) return false;
        xyz[k] = v;
        q = ptr;
    }
    if (q != end && *q != '\n') return false;
    p = q;
    return true;
}

bool PlainFaceLine(const char*& p, const char* end, std::vector<int32_t>& refs) {
    refs.clear();
    const char* q = p + 2;
    for (;;) {
        while (q != end && (*q == ' ' || *q == '\t')) ++q;
        if (q == end || *q == '\n') break;
        const bool negative = *q == '-';
        const char* d = q + (negative ? 1 : 0);
        int64_t v = 0;
        int digits = 0;
        for (; d != end && digits <= 9; ++d, ++digits) {
            const unsigned c = static_cast<unsigned char>(*d) - '0';
            if (c > 9) break;
            v = v * 10 + c;
        }
        if (digits == 0 || digits > 9) return false;
        if (d != end && *d == '/') {
            while (d != end && *d != ' ' && *d != '\t' && *d != '\n') ++d;
        } else if (!EndsToken(d, end)) {
            return false;
        }
        refs.push_back(static_cast<int32_t>(negative ? -v : v));
        q = d;
    }
    p = q;
    return true;
}

// Room for the rest of the run as if it held only lines like those of this
// kind so far: a vector grown by doubling is copied and faulted in twice over.
// The guess reaches at most 256 MB past what is known (a few short lines
// before a long run of other lines would ask for gigabytes), and the room at
// least doubles.
template <class T>
void ReserveRest(std::vector<T>& v, size_t adding, size_t lines, size_t lineBytes, size_t restBytes) {
    if (v.size() + adding <= v.capacity()) return;
    constexpr size_t AheadBytes = size_t{256} << 20;
    const size_t perLine = std::max<size_t>(1, lineBytes / std::max<size_t>(lines, 1));
    const size_t guess = std::min(adding * (restBytes / perLine + 1), AheadBytes / sizeof(T));
    ReserveOutput(v, std::max(v.size() + adding + guess, 2 * v.capacity()));
}

void ReadRun(std::string_view text, ObjRun& run, bool first) {
    constexpr uint32_t LeftOut = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> storedOf;  // first run, once a vertex is left out
    bool remapping = false;
    std::vector<uint32_t> kept;
    std::vector<int32_t> refs;
    size_t vertexLines = 0, vertexBytes = 0, faceLines = 0, faceBytes = 0;
    const char* const base = text.data();
    const char* const end = base + run.End;
    size_t pos = run.Begin;
    while (pos < run.End) {
        const char* p = base + pos;
        const char c = *p;
        const bool plainStart = pos + 2 <= run.End && (p[1] == ' ' || p[1] == '\t');
        double xyz[3];
        bool vertex = false, face = false;
        if (c == 'v' && plainStart && PlainVertexLine(p, end, xyz)) {
            vertex = true;
        } else if (c == 'f' && plainStart && PlainFaceLine(p, end, refs)) {
            face = true;
        } else {
            const size_t nl = LineEnd(text, pos, run.End);
            p = base + nl;
            std::string_view line = Trimmed(text.substr(pos, nl - pos));
            if (line.size() < 2 || line[0] == '#' || !IsBlankOrTab(line[1])) {
            } else if (line[0] == 'v') {
                int count = 0;
                bool ok = true;
                ForEachToken(line.substr(1), [&](std::string_view tok) {
                    if (count == 3) return false;
                    ok = ok && ParseLenientDouble(tok, xyz[count]);
                    ++count;
                    return ok;
                });
                vertex = count >= 3 && ok;
            } else if (line[0] == 'f') {
                refs.clear();
                ForEachToken(line.substr(1), [&](std::string_view tok) {
                    size_t slash = tok.find('/');
                    if (slash != std::string_view::npos) tok = tok.substr(0, slash);
                    int32_t r;
                    if (!tok.empty() && ParseLenientInt(tok, r)) refs.push_back(r);
                    return true;
                });
                face = true;
            }
        }
        const size_t lineBytes = static_cast<size_t>(p - (base + pos)) + 1;
        pos += lineBytes;
        const size_t rest = run.End > pos ? run.End - pos : 0;
        if (vertex) {
            const bool finite = std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
            if (first) {
                if (run.Finite.size() >= LeftOut) continue;  // cannot be numbered
                if (!finite && !remapping) {
                    remapping = true;
                    storedOf.resize(run.Finite.size());
                    for (size_t i = 0; i < storedOf.size(); ++i) storedOf[i] = static_cast<uint32_t>(i);
                }
                if (remapping) storedOf.push_back(finite ? static_cast<uint32_t>(run.Positions.size() / 3) : LeftOut);
            }
            ++vertexLines;
            vertexBytes += lineBytes;
            ReserveRest(run.Finite, 1, vertexLines, vertexBytes, rest);
            run.Finite.push_back(finite ? 1 : 0);
            if (finite) {
                ReserveRest(run.Positions, 3, vertexLines, vertexBytes, rest);
                run.Positions.push_back(xyz[0]);
                run.Positions.push_back(xyz[1]);
                run.Positions.push_back(xyz[2]);
            }
        } else if (face) {
            ++faceLines;
            faceBytes += lineBytes;
            if (!first) {
                ReserveRest(run.Refs, refs.size(), faceLines, faceBytes, rest);
                run.Refs.insert(run.Refs.end(), refs.begin(), refs.end());
                ReserveRest(run.FaceEnds, 1, faceLines, faceBytes, rest);
                run.FaceEnds.push_back(static_cast<uint32_t>(run.Refs.size()));
                ReserveRest(run.FaceRecords, 1, faceLines, faceBytes, rest);
                run.FaceRecords.push_back(run.Finite.size());
                continue;
            }
            const auto v = static_cast<int64_t>(run.Finite.size());
            kept.clear();
            for (const int32_t r : refs) {
                const int64_t ref = r < 0 ? v + r + 1 : r;
                if (ref < 1 || ref > v) continue;
                const uint32_t number = remapping ? storedOf[static_cast<size_t>(ref - 1)] : static_cast<uint32_t>(ref - 1);
                if (number != LeftOut) kept.push_back(number);
            }
            if (kept.size() >= 3) ReserveRest(run.Indices, 3 * (kept.size() - 2), faceLines, faceBytes, rest);
            for (size_t j = 1; j + 1 < kept.size(); ++j) {
                run.Indices.push_back(kept[0]);
                run.Indices.push_back(kept[j]);
                run.Indices.push_back(kept[j + 1]);
            }
        }
    }
}

}  // namespace

MeshReadResult ObjFile::ParseObj(std::span<const uint8_t> data, size_t maxTriangles) {
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());

    // Runs of whole lines are read in parallel; the references are resolved
    // once every run's vertex count is known, then the runs are joined in
    // order: the same mesh a line-by-line read gives.
    constexpr size_t MinRunBytes = size_t{1} << 20;
    const unsigned threads = DefaultThreadCount();
    const size_t runCount = threads == 1 ? 1 : std::clamp<size_t>(text.size() / MinRunBytes, 1, 4 * size_t{threads});
    std::vector<ObjRun> runs(runCount);
    size_t begin = 0;
    for (size_t k = 0; k < runCount; ++k) {
        size_t end = k + 1 == runCount ? text.size() : std::max(begin, text.size() / runCount * (k + 1));
        if (k + 1 < runCount) {
            size_t nl = text.find('\n', end);
            end = nl == std::string_view::npos ? text.size() : nl + 1;
        }
        runs[k].Begin = begin;
        runs[k].End = end;
        begin = end;
    }
    ParallelFor(runCount, [&](size_t k) { ReadRun(text, runs[k], k == 0); });

    // A vertex record's stored number counts the finite records before it;
    // records past the 32-bit numbers are not numbered and so not kept.
    constexpr uint64_t MaxRecords = std::numeric_limits<uint32_t>::max();
    uint64_t records = 0, stored = 0;
    bool allFinite = true;
    for (ObjRun& run : runs) {
        run.RecordsBefore = records;
        run.StoredBefore = stored;
        if (records + run.Finite.size() > MaxRecords) {
            // Cut the run at the last record that can be numbered.
            const size_t keep = static_cast<size_t>(MaxRecords - records);
            size_t keptFinite = 0;
            for (size_t i = 0; i < keep; ++i) keptFinite += run.Finite[i];
            run.Finite.resize(keep);
            run.Positions.resize(3 * keptFinite);
            for (uint64_t& f : run.FaceRecords) f = std::min<uint64_t>(f, keep);
        }
        for (uint8_t f : run.Finite) allFinite = allFinite && f != 0;
        records += run.Finite.size();
        stored += run.Positions.size() / 3;
    }
    std::vector<uint32_t> storedOf;  // per record; only when some record is left out
    constexpr uint32_t LeftOut = std::numeric_limits<uint32_t>::max();
    if (!allFinite) {
        storedOf.resize(static_cast<size_t>(records));
        ParallelFor(runCount, [&](size_t k) {
            const ObjRun& run = runs[k];
            uint64_t next = run.StoredBefore;
            for (size_t i = 0; i < run.Finite.size(); ++i)
                storedOf[run.RecordsBefore + i] = run.Finite[i] ? static_cast<uint32_t>(next++) : LeftOut;
        });
    }

    std::vector<size_t> triangles(runCount, 0);
    ParallelFor(runCount, [&](size_t k) {
        ObjRun& run = runs[k];
        if (k == 0) {
            triangles[0] = run.Indices.size() / 3;
            return;
        }
        std::vector<uint32_t> kept;
        size_t from = 0;
        for (size_t f = 0; f < run.FaceEnds.size(); ++f) {
            const auto v = static_cast<int64_t>(run.RecordsBefore + run.FaceRecords[f]);
            kept.clear();
            for (size_t c = from; c < run.FaceEnds[f]; ++c) {
                const int32_t r = run.Refs[c];
                int64_t ref = r < 0 ? v + r + 1 : r;
                if (ref < 1 || ref > v) continue;
                const uint32_t number = allFinite ? static_cast<uint32_t>(ref - 1) : storedOf[static_cast<size_t>(ref - 1)];
                if (number != LeftOut) kept.push_back(number);
            }
            from = run.FaceEnds[f];
            for (size_t j = 1; j + 1 < kept.size(); ++j) run.Indices.insert(run.Indices.end(), {kept[0], kept[j], kept[j + 1]});
        }
        triangles[k] = run.Indices.size() / 3;
        std::vector<int32_t>().swap(run.Refs);
    });
    size_t total = 0;
    for (size_t t : triangles) total += t;
    if (total > maxTriangles)
        return Fail(ErrorKind::TooLarge, "The mesh has more than " + std::to_string(maxTriangles) + " triangles.");

    MeshBuffers mesh;
    mesh.Positions = std::move(runs[0].Positions);
    mesh.Indices = std::move(runs[0].Indices);
    ReserveOutput(mesh.Positions, static_cast<size_t>(3 * stored));
    ReserveOutput(mesh.Indices, 3 * total);
    for (size_t k = 1; k < runCount; ++k) {
        mesh.Positions.insert(mesh.Positions.end(), runs[k].Positions.begin(), runs[k].Positions.end());
        std::vector<double>().swap(runs[k].Positions);
        mesh.Indices.insert(mesh.Indices.end(), runs[k].Indices.begin(), runs[k].Indices.end());
        std::vector<uint32_t>().swap(runs[k].Indices);
    }
    return mesh;
}

namespace {

// The position of vertex i as bit patterns, 0 and -0 alike.
struct PositionKey {
    uint64_t X, Y, Z;
    bool operator==(const PositionKey&) const = default;
};

inline PositionKey KeyOf(const double* positions, size_t i) {
    return {std::bit_cast<uint64_t>(positions[3 * i] + 0.0), std::bit_cast<uint64_t>(positions[3 * i + 1] + 0.0),
            std::bit_cast<uint64_t>(positions[3 * i + 2] + 0.0)};
}

inline uint64_t HashOf(const PositionKey& k) {
    uint64_t h = k.X * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ k.Y) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ k.Z) * 0x94D049BB133111EBull;
    return h ^ (h >> 32);
}

// The welding as numbers: Order[k] is the vertex written as number k, Number[i]
// the number vertex i is written as (None for vertices no triangle uses).
struct Welding {
    std::vector<uint32_t> Order, Number;
};

bool WeldNumbers(const std::vector<double>& positions, const std::vector<uint32_t>& indices, Welding& weld) {
    const size_t count = positions.size() / 3;
    constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
    // Each used vertex's representative: the lowest-numbered used vertex at the
    // same position. The positions are split by hash into parts, each with its
    // own table, walked in vertex order, so the parts run in parallel and the
    // first vertex met at a position is always the lowest.
    std::vector<uint32_t> representative(count, None);
    for (const uint32_t i : indices) {
        if (i >= count) return false;
        representative[i] = i;
    }
    // Parts are a power of two, chosen by the hash's top bits; a table slot by
    // its low bits. One part per thread, and enough of them that a part's table
    // (8 bytes a slot, half full) stays in a core's cache: one table over
    // millions of vertices made every probe a trip to memory.
    int partBits = 0;
    const size_t wantedParts = std::max<size_t>(std::min<size_t>(DefaultThreadCount(), count / 65536 + 1), count / 32768);
    while ((size_t{2} << partBits) <= wantedParts && partBits < 6) ++partBits;
    const size_t parts = size_t{1} << partBits;
    std::unique_ptr<uint64_t[]> hashes(new uint64_t[std::max<size_t>(count, 1)]);
    const double* p = positions.data();
    // Positions that are not numbers have no equality to weld by: looked for
    // in the same pass.
    std::atomic<bool> nonFinite{false};
    ParallelForChunks(count, [&](size_t b, size_t e) {
        bool bad = false;
        for (size_t i = b; i < e; ++i) {
            hashes[i] = HashOf(KeyOf(p, i));
            bad |= !std::isfinite(p[3 * i]) | !std::isfinite(p[3 * i + 1]) | !std::isfinite(p[3 * i + 2]);
        }
        if (bad) nonFinite.store(true, std::memory_order_relaxed);
    }, 0, 65536);
    if (nonFinite.load()) return false;
    auto partOf = [&](size_t i) { return partBits == 0 ? size_t{0} : static_cast<size_t>(hashes[i] >> (64 - partBits)); };
    // The used vertices of each part, in vertex order (a counting sort by part).
    const size_t pieces = std::min<size_t>(DefaultThreadCount(), std::max<size_t>(1, count / 65536));
    std::vector<size_t> at(pieces * parts + 1, 0);
    auto pieceRange = [&](size_t k) { return std::pair{k * count / pieces, (k + 1) * count / pieces}; };
    ParallelFor(pieces, [&](size_t k) {
        auto [b, e] = pieceRange(k);
        for (size_t i = b; i < e; ++i)
            if (representative[i] != None) ++at[1 + partOf(i) * pieces + k];
    }, static_cast<unsigned>(pieces));
    for (size_t k = 1; k < at.size(); ++k) at[k] += at[k - 1];
    // Each member carries its hash: looked up by vertex number, the hashes of
    // one part lie a cache line apart or more, a trip to memory each.
    struct Member {
        uint64_t Hash;
        uint32_t Vertex;
    };
    std::unique_ptr<Member[]> members(new Member[std::max<size_t>(at.back(), 1)]);
    ParallelFor(pieces, [&](size_t k) {
        auto [b, e] = pieceRange(k);
        std::vector<size_t> next(parts);
        for (size_t part = 0; part < parts; ++part) next[part] = at[part * pieces + k];
        for (size_t i = b; i < e; ++i)
            if (representative[i] != None) members[next[partOf(i)]++] = Member{hashes[i], static_cast<uint32_t>(i)};
    }, static_cast<unsigned>(pieces));
    hashes.reset();
    ParallelFor(parts, [&](size_t part) {
        const Member* list = members.get() + at[part * pieces];
        const size_t n = at[(part + 1) * pieces] - at[part * pieces];
        size_t size = 16;
        while (size < 2 * n) size *= 2;
        struct Entry {
            uint32_t Tag;  // high half of the hash
            uint32_t Vertex;
        };
        std::vector<Entry> table(size, Entry{0, None});
        for (size_t m = 0; m < n; ++m) {
            const uint32_t i = list[m].Vertex;
            const uint64_t h = list[m].Hash;
            const uint32_t tag = static_cast<uint32_t>(h >> 32);
            for (size_t slot = h & (size - 1);; slot = (slot + 1) & (size - 1)) {
                Entry& entry = table[slot];
                if (entry.Vertex == None) {
                    entry = Entry{tag, i};
                    break;
                }
                if (entry.Tag == tag && KeyOf(p, entry.Vertex) == KeyOf(p, i)) {
                    representative[i] = entry.Vertex;
                    break;
                }
            }
        }
    }, static_cast<unsigned>(parts));
    members.reset();
    // Numbered in the order of their first use, so that the file reads in mesh
    // order; then every twin takes its representative's number.
    std::vector<uint32_t>& number = weld.Number;
    std::vector<uint32_t>& order = weld.Order;
    number.assign(count, None);
    order.clear();
    ReserveOutput(order, count);
    uint32_t next = 0;
    for (const uint32_t i : indices) {
        const uint32_t r = representative[i];
        if (number[r] == None) {
            number[r] = next++;
            order.push_back(r);
        }
    }
    ParallelForChunks(count, [&](size_t b, size_t e) {
        for (size_t i = b; i < e; ++i)
            if (representative[i] != None && representative[i] != i) number[i] = number[representative[i]];
    }, 0, 65536);
    return true;
}

}  // namespace

bool ObjFile::WeldPositions(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                            std::vector<double>& weldedPositions, std::vector<uint32_t>& weldedIndices) {
    Welding weld;
    if (!WeldNumbers(positions, indices, weld)) return false;
    weldedPositions.resize(3 * weld.Order.size());
    weldedIndices.resize(indices.size());
    ParallelForChunks(weld.Order.size(), [&](size_t b, size_t e) {
        for (size_t k = b; k < e; ++k)
            std::copy_n(positions.data() + 3 * size_t{weld.Order[k]}, 3, weldedPositions.data() + 3 * k);
    }, 0, 65536);
    ParallelForChunks(indices.size(), [&](size_t b, size_t e) {
        for (size_t t = b; t < e; ++t) weldedIndices[t] = weld.Number[indices[t]];
    }, 0, 65536);
    return true;
}

Status ObjFile::WriteObjAscii(const std::vector<double>& inputPositions, const std::vector<uint32_t>& inputIndices,
                              std::string_view name, const ByteSink& sink) {
    if (inputPositions.size() % 3 != 0) return Fail(ErrorKind::InvalidData, std::string(StlFile::NotTriplesMessage));
    // Meshes keep twin vertices (seams, closures) that a reader going by vertex
    // number would see as open edges: the file shares every position once.
    // Written through the welding's numbers, never copied into welded arrays.
    Welding weld;
    const bool welded = WeldNumbers(inputPositions, inputIndices, weld);
    const uint32_t* order = welded ? weld.Order.data() : nullptr;
    const uint32_t* number = welded ? weld.Number.data() : nullptr;
    const size_t vertices = welded ? weld.Order.size() : inputPositions.size() / 3;
    const size_t triangles = inputIndices.size() / 3;
    const std::string header = std::string(HeaderPrefix) + StripControlCharacters(name) + "\n";
    if (Status s = sink({reinterpret_cast<const uint8_t*>(header.data()), header.size()}); !s) return s;

    // Lines are formatted a piece at a time into one reused buffer, in parallel
    // chunks (each into its own region, sized by exact upper bounds: a shortest
    // double is at most 24 characters, an index 10), and handed on in order.
    constexpr size_t VertexLineMax = 2 + 3 * 25;  // a face line is shorter: 2 + 3 * 11
    constexpr size_t ChunkLines = 4096, PieceChunks = 16, PieceLines = ChunkLines * PieceChunks;
    const size_t lines = vertices + triangles;
    // The number writers may scribble past a number's end (never past its
    // room): each chunk's region has that much to spare.
    constexpr size_t ChunkBytes = ChunkLines * VertexLineMax + std::max(ShortestDoubleMax, DecimalMax);
    std::vector<char> buffer((std::min(lines, PieceLines) + ChunkLines - 1) / ChunkLines * ChunkBytes);
    size_t used[PieceChunks];
    const double* q = inputPositions.data();
    const uint32_t* idx = inputIndices.data();
    for (size_t first = 0; first < lines; first += PieceLines) {
        const size_t count = std::min(PieceLines, lines - first);
        const size_t chunks = (count + ChunkLines - 1) / ChunkLines;
        // Copied by value: the text is written through char pointers, which
        // may alias anything, so values read by reference were loaded again
        // after every byte stored.
        ParallelFor(chunks, [&, q, idx, order, number, vertices, first, count](size_t c) {
            char* const start = buffer.data() + c * ChunkBytes;
            char* p = start;
            const size_t l0 = first + c * ChunkLines, l1 = std::min(first + count, l0 + ChunkLines);
            // A coordinate bit for bit equal to the last one of its column has
            // the same text, copied from there: the rows of a revolution mesh
            // share their height, grid meshes their planes.
            uint64_t lastBits[3] = {};
            const char* lastText[3] = {};
            size_t lastSize[3] = {};
            for (size_t line = l0; line < l1; ++line) {
                if (line < vertices) {
                    const size_t i = order ? order[line] : line;
                    const double xyz[3] = {q[3 * i], -q[3 * i + 2], q[3 * i + 1]};
                    *p++ = 'v';
                    for (int k = 0; k < 3; ++k) {
                        *p++ = ' ';
                        const uint64_t bits = std::bit_cast<uint64_t>(xyz[k]);
                        if (lastText[k] && bits == lastBits[k]) {
                            // The text is at most 24 bytes and lies at least a line back.
                            char text[24];
                            std::memcpy(text, lastText[k], sizeof text);
                            std::memcpy(p, text, sizeof text);
                            p += lastSize[k];
                            continue;
                        }
                        char* const at = p;
                        p = WriteShortestDouble(p, xyz[k]);
                        lastBits[k] = bits;
                        lastText[k] = at;
                        lastSize[k] = static_cast<size_t>(p - at);
                    }
                } else {
                    const size_t t = line - vertices;
                    *p++ = 'f';
                    for (int k = 0; k < 3; ++k) {
                        *p++ = ' ';
                        const uint32_t v = idx[3 * t + k];
                        p = WriteDecimal(p, static_cast<uint64_t>(number ? number[v] : v) + 1);
                    }
                }
                *p++ = '\n';
            }
            used[c] = static_cast<size_t>(p - start);
        }, static_cast<unsigned>(std::min<size_t>(chunks, DefaultThreadCount())));
        for (size_t c = 0; c < chunks; ++c) {
            const char* start = buffer.data() + c * ChunkBytes;
            if (Status s = sink({reinterpret_cast<const uint8_t*>(start), used[c]}); !s) return s;
        }
    }
    return {};
}

TextResult ObjFile::BuildObjAscii(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                                  std::string_view name) {
    // Room for the longest text these arrays can give, so the text is written
    // once and never moved; pages past its end are never touched.
    std::string out;
    out.reserve(std::string(HeaderPrefix).size() + 3 * name.size() + 1 + positions.size() / 3 * (2 + 3 * 25) +
                indices.size() / 3 * (2 + 3 * 11));
    AdviseHugePages(out.data(), out.capacity());
    Status written = WriteObjAscii(positions, indices, name, [&](std::span<const uint8_t> piece) -> Status {
        out.append(reinterpret_cast<const char*>(piece.data()), piece.size());
        return {};
    });
    if (!written) return written.TakeError();
    return out;
}

}  // namespace Kelmora::Services
