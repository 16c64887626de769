/*
 * Turns free text into file names and checks that paths stay within a folder. Both
 * SanitizeFileStem forms, SanitizeFileName and SafeFilePath lead to SanitizeOnce, which replaces,
 * squeezes, cuts and trims in one fixed order; its callers add the default stem, the extension and
 * the folder. PathInsideFolder instead takes a name as it stands or refuses it, and IsInsideFolder
 * compares resolved paths. StripControlCharacters shares only the UTF-8 decoding and the control
 * test with the rest.
 */
#include "files/FileNames.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "model/Utf8.h"

namespace Kelmora::Services {
namespace {

bool IsControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029;
}

// Non-ASCII code points that are invisible or reorder text: never in a file name.
bool IsFormatOrSpace(uint32_t cp) {
    return cp == 0xA0 || cp == 0xAD || (cp >= 0x2000 && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202F) ||
           (cp >= 0x205F && cp <= 0x206F) || cp == 0x3000 || cp == 0xFEFF || (cp >= 0xFFF0 && cp <= 0xFFFF) ||
           (cp >= 0xE000 && cp <= 0xF8FF) || cp >= 0xF0000 || (cp >= 0xE0000 && cp <= 0xE007F) ||
           (cp >= 0xFE00 && cp <= 0xFE0F);
}

bool KeepAscii(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case ' ': case '-': case '_': case '.': case ',': case '(': case ')': case '+': case '\'': case '&': case '!':
            return true;
        default:
            return false;
    }
}

// May return an empty text, which sends the caller to its default stem. "a/:b" gives "a_b", "/a"
// gives "_a" and "//" gives "".
std::string SanitizeOnce(std::string_view name, size_t maxBytes) {
    std::string out;
    out.reserve(name.size());
    bool pendingBad = false;
    size_t i = 0;
    while (i < name.size()) {
        uint32_t cp = 0;
        size_t len = DecodeUtf8(name, i, cp);
        bool keep;
        // Length 0 means an invalid sequence; stepping over a single byte lets decoding resume at
        // the next one and keeps the loop moving.
        if (len == 0) {
            keep = false;
            len = 1;
        } else if (cp < 0x80) {
            keep = KeepAscii(static_cast<char>(cp));
        } else {
            keep = !IsControl(cp) && !IsFormatOrSpace(cp);
        }
        if (keep) {
            if (pendingBad) out.push_back('_');
            pendingBad = false;
            out.append(name.substr(i, len));
        } else {
            pendingBad = true;
        }
        i += len;
    }
    // A refused run at the end still shows as '_', but not when nothing was kept, so that a wholly
    // refused name comes out empty.
    if (pendingBad && !out.empty()) out.push_back('_');

    // Runs of dots shrink to one, so ".." never survives.
    std::string squeezed;
    squeezed.reserve(out.size());
    for (char c : out) {
        if (c == '.' && !squeezed.empty() && squeezed.back() == '.') continue;
        squeezed.push_back(c);
    }
    // Cut at the byte limit on a character boundary.
    if (squeezed.size() > maxBytes) {
        // squeezed[cut] is the first byte to go, and while it is a continuation byte the cut would
        // split a character. "abcé" has 5 bytes; with a limit of 4 the cut steps back to 3 and
        // leaves "abc".
        size_t cut = maxBytes;
        while (cut > 0 && (static_cast<uint8_t>(squeezed[cut]) & 0xC0) == 0x80) --cut;
        squeezed.resize(cut);
    }
    // No leading dot (a hidden file) and no trailing dot or blank.
    size_t b = 0, e = squeezed.size();
    while (b < e && (squeezed[b] == ' ' || squeezed[b] == '.')) ++b;
    while (e > b && (squeezed[e - 1] == ' ' || squeezed[e - 1] == '.')) --e;
    // Trimming comes after the cut, which can expose a blank or dot at the end; it only shortens,
    // so the limit still holds.
    return squeezed.substr(b, e - b);
}

}  // namespace

std::string SanitizeFileStem(std::string_view name, std::string_view defaultStem) {
    return SanitizeFileStem(name, defaultStem, MaxFileStemBytes);
}

std::string SanitizeFileStem(std::string_view name, std::string_view defaultStem, size_t maxBytes) {
    if (maxBytes == 0) maxBytes = 1;
    std::string s = SanitizeOnce(name, maxBytes);
    // A lone "_" says nothing about the name either: "/." becomes "_." and then loses its dot.
    if (!s.empty() && s != "_") return s;
    std::string d = SanitizeOnce(defaultStem, maxBytes);
    return d.empty() ? std::string("_") : d;
}

std::string SanitizeFileName(std::string_view fileName, std::string_view defaultStem) {
    std::string_view stem = fileName, ext;
    if (const size_t dot = fileName.rfind('.'); dot != std::string_view::npos) {
        const std::string_view e = fileName.substr(dot + 1);
        // In "pot.tar.gz" only ".gz" is split off, and "pot.tar" is cleaned as the stem.
        const bool plain = !e.empty() && e.size() <= 10 && std::all_of(e.begin(), e.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        });
        if (plain) {
            stem = fileName.substr(0, dot);
            ext = fileName.substr(dot);
        }
    }
    // A plain extension has at most 11 bytes with its dot, so the stem may use at least 244. A
    // name like ".gz" has an empty stem and gets the default one.
    return SanitizeFileStem(stem, defaultStem, MaxFileNameBytes - ext.size()) + std::string(ext);
}

std::filesystem::path SafeFilePath(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension, std::string_view defaultStem) {
    return folder / std::filesystem::path(SanitizeFileStem(name, defaultStem) + std::string(extension));
}

std::optional<std::filesystem::path> PathInsideFolder(const std::filesystem::path& folder, std::string_view fileName) {
    if (fileName.empty() || fileName == "." || fileName == "..") return std::nullopt;
    for (char c : fileName)
        if (c == '/' || c == '\0' || c == '\\') return std::nullopt;
    return folder / std::filesystem::path(std::string(fileName));
}

bool IsInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec) return false;
    auto f = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, ec), ec);
    if (ec) return false;
    p = p.lexically_normal();
    f = f.lexically_normal();
    auto pi = p.begin();
    // Compared component by component and not as text, so "/data/pots2" does not pass for a path
    // inside "/data/pots".
    for (auto fi = f.begin(); fi != f.end(); ++fi) {
        if (fi->empty()) continue;  // a trailing separator
        if (pi == p.end() || *pi != *fi) return false;
        ++pi;
    }
    return true;
}

std::string StripControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint32_t cp = 0;
        size_t len = DecodeUtf8(text, i, cp);
        if (len == 0) {
            ++i;
            continue;
        }
        if (!IsControl(cp)) out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace Kelmora::Services
