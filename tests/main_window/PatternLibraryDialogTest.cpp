// The pattern library dialog on the main component: opened from the Tools menu, importing SVG
// files the page picks (and refusing bad ones with a clear message), deleting after a question.
#include "ShellFixture.h"

#include "files/PatternLibrary.h"
#include "main_window/dialogs/DialogIds.h"
#include "workflow/PatternLibraryCommands.h"
#include "main_window/pottery/PatternLibraryDialog.h"
#include "workflow/PatternLibraryCommands.h"
#include "main_window/settings/SettingsIds.h"
#include "model/Base64.h"
#include "viewer_bridge/PageFunctions.h"

using namespace Kelmora;
using namespace Kelmora::Testing;
using Services::DataUrlPayloadBytes;
using Services::DecodeSvgFromDataUrl;
using Services::PatternStemOf;
namespace Id = Components::Layout::PatternLibraryIds;
namespace DialogIds = Components::Layout::DialogIds;
namespace PageFn = Services::PageFn;

namespace {

// One closed polygon of eight corners that lie by turns 10 and about 4.2 units from the centre,
// from 0,-10 to 3,-3 and on round. The import test counts exactly one polygon in the row, so a
// second shape here would break it.
constexpr const char* StarSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg"><polygon points="0,-10 3,-3 10,0 3,3 0,10 -3,3 -10,0 -3,-3"/></svg>)";

// Takes the text as raw bytes, so a case may hold bytes that are not text, such as the 0x89 in the
// "not xml at all" import. As an example, "<svg/>" becomes PHN2Zy8+ after the comma.
std::string Base64Url(std::string_view text) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    return "data:image/svg+xml;base64," + EncodeBase64(bytes);
}

// The page's answer to a successful pick. The size field stays 10 whatever the data URL holds, so
// the imports refused as too large must be measured from the URL itself and not from what the page
// reports.
Json Picked(const std::string& dataUrl, const std::string& name) {
    return Json{{"ok", true}, {"cancelled", false}, {"reason", nullptr}, {"dataUrl", dataUrl},
                {"name", name},  {"size", 10},        {"type", "image/svg+xml"}};
}

// Drives the dialog through its buttons with a scripted page standing in for the file picker, and
// looks at three places afterwards: the rendered dialog, the library service and the folder on
// disk.
class PatternLibraryTest : public ShellTest {
protected:
    // The experimental setting goes on before the Tools menu is opened, and the dialog is then
    // reached by clicks. The check is an EXPECT because an ASSERT contains a plain return, which
    // does not compile in a function that returns a reference.
    Components::Layout::MainLayout& Open() {
        auto& m = Start();
        Settings().SetExperimentalPotteryWheel(true);
        ui->ById("menu-tools").Click();
        ui->ById("menu-pattern-library").Click();
        EXPECT_TRUE(m.State.patternLibrary.open);
        return m;
    }
    Services::PatternLibraryService& Library() { return ui->Services().Get<Services::PatternLibraryService>(); }
    // An absent message line and an empty one both read as "", which lets the cancelled import be
    // compared like the other cases.
    std::string Message() {
        auto e = ui->FindById(Id::Message);
        return e ? e->Text() : std::string();
    }
    // The reply has to be in place before the click, because the click starts the import that asks
    // the page for it. Settling afterwards lets the import finish, so callers can check the result
    // at once.
    void Import(Json reply) {
        ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(std::move(reply));
        ui->ById(Id::Import).Click();
        ui->Settle();
    }
};

}  // namespace

