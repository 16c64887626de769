/*
 * Checks the chapter documents against the program's own tables and G-code, and runs the help
 * viewer in a test renderer with a scripted page. The fixture registers the services and the
 * page's answer before it renders the host, so they are there for the first render. Open then
 * raises the host's flag, the viewer asks the documentation service for a chapter, the service
 * calls page.loadHelpChapter, and the tests read call counts and elements by id. The plain TEST
 * cases need no renderer and read the files under web/src/help.
 */
#include "app/help/DocumentationService.h"
#include "app/help/HelpIds.h"
#include "app/help/HelpViewer.h"
#include "app/localization/LocalizationService.h"
#include "app/settings/AppSettingsService.h"
#include "app/settings/Preferences.h"
#include "meshing/ModelingService.h"
#include "model/CrossSectionTemplates.h"
#include "model/ProfileTemplates.h"
#include "printing/GCodeService.h"
#include "printing/PrinterConfigService.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cctype>
#include <regex>
#include <set>
#include <sstream>

namespace Kelmora::Testing {
namespace {

using Components::HelpViewer;
using Services::DocumentationService;
namespace Ids = Components::HelpIds;

// Owns the viewer as the main window does: always in the tree, Visible from a flag.
struct HelpHost : Platform::Component {
    // Read while the host renders, so a test that sets it must call StateHasChanged before the
    // viewer sees the change.
    bool visible = false;
    bool withOwner = true;
    int closes = 0;
    HelpViewer* viewer = nullptr;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        b.OpenElement("main");
        b.AddComponent<HelpViewer>([this](HelpViewer& v) {
            viewer = &v;
            v.Visible = visible;
            // Both branches assign OnClosed, because the viewer stays in the tree between renders
            // and would otherwise keep the handler of an earlier one.
            if (withOwner)
                v.OnClosed = Platform::EventCallback<>(this, [this] {
                    ++closes;
                    // The viewer does not hide itself: the dialog goes away because the owner
                    // lowers this flag, and it stays open when there is no owner.
                    visible = false;
                });
            else
                v.OnClosed = {};
        });
        b.CloseElement();
    }
};

class HelpTest : public ::testing::Test {
protected:
    TestRenderer ui;
    HelpHost* host = nullptr;
    // gtest builds a new fixture for each test, and with it a new service and page, so cached
    // chapters and call counts do not carry over.
    HelpTest() {
        ui.AddService(std::make_shared<DocumentationService>(ui.Bridge()));
        // Empty in-memory preferences and a fixed "en" keep the language independent of the
        // machine that runs the tests.
        ui.AddService(std::make_shared<Services::LocalizationService>(std::make_shared<Services::MemoryPreferences>(), "en"));
        // The answer repeats the requested path as its heading, so the text on display tells which
        // document was loaded.
        ui.Page().On("page.loadHelpChapter").Computes([](const Platform::Json& args) {
            std::string path = args[0];
            return Platform::Json("<h1>" + path + "</h1><a href=\"#\" data-help-chapter=\"printing\">Print</a>");
        });
        host = &ui.Render<HelpHost>();
    }
    // The flag is changed on the UI dispatcher. Settle then lets the load started by the render
    // finish, unless the page holds its answer back, in which case the viewer is left in its
    // loading state.
    void Open() {
        ui.OnUi([&] {
            host->visible = true;
            host->StateHasChanged();
        });
        ui.Settle();
    }
    DocumentationService& Docs() { return ui.Services().Get<DocumentationService>(); }
    // Returns the full element id, ChapterPrefix plus slug, of the first highlighted entry, or the
    // empty text when no entry is highlighted.
    std::string Selected() {
        for (auto& e : ui.ById(Ids::ChapterList).ChildElements())
            if (e.HasClass("help-chapter-selected")) return e.Id();
        return "";
    }
};

// A new chapter needs a row in the table, an .html file named after its slug and a higher count
// here.
TEST(HelpChapters, ElevenChaptersWithTheirDocuments) {
    const auto& chapters = DocumentationService::Chapters();
    ASSERT_EQ(chapters.size(), 11u);
    std::set<std::string> slugs;
    const std::filesystem::path dir = std::filesystem::path(KELMORA_SOURCE_DIR) / "web" / "src" / "help";
    for (const auto& c : chapters) {
        EXPECT_TRUE(slugs.insert(c.Slug).second) << c.Slug;
        EXPECT_FALSE(c.Title.empty());
        std::ifstream in(dir / (c.Slug + ".html"));
        // A missing file ends the test here; reading on would give an empty text, and the link
        // loop would pass with nothing to check.
        ASSERT_TRUE(in) << c.Slug;
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_TRUE(HelpViewer::LooksSafe(text)) << c.Slug;
        // Every link between chapters names a chapter that exists.
        std::regex link("data-help-chapter=\"([^\"]+)\"");
        // A default sregex_iterator marks the end. Group 1 is the bare slug, so
        // data-help-chapter="printing" gives printing.
        for (auto it = std::sregex_iterator(text.begin(), text.end(), link); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(DocumentationService::IsChapter((*it)[1].str())) << c.Slug << " links to " << (*it)[1];
    }
}

// A file that cannot be opened gives the empty text, so the callers' searches fail instead of
// throwing.
std::string ChapterText(const std::string& slug) {
    std::ifstream in(std::filesystem::path(KELMORA_SOURCE_DIR) / "web" / "src" / "help" / (slug + ".html"));
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string Lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes outside ASCII.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// "a circle, a square and a heart" -> {"circle", "square", "heart"}.
std::vector<std::string> Listed(std::string list) {
    // Turning " and " into a comma leaves one separator to split on: the example becomes "a
    // circle", " a square" and " a heart".
    list = std::regex_replace(list, std::regex(" and "), ", ");
    std::vector<std::string> out;
    std::stringstream in(list);
    for (std::string item; std::getline(in, item, ',');) {
        // Strips leading blanks, one article and trailing blanks, so " a square" becomes "square".
        // The article needs its own blank after it, so a word that merely starts with "a" stays
        // whole.
        item = std::regex_replace(item, std::regex("^ *(a |an )?| *$"), "");
        if (!item.empty()) out.push_back(item);
    }
    return out;
}

// Takes any range whose elements have a Name. Names that differ only in case become one entry.
template <class Templates>
std::set<std::string> LowerNames(const Templates& all) {
    std::set<std::string> out;
    for (const auto& t : all) out.insert(Lower(t.Name));
    return out;
}

// Returns group 1 of the first match, or the empty text when nothing matches, so a reworded
// chapter shows up as a failed comparison or too short a list.
std::string Capture(const std::string& text, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(pattern))) return {};
    return m[1].str();
}

// The starter and outline shapes a chapter names are the ones the window shows, or offers in its
// picker, by those names.
TEST(HelpChapters, NameTheShapesTheWindowOffers) {
    // The patterns quote the chapters' wording, entities included, so both must be changed
    // together. The class [^.] keeps a match inside one sentence.
    struct Case {
        const char* slug;
        const char* shownList;   // the shapes shown at first
        const char* pickerList;  // the ones the picker adds
        // These names keep the spelling of the settings and are lowered in the loop below, while
        // those in all are lowered already.
        Services::SettingsTextSet shown;
        std::set<std::string> all;
    } cases[] = {
        {"shaping-the-profile", "starter shapes &mdash; ([^.]*?) and others", "among them (a [^.]*)\\.",
         Services::AppSettingsService::DefaultProfileTemplateSet(), LowerNames(Services::ProfileTemplates::All())},
        {"lofted-forms", "start from a shape &mdash; ([^.]*?) and others", "among them (a [^.]*)\\.",
         Services::AppSettingsService::DefaultCrossSectionTemplateSet(), LowerNames(Services::CrossSectionTemplates::All())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slug);
        const std::string text = ChapterText(c.slug);
        std::set<std::string> shown;
        for (const auto& n : c.shown) shown.insert(Lower(n));
        // The first pattern stops before " and others", so "others" is never taken for a shape
        // name.
        const auto first = Listed(Capture(text, c.shownList)), more = Listed(Capture(text, c.pickerList));
        // The minimum sizes matter: with empty lists the two loops below would pass without
        // checking a name.
        EXPECT_GE(first.size(), 3u);
        EXPECT_GE(more.size(), 1u);
        for (const auto& n : first) EXPECT_TRUE(shown.count(n)) << n << " is not shown at first";
        // A picker shape must exist among the templates and be absent from the default set, or the
        // chapter would send the reader to the picker for something already shown.
        for (const auto& n : more) EXPECT_TRUE(c.all.count(n) && !shown.count(n)) << n << " is not in the picker only";
    }
}

// What the printing chapter says of the G-code holds for the file the generic printer gets.
TEST(HelpChapters, PrintingSaysWhatTheGCodeDoes) {
    const std::string text = ChapterText("printing");
    // Relies on the generic printer being the first preset.
    const Models::PrinterConfig generic = Services::PrinterConfigService().GetPresets().front();
    Models::CeramicModel plain = Services::ModelingService().CreateNewModel("Help");
    // The same fixed time goes into both generations, so the two files can be compared as whole
    // texts.
    const std::tm when{};
    const Services::GCodeService gcode;
    const std::string file = *gcode.GenerateGCode(plain, generic, when);

    // No homing move and no move before the print starts.
    EXPECT_NE(text.find("do not home the printer"), std::string::npos);
    std::istringstream lines(file);
    // rfind with position 0 tests only the start of the line, so a G28 further along, in a remark
    // for instance, is allowed.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("G28", 0), 0u) << line;
    // Centred on the G-code settings' centre, named as the file has it.
    EXPECT_EQ(Capture(text, "for the generic printer X(\\d+) Y"), Services::GCodeService::FormatFeed(generic.PrinterCenterX));
    // The pattern captures digits only, so the chapter has to give the centre as a whole number.
    EXPECT_EQ(Capture(text, "for the generic printer X\\d+ Y(\\d+)"), Services::GCodeService::FormatFeed(generic.PrinterCenterY));
    EXPECT_NE(file.find("; PrinterCenter: X" + Services::GCodeService::FormatShortest(generic.PrinterCenterX)), std::string::npos);
    EXPECT_NE(file.find("G0 Z10"), std::string::npos);  // "lifting the nozzle 10 mm"

    // "follows the side profile only": a texture, an effect and marks leave the file as it was.
    EXPECT_NE(text.find("follows the side profile only"), std::string::npos);
    // Works on a copy, so the two models differ only in what is set below.
    Models::CeramicModel rich = plain;
    rich.Texture.emplace();
    rich.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    rich.Texture->Type2D = static_cast<Models::Texture2DType>(3);
    rich.SurfaceEffect.emplace();
    rich.SurfaceEffect->Type = Models::SurfaceEffectType::Voronoi;
    rich.PotteryMarks.emplace_back();
    // The vertical scale is held to the same rule as the decoration: it must not change the file.
    rich.ScaleZ = 1.4;
    EXPECT_EQ(*gcode.GenerateGCode(rich, generic, when), file);
}

// Slugs are matched by case: "Printing" is refused before the page is called, which the count of 0
// shows, while "printing" loads.
TEST_F(HelpTest, UnknownSlugsAreRefusedAndChaptersAreCached) {
    std::optional<std::string> html;
    // html is read straight after OnUi without Settle, which relies on the scripted page answering
    // at once.
    ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Platform::Task<void> { html = co_await Docs().GetChapterHtmlAsync("Printing"); }); });
    EXPECT_FALSE(html);
    EXPECT_NE(Docs().LastError().find("Printing"), std::string::npos);
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), 0u);
    // Two requests and one page call: the second is answered from the cache.
    for (int i = 0; i < 2; ++i)
        ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Platform::Task<void> { html = co_await Docs().GetChapterHtmlAsync("printing"); }); });
    ASSERT_TRUE(html);
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), 1u);
    EXPECT_EQ(ui.Page().LastCall("page.loadHelpChapter")->Args[0], "help/printing.html");
    // A successful load also clears the error left by the refused slug.
    EXPECT_TRUE(Docs().LastError().empty());
}

