/*
 * Draws the score, summary and warnings of the design's stored analysis as HTML-like elements, and
 * the button that replaces that analysis. RenderAnalysisTab reads Model->LastAnalysis on each
 * render; while it is empty only a hint appears. Otherwise it walks AnalysisFamilyGroups in order,
 * lets WarningsOfFamily pick and count each family's warnings, and passes the non-empty ones to
 * FamilyGroupView. The model is the only state: the button's callback writes the new result there,
 * and drawing itself changes nothing in it.
 */
#include "main_window/side_panel/analysis/AnalysisTab.h"

#include "editors/FieldRows.h"
#include "main_window/common/PrintabilityBadge.h"
#include "model/Enums.h"
#include "printing/AnalysisService.h"

#include <cctype>

namespace Kelmora::Components::Layout {

using Models::WarningSeverity;
using Platform::RenderTreeBuilder;

// The comparisons run from the highest band down and include their lower bound, so 0.7 is good,
// 0.55 fails the first test and is fair, and 0.39 is poor. The returned word also ends the CSS
// class of the score, so renaming a band means renaming its style.
std::string_view ScoreBand(double score) {
    if (score >= 0.7) return "good";
    if (score >= 0.4) return "fair";
    return "poor";
}

// List points into the vector passed as all, so the result may be used only while that vector
// lives unchanged. For Clay, a list holding a critical and an info warning for Clay and one for
// Fine gives two entries, Grave 1, Middle 0 and Mild 1.
FamilyWarnings WarningsOfFamily(const std::vector<Models::AnalysisWarning>& all, Models::PrinterFamily family) {
    FamilyWarnings out;
    for (const auto& w : all) {
        if (w.TargetFamily != family) continue;
        out.List.push_back(&w);
        if (w.Severity == WarningSeverity::Critical) ++out.Grave;
        else if (w.Severity == WarningSeverity::Warning) ++out.Middle;
        else if (w.Severity == WarningSeverity::Info) ++out.Mild;
    }
    return out;
}

std::string GraveCountText(int n) { return std::to_string(n) + " serious"; }
std::string MiddleCountText(int n) { return std::to_string(n) + (n == 1 ? " warning" : " warnings"); }
std::string MildCountText(int n) { return std::to_string(n) + " note"; }

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char above 127 can become.
std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

void CountBadge(RenderTreeBuilder& b, std::string_view cls, const std::string& text) {
    b.OpenElement("span");
    b.AddAttribute("class", std::string("analysis-count ") + std::string(cls));
    b.AddContent(text);
    b.CloseElement();
}

// Expects at least one warning, which the caller ensures; an empty fw would still draw the heading
// and an empty list.
void FamilyGroupView(RenderTreeBuilder& b, const FamilyGroup& g, const FamilyWarnings& fw) {
    b.OpenElement("div");
    b.AddAttribute("class", "analysis-family");
    b.AddAttribute("id", AnalysisIds::FamilyId(g.Family));
    b.OpenElement("div");
    b.AddAttribute("class", "analysis-family-head");
    b.Element("strong", [&] { b.AddContent(g.Label); });
    b.Element("span", [&] {
        b.AddAttribute("class", "analysis-family-sep");
        b.AddContent(" · ");
    });
    // A level with no warnings gets no badge, so a family with two warnings of one level shows a
    // single badge after its label.
    if (fw.Grave >= 1) CountBadge(b, "count-grave", GraveCountText(fw.Grave));
    if (fw.Middle >= 1) CountBadge(b, "count-warning", MiddleCountText(fw.Middle));
    if (fw.Mild >= 1) CountBadge(b, "count-note", MildCountText(fw.Mild));
    b.CloseElement();
    b.OpenElement("ul");
    b.AddAttribute("class", "analysis-warnings");
    for (const auto* w : fw.List) {
        b.OpenElement("li");
        // The class comes from the enum's name in lower case, so renaming a severity also changes
        // the class that the styles must match.
        b.AddAttribute("class", "warning-" + Lower(Models::EnumName(w->Severity)));
        b.OpenElement("span");
        b.AddAttribute("class", "warning-marker");
        b.AddAttribute("style", std::string(StateLooks::Prefix) + std::string(SeverityLook(w->Severity)));
        b.AddContent(SeverityGlyph(w->Severity));
        b.CloseElement();
        b.Element("span", [&] {
            b.AddAttribute("class", "warning-message");
            b.AddContent(w->Message);
        });
        b.CloseElement();
    }
    b.CloseElement();
    b.CloseElement();
}

}  // namespace

void RenderAnalysisTab(RenderTreeBuilder& b, const AnalysisTabProps& p) {
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card");
    b.AddAttribute("id", AnalysisIds::Section);
    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-head");
    b.Element("h3", [&] { b.AddContent("Stability analysis"); });
    Fields::Then analyse;
    // The callback outlives this render, so it copies the two pointers instead of referring to p;
    // both objects must still exist at the click. Without a service, analyse stays empty.
    if (p.Analysis) analyse = [m = p.Model, analysis = p.Analysis] { m->LastAnalysis = analysis->Analyze(*m); };
    Fields::Button(b, {.Id = AnalysisIds::Run, .Text = "Analyse", .OnClick = analyse, .Class = "panel-action-button"});
    b.CloseElement();

    b.OpenElement("div");
    b.AddAttribute("class", "panel-card-body");
    // p.Model must not be null here. The pointer refers to the result inside the model, so it is
    // used only during this render.
    const Models::AnalysisResult* result = p.Model->LastAnalysis ? &*p.Model->LastAnalysis : nullptr;
    if (!result) {
        b.OpenElement("p");
        b.AddAttribute("class", "panel-note");
        b.AddAttribute("id", AnalysisIds::Hint);
        b.AddContent("Analyse the design to see how well it will print on each kind of printer.");
        b.CloseElement();
    } else {
        const Models::AnalysisResult& a = *result;
        b.OpenElement("div");
        b.AddAttribute("class", "analysis-score");
        b.OpenElement("div");
        b.AddAttribute("id", AnalysisIds::Score);
        // The band is chosen from the raw score between 0 and 1, while the text below shows it
        // times 100: 0.55 gets score-fair and is written on the scale out of 100.
        b.AddAttribute("class", std::string("analysis-score-value score-") + std::string(ScoreBand(a.StabilityScore)));
        b.AddContent(Fields::FormatC(a.StabilityScore * 100));
        b.CloseElement();
        b.Element("div", [&] {
            b.AddAttribute("class", "analysis-score-caption");
            b.AddContent("stability score out of 100");
        });
        b.CloseElement();
        b.OpenElement("p");
        b.AddAttribute("id", AnalysisIds::Summary);
        b.AddAttribute("style", "margin:6px 0");
        b.AddContent(a.Summary);
        b.CloseElement();
        if (a.Warnings.empty()) {
            b.OpenElement("p");
            b.AddAttribute("class", "panel-note");
            b.AddAttribute("id", AnalysisIds::NoWarnings);
            b.AddContent("No warnings: nothing stands in the way of printing.");
            b.CloseElement();
        } else {
            // The order on screen is that of AnalysisFamilyGroups, not of the warnings. A family
            // without an entry in that table would not be drawn, so a new printer family needs
            // one.
            for (const auto& g : AnalysisFamilyGroups) {
                const FamilyWarnings fw = WarningsOfFamily(a.Warnings, g.Family);
                if (fw.List.empty()) continue;
                FamilyGroupView(b, g, fw);
            }
        }
    }
    b.CloseElement();
    b.CloseElement();
}

}  // namespace Kelmora::Components::Layout
