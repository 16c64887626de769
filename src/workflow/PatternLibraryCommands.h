#pragma once
// The commands behind the pattern library dialog: opening and closing it, importing an SVG file
// the user picks into the user pattern library, and deleting a pattern (after asking). Every
// outcome ends in the dialog's status line; nothing is thrown out.
#include "platform/Dispatcher.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

class PatternLibraryService;
class LocalizationService;
class PageCalls;
class DialogsPort;

// The dialog's state: open, and the line saying how the last action went.
struct PatternLibraryState {
    bool open = false;
    std::string message;
};

// What the page's file picker is asked for.
inline constexpr std::string_view PatternFileTypes = ".svg,image/svg+xml";
inline constexpr int64_t PatternFileMaxBytes = 2097152;
// The name used when the page gives none.
inline constexpr std::string_view PatternDefaultFileName = "pattern.svg";

// The text a data URL carries: Base64 when its header says so (any case), percent-encoded
// otherwise. Empty when there is no comma or the payload does not decode.
std::string DecodeSvgFromDataUrl(std::string_view dataUrl);
// How many bytes the data URL's payload decodes to, counted without decoding it (an upper bound
// for a payload that would not decode).
std::uint64_t DataUrlPayloadBytes(std::string_view dataUrl);
// The file name's last part without its extension ("" for ".svg").
std::string PatternStemOf(std::string_view fileName);

class PatternLibraryCommands {
public:
    // library: the program's library; null only when no library service was registered.
    PatternLibraryCommands(PatternLibraryState& state, PatternLibraryService* library, const LocalizationService* loc,
                           PageCalls& page, DialogsPort& dialogs, std::function<void()> changed)
        : state_(state), library_(library), loc_(loc), page_(page), dialogs_(dialogs), changed_(std::move(changed)) {}

    const PatternLibraryState& State() const { return state_; }
    // A text in the interface language.
    std::string T(std::string_view key) const;
    std::string Format(std::string_view key, std::string_view arg) const;

    void OpenPatternLibraryModal();
    void ClosePatternLibraryModal();
    Platform::Task<void> ImportPatternFromDisk();
    // Asks first; a declined question changes nothing.
    Platform::Task<void> DeletePattern(std::string id, std::string displayName);

    PatternLibraryService* Library() const { return library_; }

private:
    void SetMessage(std::string text);
    PatternLibraryState& state_;
    PatternLibraryService* library_;
    const LocalizationService* loc_;
    PageCalls& page_;
    DialogsPort& dialogs_;
    std::function<void()> changed_;
};

}  // namespace Kelmora::Services
