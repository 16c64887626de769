#pragma once
// Projects of the Vantrel vessel designer (a JSON document) turned into a new
// design: height, revolution profile or drawn loft layers, build plate and
// surface texture. What does not carry over is reported as warnings. No state:
// each call works only on its arguments, on any thread.
//
// The key texts of the format are fixed once in VantrelKeys below.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/CeramicModel.h"
#include "model/Result.h"

namespace Kelmora::Services {

struct VantrelKeys {
    static constexpr std::string_view Extension = ".vtrl";
    static constexpr std::string_view FileTypeLabel = "Vantrel project";

    // Root sections.
    static constexpr std::string_view General = "general";
    static constexpr std::string_view Profile = "profile";
    static constexpr std::string_view Loft = "loft";
    static constexpr std::string_view Printer = "printer";
    static constexpr std::string_view ShapeDesign = "shapeDesign";
    // General section.
    static constexpr std::string_view Height = "height";
    static constexpr std::string_view Mode = "mode";
    // Loft section: canvas size, numbered layers ("layer0", "Layer1", ...; prefix
    // compared ignoring case) each holding index-keyed points ("0x", "0y", ...).
    static constexpr std::string_view CanvasWidth = "canvasWidth";
    static constexpr std::string_view CanvasDepth = "canvasDepth";
    static constexpr std::string_view LayerPrefix = "layer";
    static constexpr std::string_view Points = "points";
    // Printer section: member objects, the first with a name describes the printer.
    static constexpr std::string_view PrinterName = "name";
    static constexpr std::string_view PlateWidth = "plateWidth";
    static constexpr std::string_view PlateDepth = "plateDepth";
    static constexpr std::string_view PlateHeight = "plateHeight";
    // Removed before a printer name is compared with a preset's model text / key.
    static constexpr std::string_view ModelSeparator = " ";
    static constexpr std::string_view KeySeparator = "-";
    // Shape-design section, in reading order.
    static constexpr std::string_view TextureKind = "textureKind";
    static constexpr std::string_view Pattern1D = "pattern1D";
    static constexpr std::string_view Pattern2D = "pattern2D";
    static constexpr std::string_view ScopeStart = "scopeStart";
    static constexpr std::string_view ScopeEnd = "scopeEnd";
    static constexpr std::string_view PatternsAround = "patternsAround";
    static constexpr std::string_view PatternsAroundAlt = "patternCount";
    static constexpr std::string_view PatternRows = "patternRows";
    static constexpr std::string_view PatternSize = "patternSize";
    static constexpr std::string_view RotateGroup = "rotateGroup";
    static constexpr std::string_view RotateAngle = "rotateAngle";
    static constexpr std::string_view RotateEffect = "rotateEffect";
    static constexpr std::string_view SpacingLayer = "spacingLayer";
    static constexpr std::string_view TextureLayer = "textureLayer";
    static constexpr std::string_view Inverted = "inverted";
    static constexpr std::string_view DoubleDeck = "doubleDeck";
    static constexpr std::string_view CrossArrangement = "crossArrangement";
};

struct VantrelImportResult {
    Models::CeramicModel Model;
    std::vector<std::string> Warnings;  // in the order they arose
    std::string SourceFileName;
};

// How a refused import is shown.
enum class VantrelImportFailure {
    None = 0,
    InvalidData,  // not JSON, the root is not an object, a file too large: show the message alone
    Other,        // a section of the wrong kind: show after the general failure text
};

// The import, or InvalidData (not JSON, the root or a section of the wrong kind) or TooLarge.
using VantrelImportOutcome = Result<VantrelImportResult>;

class VantrelImportService {
public:
    using Json = nlohmann::ordered_json;  // members in document order

    static constexpr uint64_t MaxFileBytes = 20ull * 1024 * 1024;
    static constexpr int MaxNestingDepth = 64;
    // Clamps of the imported sizes (mm).
    static constexpr double MinSizeMm = 10, MaxSizeMm = 3000;
    static constexpr double MaxPlateMm = 10000;
    static constexpr double MaxSpacingMm = 10000;
    static constexpr std::string_view DefaultImportName = "Imported Vantrel design";

    static VantrelImportOutcome Import(std::string_view json, std::string_view fileName);
    // How the window shows the outcome's failure.
    static VantrelImportFailure FailureOf(const VantrelImportOutcome& outcome);

    // The pieces, public for the tests. The readers return none when applied to
    // an element that is not an object (that ends the import).
    static std::vector<std::pair<double, double>> ExtractIndexedXY(const Json& object);
    static std::vector<std::vector<Models::DrawnPoint>> ExtractLoftSections(const Json& section);
    static bool ApplyPrinterSettings(const Json& section, Models::CeramicModel& model,
                                     std::vector<std::string>& warnings);
    static bool ApplyShapeDesign(const Json& section, Models::CeramicModel& model, std::vector<std::string>& warnings);
    static int32_t MapDorvik1DPattern(int32_t number, std::optional<std::string>& warning);
    static int32_t MapDorvik2DPattern(int32_t number, std::optional<std::string>& warning);
    static std::optional<double> ReadDouble(const Json& object, std::string_view key, double fallback);
    static std::optional<int32_t> ReadInt(const Json& object, std::string_view key, int32_t fallback);
    static std::optional<std::string> SafeFileStem(std::string_view name);

    // What the import command adopts: the imported design with copies of the
    // current design's print-simulation and surface-effect settings (the two
    // designs share nothing), the default profile for fewer than two points
    // and a default texture for none.
    static Models::CeramicModel AdoptDesign(VantrelImportResult result, const Models::CeramicModel& current,
                                            const std::vector<Models::ProfilePoint>& defaultProfile);
    // The status line after an import: the file name, and the first warning
    // (with the count when there are several).
    static std::string ImportedStatus(std::string_view fileName, const std::vector<std::string>& warnings);

    // Comments removed and trailing commas dropped, outside strings; none when
    // the nesting is deeper than MaxNestingDepth. With overflows given, numbers
    // beyond the double range (1e999) become null and are counted there.
    static std::optional<std::string> StripCommentsAndTrailingCommas(std::string_view text, int* overflows = nullptr);
};

}  // namespace Kelmora::Services