// The three loads ask for the same chapter. If an empty or failed answer were cached, the last one
// would not reach the page and html would stay empty.
TEST_F(HelpTest, EmptyDocumentsAndFailingCallsAreNotCached) {
    ui.Page().On("page.loadHelpChapter").Returns("");
    std::optional<std::string> html;
    // Each run overwrites html, so a failed load also clears the result of an earlier one.
    auto load = [&] {
        ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Platform::Task<void> { html = co_await Docs().GetChapterHtmlAsync("printing"); }); });
    };
    load();
    EXPECT_FALSE(html);
    EXPECT_NE(Docs().LastError().find("help/printing.html"), std::string::npos);
    ui.Page().On("page.loadHelpChapter").Fails("network down", "TypeError");
    load();
    EXPECT_FALSE(html);
    EXPECT_NE(Docs().LastError().find("network down"), std::string::npos);
    ui.Page().On("page.loadHelpChapter").Returns("<p>ok</p>");
    load();
    EXPECT_TRUE(html);
    // Loading one chapter does not bring another into the cache.
    EXPECT_FALSE(Docs().IsCached("getting-started"));
}

TEST_F(HelpTest, FirstOpeningLoadsTheFirstChapterAndHighlightsIt) {
    // Holding the answer back keeps the viewer in its loading state long enough to be seen; Answer
    // then completes the call.
    ui.Page().On("page.loadHelpChapter").Holds();
    EXPECT_FALSE(ui.FindById(Ids::Dialog));  // hidden: renders nothing
    Open();
    EXPECT_TRUE(ui.FindById(Ids::Loading));
    ui.Page().Answer("page.loadHelpChapter", "<h1>Welcome</h1>");
    ui.Settle();
    EXPECT_EQ(ui.ById(Ids::Document).Text(), "Welcome");
    EXPECT_EQ(Selected(), std::string(Ids::ChapterPrefix) + "getting-started");
    // The page was given the viewer's reference for chapter links at the first render.
    EXPECT_EQ(ui.Page().CallCount("page.attachHelpLinks"), 1u);
}

