// The printability badge, the analysis tab and the library tab, each drawn on its own through a
// small host component, and both tabs in the window.
#include "main_window/ShellFixture.h"
#include "main_window/common/PrintabilityBadge.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/side_panel/analysis/AnalysisTab.h"
#include "main_window/side_panel/library/LibraryTab.h"
#include "model/BuildPlate.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "support/TestRenderer.h"
#include "workflow/ModelLibraryPort.h"

#include <gtest/gtest.h>

#include <regex>

namespace Kelmora::Testing {
namespace {

using namespace Components::Layout;
using Models::PrinterFamily;
using Models::WarningSeverity;
namespace Fields = Services::PrintabilityFields;

// Table rows pair a design, a result or a set of entries with the markup they should give. Each
// host component holds plain pointers or fields that a test fills before rendering, and the test
// then reads the drawn elements back by id, tag or class. The hosts pass their own state to the
// production drawing code, so a click ends up in fields the test can inspect. The window tests
// instead write straight into the window's model and switch tabs to get the panel redrawn, so in
// them the order of edit, tab click and check matters.
constexpr std::string_view ClayPlate = "tower-r200";

// Five captions, each with its field's badge.
struct BadgeHost : Platform::Component {
    // Neither pointer is owned, so the design and the check must outlive the rendering. A null
    // Model is a case of its own: it stands for having no design and must give no badge.
    const Models::CeramicModel* Model = nullptr;
    const Services::PrintabilityCheck* Check = nullptr;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        for (std::string_view f : {Fields::Wall, Fields::Bottom, Fields::Texture, Fields::EffectDepth, Fields::CutThrough}) {
            b.OpenElement("label");
            b.AddAttribute("id", "cap-" + std::string(f));
            b.AddContent("Caption");
            // The lambda captures the host and not the pointer's value, so Model is read when the
            // badge asks for it. The returned fragment is called at once with the same builder,
            // which places the badge inside the open label, after its caption.
            MakePrintabilityBadge([this] { return Model; }, Check, std::string(f))(b);
            b.CloseElement();
        }
    }
};

// What a reader sees of one badge, reduced to two strings so that a whole expectation fits in one
// table cell. Both parts must match for two values to be equal.
struct Seen {
    std::string Glyph, Look;  // empty glyph: no badge
    friend bool operator==(const Seen&, const Seen&) = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it to print both sides of a failed
// comparison.
std::ostream& operator<<(std::ostream& o, const Seen& s) { return o << "{" << s.Glyph << ", " << s.Look << "}"; }

const Seen None{};
// The styles are written out in full and not taken from the production constants, so a changed
// colour, margin or cursor fails the badge table.
const Seen Grave{"✖", "color:#c62828;margin-left:4px;cursor:help"};
const Seen Warn{"⚠", "color:#b26a00;margin-left:4px;cursor:help"};
const Seen Note{"ℹ", "color:#5f6b73;margin-left:4px;cursor:help"};

// Changes only the plate, so every finding in the tests that use it comes from the default sizes
// or from what the test sets afterwards.
Models::CeramicModel OnPlate(std::string_view key) {
    Models::CeramicModel m;  // wall 2.5, bottom 3, closed, open top, no texture, no effect
    m.BuildPlate.PresetKey = std::string(key);
    return m;
}
// Replaces any earlier texture with a new one. Whether it draws a badge hangs on the symmetric
// flag: on a 3 mm wall this amplitude of 2 is grave when symmetric and gives nothing once a row
// clears the flag.
void DeepTexture(Models::CeramicModel& m) {
    m.Texture.emplace();
    m.Texture->Dimension = Models::TextureDimension::OneDimensional;
    m.Texture->Type1D = Models::Texture1DType::Sine;
    m.Texture->SymmetricDisplacement = true;
    m.Texture->TextureAmplitude = 2;
}
// Replaces any earlier effect. The depth of 2.5 would leave 0.5 mm of a 3 mm wall, which is grave
// for the depth field. A row that wants another depth must set it after this call.
void DeepCutEffect(Models::CeramicModel& m) {
    m.SurfaceEffect.emplace();
    m.SurfaceEffect->Type = Models::SurfaceEffectType::Voronoi;
    m.SurfaceEffect->Depth = 2.5;
    m.SurfaceEffect->CutThrough = true;
}

// A field shows at most one badge, even when several issues concern it. On a clay plate the
// default 2.5 mm open wall has both a grave issue and the narrow-wall note, and the grave one wins
// because it comes first in the check's order.
TEST(PrintabilityBadge, DesignVariantsGiveTheBadgeOfTheFirstIssueOfEachField) {
    struct Row {
        const char* name;
        std::function<void(Models::CeramicModel&)> setup;
        Seen wall, bottom, texture, depth, cut;
    };
    const std::vector<Row> rows = {
        {"defaults on a small-nozzle plate", [](auto&) {}, None, None, None, None, None},
        {"defaults on a clay plate: thin wall (grave before the narrow-wall note), thin floor",
         [](auto& m) { m.BuildPlate.PresetKey = std::string(ClayPlate); }, Grave, Warn, None, None, None},
        {"a plate key no preset has counts as clay", [](auto& m) { m.BuildPlate.PresetKey = "no-such-plate"; }, Grave, Warn,
         None, None, None},
        {"3 mm open wall on clay: only the narrow-wall note",
         [](auto& m) {
             // The rows step through the limits for an open clay wall: 2.5 mm is grave, 3 mm
             // leaves only the note, and 4 mm is clear. The floor goes from a warning at 3 mm to
             // nothing at 4 mm.
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             m.WallThickness = 3;
             m.BottomThickness = 4;
         },
         Note, None, None, None, None},
        {"4 mm wall on clay: nothing", [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             m.WallThickness = 4;
             m.BottomThickness = 4;
         }, None, None, None, None, None},
        {"deep symmetric texture on a 3 mm wall",
         [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             m.WallThickness = 3;
             m.BottomThickness = 4;
             // With an open top a 3 mm wall would carry the narrow-wall note. Turning that off
             // empties the wall column, so the texture is the only source of a badge in this row.
             m.OpenTop = false;
             DeepTexture(m);
         },
         None, None, Grave, None, None},
        {"the same texture, not symmetric", [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             m.WallThickness = 3;
             m.BottomThickness = 4;
             m.OpenTop = false;
             DeepTexture(m);
             m.Texture->SymmetricDisplacement = false;
         }, None, None, None, None, None},
        {"deep cut-through effect on a 3 mm wall",
         [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             m.WallThickness = 3;
             m.BottomThickness = 4;
             m.OpenTop = false;
             DeepCutEffect(m);
         },
         None, None, None, Grave, None},
        {"the effect on the 2.5 mm default wall: depth and cut-through",
         [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             DeepCutEffect(m);
             // Must follow DeepCutEffect, which has just written 2.5. At depth 1 the depth field
             // has no badge, while the cut-through on the 2.5 mm wall still gives a warning.
             m.SurfaceEffect->Depth = 1;
         },
         Grave, Warn, None, None, Warn},
        {"not a closed solid: no badge anywhere",
         [](auto& m) {
             m.BuildPlate.PresetKey = std::string(ClayPlate);
             // The row also sets a 0.5 mm wall, a deep texture and a deep effect, yet expects
             // nothing in any column: a design that is not a closed solid silences the badges of
             // all five fields.
             m.ClosedSolid = false;
             m.WallThickness = 0.5;
             DeepTexture(m);
             DeepCutEffect(m);
         },
         None, None, None, None, None},
    };
    Services::PrintabilityCheck check;
    for (const auto& r : rows) {
        // A new design and a new renderer for each row, so no setting or markup carries over from
        // the row before. The check is shared by all rows.
        Models::CeramicModel m;
        r.setup(m);
        TestRenderer ui;
        ui.Render<BadgeHost>([&](BadgeHost& h) {
            h.Model = &m;
            h.Check = &check;
        });
        // Reads one field's badge back from the page. No span means no badge and gives None;
        // otherwise the badge is also compared with the first issue the check itself reports, so
        // the table and the service have to agree on the same field.
        auto seen = [&](std::string_view field) {
            auto spans = ui.ById("cap-" + std::string(field)).AllByTag("span");
            if (spans.empty()) return None;
            EXPECT_EQ(spans.size(), 1u) << r.name;
            // Only its look and its tooltip; the caption's own text stays first.
            EXPECT_EQ(spans[0].Node().Attributes.size(), 2u) << r.name;
            const auto issue = check.FirstIssueForField(&m, field);
            // A fatal assertion cannot be used here, because it returns without a value and this
            // lambda returns a Seen. The condition on the next line therefore guards the
            // dereference when the issue is absent.
            EXPECT_TRUE(issue) << r.name;
            if (issue) EXPECT_EQ(spans[0].Attribute("title"), BadgeTooltip(*issue)) << r.name;
            EXPECT_EQ(ui.ById("cap-" + std::string(field)).Text(), "Caption" + spans[0].Text()) << r.name;
            return Seen{spans[0].Text(), spans[0].Attribute("style").value_or("")};
        };
        EXPECT_EQ(seen(Fields::Wall), r.wall) << r.name;
        EXPECT_EQ(seen(Fields::Bottom), r.bottom) << r.name;
        EXPECT_EQ(seen(Fields::Texture), r.texture) << r.name;
        EXPECT_EQ(seen(Fields::EffectDepth), r.depth) << r.name;
        EXPECT_EQ(seen(Fields::CutThrough), r.cut) << r.name;
    }

    // No design at all, and no check: no badge.
    TestRenderer ui;
    ui.Render<BadgeHost>([&](BadgeHost& h) { h.Check = &check; });
    EXPECT_TRUE(ui.ById("cap-" + std::string(Fields::Wall)).AllByTag("span").empty());
}

// Missing and empty suggestions both drop the whole suggestion part, but blanks count as text: two
// spaces are kept and appear after the separator's own space, three in a row.
TEST(PrintabilityBadge, TooltipTakesTheSuggestionOnlyWhenItHasText) {
    struct Row {
        std::optional<std::string> title, suggestion;
        std::string tooltip;
    };
    const std::vector<Row> rows = {
        {"Wall too thin", std::nullopt, "Wall too thin: Too thin."},
        {"Wall too thin", "", "Wall too thin: Too thin."},
        {"Wall too thin", "  ", "Wall too thin: Too thin.\n\nSuggestion:   "},
        {"Wall too thin", "Thicken it.", "Wall too thin: Too thin.\n\nSuggestion: Thicken it."},
        {std::nullopt, "Thicken it.", ": Too thin.\n\nSuggestion: Thicken it."},
    };
    for (const auto& r : rows) {
        Services::PrintabilityIssue i;
        // A missing title goes in as empty text, so the tooltip then starts with the bare
        // separator, as in ": Too thin.".
        i.Title = r.title.value_or("");
        i.Message = "Too thin.";
        i.Suggestion = r.suggestion;
        EXPECT_EQ(BadgeTooltip(i), r.tooltip);
    }
    // The separator between title and message is 2 characters, and the one before the suggestion
    // is 14: two line breaks, the ten letters of the word, a colon and a space.
    EXPECT_EQ(BadgeTitleSeparator.size() + BadgeSuggestionSeparator.size(), 16u);
    // An unknown level looks like the mildest.
    EXPECT_EQ(SeverityGlyph(static_cast<WarningSeverity>(7)), SeverityGlyphs::Default);
    EXPECT_EQ(SeverityLook(static_cast<WarningSeverity>(7)), StateLooks::Default);
}

// ---- analysis tab ------------------------------------------------------------------------------

// Shows Result as the design's last analysis; Analyse runs the real analysis.
struct AnalysisHost : Platform::Component {
    // Not owned, and may stay null. The host then keeps whatever analysis its own Model holds,
    // which is what lets a clicked run stay visible.
    const Models::AnalysisResult* Result = nullptr;
    Models::CeramicModel Model;
    Services::AnalysisService Analysis;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        // This copy is made on every render, so with Result set the outcome of a click would be
        // overwritten at the next redraw. Tests that press the button leave Result null.
        if (Result) Model.LastAnalysis = *Result;
        // The tab gets the addresses of the host's own design and service, so the button stores
        // its result in Model.LastAnalysis, where the test reads it.
        RenderAnalysisTab(b, {&Model, &Analysis});
    }
};

Models::AnalysisWarning W(WarningSeverity s, PrinterFamily f, std::string text) {
    Models::AnalysisWarning w;
    w.Severity = s;
    w.TargetFamily = f;
    w.Message = std::move(text);
    return w;
}

std::vector<std::string> Texts(const std::vector<Element>& es) {
    std::vector<std::string> out;
    for (const auto& e : es) out.push_back(e.Text());
    return out;
}

// Before any analysis the tab shows the hint and no score. The band limits are inclusive from
// below: 0.7 is already good and 0.4 already fair, while 0.39 is poor. The score is shown as a
// whole percentage, so 0.853 reads 85.
TEST(AnalysisTab, ScoreBandsSummaryAndTheHintBeforeTheFirstAnalysis) {
    TestRenderer ui;
    auto& host = ui.Render<AnalysisHost>();
    EXPECT_TRUE(ui.FindById(AnalysisIds::Hint));
    EXPECT_FALSE(ui.FindById(AnalysisIds::Score));
    ui.ById(AnalysisIds::Run).Click();
    ASSERT_TRUE(host.Model.LastAnalysis);
    EXPECT_TRUE(ui.FindById(AnalysisIds::Score));

    struct Row {
        double score;
        const char* band;
        const char* shown;
    };
    for (const Row& r : {Row{0.7, "score-good", "70"}, Row{0.4, "score-fair", "40"}, Row{0.39, "score-poor", "39"},
                         Row{0.853, "score-good", "85"}, Row{1, "score-good", "100"}, Row{0, "score-poor", "0"}}) {
        Models::AnalysisResult a;
        a.StabilityScore = r.score;
        a.Summary = "Summary <b>text</b>";
        TestRenderer one;
        // The result has no warnings, so the tab must show its line for that case and no family
        // group, not even the one for all printers.
        one.Render<AnalysisHost>([&](AnalysisHost& h) { h.Result = &a; });
        EXPECT_TRUE(one.ById(AnalysisIds::Score).HasClass(r.band)) << r.score;
        EXPECT_EQ(one.ById(AnalysisIds::Score).Text(), r.shown) << r.score;
        EXPECT_EQ(one.ById(AnalysisIds::Summary).Text(), "Summary <b>text</b>");  // text, never markup
        EXPECT_TRUE(one.FindById(AnalysisIds::NoWarnings));
        EXPECT_FALSE(one.FindById(AnalysisIds::FamilyId(PrinterFamily::Generic)));
    }
}

// Counts run from grave to mild whatever the order of the warnings, while the list below them
// keeps the order of the input. Only the middle level has a plural: two of each give "2 serious",
// "2 warnings" and "2 note".
TEST(AnalysisTab, WarningsGroupByFamilyWithCountsPerLevel) {
    struct Group {
        PrinterFamily family;
        // The strings of one group in the order they are drawn. The entries of rows and classes
        // with the same index belong to the same list item.
        std::vector<std::string> counts, rows, classes;
    };
    struct Row {
        const char* name;
        std::vector<Models::AnalysisWarning> warnings;
        std::vector<Group> groups;
    };
    const std::vector<Row> rows = {
        {"only clay, one middle", {W(WarningSeverity::Warning, PrinterFamily::Clay, "a")},
         {{PrinterFamily::Clay, {"1 warning"}, {"a"}, {"warning-warning"}}}},
        {"two middle take the plural, grave and mild never",
         {W(WarningSeverity::Warning, PrinterFamily::Clay, "a"), W(WarningSeverity::Critical, PrinterFamily::Clay, "b"),
          W(WarningSeverity::Warning, PrinterFamily::Clay, "c"), W(WarningSeverity::Critical, PrinterFamily::Clay, "d"),
          W(WarningSeverity::Info, PrinterFamily::Clay, "e"), W(WarningSeverity::Info, PrinterFamily::Clay, "f")},
         {{PrinterFamily::Clay, {"2 serious", "2 warnings", "2 note"}, {"a", "b", "c", "d", "e", "f"},
           {"warning-warning", "warning-critical", "warning-warning", "warning-critical", "warning-info", "warning-info"}}}},
        {"families in table order, each warning once under its own",
         {W(WarningSeverity::Info, PrinterFamily::Generic, "all"), W(WarningSeverity::Critical, PrinterFamily::Fine, "fine"),
          W(WarningSeverity::Critical, PrinterFamily::SmallNozzle, "small")},
         {{PrinterFamily::SmallNozzle, {"1 serious"}, {"small"}, {"warning-critical"}},
          {PrinterFamily::Fine, {"1 serious"}, {"fine"}, {"warning-critical"}},
          {PrinterFamily::Generic, {"1 note"}, {"all"}, {"warning-info"}}}},
        {"an unknown level is listed but counted nowhere; an unknown family is shown nowhere",
         {W(static_cast<WarningSeverity>(5), PrinterFamily::Generic, "odd"),
          W(WarningSeverity::Critical, static_cast<PrinterFamily>(9), "lost")},
         {{PrinterFamily::Generic, {}, {"odd"}, {"warning-5"}}}},
    };
    for (const auto& r : rows) {
        Models::AnalysisResult a;
        a.StabilityScore = 0.5;
        a.Warnings = r.warnings;
        TestRenderer ui;
        ui.Render<AnalysisHost>([&](AnalysisHost& h) { h.Result = &a; });
        // This line is absent as soon as the result holds a warning, even if one of them belongs
        // to an unknown family and is drawn in no group.
        EXPECT_FALSE(ui.FindById(AnalysisIds::NoWarnings)) << r.name;
        auto shown = ui.Root().All([](const HtmlNode& n) {
            const std::string* c = n.Attribute("class");
            return c && *c == "analysis-family";
        });
        // Fatal on purpose of indexing: the loop below uses one index for both lists, and a
        // difference in length would read past the end of the shorter one.
        ASSERT_EQ(shown.size(), r.groups.size()) << r.name;
        for (size_t g = 0; g < r.groups.size(); ++g) {
            const auto& want = r.groups[g];
            EXPECT_EQ(shown[g].Id(), AnalysisIds::FamilyId(want.family)) << r.name;
            auto counts = shown[g].All([](const HtmlNode& n) {
                const std::string* c = n.Attribute("class");
                // A starts-with test, unlike the exact match used for the groups, so a count is
                // found whatever else follows in its class attribute.
                return c && c->rfind("analysis-count", 0) == 0;
            });
            EXPECT_EQ(Texts(counts), want.counts) << r.name;
            auto items = shown[g].AllByTag("li");
            std::vector<std::string> messages, classes;
            for (const auto& li : items) {
                classes.push_back(li.Attribute("class").value_or(""));
                // The message sits in the item's second span, so a change in the order or number
                // of spans in an item has to be followed here.
                messages.push_back(li.AllByTag("span").at(1).Text());
            }
            EXPECT_EQ(messages, want.rows) << r.name;
            EXPECT_EQ(classes, want.classes) << r.name;
        }
    }
}

// Runs the real service, so these rows tie its findings to the groups the tab draws. On a clay
// plate the default sizes give findings for clay alone, and 5 mm for wall and floor gives none.
TEST(AnalysisTab, FindingsOfRealDesigns) {
    Services::AnalysisService analysis;
    struct Row {
        const char* name;
        Models::CeramicModel model;
        std::vector<PrinterFamily> groups;
        std::string firstClayRow;  // start of the first warning under clay printers
    };
    Models::CeramicModel plain = OnPlate(ClayPlate);
    Models::CeramicModel thick = OnPlate(ClayPlate);
    thick.WallThickness = 5;
    thick.BottomThickness = 5;
    Models::CeramicModel open = OnPlate(ClayPlate);
    // The wall keeps its default 2.5 mm, yet no clay group is expected: as with the badges, the
    // wall is not judged once the design is not a closed solid. The missing base layer is reported
    // for all printers.
    open.ClosedSolid = false;
    open.BaseLayerCount = 0;
    const std::vector<Row> rows = {
        {"defaults: thin wall and floor for clay", plain, {PrinterFamily::Clay}, "Wall too thin: A wall of 2.50 mm"},
        {"a thick wall and floor print everywhere", thick, {}, ""},
        {"no base layer: a check for every printer", open, {PrinterFamily::Generic}, ""},
    };
    for (const auto& r : rows) {
        const Models::AnalysisResult a = analysis.Analyze(r.model);
        TestRenderer ui;
        ui.Render<AnalysisHost>([&](AnalysisHost& h) { h.Result = &a; });
        EXPECT_EQ(ui.ById(AnalysisIds::Summary).Text(), a.Summary) << r.name;
        std::vector<PrinterFamily> shown;
        // Walks the production table, so the families found come out in its order and the expected
        // lists must be written in that order too.
        for (const auto& g : AnalysisFamilyGroups)
            if (ui.FindById(AnalysisIds::FamilyId(g.Family))) shown.push_back(g.Family);
        EXPECT_EQ(shown, r.groups) << r.name;
        EXPECT_EQ(ui.FindById(AnalysisIds::NoWarnings).has_value(), a.Warnings.empty()) << r.name;
        if (!r.firstClayRow.empty()) {
            auto li = ui.ById(AnalysisIds::FamilyId(PrinterFamily::Clay)).AllByTag("li");
            ASSERT_FALSE(li.empty());
            // The position is counted in bytes. The glyph takes 3 bytes in UTF-8, so the title
            // must start at 3, directly after the glyph with no space or other text between them.
            EXPECT_EQ(li[0].Text().find(r.firstClayRow), std::string(SeverityGlyphs::Grave).size()) << li[0].Text();
        }
    }
}

// ---- library tab -------------------------------------------------------------------------------

TEST(LibraryTab, ThumbnailsOnlyFromPngOrJpegBase64DataUrls) {
    struct Row {
        std::string url;
        bool shown;
    };
    const std::vector<Row> rows = {
        {"data:image/png;base64,iVBORw0KGgo=", true},
        {"data:image/jpeg;base64,/9j/4AAQ", true},
        {"data:image/png;base64,", false},
        {"data:image/jpg;base64,/9j/4AAQ", false},
        {"data:image/svg+xml;base64,PHN2Zz4=", false},
        {"data:image/png,plain", false},
        {"DATA:image/png;base64,iVBORw0KGgo=", false},
        {"https://example.com/a.png", false},
        {"javascript:alert(1)", false},
        {"/home/u/thumb.png", false},
        {"", false},
    };
    for (const auto& r : rows) EXPECT_EQ(IsShownThumbnail(r.url), r.shown) << r.url;
}

// Acts as the component and as the library behind it at once, so the tab's buttons call straight
// back into this object. It records what was asked and changes neither Entries nor Loaded.
struct LibraryHost : Platform::Component, Services::ModelLibraryPort {
    std::vector<Services::LibraryEntry> Entries;
    std::optional<Services::LibraryEntry> Loaded;
    std::vector<std::string> Loads, Removes;
    int Saves = 0;
    Platform::Task<void> SaveToLibrary() override {
        ++Saves;
        co_return;
    }
    Platform::Task<void> LoadFromLibrary(Services::LibraryEntry e) override {
        Loads.push_back(e.Name);
        co_return;
    }
    Platform::Task<void> RemoveFromLibrary(Services::LibraryEntry e) override {
        Removes.push_back(e.Name);
        co_return;
    }
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        // The properties are built anew on each render and point at the host's fields, so a change
        // to Entries or Loaded is drawn only when the host renders again.
        LibraryTabProps p;
        p.Entries = &Entries;
        p.Loaded = &Loaded;
        p.FolderPath = "/home/potter/Kelmora Library";
        p.Library = this;
        RenderLibraryTab(b, p);
    }
};