// The decoder has no separate error result: whatever it can't read comes back as an empty string.
// A broken escape late in the text refuses the whole of it, so "%3Csvg%2" gives "" and not "<svg".
TEST(PatternDataUrl, DecodesBase64AndPercentEncodingAndRefusesTheRest) {
    struct Case {
        std::string url;
        // What the decoder must return. For the unreadable URLs this is "", the same as for an
        // empty URL.
        std::string text;
    } cases[] = {
        {Base64Url("<svg/>"), "<svg/>"},
        {"data:image/svg+xml;BASE64,PHN2Zy8+", "<svg/>"},         // the marker in any case
        {"data:image/svg+xml,%3Csvg%20a%3D%221%22%2F%3E", "<svg a=\"1\"/>"},
        {"data:,plain+text", "plain+text"},                           // a plus stays a plus
        {"data:image/svg+xml;base64", ""},                           // no comma
        {"", ""},
        {"data:image/svg+xml;base64,@@not base64@@", ""},
        {"data:image/svg+xml,%3Csvg%2", ""},                          // a broken escape
        {"data:image/svg+xml,%zz", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeSvgFromDataUrl(c.url), c.text) << c.url;
}

// Base64 turns four characters into three bytes, less one for each padding character: PHN2Zy8+ has
// eight characters and gives 6, AAEC+g== has eight with two of padding and gives 4. In
// percent-encoded text an escape of three characters counts as one byte, so <svg a="1"/> counts
// 12.
TEST(PatternDataUrl, ThePayloadIsSizedWithoutDecodingIt) {
    const std::pair<std::string, std::uint64_t> cases[] = {
        {Base64Url("<svg/>"), 6},
        {Base64Url("<svg"), 4},                              // one padding character
        {Base64Url("<sv"), 3},
        {"data:;base64,AAEC+g==", 4},                        // two padding characters
        {"data:;base64,AAEC\r\n+g==", 4},                    // line breaks carry nothing
        {"data:image/svg+xml,%3Csvg%20a%3D%221%22%2F%3E", 12},
        {"data:,plain", 5},
        {"data:;base64", 0},
    };
    for (const auto& [url, bytes] : cases) {
        EXPECT_EQ(DataUrlPayloadBytes(url), bytes) << url;
        // Ties the computed size to what the decoder really yields, so the two can't drift apart.
        // It also means the decoder has to skip the line breaks inside Base64, as the size does.
        if (url.find(',') != std::string::npos) EXPECT_EQ(DataUrlPayloadBytes(url), DecodeSvgFromDataUrl(url).size()) << url;
    }
}

// Only the last extension goes, so c.d.svg keeps "c.d". Folders are cut at a slash or a backslash,
// and the case of the extension doesn't matter. A bare ".svg" leaves an empty stem, which the
// importer has to replace.
TEST(PatternDataUrl, TheStemIsTheFileNameWithoutItsExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"Star.svg", "Star"}, {".svg", ""}, {"a/b/c.d.svg", "c.d"}, {"plain", "plain"}, {"C:\\x\\Leaf.SVG", "Leaf"},
    };
    for (auto [name, stem] : cases) EXPECT_EQ(PatternStemOf(name), stem) << name;
}

TEST_F(PatternLibraryTest, TheToolsMenuOpensTheDialogWithTheFolderAndAnEmptyList) {
    auto& m = Open();
    EXPECT_EQ(ui->ById(Id::Folder).Text(), Library().PatternsFolderPath().string());
    // The empty notice and the list exclude each other: with no patterns the notice is rendered
    // and the list element doesn't exist at all.
    EXPECT_TRUE(ui->FindById(Id::Empty));
    EXPECT_FALSE(ui->FindById(Id::List));
    EXPECT_FALSE(ui->FindById(Id::Message));  // an empty message hides its line
    EXPECT_TRUE(ui->FindById(Id::Import));
    // A click inside the box keeps it; the backdrop and the footer button close it.
    ui->ById(Id::Folder).Click();
    EXPECT_TRUE(m.State.patternLibrary.open);
    // The backdrop's test id is built from the dialog's id and a shared suffix.
    ui->ByTestId(std::string(Id::Dialog) + std::string(DialogIds::BackdropSuffix)).Click();
    EXPECT_FALSE(m.State.patternLibrary.open);
    // Planted while the dialog is closed, to show that opening clears the line and a message from
    // an earlier visit doesn't come back.
    m.State.patternLibrary.message = "left over";
    // The opener is called directly here and not from a click, so the task asks for the new
    // rendering itself. The main component comes in as a parameter because the coroutine frame
    // keeps parameters, while captures would vanish with the temporary lambda.
    GetDispatcherSpawn([](Components::Layout::MainLayout& mm) -> Platform::Task<void> {
        mm.Patterns().OpenPatternLibraryModal();
        mm.StateHasChanged();
        co_return;
    }(m));
    ui->Settle();
    EXPECT_EQ(m.State.patternLibrary.message, "");
    ui->ById(Id::CloseButton).Click();
    EXPECT_FALSE(m.State.patternLibrary.open);
}

