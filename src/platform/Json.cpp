#include "platform/Json.h"

#include <array>
#include <charconv>
#include <cmath>

namespace Kelmora::Platform {

namespace {
constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const std::array<std::int8_t, 256>& B64Table() {
    static const std::array<std::int8_t, 256> table = [] {
        std::array<std::int8_t, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kB64[i])] = static_cast<std::int8_t>(i);
        return t;
    }();
    return table;
}
} // namespace

// Two output characters per 12 input bits: half the lookups of the plain table.
static const std::array<std::array<char, 2>, 4096>& B64Pairs() {
    static const std::array<std::array<char, 2>, 4096> pairs = [] {
        std::array<std::array<char, 2>, 4096> t{};
        for (int i = 0; i < 4096; ++i) t[i] = {kB64[i >> 6], kB64[i & 63]};
        return t;
    }();
    return pairs;
}

void Base64EncodeTo(std::string& out, std::span<const std::uint8_t> in) {
    const std::size_t n = in.size();
    const std::size_t start = out.size();
    out.resize(start + (n + 2) / 3 * 4);
    char* o = out.data() + start;
    const std::uint8_t* p = in.data();
    const auto& pairs = B64Pairs();
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        std::uint32_t v = (std::uint32_t(p[i]) << 16) | (std::uint32_t(p[i + 1]) << 8) | p[i + 2];
        std::memcpy(o, pairs[v >> 12].data(), 2);
        std::memcpy(o + 2, pairs[v & 4095].data(), 2);
        o += 4;
    }
    if (i < n) {
        std::uint32_t v = std::uint32_t(p[i]) << 16;
        if (i + 1 < n) v |= std::uint32_t(p[i + 1]) << 8;
        *o++ = kB64[v >> 18];
        *o++ = kB64[(v >> 12) & 63];
        *o++ = i + 1 < n ? kB64[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    Base64EncodeTo(out, bytes);
    return out;
}

std::optional<Bytes> Base64Decode(std::string_view text) {
    const auto& t = B64Table();
    std::size_t len = text.size();
    if (len % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (len >= 1 && text[len - 1] == '=') ++pad;
    if (len >= 2 && text[len - 2] == '=') ++pad;
    Bytes out;
    out.reserve(len / 4 * 3);
    for (std::size_t i = 0; i < len; i += 4) {
        bool last = i + 4 == len;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            char c = text[i + k];
            int d;
            if (c == '=' && last && k >= 4 - pad) d = 0;
            else if ((d = t[static_cast<unsigned char>(c)]) < 0) return std::nullopt;
            v = (v << 6) | static_cast<std::uint32_t>(d);
        }
        out.push_back(static_cast<std::uint8_t>(v >> 16));
        if (!last || pad < 2) out.push_back(static_cast<std::uint8_t>((v >> 8) & 255));
        if (!last || pad < 1) out.push_back(static_cast<std::uint8_t>(v & 255));
    }
    return out;
}

void AppendJsonString(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out.reserve(out.size() + s.size() + 2);
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain runs are copied in one go.
        std::size_t j = i;
        while (j < n && p[j] >= 0x20 && p[j] < 0x80 && p[j] != '"' && p[j] != '\\') ++j;
        if (j > i) {
            out.append(s.data() + i, j - i);
            i = j;
            if (i >= n) break;
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            ++i;
            continue;
        }
        // Multi-byte UTF-8: check it, replace what is broken.
        std::size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len == 3) {
            unsigned cp = ((c & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6);
            ok = cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok && len == 4) {
            unsigned cp = ((c & 0x07) << 18) | ((p[i + 1] & 0x3F) << 12);
            ok = cp >= 0x10000 && cp <= 0x10FFFF;
        }
        if (ok) {
            out.append(s.data() + i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    out += '"';
}

void AppendJsonNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

namespace detail {
[[noreturn]] void ThrowConversion(const Json& j, const char* wanted) {
    throw ScriptResultException(std::string("The page answered ") + j.type_name() + " where " + wanted + " was expected.");
}

const Json* FindMemberIgnoreCase(const Json& object, std::string_view name) {
    auto exact = object.find(name);
    if (exact != object.end()) return &*exact;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& key = it.key();
        if (key.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < key.size(); ++i) same = lower(key[i]) == lower(name[i]);
        if (same) return &*it;
    }
    return nullptr;
}
} // namespace detail

} // namespace Kelmora::Platform