Services::LibraryEntry Entry(std::string name, std::string path, std::string category, std::optional<std::string> thumb) {
    Services::LibraryEntry e;
    e.Name = std::move(name);
    e.ProjectPath = std::move(path);
    e.Category = std::move(category);
    e.ThumbnailDataUrl = std::move(thumb);
    // A fixed time keeps the card text predictable. The cards show it to the minute, so 05:06:07
    // reads 05:06. The result is dereferenced unchecked, so the text here has to be a valid date.
    e.ModifiedAt = *Models::DateTime::Parse("2026-03-04T05:06:07");
    return e;
}

TEST(LibraryTab, CardsShowEntriesMarkTheCurrentOneAndLoadOrDelete) {
    TestRenderer ui;
    auto& host = ui.Render<LibraryHost>();
    EXPECT_TRUE(ui.FindById(LibraryIds::Empty));
    EXPECT_EQ(ui.ById(LibraryIds::Folder).Attribute("value"), "/home/potter/Kelmora Library");
    ui.ById(LibraryIds::Save).Click();
    EXPECT_EQ(host.Saves, 1);

    // The fields are changed and the redraw is requested in one step on the renderer's dispatcher.
    // Settle must follow before any check, as it lets that posted work and its redraw finish.
    ui.GetDispatcher().Post([&] {
        host.Entries = {Entry("Jar <i>", "/lib/Jar.kel", "Revolution", "data:image/png;base64,iVBORw0KGgo="),
                        Entry("Bowl", "/lib/Bowl.kel", "", std::nullopt),
                        Entry("Odd", "/lib/Odd.kel", "Loft", "data:text/html;base64,PGI+")};
        host.Loaded = Entry("Bowl", "/LIB/bowl.KEL", "", std::nullopt);  // same file, other letter case
        host.StateHasChanged();
    });
    ui.Settle();
    EXPECT_FALSE(ui.FindById(LibraryIds::Empty));
    // The expected look of one card. The current entry has a dot before its name, and an entry
    // without a category shows the time alone, without the separator.
    struct Want {
        std::string name, meta;
        bool current, image;
    };
    const std::vector<Want> want = {{"Jar <i>", "Revolution · 2026-03-04 05:06", false, true},
                                    {"● Bowl", "2026-03-04 05:06", true, false},
                                    {"Odd", "Loft · 2026-03-04 05:06", false, false}};
    for (size_t i = 0; i < want.size(); ++i) {
        auto card = ui.ById(LibraryIds::CardId(i));
        EXPECT_EQ(card.HasClass("current"), want[i].current) << i;
        auto byClass = [&](std::string_view cls) {
            return card.All([cls](const HtmlNode& n) {
                const std::string* c = n.Attribute("class");
                return c && *c == cls;
            });
        };
        EXPECT_EQ(byClass("library-card-name").at(0).Text(), want[i].name) << i;
        EXPECT_EQ(byClass("library-card-meta").at(0).Text(), want[i].meta) << i;
        // A card has either an image or a placeholder, never both. The third entry does have a
        // thumbnail, but as an HTML data URL it is refused and the placeholder takes its place.
        EXPECT_EQ(card.AllByTag("img").size(), want[i].image ? 1u : 0u) << i;
        EXPECT_EQ(byClass("library-thumb-placeholder").size(), want[i].image ? 0u : 1u) << i;
    }
    EXPECT_EQ(ui.ById(LibraryIds::CardId(0)).AllByTag("img")[0].Attribute("src"), "data:image/png;base64,iVBORw0KGgo=");
    EXPECT_TRUE(ui.ById(LibraryIds::CardId(0)).AllByTag("i").empty());  // a name is text

    // The delete button deletes without loading; a click elsewhere on the card loads.
    ui.ById(LibraryIds::DeleteId(1)).Click();
    EXPECT_EQ(host.Removes, std::vector<std::string>{"Bowl"});
    EXPECT_TRUE(host.Loads.empty());
    ui.ById(LibraryIds::CardId(2)).All([](const HtmlNode& n) {
        const std::string* c = n.Attribute("class");
        return c && *c == "library-card-name";
    }).at(0).Click();
    EXPECT_EQ(host.Loads, std::vector<std::string>{"Odd"});
}

