#pragma once
// The four interface languages: which one is current, the texts in it, and the number culture
// used for what the window shows. The process-wide C and C++ locales are never touched, so
// files (G-code, JSON, SVG) stay invariant whatever the user chooses.
#include "app/common/Signal.h"
#include "app/settings/Preferences.h"
#include "app/strings/StringTable.h"
#include "model/NumberFormat.h"
#include "ports/TextsPort.h"

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Kelmora::Services {

struct LanguageOption {
    std::string Code;
    std::string DisplayName;
    friend bool operator==(const LanguageOption&, const LanguageOption&) = default;
};

class LocalizationService : public TextsPort {
public:
    static constexpr std::string_view LanguageKey = "app.language";

    // platformCulture: the culture the process starts in when no language was ever chosen
    // (empty: read from LC_ALL, LC_MESSAGES or LANG).
    explicit LocalizationService(std::shared_ptr<Preferences> prefs, std::string platformCulture = {});

    const std::array<LanguageOption, 4>& Available() const { return available_; }
    // The name of the current culture ("de", "fr-CA", ...).
    std::string CurrentCulture() const;
    // Applies, stores and announces code; a blank code does nothing; an unknown one is
    // announced but neither applied nor stored.
    void SetCulture(std::string_view code);
    // Makes code the current culture; throws std::invalid_argument for a code that names none.
    void ApplyCulture(std::string_view code);
    Signal CultureChanged;

    // The text of key in the current language (English when the language has no table, the key
    // itself when no table has it).
    std::string_view Text(std::string_view key) const override;
    // The text with {0}, {1}, ... replaced by args (inserted as they are).
    std::string Format(std::string_view key, std::initializer_list<std::string_view> args) const override;
    // Text as the regions take it (the service outlives them).
    std::function<std::string(std::string_view)> Texts() const;
    // The decimal separator and such of the current language, for texts shown to the user.
    NumberCulture Culture() const;

    // The table of a language code by its first part ("de-AT" -> German); English otherwise.
    static StringTable TableFor(std::string_view culture);
    // A well-formed culture name: a 2- or 3-letter language, then parts of 2 to 8 letters or digits.
    static bool IsKnownCulture(std::string_view code);
    // Whether the menu entry of code is the current one (prefix, ignoring letter case).
    static bool IsCurrentEntry(std::string_view code, std::string_view currentCulture);
    static std::string PlatformCulture();

private:
    std::shared_ptr<Preferences> prefs_;
    std::array<LanguageOption, 4> available_;
    mutable std::mutex mutex_;
    std::string culture_;
    StringTable table_;
};

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace Kelmora::Services
