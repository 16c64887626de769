/*
 * Turns bytes into padded Base64 text and back. EncodeBase64 is AppendBase64 run on an empty
 * string, while decoding is a separate single pass that gathers four 6-bit values at a time and
 * gives up at the first character that breaks the rules. No state outlives a call.
 */
#include "model/Base64.h"

namespace Kelmora {

void AppendBase64(std::string& out, std::span<const uint8_t> bytes) {
    static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const size_t start = out.size();
    // Four characters per started group of three: 4 bytes give (4 + 2) / 3 * 4 = 8. Growing may
    // move the buffer, so data() is read afterwards and bytes must not view out itself.
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* p = out.data() + start;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        uint32_t v = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *p++ = table[v >> 18];
        *p++ = table[(v >> 12) & 63];
        *p++ = table[(v >> 6) & 63];
        *p++ = table[v & 63];
    }
    // The missing bytes count as zero bits: a lone 0xFF becomes "/w==".
    if (size_t rest = bytes.size() - i; rest > 0) {
        uint32_t v = uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= uint32_t{bytes[i + 1]} << 8;
        *p++ = table[v >> 18];
        *p++ = table[(v >> 12) & 63];
        *p++ = rest == 2 ? table[(v >> 6) & 63] : '=';
        *p++ = '=';
    }
}

std::string EncodeBase64(std::span<const uint8_t> bytes) {
    std::string out;
    AppendBase64(out, bytes);
    return out;
}

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    int quad[4];
    int n = 0;
    int padding = 0;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        if (c == '=') {
            // Padding can fill only the third and fourth place of a group.
            if (n < 2) return std::nullopt;
            quad[n++] = 0;
            ++padding;
        } else {
            if (padding > 0) return std::nullopt;  // data after padding
            int v = value(c);
            if (v < 0) return std::nullopt;
            quad[n++] = v;
        }
        if (n == 4) {
            uint32_t v = (uint32_t(quad[0]) << 18) | (uint32_t(quad[1]) << 12) | (uint32_t(quad[2]) << 6) |
                         uint32_t(quad[3]);
            out.push_back(static_cast<uint8_t>(v >> 16));
            if (padding < 2) out.push_back(static_cast<uint8_t>(v >> 8));
            if (padding < 1) out.push_back(static_cast<uint8_t>(v));
            n = 0;
            if (padding > 0) padding = 3;  // nothing may follow a padded group
        }
    }
    // A cut-off group such as "QQ" is refused, whereas empty text yields an empty vector.
    if (n != 0) return std::nullopt;
    return out;
}

}  // namespace Kelmora