// ---- in the window -----------------------------------------------------------------------------

class PrintTabsInWindow : public ShellTest {
protected:
    // The window must exist before the licence can be accepted, and Settle lets the page catch up
    // before a test clicks a tab.
    MainLayout& StartWindow() {
        auto& m = Start();
        m.AcceptEula();
        ui->Settle();
        return m;
    }
    // Also serves as a redraw: after a direct write to the model, leaving a tab and coming back
    // draws it with the new values.
    void Tab(std::string_view key) { ui->ById(SideIds::TabId(key)).Click(); }
    // Waits up to 20 seconds for work that finishes later than the click. On a timeout the failure
    // is recorded but only this helper returns, so the calling test carries on with its next line.
    void Wait(const std::function<bool()>& done) { ASSERT_TRUE(ui->SettleUntil(done, std::chrono::milliseconds(20000))); }
};

TEST_F(PrintTabsInWindow, AnalysisRunsOnTheCurrentDesignAndStaysUntilTheNextRun) {
    auto& m = StartWindow();
    m.State.model.BuildPlate.PresetKey = std::string(ClayPlate);
    Tab(SideIds::AnalysisTab);
    EXPECT_TRUE(ui->FindById(AnalysisIds::Hint));
    ui->ById(AnalysisIds::Run).Click();
    // Has to be fatal, since the next line dereferences the result.
    ASSERT_TRUE(m.State.model.LastAnalysis);
    EXPECT_EQ(ui->ById(AnalysisIds::Summary).Text(), m.State.model.LastAnalysis->Summary);
    auto clay = ui->ById(AnalysisIds::FamilyId(PrinterFamily::Clay));
    EXPECT_NE(clay.Text().find("Wall too thin"), std::string::npos);

    // An edit leaves the shown result until the button is pressed again.
    m.State.model.WallThickness = 5;
    m.State.model.BottomThickness = 5;
    // Coming back draws the tab anew, and the old finding is still there although the wall is now
    // 5 mm. The tab shows the stored result and does not analyse by being drawn.
    Tab(SideIds::ShapeTab);
    Tab(SideIds::AnalysisTab);
    EXPECT_TRUE(ui->FindById(AnalysisIds::FamilyId(PrinterFamily::Clay)));
    EXPECT_NE(ui->ById(AnalysisIds::FamilyId(PrinterFamily::Clay)).Text().find("Wall too thin"), std::string::npos);
    ui->ById(AnalysisIds::Run).Click();
    // The clay group may be gone altogether or remain for some other finding. Both are accepted,
    // as long as the wall is no longer named.
    auto after = ui->FindById(AnalysisIds::FamilyId(PrinterFamily::Clay));
    EXPECT_TRUE(!after || after->Text().find("Wall too thin") == std::string::npos);
}

