#include "files/ObjFile.h"

#include "files/FileNames.h"
#include "model/Parallel.h"

#include <algorithm>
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

inline char* PutUInt(char* p, uint64_t v) { return std::to_chars(p, p + 24, v).ptr; }

}  // namespace

bool ParseLenientDouble(std::string_view text, double& value) {
    // Fast path for the plain numbers writers produce: [-]digits[.digits][e[+-]digits].
    if (!text.empty()) {
        size_t i = text[0] == '-' ? 1 : 0;
        if (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == '.')) {
            double v;
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (ec == std::errc() && ptr == text.data() + text.size()) {
                value = v;
                return true;
            }
        }
    }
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

MeshReadResult ObjFile::ParseObj(std::span<const uint8_t> data, size_t maxTriangles) {
    MeshBuffers mesh;
    std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());

    // Vertices read so far, counted by their records; once a vertex is left out
    // (not finite), `remap` maps record numbers to stored numbers (-1: left out).
    uint64_t vertexRecords = 0;
    std::vector<int64_t> remap;
    bool remapping = false;
    std::vector<uint32_t> kept;
    kept.reserve(16);
    size_t triangles = 0;

    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = TrimLine(text.substr(pos, nl - pos));
        pos = nl + 1;
        if (line.size() < 2 || line[0] == '#' || !IsBlankOrTab(line[1])) continue;

        if (line[0] == 'v') {
            double xyz[3];
            int count = 0;
            bool ok = true;
            ForEachToken(line.substr(1), [&](std::string_view tok) {
                if (count == 3) return false;
                ok = ok && ParseLenientDouble(tok, xyz[count]);
                ++count;
                return ok;
            });
            if (count < 3 || !ok) continue;
            if (vertexRecords >= std::numeric_limits<uint32_t>::max()) continue;  // cannot be numbered
            const bool finite = std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
            if (!finite && !remapping) {
                remapping = true;
                remap.resize(vertexRecords);
                for (uint64_t i = 0; i < vertexRecords; ++i) remap[i] = static_cast<int64_t>(i);
            }
            if (remapping) remap.push_back(finite ? static_cast<int64_t>(mesh.Positions.size() / 3) : -1);
            if (finite) mesh.Positions.insert(mesh.Positions.end(), xyz, xyz + 3);
            ++vertexRecords;
        } else if (line[0] == 'f') {
            const auto v = static_cast<int64_t>(vertexRecords);
            kept.clear();
            ForEachToken(line.substr(1), [&](std::string_view tok) {
                size_t slash = tok.find('/');
                if (slash != std::string_view::npos) tok = tok.substr(0, slash);
                int32_t r;
                if (tok.empty() || !ParseLenientInt(tok, r)) return true;
                int64_t ref = r < 0 ? v + r + 1 : r;
                if (ref < 1 || ref > v) return true;
                int64_t stored = remapping ? remap[static_cast<size_t>(ref - 1)] : ref - 1;
                if (stored >= 0) kept.push_back(static_cast<uint32_t>(stored));
                return true;
            });
            for (size_t j = 1; j + 1 < kept.size(); ++j) {
                if (triangles == maxTriangles)
                    return Fail(ErrorKind::TooLarge, "The mesh has more than " + std::to_string(maxTriangles) + " triangles.");
                mesh.Indices.push_back(kept[0]);
                mesh.Indices.push_back(kept[j]);
                mesh.Indices.push_back(kept[j + 1]);
                ++triangles;
            }
        }
    }
    return mesh;
}