TEST_F(HelpTest, ClosingOnlyByBackdropOrButtonAndOnlyWithAnOwner) {
    Open();
    // Clicks on the dialog and its text must not count as clicks on the backdrop.
    ui.ById(Ids::Dialog).Click();
    ui.ById(Ids::Document).Click();
    EXPECT_EQ(host->closes, 0);
    ui.ById(Ids::Close).Click();
    EXPECT_EQ(host->closes, 1);
    EXPECT_FALSE(ui.FindById(Ids::Dialog));
    Open();
    ui.ById(Ids::Backdrop).Click();
    EXPECT_EQ(host->closes, 2);
    // No render is asked for here; the one in Open carries this flag to the viewer together with
    // visible.
    ui.OnUi([&] { host->withOwner = false; });
    Open();
    ui.ById(Ids::Close).Click();
    ui.ById(Ids::Backdrop).Click();
    EXPECT_EQ(host->closes, 2);
    EXPECT_TRUE(ui.FindById(Ids::Dialog));
}

TEST_F(HelpTest, ReopeningShowsTheSameChapterWithoutALoad) {
    Open();
    ui.ById(std::string(Ids::ChapterPrefix) + "walls-and-base").Click();
    // Taken after the click, so the load of the clicked chapter is included and nothing below may
    // raise the count.
    const auto loads = ui.Page().CallCount("page.loadHelpChapter");
    ui.ById(Ids::Close).Click();
    Open();
    EXPECT_EQ(Selected(), std::string(Ids::ChapterPrefix) + "walls-and-base");
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), loads);
    ui.ById(std::string(Ids::ChapterPrefix) + "getting-started").Click();  // cached
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), loads);
}

