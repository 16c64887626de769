/*
 * Scores how well a design should print and explains the score in warnings and a summary. Analyze
 * works out the outer size in millimetres, then runs AnalyzeForFamily for three printer families,
 * each starting from a score of 1 and subtracting for its findings. The families share one
 * warnings list, but only the score of the family that fits the build plate goes on to the
 * printer-independent checks and the result. Numbers are formatted with culture_, and texts come
 * from check_, so the rules and the analysis speak the same language.
 */
#include "printing/AnalysisService.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/BuildPlate.h"
#include "model/Numeric.h"

namespace Kelmora::Services {

using Models::AnalysisWarning;
using Models::PrinterFamily;
using Models::WarningSeverity;
using namespace PrintabilityFormats;

namespace {

// Between an issue's title and message, and before its suggestion.
constexpr const char* TitleSeparator = ": ";
// Used only after a message that does not close its own sentence.
constexpr const char* SuggestionSeparator = "; ";

// Compares whole strings instead of the last char, because the ellipsis takes several bytes in
// UTF-8. An empty text ends no sentence.
bool EndsSentence(std::string_view text) {
    for (std::string_view end : {".", "!", "?", "\u2026"})
        if (text.ends_with(end)) return true;
    return false;
}

// A message that closes its sentence takes the suggestion as a sentence of its own: no "."
// followed by "; ".
void AppendSuggestion(std::string& text, const std::string& suggestion) {
    // "Too thin." and "Thicken it." join as "Too thin. Thicken it."; without the full stop they
    // join as "Too thin; Thicken it."
    text += EndsSentence(text) ? " " : SuggestionSeparator;
    text += suggestion;
}

// The height is a fraction of the design's height, 0 at the plate and 1 at the rim. Findings about
// the whole vessel use 0.5, those about the base use 0.
AnalysisWarning Warning(std::string message, double height, WarningSeverity severity, PrinterFamily family) {
    AnalysisWarning w;
    w.Message = std::move(message);
    w.HeightPosition = height;
    w.Severity = severity;
    w.TargetFamily = family;
    return w;
}

// What one finding of the printability rules costs. One critical finding and one warning leave 1 -
// 0.2 - 0.08 = 0.72. The slenderness, overhang and general checks subtract their own amounts
// instead.
double DeductionFor(WarningSeverity s) {
    switch (s) {
        case WarningSeverity::Critical: return 0.2;
        case WarningSeverity::Warning: return 0.08;
        default: return 0.02;
    }
}

}  // namespace

// The culture is kept twice, once for the numbers check_ writes and once for those written here.
AnalysisService::AnalysisService(NumberCulture culture) : check_(culture), culture_(culture) {}

void AnalysisService::SetCulture(NumberCulture culture) {
    // Both copies must change together, or one result would mix two number styles.
    culture_ = culture;
    check_.SetCulture(culture);
}

// The lookup is stored only in check_; the methods here read it back through check_.Texts().
void AnalysisService::SetTexts(FindingTextLookup lookup) { check_.SetTexts(std::move(lookup)); }

// Gives fixed English words that bypass the text lookup, unlike FindingTexts::Noun, which
// GenerateSummary uses.
const char* AnalysisService::PrinterNoun(PrinterFamily family) {
    switch (family) {
        case PrinterFamily::SmallNozzle: return "filament";
        case PrinterFamily::Fine: return "resin";  // the fine family's material noun
        default: return "clay";
    }
}

// The families are analysed before the general checks because those lower the chosen family's
// score further. The finished score is clamped to 0 to 1 before the summary is chosen from it.
Models::AnalysisResult AnalysisService::Analyze(const Models::CeramicModel& model) const {
    std::vector<AnalysisWarning> warnings;
    // Sizes are taken after scaling, so a design stretched in Y is judged by the height it will
    // really have.
    const double heightMm = model.Height * model.ScaleY * model.ScaleUniform;
    double maxX = 0.5;
    // Profile X is relative to half the diameter, so the widest point sets the outer width. The
    // search starts at 0.5, which keeps the width above zero for a missing or very narrow profile.
    for (const auto& p : model.RevolutionProfile)
        if (p.X > maxX) maxX = p.X;
    // A zero, negative or NaN diameter falls back to 80 mm.
    const double d = model.Diameter > 0 ? model.Diameter : 80;
    // With diameter 80, scales of 1 and a widest X of 1.2 this gives 2.4 * 80 * 0.5 = 96 mm.
    const double diameterMm = (2 * maxX) * d * 0.5 * model.ScaleX * model.ScaleUniform;

    // The order must match the family values 0, 1 and 2, since the array is indexed by them below.
    // A braced list is evaluated left to right, so the warnings are grouped in this order too.
    const double scores[3] = {
        AnalyzeForFamily(model, PrinterFamily::SmallNozzle, heightMm, diameterMm, warnings),
        AnalyzeForFamily(model, PrinterFamily::Clay, heightMm, diameterMm, warnings),
        AnalyzeForFamily(model, PrinterFamily::Fine, heightMm, diameterMm, warnings),
    };
    PrinterFamily family = Models::BuildPlatePresets::FamilyFor(model.BuildPlate.PresetKey);
    int index = static_cast<int>(family);
    // A plate whose family has no entry in scores is judged as clay. The family is changed along
    // with the index so that the summary counts the matching warnings.
    if (index < 0 || index > 2) {
        family = PrinterFamily::Clay;
        index = 1;
    }
    // The other two scores are dropped, but their warnings stay in the result, marked with their
    // family.
    double score = scores[index];
    AddFamilyAgnosticChecks(model, warnings, score);
    // NaN (from non-finite sizes) counts as the worst score.
    score = std::isnan(score) ? 0.0 : std::max(0.0, std::min(1.0, score));

    Models::AnalysisResult result;
    // The same 0.4 limit separates the risky from the collapse texts in GenerateSummary; change
    // both together.
    result.WillCollapse = score < 0.4;
    result.StabilityScore = score;
    // Must come before the move below, which would leave no warnings to count.
    result.Summary = GenerateSummary(score, warnings, family);
    result.Warnings = std::move(warnings);
    return result;
}

// Appends the family's findings to the shared list and returns its own score, which can fall below
// 0; Analyze clamps it later.
double AnalysisService::AnalyzeForFamily(const Models::CeramicModel& model, PrinterFamily family, double heightMm,
                                         double diameterMm, std::vector<AnalysisWarning>& warnings) const {
    double score = 1;
    const PrintabilityProfile& profile = PrintabilityProfile::For(family);
    const NumberCulture& c = culture_;
    const FindingTexts& t = check_.Texts();
    namespace K = FindingTextKeys;
    for (const auto& issue : check_.Check(&model, family)) {
        std::string text = issue.Title + TitleSeparator + issue.Message;
        // The suggestion is optional, and an empty one would leave a dangling separator.
        if (issue.Suggestion && !issue.Suggestion->empty()) AppendSuggestion(text, *issue.Suggestion);
        warnings.push_back(Warning(std::move(text), 0.5, issue.Severity, family));
        score -= DeductionFor(issue.Severity);
    }
    // Without a positive diameter there is no ratio to judge, so the slenderness check is skipped.
    if (diameterMm > 0) {
        const double ratio = heightMm / diameterMm;
        const double limit = profile.MaxHeightDiameterRatio;
        // With a limit of 4, a ratio of 4.2 is critical and costs 0.3, a ratio of 3.5 only warns
        // and costs 0.1, and a ratio of 3 or less costs nothing.
        if (ratio > limit) {
            score -= 0.3;
            std::string text;
            if (family == PrinterFamily::Clay) text = t.Format(K::TallClay, {A(ratio, c), A(limit, c)});
            else if (family == PrinterFamily::Fine) text = t.Format(K::TallFine, {A(ratio, c), A(limit, c)});
            else text = t.Format(K::TallOther, {A(ratio, c), t.Noun(family), A(limit, c)});
            warnings.push_back(Warning(std::move(text), 0.5, WarningSeverity::Critical, family));
        } else if (ratio > 0.75 * limit) {
            score -= 0.1;
            warnings.push_back(Warning(t.Format(K::NearlyTall, {A(ratio, c), t.Noun(family), A(limit, c)}), 0.5,
                                       WarningSeverity::Warning, family));
        }
    }
    // A slope needs two points.
    if (model.RevolutionProfile.size() >= 2)
        AnalyzeProfileOverhangsForFamily(model, heightMm, diameterMm, family, profile, warnings, score);
    return score;
}

// Takes each pair of neighbouring profile points as one wall segment and measures how far it leans
// from the vertical. Leaning inward counts like leaning outward.
void AnalysisService::AnalyzeProfileOverhangsForFamily(const Models::CeramicModel& model, double heightMm,
                                                       double diameterMm, PrinterFamily family,
                                                       const PrintabilityProfile& profile,
                                                       std::vector<AnalysisWarning>& warnings, double& score) const {
    const NumberCulture& c = culture_;
    const FindingTexts& t = check_.Texts();
    namespace K = FindingTextKeys;
    const auto& pts = model.RevolutionProfile;
    // Written as i + 1 < size because size() - 1 would wrap around for an empty profile.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto& p0 = pts[i];
        const auto& p1 = pts[i + 1];
        const double dx = (p1.X - p0.X) * diameterMm;
        const double dy = (p1.Y - p0.Y) * heightMm;
        // Nearly level segments, such as a floor or a rim, have no meaningful wall angle and are
        // left out.
        if (std::fabs(dy) < 0.001) continue;
        // Measured from the vertical: dx 0 gives 0°, and equal dx and dy give 45°.
        const double angle = std::fabs(std::atan2(dx, dy)) * 180 / Pi;
        // The negated comparison also skips an angle that is NaN.
        if (!(angle > profile.MaxOverhangDeg)) continue;
        const double mid = (p0.Y + p1.Y) / 2;
        // Charged for each steep segment, whatever its severity. With a limit of 45°, 50° is a
        // warning and anything above 60° is critical.
        score -= 0.15;
        const WarningSeverity severity =
            angle > profile.MaxOverhangDeg + 15 ? WarningSeverity::Critical : WarningSeverity::Warning;
        std::string text =
            family == PrinterFamily::Clay
                ? t.Format(K::OverhangClay, {C(angle, c), C(mid * 100, c), C(profile.MaxOverhangDeg, c),
                                             t.OverhangFailure(family)})
                : t.Format(K::OverhangOther, {C(angle, c), C(mid * 100, c), t.Noun(family),
                                              C(profile.MaxOverhangDeg, c), t.OverhangFailure(family)});
        warnings.push_back(Warning(std::move(text), mid, severity, family));
    }
}

