#pragma once
// Printer-family limits, the findings of the printability rules, and the rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "model/NumberFormat.h"
#include "printing/FindingTexts.h"

namespace Kelmora::Services {

// The fixed limits of one printer family.
struct PrintabilityProfile {
    double NozzleMm = 0;
    double MinWallMm = 0;
    double MinFloorMm = 0;
    double MaxOverhangDeg = 0;
    double MaxHeightDiameterRatio = 0;
    bool SupportsAvailable = false;
    bool BridgingViable = false;
    std::string MaterialNoun;
    std::string OverhangFailureMode;

    // The shared built-in profile of family 0, 1 or 2; any other value gives family 1's.
    static const PrintabilityProfile& For(Models::PrinterFamily family);

    friend bool operator==(const PrintabilityProfile&, const PrintabilityProfile&) = default;
};

struct PrintabilityIssue {
    std::string Field;
    Models::WarningSeverity Severity = Models::WarningSeverity::Warning;
    std::string Title;
    std::string Message;
    std::optional<std::string> Suggestion;  // none when null or empty
    Models::PrinterFamily TargetFamily = Models::PrinterFamily::Generic;
};

// Identifiers of the inputs a finding concerns; the side panel's badges use the same texts.
namespace PrintabilityFields {
inline constexpr std::string_view Wall = "WallThickness";
inline constexpr std::string_view Texture = "TextureAmplitude";
inline constexpr std::string_view EffectDepth = "SurfaceEffectDepth";
inline constexpr std::string_view CutThrough = "SurfaceEffectCutThrough";
inline constexpr std::string_view Bottom = "BottomThickness";
inline constexpr std::string_view LoftLayers = "DrawnLayers";
}  // namespace PrintabilityFields

// Number patterns of the findings' texts: lengths and ratios, wall thickness,
// percentages. The last two are also the G-code's ring-height and feed patterns.
namespace PrintabilityFormats {
inline std::string A(double v, const NumberCulture& c) { return FormatFixed(v, 0, 2, c); }
inline std::string B(double v, const NumberCulture& c) { return FormatFixed(v, 2, 2, c); }
inline std::string C(double v, const NumberCulture& c) { return FormatFixed(v, 0, 0, c); }
}  // namespace PrintabilityFormats

// Seven rules comparing a design's wall, floor, texture, effect and loft layers
// with a family's limits. Stateless apart from the language of its messages.
class PrintabilityCheck {
public:
    explicit PrintabilityCheck(NumberCulture culture = NumberCulture::Invariant()) : culture_(culture) {}

    // Messages follow the interface language; the application sets it on every change.
    void SetCulture(NumberCulture culture) { culture_ = culture; }
    const NumberCulture& Culture() const { return culture_; }
    // And so do their words: the patterns of the interface language (English without a lookup).
    void SetTexts(FindingTextLookup lookup) { texts_.SetLookup(std::move(lookup)); }
    const FindingTexts& Texts() const { return texts_; }

    // The family comes from the model's build plate.
    std::vector<PrintabilityIssue> Check(const Models::CeramicModel* model) const;
    std::vector<PrintabilityIssue> Check(const Models::CeramicModel* model, Models::PrinterFamily family) const;
    std::optional<PrintabilityIssue> FirstIssueForField(const Models::CeramicModel* model,
                                                        std::string_view field) const;

private:
    NumberCulture culture_;
    FindingTexts texts_;
};

}  // namespace Kelmora::Services
