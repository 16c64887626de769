#pragma once
// Stability score of a design for printing: the printability rules and the
// slenderness and overhang checks for every printer family, the printer-
// independent checks, and a one-line summary.
#include <vector>

#include "model/CeramicModel.h"
#include "model/NumberFormat.h"
#include "model/PrinterConfig.h"
#include "printing/Printability.h"

namespace Kelmora::Services {

class AnalysisService {
public:
    explicit AnalysisService(NumberCulture culture = NumberCulture::Invariant());

    // Warning texts and the summary follow the interface language.
    void SetCulture(NumberCulture culture);
    void SetTexts(FindingTextLookup lookup);

    Models::AnalysisResult Analyze(const Models::CeramicModel& model) const;

    double AnalyzeForFamily(const Models::CeramicModel& model, Models::PrinterFamily family, double heightMm,
                            double diameterMm, std::vector<Models::AnalysisWarning>& warnings) const;
    void AnalyzeProfileOverhangsForFamily(const Models::CeramicModel& model, double heightMm, double diameterMm,
                                          Models::PrinterFamily family, const PrintabilityProfile& profile,
                                          std::vector<Models::AnalysisWarning>& warnings, double& score) const;
    void AddFamilyAgnosticChecks(const Models::CeramicModel& model, std::vector<Models::AnalysisWarning>& warnings,
                                 double& score) const;
    std::string GenerateSummary(double score, const std::vector<Models::AnalysisWarning>& warnings,
                                Models::PrinterFamily family) const;

    // The printer noun of the summary: one per family 0, 1, 2 (others as family 1).
    static const char* PrinterNoun(Models::PrinterFamily family);

private:
    PrintabilityCheck check_;
    NumberCulture culture_;
};

}  // namespace Kelmora::Services
