#pragma once
// The side panel's stability-analysis tab: the button that analyses the design, then the last
// result's score, summary and warnings, grouped by printer family with counts per level.
// The result lives in the design and stays as it is until the next analysis.
#include "model/CeramicModel.h"
#include "platform/Ui.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {
class AnalysisService;
}

namespace Kelmora::Components::Layout {

namespace AnalysisIds {
inline constexpr std::string_view Section = "analysis-section";
inline constexpr std::string_view Run = "analysis-run";
inline constexpr std::string_view Hint = "analysis-hint";
inline constexpr std::string_view Score = "analysis-score";
inline constexpr std::string_view Summary = "analysis-summary";
inline constexpr std::string_view NoWarnings = "analysis-no-warnings";
inline constexpr std::string_view FamilyPrefix = "analysis-family-";  // + family number
inline std::string FamilyId(Models::PrinterFamily f) {
    return std::string(FamilyPrefix) + std::to_string(static_cast<int>(f));
}
}  // namespace AnalysisIds

// The groups of the warning list, in order; the last holds the checks every printer shares.
struct FamilyGroup {
    Models::PrinterFamily Family;
    std::string_view Label;
};
inline constexpr std::array<FamilyGroup, 4> AnalysisFamilyGroups{{
    {Models::PrinterFamily::SmallNozzle, "Small-nozzle printers"},
    {Models::PrinterFamily::Clay, "Clay printers"},
    {Models::PrinterFamily::Fine, "Fine-detail printers"},
    {Models::PrinterFamily::Generic, "Every printer"},
}};

// Score bands: from 0.7 good, from 0.4 fair, below poor.
std::string_view ScoreBand(double score);

// One family's warnings in list order, and the counts per level.
struct FamilyWarnings {
    std::vector<const Models::AnalysisWarning*> List;
    int Grave = 0, Middle = 0, Mild = 0;
};
FamilyWarnings WarningsOfFamily(const std::vector<Models::AnalysisWarning>& all, Models::PrinterFamily family);
// The count badges' texts: "2 serious", "1 warning" / "3 warnings", "1 note".
std::string GraveCountText(int n);
std::string MiddleCountText(int n);
std::string MildCountText(int n);

struct AnalysisTabProps {
    // The design: its last analysis is shown (none before the first), Analyse stores a new one.
    Models::CeramicModel* Model = nullptr;
    const Services::AnalysisService* Analysis = nullptr;  // none: Analyse is disabled
};

void RenderAnalysisTab(Platform::RenderTreeBuilder& b, const AnalysisTabProps& p);

}  // namespace Kelmora::Components::Layout