// Findings here are filed under Generic and lower the score whatever the printer. GenerateSummary
// does not count them, so a score can drop without the number in the summary rising.
void AnalysisService::AddFamilyAgnosticChecks(const Models::CeramicModel& model,
                                              std::vector<AnalysisWarning>& warnings, double& score) const {
    const NumberCulture& c = culture_;
    const FindingTexts& t = check_.Texts();
    namespace K = FindingTextKeys;
    if (model.BaseLayerCount < 1) {
        score -= 0.05;
        warnings.push_back(Warning(t.Text(K::NoBaseLayer), 0, WarningSeverity::Warning, PrinterFamily::Generic));
    }
    // The ratio is a percentage. The finding is only informative, yet costs 0.05 rather than the
    // 0.02 of DeductionFor.
    if (model.BaseLayersRatio > 300) {
        score -= 0.05;
        warnings.push_back(Warning(t.Format(K::BaseRatioHigh, {FormatShortest(model.BaseLayersRatio, c)}), 0,
                                   WarningSeverity::Info, PrinterFamily::Generic));
    }
    const double largest = std::max({model.ScaleX, model.ScaleY, model.ScaleZ});
    // The floor of 0.01 keeps a zero or negative scale from causing a division by zero: scales 1,
    // 1 and 0 give a ratio of 100.
    const double smallest = std::max(0.01, std::min({model.ScaleX, model.ScaleY, model.ScaleZ}));
    const double ratio = largest / smallest;
    if (ratio > 3) {
        score -= 0.1;
        warnings.push_back(Warning(t.Format(K::ScalesDistorted, {A(ratio, c)}), 0.5, WarningSeverity::Warning,
                                   PrinterFamily::Generic));
    }
}