TEST_F(PrintTabsInWindow, BadgesFollowTheDesignInTheShapeAndEffectTabs) {
    auto& m = StartWindow();
    // Searches the page on every call, so each check sees the label as last drawn. The label is
    // found by the input it belongs to, and at(0) throws if there is none.
    auto wallBadge = [&] {
        return ui->Root().All([](const HtmlNode& n) {
            const std::string* f = n.Attribute("for");
            return n.Tag == "label" && f && *f == SideIds::WallThickness;
        }).at(0).AllByTag("span");
    };
    m.State.model.BuildPlate.PresetKey = std::string(Models::DefaultPlateKey);
    Tab(SideIds::TextureTab);
    Tab(SideIds::ShapeTab);
    EXPECT_TRUE(wallBadge().empty()) << m.State.model.WallThickness;  // a small-nozzle plate takes a 2.5 mm wall
    m.State.model.BuildPlate.PresetKey = std::string(ClayPlate);
    Tab(SideIds::TextureTab);
    Tab(SideIds::ShapeTab);
    ASSERT_EQ(wallBadge().size(), 1u);
    EXPECT_EQ(wallBadge()[0].Text(), SeverityGlyphs::Grave);
    // Typing a thick wall takes the badge away at once.
    ui->ById(SideIds::WallThickness).Change("4");
    EXPECT_EQ(m.State.model.WallThickness, 4);
    EXPECT_TRUE(wallBadge().empty());

    // The same combination as in the badge table: 3 mm of wall, no open top and a depth of 2.5,
    // which is grave for the depth field.
    m.State.model.WallThickness = 3;
    m.State.model.OpenTop = false;
    DeepCutEffect(m.State.model);
    Tab(SideIds::EffectTab);
    auto depth = ui->ById("effect-depth-label").AllByTag("span");
    ASSERT_EQ(depth.size(), 1u);
    EXPECT_EQ(depth[0].Text(), SeverityGlyphs::Grave);
    EXPECT_NE(depth[0].Attribute("title")->find("Effect too deep"), std::string::npos);
}