TEST_F(HelpTest, AFailedLoadIsRetriedAtMostOncePerOpening) {
    ui.Page().On("page.loadHelpChapter").Fails("offline");
    Open();
    for (int i = 0; i < 5; ++i) {
        ui.OnUi([&] { host->StateHasChanged(); });  // the owner renders again
        ui.Settle();
    }
    // Two calls are the first load and one retry, however often the owner renders.
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), 2u);
    EXPECT_NE(ui.ById(Ids::LastError).Text().find("offline"), std::string::npos);
    ui.ById(Ids::Close).Click();
    Open();
    // Closing and opening allows another load and retry: 2 + 2 = 4.
    EXPECT_EQ(ui.Page().CallCount("page.loadHelpChapter"), 4u);
}

TEST_F(HelpTest, ThePageFollowsLinksThroughTheReference) {
    Open();
    // The test plays the page here: it takes the reference handed over at attach and calls the
    // viewer back through it.
    auto ref = ui.Page().LastCall("page.attachHelpLinks")->Args[0];
    auto answer = ui.InvokeMethod(ref, "NavigateToChapter", Platform::Json::array({"printing"}));
    ui.Settle();
    EXPECT_TRUE(answer["ok"].get<bool>());
    EXPECT_EQ(Selected(), std::string(Ids::ChapterPrefix) + "printing");
    // A refused slug still takes the viewer off the printing chapter, so its highlight goes as
    // well.
    ui.InvokeMethod(ref, "NavigateToChapter", Platform::Json::array({"../../etc/passwd"}));
    ui.Settle();
    EXPECT_EQ(Selected(), "");  // no entry highlighted, the failure shown
    EXPECT_TRUE(ui.FindById(Ids::LastError));
}

TEST_F(HelpTest, MarkupThatCouldRunScriptIsNotShown) {
    // The last text has a line break before the attribute and no quotes around its value, so a
    // check that expects a blank or a quote would miss it.
    for (const char* bad : {"<p>x</p><script>alert(1)</script>", "<img src=x onerror=\"alert(1)\">",
                            "<a href=\"javascript:alert(1)\">x</a>", "<div\nonclick=go()>x</div>"})
        EXPECT_FALSE(HelpViewer::LooksSafe(bad)) << bad;
    // Plain text with words starting in "on" and an equals sign must pass, so attributes count
    // only inside a tag.
    EXPECT_TRUE(HelpViewer::LooksSafe("<p>Put it on the shelf; one more = two.</p>"));
    // The same check guards the viewer: rejected markup puts the failure element in place of the
    // document.
    ui.Page().On("page.loadHelpChapter").Returns("<p>x</p><script>alert(1)</script>");
    Open();
    EXPECT_FALSE(ui.FindById(Ids::Document));
    EXPECT_TRUE(ui.FindById(Ids::Failure));
}

TEST_F(HelpTest, DisposalDetachesTheLinks) {
    Open();
    // Disposal has to detach, or the page would keep a reference to a viewer that is gone.
    ui.OnUi([&] { ui.GetRenderer().DisposeRoot(); });
    EXPECT_EQ(ui.Page().CallCount("page.detachHelpLinks"), 1u);
}

}  // namespace
}  // namespace Kelmora::Testing
