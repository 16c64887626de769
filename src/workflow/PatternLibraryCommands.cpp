/*
 * Brings SVG patterns from a picked file into the pattern library, deletes them after a
 * confirmation, and reports through one message in the dialog's state. An import goes from the
 * page's file picker through a size count on the still encoded data URL to decoding, and then to
 * the library's own import. Each return from the import replaces the message about choosing a
 * file. The decoder gives an empty text instead of an error, which the import reports as not being
 * SVG.
 */
#include "workflow/PatternLibraryCommands.h"

#include "app/localization/LocalizationService.h"
#include "files/PatternLibrary.h"
#include "model/Base64.h"
#include "model/WhiteSpace.h"
#include "ports/DialogsPort.h"
#include "viewer_bridge/PageCalls.h"

#include <cctype>
#include <exception>
#include <optional>

namespace Kelmora::Services {

namespace {

// A negative result marks a character that is no hex digit; PercentDecode relies on this to reject
// a sequence.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences become their bytes; a broken sequence makes the whole payload unreadable.
std::optional<std::string> PercentDecode(std::string_view text) {
    // Only percent sequences are decoded; a plus sign stays a plus.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must be there: "%41" has three characters and passes, giving 4 * 16 + 1 =
        // 65, the letter A, while "%4" is rejected. The loop's own step moves past one character,
        // so adding 2 to i skips the rest of the sequence.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

// The casts to unsigned char are needed because tolower is undefined for negative values, which
// bytes above 127 become where char is signed.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return false;
    for (std::size_t i = 0; i + part.size() <= text.size(); ++i) {
        bool same = true;
        for (std::size_t j = 0; same && j < part.size(); ++j)
            same = std::tolower(static_cast<unsigned char>(text[i + j])) == std::tolower(static_cast<unsigned char>(part[j]));
        if (same) return true;
    }
    return false;
}

}  // namespace

// The first comma ends the header, so commas inside the SVG stay in the payload. A missing comma,
// unreadable base64 and a broken percent sequence all give an empty text.
std::string DecodeSvgFromDataUrl(std::string_view dataUrl) {
    const auto comma = dataUrl.find(',');
    if (comma == std::string_view::npos) return {};
    const std::string_view header = dataUrl.substr(0, comma), payload = dataUrl.substr(comma + 1);
    if (ContainsIgnoringCase(header, ";base64")) {
        auto bytes = DecodeBase64(payload);
        if (!bytes) return {};
        return std::string(bytes->begin(), bytes->end());
    }
    return PercentDecode(payload).value_or(std::string());
}

// Has to choose between base64 and percent form just as DecodeSvgFromDataUrl does, or the size
// check would measure something other than what is decoded. A URL without a comma counts 0, passes
// the size check and is then caught as an empty text.
std::uint64_t DataUrlPayloadBytes(std::string_view dataUrl) {
    const auto comma = dataUrl.find(',');
    if (comma == std::string_view::npos) return 0;
    const std::string_view header = dataUrl.substr(0, comma), payload = dataUrl.substr(comma + 1);
    std::uint64_t count = 0;
    if (ContainsIgnoringCase(header, ";base64")) {
        // Four characters carry three bytes; white space and padding carry none.
        for (char c : payload)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=') ++count;
        // Leftover characters carry one byte less than their number: "TQ==" counts 2 characters
        // and gives 1 byte, and 7 characters give 3 + 2 = 5.
        return count / 4 * 3 + (count % 4 == 0 ? 0 : count % 4 - 1);
    }
    // A percent sequence counts as one byte, so "%41b" gives 2. The digits are not checked here;
    // decoding rejects a broken sequence later.
    for (std::size_t i = 0; i < payload.size(); ++i, ++count)
        if (payload[i] == '%') i += 2;
    return count;
}

// The folder part goes first, so a dot in a folder name is not taken for the extension. Only the
// last dot cuts: "art/rose.v2.svg" gives "rose.v2", and ".svg" gives an empty stem.
std::string PatternStemOf(std::string_view fileName) {
    const auto slash = fileName.find_last_of("/\\");
    if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
    const auto dot = fileName.rfind('.');
    return std::string(dot == std::string_view::npos ? fileName : fileName.substr(0, dot));
}

// Without a localization service the key itself is returned and the argument is left out.
std::string PatternLibraryCommands::Format(std::string_view key, std::string_view arg) const {
    return loc_ ? loc_->Format(key, {arg}) : std::string(key);
}

std::string PatternLibraryCommands::T(std::string_view key) const {
    return loc_ ? std::string(loc_->Text(key)) : std::string(key);
}

void PatternLibraryCommands::SetMessage(std::string text) {
    state_.message = std::move(text);
    if (changed_) changed_();
}

// An earlier result is cleared so it does not show when the dialog opens again. The state is
// written directly, without the changed_ call that SetMessage makes.
void PatternLibraryCommands::OpenPatternLibraryModal() {
    state_.message.clear();
    state_.open = true;
}

void PatternLibraryCommands::ClosePatternLibraryModal() {
    state_.open = false;
    state_.message.clear();
}

Platform::Task<void> PatternLibraryCommands::ImportPatternFromDisk() {
    const std::string failed = T("patterns.importFailed");
    SetMessage(T("patterns.choosing"));
    auto reply = co_await page_.PickImageAsDataUrl(std::string(PatternFileTypes), PatternFileMaxBytes);
    if (!reply) {
        SetMessage(failed + reply.Message());
        co_return;
    }
    if (!reply->Ok) {
        // Cancelling is no error: the empty text only takes away the message about choosing a
        // file.
        if (reply->Cancelled) SetMessage({});
        else SetMessage(failed + (reply->Reason.empty() ? T("patterns.defaultReason") : reply->Reason));
        co_return;
    }
    const std::string name = reply->Name.empty() ? std::string(PatternDefaultFileName) : reply->Name;
    // Sized before it is decoded: a huge file costs neither the time nor the memory of decoding it.
    if (DataUrlPayloadBytes(reply->DataUrl) > PatternLibraryService::MaxSvgBytes) {
        SetMessage(failed + std::string(PatternLibraryService::TooLargeError));
        co_return;
    }
    const std::string svg = DecodeSvgFromDataUrl(reply->DataUrl);
    // Catches a failed decode, which arrives as an empty text, as well as a file with nothing but
    // white space.
    if (IsBlank(svg)) {
        SetMessage(T("patterns.notSvg"));
        co_return;
    }
    auto* library = Library();
    if (!library) {
        SetMessage(failed + T("patterns.defaultReason"));
        co_return;
    }
    std::string error;
    std::optional<Models::UserPattern> pattern;
    // Import gives an ordinary refusal through error; an exception is turned into a message of the
    // same form, so it does not leave the coroutine.
    try {
        pattern = library->Import(PatternStemOf(name), svg, error);
    } catch (const std::exception& e) {
        SetMessage(failed + e.what());
        co_return;
    }
    if (pattern)
        SetMessage(Format("patterns.imported", pattern->DisplayName));
    else
        SetMessage(failed + (error.empty() ? T("patterns.defaultReason") : error));
}

// Both texts are taken by value because they are used again after the wait for the user's answer,
// when a caller's strings could already be gone.
Platform::Task<void> PatternLibraryCommands::DeletePattern(std::string id, std::string displayName) {
    auto* library = Library();
    if (!library) co_return;
    std::string question = Format("patterns.deleteQuestion", displayName);
    const bool yes = co_await dialogs_.ConfirmAsync(T("patterns.deleteTitle"), std::move(question),
                                                               T("patterns.delete"), T("patterns.cancel"));
    if (!yes) co_return;
    if (library->Delete(id)) SetMessage(Format("patterns.deleted", displayName));
}

}  // namespace Kelmora::Services