TEST_F(PrintTabsInWindow, SaveToTheLibraryAndLoadTheDesignBackFromItsCard) {
    auto& m = StartWindow();
    m.State.model.Name = "Tall jar";
    m.State.model.Height = 150;
    Tab(SideIds::LibraryTab);
    EXPECT_TRUE(ui->FindById(LibraryIds::Empty));
    EXPECT_EQ(ui->ById(LibraryIds::Folder).Attribute("value"), m.Library->FolderPath().string());
    ui->ById(LibraryIds::Save).Click();
    // The card is awaited because the save need not be complete when the click returns.
    Wait([&] { return ui->FindById(LibraryIds::CardId(0)).has_value(); });
    EXPECT_TRUE(ui->ById(LibraryIds::CardId(0)).HasClass("current"));
    EXPECT_NE(ui->ById(LibraryIds::CardId(0)).Text().find("Tall jar"), std::string::npos);

    // Another design, then the card brings the saved one back (after its question).
    m.State.model.Height = 90;
    m.State.model.Name = "Other";
    m.State.activeLibraryEntry.reset();
    Tab(SideIds::ShapeTab);
    Tab(SideIds::LibraryTab);
    EXPECT_FALSE(ui->ById(LibraryIds::CardId(0)).HasClass("current"));
    ui->ById(LibraryIds::CardId(0)).Click();
    Wait([&] { return ui->FindById(DialogIds::ConfirmOk).has_value(); });
    ui->ById(DialogIds::ConfirmOk).Click();
    // Loading starts only once the question is confirmed, and the new name tells that the design
    // has arrived. The height is checked after that, or it could still be 90.
    Wait([&] { return m.State.model.Name == "Tall jar"; });
    EXPECT_EQ(m.State.model.Height, 150);
    Wait([&] { return ui->ById(LibraryIds::CardId(0)).HasClass("current"); });
}


