/*
 * Picks the interface language and looks up texts in it. The starting culture comes from the
 * caller or the environment, and a usable stored choice then replaces it. The culture name and its
 * table change together under one mutex, while lookups hold that mutex only to take the current
 * table. Change handlers run after it has been released, so they can call back into the service.
 */
#include "app/localization/LocalizationService.h"

#include "model/AsciiCase.h"
#include "model/WhiteSpace.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

namespace Kelmora::Services {
namespace {

// A missing key and an entry with empty text give the same empty result, so Text treats an
// untranslated empty entry as missing.
std::string_view Lookup(StringTable table, std::string_view key) {
    for (const StringEntry& e : table)
        if (e.Key == key) return e.Text;
    return {};
}

}  // namespace

// Makes one pass and does not scan inserted text again: "{0} of {1}" with "{1}" and "5" gives "{1}
// of 5". Only one-digit indexes are recognised, and a placeholder without an argument, such as {2}
// with two arguments, stays as written.
std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])) &&
            pattern[i + 2] == '}') {
            size_t n = static_cast<size_t>(pattern[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Two steps here and one from the loop pass the three characters of the
                // placeholder.
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

LocalizationService::LocalizationService(std::shared_ptr<Preferences> prefs, std::string platformCulture)
    : prefs_(std::move(prefs)),
      available_{{{"en", "English"}, {"de", "Deutsch"}, {"fr", "Français"}, {"es", "Español"}}},
      culture_(platformCulture.empty() ? PlatformCulture() : std::move(platformCulture)) {
    table_ = TableFor(culture_);
    try {
        std::string stored = prefs_ ? prefs_->GetString(LanguageKey, "") : std::string();
        // ApplyCulture is used and not SetCulture, so starting up neither writes the preference
        // back nor raises CultureChanged.
        if (!IsBlank(stored)) ApplyCulture(stored);
    } catch (...) {
        // An unknown stored code: keep the platform's culture, leave the stored value.
    }
}

// The first variable that is not empty decides alone: LC_ALL set to "C" gives en-US even when LANG
// names German. "de_AT.UTF-8" is cut to "de_AT" and becomes "de-AT".
std::string LocalizationService::PlatformCulture() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string s(v);
        s = s.substr(0, s.find_first_of(".@"));
        if (s == "C" || s == "POSIX") break;
        for (char& c : s)
            if (c == '_') c = '-';
        if (IsKnownCulture(s)) return s;
        break;
    }
    return "en-US";
}

bool LocalizationService::IsKnownCulture(std::string_view code) {
    if (code.empty() || code.size() > 35) return false;
    size_t part = 0, start = 0;
    // The loop runs one step past the end so that the last part is checked as well. In "de-AT" the
    // parts end at 2 and 5; "de-" fails because its second part is empty.
    for (size_t i = 0; i <= code.size(); ++i) {
        if (i < code.size() && code[i] != '-') continue;
        std::string_view p = code.substr(start, i - start);
        if (part == 0) {
            if (p.size() < 2 || p.size() > 3) return false;
            for (char c : p)
                if (!std::isalpha(static_cast<unsigned char>(c))) return false;
        } else {
            if (p.size() < 2 || p.size() > 8) return false;
            for (char c : p)
                if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        }
        ++part;
        start = i + 1;
    }
    return true;
}

bool LocalizationService::IsCurrentEntry(std::string_view code, std::string_view currentCulture) {
    return StartsWithIgnoreCase(currentCulture, code);
}

StringTable LocalizationService::TableFor(std::string_view culture) {
    std::string_view lang = culture.substr(0, culture.find('-'));
    // Equal length plus a matching prefix means equality without regard to case, so "DE" selects
    // German but "deu" does not.
    auto is = [&](std::string_view c) { return lang.size() == c.size() && StartsWithIgnoreCase(lang, c); };
    if (is("de")) return GermanStrings();
    if (is("fr")) return FrenchStrings();
    if (is("es")) return SpanishStrings();
    return EnglishStrings();
}

std::string LocalizationService::CurrentCulture() const {
    std::lock_guard lock(mutex_);
    return culture_;
}

void LocalizationService::ApplyCulture(std::string_view code) {
    // Throws before anything changes, so an unknown code leaves both the culture and its table as
    // they were.
    if (!IsKnownCulture(code)) throw std::invalid_argument("No culture is known by the name '" + std::string(code) + "'.");
    std::lock_guard lock(mutex_);
    culture_ = std::string(code);
    table_ = TableFor(culture_);
}

void LocalizationService::SetCulture(std::string_view code) {
    if (IsBlank(code)) return;
    try {
        ApplyCulture(code);
        // Storing comes after applying, so a code that ApplyCulture refuses never reaches the
        // preferences.
        if (prefs_) prefs_->SetString(LanguageKey, code);
    } catch (...) {
    }
    CultureChanged.Raise();
}

// When no table has the key, the result is a view of the caller's own key and lasts only as long
// as that string.
std::string_view LocalizationService::Text(std::string_view key) const {
    StringTable table;
    {
        std::lock_guard lock(mutex_);
        table = table_;
    }
    if (auto t = Lookup(table, key); !t.empty()) return t;
    if (auto t = Lookup(EnglishStrings(), key); !t.empty()) return t;
    return key;
}

std::string LocalizationService::Format(std::string_view key, std::initializer_list<std::string_view> args) const {
    return FormatText(Text(key), args);
}

std::function<std::string(std::string_view)> LocalizationService::Texts() const {
    return [this](std::string_view key) { return std::string(Text(key)); };
}

NumberCulture LocalizationService::Culture() const { return NumberCulture::ForLanguage(CurrentCulture()); }

}  // namespace Kelmora::Services