// Follows one import through the status line, the arguments sent to the page, the library, the
// disk and the rendered row, then repeats it with the same name and with a differently encoded
// URL.
TEST_F(PatternLibraryTest, AnImportedSvgIsListedWithItsPreviewAndStoredInTheFolder) {
    Open();
    Import(Picked(Base64Url(StarSvg), "Star.svg"));
    EXPECT_EQ(Message(), "Imported “Star” into the library.");
    const auto args = ui->Page().LastCall(PageFn::PickFileAsDataUrl)->Args;
    // The page gets the accepted types and the size limit in bytes: 2 * 1024 * 1024 = 2097152. The
    // refused imports below go one byte over this same limit.
    EXPECT_EQ(args, Json::parse(R"([".svg,image/svg+xml", 2097152])"));
    // Has to stop the test on failure, since the first entry is read right after it.
    ASSERT_EQ(Library().All().size(), 1u);
    const auto& p = Library().All()[0];
    // The id is the lower-cased stem of the picked name. The same word names the stored file,
    // star.svg, and ends the element id of the row.
    EXPECT_EQ(p.Id, "star");
    EXPECT_TRUE(std::filesystem::exists(Library().PatternsFolderPath() / "star.svg"));
    auto row = ui->ById(Id::RowPrefix + p.Id);
    // The preview is real markup inside the row, so the star's single polygon can be counted
    // there.
    EXPECT_EQ(row.AllByTag("polygon").size(), 1u);
    EXPECT_NE(row.Text().find("Star"), std::string::npos);
    EXPECT_FALSE(ui->FindById(Id::Empty));

    // The same name again is stored under a free file name; both are listed under the name given.
    Import(Picked(Base64Url(StarSvg), "Star.svg"));
    EXPECT_EQ(Message(), "Imported “Star” into the library.");
    ASSERT_EQ(Library().All().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(Library().PatternsFolderPath() / "star-2.svg"));
    EXPECT_NE(ui->ById(std::string(Id::RowPrefix) + "star-2").Text().find("Star"), std::string::npos);

    // Percent-encoded text imports too; a name that is only an extension takes the default stem.
    Import(Picked("data:image/svg+xml,%3Csvg%3E%3Cpolygon%20points%3D%220%2C0%201%2C0%200%2C1%22%2F%3E%3C%2Fsvg%3E", ".svg"));
    // The URL decodes to an svg with one triangular polygon. The stem of ".svg" is empty, and the
    // default word then serves both in the message and as the pattern's id.
    EXPECT_EQ(Message(), "Imported “pattern” into the library.");
    EXPECT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "pattern"));
}

// The cases share one dialog and one library, so each must replace the message left by the one
// before. A wrongly accepted file would also show up in the cases after it, as the library is
// expected to stay empty throughout.
TEST_F(PatternLibraryTest, EveryFailedImportEndsInTheStatusLineAndLeavesTheLibraryAlone) {
    Open();
    struct Case {
        const char* what;
        // Scripts the page's next behaviour, a reply or a failure. It runs just before the click,
        // so it overrides what the previous case had set.
        std::function<void()> answer;
        // The exact status line. Cancelling is no error and leaves it empty. The oversized files
        // have 2097153 bytes, one over the limit, and the Base64 one is nothing but spaces: it
        // gets the size message and not the one for blank text, so size is judged first.
        std::string message;
    } cases[] = {
        {"cancelled", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Json{{"ok", false}, {"cancelled", true}}); }, ""},
        {"page reason",
         [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Json{{"ok", false}, {"cancelled", false}, {"reason", "big.svg is too large"}}); },
         "Import failed: big.svg is too large"},
        {"no reason", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Json{{"ok", false}, {"cancelled", false}}); },
         "Import failed: the file could not be read."},
        {"picker threw", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Fails("the picker broke"); },
         "Import failed: the picker broke"},
        {"no comma", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked("data:image/svg+xml;base64", "a.svg")); },
         "The file holds no readable SVG text."},
        {"bad base64", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked("data:;base64,!!!!", "a.svg")); },
         "The file holds no readable SVG text."},
        {"blank", [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked(Base64Url("  \n "), "a.svg")); },
         "The file holds no readable SVG text."},
        {"no outline",
         [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked(Base64Url("<svg><circle r='4'/></svg>"), "round.svg")); },
         "Import failed: " + std::string(Services::PatternLibraryService::NoOutlineError)},
        {"over 2 MiB as Base64",
         [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked(Base64Url(std::string((2 << 20) + 1, ' ')), "big.svg")); },
         "Import failed: " + std::string(Services::PatternLibraryService::TooLargeError)},
        {"over 2 MiB percent-encoded",
         [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked("data:image/svg+xml," + std::string((2 << 20) + 1, 'a'), "big.svg")); },
         "Import failed: " + std::string(Services::PatternLibraryService::TooLargeError)},
        {"not xml at all",
         [&] { ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Returns(Picked(Base64Url("\x89PNG\r\n binary"), "photo.svg")); },
         "Import failed: " + std::string(Services::PatternLibraryService::NoOutlineError)},
    };
    for (const auto& c : cases) {
        c.answer();
        ui->ById(Id::Import).Click();
        ui->Settle();
        EXPECT_EQ(Message(), c.message) << c.what;
        EXPECT_TRUE(Library().All().empty()) << c.what;
        EXPECT_TRUE(ui->FindById(Id::Empty)) << c.what;
    }
    // Nothing was written for the refused files.
    std::error_code ec;
    const auto folder = Library().PatternsFolderPath();
    // Either state will do: the folder may not have been created yet, or it exists with nothing in
    // it. The emptiness test is reached only for an existing folder, and the error code overloads
    // report trouble without throwing.
    EXPECT_TRUE(!std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec));
}

