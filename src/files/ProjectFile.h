#pragma once
// The project file: one whole CeramicModel as indented JSON (keys are the field
// names with a lower-case first letter, in declaration order; enumerations as
// integers; nulls written; UTF-8 without byte-order mark), its strict reader,
// and the pure cores of the two project loaders, so the window's commands only
// wire them to the current design.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "meshing/PotteryMarks.h"
#include "model/CeramicModel.h"
#include "model/Result.h"

namespace Kelmora::Services {

struct ProjectFile {
    static constexpr std::string_view Extension = ".kel";
    static constexpr std::string_view AlternativeExtension = ".kelm";
    static constexpr std::string_view JsonExtension = ".json";
    static constexpr std::string_view FileTypeDescription = "Kelmora project";
    static constexpr std::string_view MimeType = "application/json";

    // Refused before parsing: deeper nesting, and larger files.
    static constexpr int MaxNestingDepth = 64;
    static constexpr uint64_t MaxFileBytes = 64ull * 1024 * 1024;
    // Lists are cut to what the program can use while a project is read (the
    // read's Notice says what was cut).
    static constexpr size_t MaxProfilePoints = 10000;     // per outline; an even spread is kept
    static constexpr size_t MaxLayers = 1000;             // drawn layers, loft sections: the newest
    static constexpr size_t MaxPrimitivesPerLayer = 64;   // the newest
    static constexpr size_t MaxPotteryMarks = PotteryMarks::MaxMarks;  // the newest, as the pottery mode keeps
    static constexpr size_t MaxTextureBands = 64;         // the newest
    static constexpr size_t MaxAnalysisWarnings = 1000;   // the newest
    // Scales and sizes of a loaded design are held to these magnitudes (sign
    // kept), so that their products stay finite in meshes, exports and paths.
    static constexpr double MaxScale = 100;
    static constexpr double MaxSizeMm = 100'000;
    // Applied by every loader (the reader itself keeps the values as written);
    // returns a sentence for the status when something changed, else empty.
    static std::string BoundScales(Models::CeramicModel& model);
    // Two status notices joined by a space.
    static std::string JoinNotices(std::string a, std::string_view b);

    // The text, or InvalidData (e.g. a number that is not finite) or TooLarge; nothing is produced then.
    using WriteOutcome = Result<std::string>;
    // The model in the project layout: two spaces per level, "key": value, one
    // member or element per line, empty arrays as [], shortest round-trip numbers.
    // A text over MaxFileBytes is refused: it could not be opened again.
    static WriteOutcome Serialize(const Models::CeramicModel& model);
    // The refusal of a save of `bytes` over a reader's `limit`.
    static WriteOutcome TooLargeToSave(uint64_t bytes, uint64_t limit);

    struct ProjectRead {
        std::optional<Models::CeramicModel> Model;  // none when the text is the literal null
        bool RevolutionProfileNull = false;   // the file had "revolutionProfile": null
        std::string Notice;                   // lists cut to their caps, for the status; empty if none
    };
    // The read, or where and why the text was refused: TooLarge, or InvalidData.
    using ReadOutcome = Result<ProjectRead>;
    // Strict reading: exact keys (unknown ones skipped, missing ones keep the
    // defaults), integers without fraction or exponent in the 32-bit range, no
    // null for numbers, booleans and dates, no comments or trailing commas, no
    // byte-order mark, at most MaxNestingDepth levels, finite numbers only, and
    // a texture mask whose data length matches its size.
    static ReadOutcome Parse(std::string_view text);

    // A printer configuration in the same JSON form (indented, camel-case keys,
    // the architecture as its number) and read with the same strict rules; a
    // text that is the literal null gives no configuration.
    static WriteOutcome SerializePrinterConfig(const Models::PrinterConfig& config);
    // The configuration (none for the literal null), or why the text was refused.
    using PrinterConfigRead = Result<std::optional<Models::PrinterConfig>>;
    static PrinterConfigRead ParsePrinterConfig(std::string_view text);

    // The file name without folder and without its last extension.
    static std::string StemOf(std::string_view fileName);
    // True when the name ends (ignoring case) with one of the three project extensions.
    static bool HasProjectExtension(std::string_view fileName);
};

// Why a load did not change the current design.
enum class ProjectLoadFailure {
    None = 0,
    EmptyFile,        // no bytes at all
    CannotDecode,     // the bytes are not text (with the message)
    CannotRead,       // the text is not a readable project (with the message)
    NotValidProject,  // nothing parsed, or no profile
    NotProjectFile,   // the name has no project extension (text loader only)
};

struct ProjectLoadOutcome {
    bool Ok = false;
    ProjectLoadFailure Failure = ProjectLoadFailure::None;
    std::string Message;  // the reader's message for CannotDecode and CannotRead
    std::optional<Models::CeramicModel> Model;
    std::string Stem;     // the file name without its extension, for the current project stem
    std::string Notice;   // lists the reader cut to their caps; the statuses below add it
};

struct ProjectLoader {
    // The byte loader's core: empty check, a UTF-8 byte-order mark skipped (only
    // when there are at least three bytes), invalid UTF-8 replaced, strict
    // parse; refuses a null document and a null profile; keeps a short profile
    // and a missing texture.
    static ProjectLoadOutcome FromBytes(std::span<const uint8_t> bytes, std::string_view fileName);

    // The text loader's core: the extension check, strict parse of the text as it
    // stands (a leading byte-order mark is an error), then the repairs: a missing
    // texture becomes a default TextureSettings, and a missing profile or one of
    // fewer than two points becomes `defaultProfile`.
    static ProjectLoadOutcome FromText(std::string_view text, std::optional<std::string_view> fileName,
                                       const std::vector<Models::ProfilePoint>& defaultProfile);

    // English status texts by role (the window may use translated ones instead).
    static std::string FailureStatus(const ProjectLoadOutcome& outcome, std::string_view fileName);
    // After the byte loader and after the text loader; a notice of cut lists follows.
    static std::string LoadedStatus(std::string_view fileName, std::string_view notice = {});
    static std::string OpenedStatus(std::string_view fileName, std::string_view notice = {});
};

// The stem offered for a save: the current project stem when not blank, else
// the model's name when not blank, else the default model name.
std::string DefaultProjectStem(const std::optional<std::string>& currentProjectStem, const Models::CeramicModel& model);
// The name offered by Save As: the model's name without surrounding white space
// (possibly empty, so the file name is the extension alone).
std::string SaveAsName(const Models::CeramicModel& model);

// The bytes as UTF-8 text with every invalid sequence replaced by U+FFFD.
std::string DecodeUtf8Lossy(std::span<const uint8_t> bytes);

}  // namespace Kelmora::Services