TEST_F(PrintTabsInWindow, FindingsFollowTheInterfaceLanguageWhileGCodeStaysInvariant) {
    auto& m = StartWindow();
    m.State.model.BuildPlate.PresetKey = std::string(ClayPlate);
    // The language has to be set before the analysis runs, because the findings are worded during
    // the run and then stored as text.
    m.SetLanguage("de");
    ui->Settle();
    Tab(SideIds::AnalysisTab);
    ui->ById(AnalysisIds::Run).Click();
    const std::string clay = ui->ById(AnalysisIds::FamilyId(PrinterFamily::Clay)).Text();
    EXPECT_NE(clay.find("Wand zu dünn: Eine Wand von 2,50 mm"), std::string::npos) << clay;
    Tab(SideIds::ShapeTab);
    auto badge = ui->Root().All([](const HtmlNode& n) {
        const std::string* f = n.Attribute("for");
        return n.Tag == "label" && f && *f == SideIds::BottomThickness;
    }).at(0).AllByTag("span");
    ASSERT_EQ(badge.size(), 1u);
    // The tooltip must begin with this text. The floor is the default 3 mm and is written without
    // decimals here, while the analysis writes the wall as 2,50.
    EXPECT_EQ(badge[0].Attribute("title")->rfind("Boden zu dünn: Ein Boden von 3 mm", 0), 0u) << *badge[0].Attribute("title");

    // The printer file keeps its dots.
    Services::GCodeService gcode;
    const auto g = gcode.GenerateGCode(m.State.model, m.State.printerConfig);
    ASSERT_TRUE(g) << g.Message();
    EXPECT_TRUE(std::regex_search(*g, std::regex("G1 X-?[0-9]+\\.[0-9]+")));
    // No digit, comma, digit anywhere in the output, comments included. The pattern before it
    // makes sure there are moves with a decimal point, so an output without fractions would not
    // pass.
    EXPECT_FALSE(std::regex_search(*g, std::regex("[0-9],[0-9]")));

    // Back in English, the next analysis speaks English again.
    m.SetLanguage("en");
    ui->Settle();
    Tab(SideIds::AnalysisTab);
    ui->ById(AnalysisIds::Run).Click();
    EXPECT_NE(ui->ById(AnalysisIds::FamilyId(PrinterFamily::Clay)).Text().find("Wall too thin: A wall of 2.50 mm"),
              std::string::npos);
}

}  // namespace
}  // namespace Kelmora::Testing