TEST_F(PatternLibraryTest, WhileThePickerIsOpenTheLineSaysAFileIsBeingChosen) {
    Open();
    // The page call is left without an answer, so the import stays suspended at the picker. The
    // text can therefore only come from a step before that wait; with a reply scripted it would
    // already be overwritten by the result.
    ui->Page().On(std::string(PageFn::PickFileAsDataUrl)).Holds();
    ui->ById(Id::Import).Click();
    EXPECT_EQ(Message(), "Choosing a file…");
}

// Uses two patterns so that both answers can be seen to touch only the one asked about.
TEST_F(PatternLibraryTest, DeletingAsksFirstAndDecliningKeepsThePattern) {
    auto& m = Open();
    Import(Picked(Base64Url(StarSvg), "Star.svg"));
    Import(Picked(Base64Url(StarSvg), "Leaf.svg"));
    ASSERT_EQ(Library().All().size(), 2u);
    const auto file = Library().PatternsFolderPath() / "star.svg";

    ui->ById(std::string(Id::DeletePrefix) + "star").Click();
    ASSERT_TRUE(m.State.dialogs.confirmVisible);
    // The question must name the pattern, so the user can tell which row's button was pressed.
    EXPECT_NE(ui->ById(DialogIds::Confirm).Text().find("“Star”"), std::string::npos);
    ui->ById(DialogIds::ConfirmCancel).Click();
    ui->Settle();
    EXPECT_EQ(Library().All().size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(file));
    // Declining writes no message of its own: the line still shows the last import, which was Leaf
    // and not the pattern in question.
    EXPECT_EQ(Message(), "Imported “Leaf” into the library.");
    EXPECT_TRUE(m.State.patternLibrary.open);

    ui->ById(std::string(Id::DeletePrefix) + "star").Click();
    ui->ById(DialogIds::ConfirmOk).Click();
    ui->Settle();
    EXPECT_EQ(Message(), "Deleted “Star” from the library.");
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(ui->FindById(std::string(Id::RowPrefix) + "star"));
    // The other pattern survives the deletion, which shows that the id from the button picks the
    // entry and not its position.
    EXPECT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "leaf"));

    // A pattern whose file went missing is still taken off the list, and the delete reported.
    std::filesystem::remove(Library().PatternsFolderPath() / "leaf.svg");
    ui->ById(std::string(Id::DeletePrefix) + "leaf").Click();
    ui->ById(DialogIds::ConfirmOk).Click();
    ui->Settle();
    EXPECT_EQ(Message(), "Deleted “Leaf” from the library.");
    EXPECT_TRUE(ui->FindById(Id::Empty));
}

// The library's place is a setting that can change while the program runs. The dialog must then
// read the new folder when it is opened again, and must not show rows remembered from the old one.
TEST_F(PatternLibraryTest, AfterTheLibraryFolderMovesTheDialogListsTheNewFoldersPatterns) {
    auto& m = Open();
    Import(Picked(Base64Url(StarSvg), "Star.svg"));
    ASSERT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "star"));
    const auto shelf = home / "Shelf";
    // The file is put there by hand before the move, so its row can only come from reading the
    // folder. The setting names the parent, and the patterns live in its Patterns subfolder.
    Write(shelf / "Patterns" / "leaf.svg", StarSvg);
    ui->ById(Id::CloseButton).Click();

    // The folder is moved in the settings dialog, as a user does it.
    ui->ById("menu-edit").Click();
    ui->ById("menu-settings").Click();
    ui->Settle();
    ui->ById(Components::Layout::SettingsIds::LibraryFolder).Change(shelf.string());
    // The move reports itself in the status text, and the path in it is the sign that it is done.
    // Going on before that could show the old folder's list.
    ASSERT_TRUE(ui->SettleUntil([&] { return m.State.statusText.find(shelf.string()) != std::string::npos; }));
    ui->ById(Components::Layout::SettingsIds::CloseFooter).Click();
    ui->Settle();

    ui->ById("menu-tools").Click();
    ui->ById("menu-pattern-library").Click();
    EXPECT_EQ(ui->ById(Id::Folder).Text(), (shelf / "Patterns").string());
    EXPECT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "leaf"));
    // The star imported before the move isn't listed any more: the list follows the folder and
    // doesn't merge the two.
    EXPECT_FALSE(ui->FindById(std::string(Id::RowPrefix) + "star"));

    // An import now lands in the new folder and is listed beside its patterns.
    Import(Picked(Base64Url(StarSvg), "Moon.svg"));
    EXPECT_TRUE(std::filesystem::exists(shelf / "Patterns" / "moon.svg"));
    EXPECT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "moon"));
    EXPECT_TRUE(ui->FindById(std::string(Id::RowPrefix) + "leaf"));
}