bool ObjFile::WeldPositions(const std::vector<double>& positions, const std::vector<uint32_t>& indices,
                            std::vector<double>& weldedPositions, std::vector<uint32_t>& weldedIndices) {
    const size_t count = positions.size() / 3;
    for (uint32_t i : indices)
        if (i >= count) return false;
    // Positions that are not numbers have no order to sort by.
    for (size_t i = 0; i < 3 * count; ++i)
        if (!std::isfinite(positions[i])) return false;
    // Used vertices sorted by position; equal positions (0 and -0 alike) get one number,
    // numbered in the order of their first use so that the file reads in mesh order.
    std::vector<uint32_t> order;
    order.reserve(count);
    std::vector<uint8_t> used(count, 0);
    for (uint32_t i : indices) used[i] = 1;
    for (size_t i = 0; i < count; ++i)
        if (used[i]) order.push_back(static_cast<uint32_t>(i));
    auto key = [&](uint32_t i, int c) { return positions[3 * size_t{i} + c] + 0.0; };
    auto less = [&](uint32_t a, uint32_t b) {
        for (int c = 0; c < 3; ++c) {
            const double x = key(a, c), y = key(b, c);
            if (x < y) return true;
            if (y < x) return false;
        }
        return a < b;
    };
    auto same = [&](uint32_t a, uint32_t b) { return key(a, 0) == key(b, 0) && key(a, 1) == key(b, 1) && key(a, 2) == key(b, 2); };
    std::sort(order.begin(), order.end(), less);
    constexpr uint32_t None = std::numeric_limits<uint32_t>::max();
    std::vector<uint32_t> representative(count, None);
    for (size_t k = 0; k < order.size();) {
        size_t e = k + 1;
        while (e < order.size() && same(order[k], order[e])) ++e;
        for (size_t m = k; m < e; ++m) representative[order[m]] = order[k];  // the lowest number of the group
        k = e;
    }
    std::vector<uint32_t> number(count, None);
    weldedPositions.clear();
    weldedIndices.resize(indices.size());
    uint32_t next = 0;
    for (size_t t = 0; t < indices.size(); ++t) {
        const uint32_t r = representative[indices[t]];
        if (number[r] == None) {
            number[r] = next++;
            weldedPositions.insert(weldedPositions.end(), positions.begin() + 3 * size_t{r},
                                   positions.begin() + 3 * size_t{r} + 3);
        }
        weldedIndices[t] = number[r];
    }
    return true;
}

TextResult ObjFile::BuildObjAscii(const std::vector<double>& inputPositions, const std::vector<uint32_t>& inputIndices,
                                  std::string_view name) {
    if (inputPositions.size() % 3 != 0) return Fail(ErrorKind::InvalidData, std::string(StlFile::NotTriplesMessage));
    // Meshes keep twin vertices (seams, closures) that a reader going by vertex
    // number would see as open edges: the file shares every position once.
    std::vector<double> weldedPositions;
    std::vector<uint32_t> weldedIndices;
    const bool welded = WeldPositions(inputPositions, inputIndices, weldedPositions, weldedIndices);
    const std::vector<double>& positions = welded ? weldedPositions : inputPositions;
    const std::vector<uint32_t>& indices = welded ? weldedIndices : inputIndices;
    const size_t vertices = positions.size() / 3;
    const size_t triangles = indices.size() / 3;
    std::string header = std::string(HeaderPrefix) + StripControlCharacters(name) + "\n";

    // Lines are formatted in parallel chunks (each into a buffer sized by exact
    // upper bounds: a shortest double is at most 24 characters, an index 10),
    // then joined in order.
    constexpr size_t VertexLineMax = 2 + 3 * 25, FaceLineMax = 2 + 3 * 11, Chunk = 32768;
    const size_t vertexChunks = (vertices + Chunk - 1) / Chunk, faceChunks = (triangles + Chunk - 1) / Chunk;
    std::vector<std::string> parts(vertexChunks + faceChunks);
    const double* q = positions.data();
    const uint32_t* idx = indices.data();
    ParallelForChunks(parts.size(), [&](size_t begin, size_t end) {
        for (size_t k = begin; k < end; ++k) {
            std::string& part = parts[k];
            if (k < vertexChunks) {
                const size_t v0 = k * Chunk, v1 = std::min(vertices, v0 + Chunk);
                part.resize((v1 - v0) * VertexLineMax);
                char* p = part.data();
                for (size_t i = v0; i < v1; ++i) {
                    const double xyz[3] = {q[3 * i], -q[3 * i + 2], q[3 * i + 1]};
                    *p++ = 'v';
                    for (double c : xyz) {
                        *p++ = ' ';
                        p = std::to_chars(p, p + 25, c).ptr;
                    }
                    *p++ = '\n';
                }
                part.resize(static_cast<size_t>(p - part.data()));
            } else {
                const size_t t0 = (k - vertexChunks) * Chunk, t1 = std::min(triangles, t0 + Chunk);
                part.resize((t1 - t0) * FaceLineMax);
                char* p = part.data();
                for (size_t t = t0; t < t1; ++t) {
                    *p++ = 'f';
                    for (int c = 0; c < 3; ++c) {
                        *p++ = ' ';
                        p = PutUInt(p, static_cast<uint64_t>(idx[3 * t + c]) + 1);
                    }
                    *p++ = '\n';
                }
                part.resize(static_cast<size_t>(p - part.data()));
            }
        }
    });
    size_t total = header.size();
    for (const auto& part : parts) total += part.size();
    std::string out;
    out.reserve(total);
    out += header;
    for (auto& part : parts) {
        out += part;
        std::string().swap(part);
    }
    return out;
}

}  // namespace Kelmora::Services