// Expects the clamped score. The bands are tested from the top down, so each test needs only its
// lower edge: 0.7 is mostly stable, 0.5 risky, 0.3 a likely collapse.
std::string AnalysisService::GenerateSummary(double score, const std::vector<AnalysisWarning>& warnings,
                                             PrinterFamily family) const {
    int grave = 0, middle = 0;
    for (const auto& w : warnings) {
        // The list holds the findings of all three families; only those of the plate's family
        // belong in its summary.
        if (w.TargetFamily != family) continue;
        if (w.Severity == WarningSeverity::Critical) ++grave;
        else if (w.Severity == WarningSeverity::Warning) ++middle;
    }
    const FindingTexts& t = check_.Texts();
    namespace K = FindingTextKeys;
    const std::string noun = t.Noun(family);
    // The mostly stable texts count warnings, the two worse bands count critical findings. A count
    // of 0 takes the plural text.
    if (score >= 0.8) return t.Format(K::SummaryStable, {noun});
    if (score >= 0.6)
        return t.Format(middle == 1 ? K::SummaryMostlyOne : K::SummaryMostlyMany, {noun, std::to_string(middle)});
    if (score >= 0.4)
        return t.Format(grave == 1 ? K::SummaryRiskyOne : K::SummaryRiskyMany, {noun, std::to_string(grave)});
    return t.Format(grave == 1 ? K::SummaryCollapseOne : K::SummaryCollapseMany, {noun, std::to_string(grave)});
}

}  // namespace Kelmora::Services
