// The file commands on the headless renderer, in the desktop window (a fake native dialog) and in
// the browser (the fake page's pickers, save picker and downloads).
#include "files/FileNames.h"
#include "files/FileService.h"
#include "files/ProjectFile.h"
#include "files/StlFile.h"
#include "main_window/PlatformChecks.h"
#include "main_window/ShellFixture.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/dialogs/DialogIds.h"
#include "main_window/reference/ReferencePanel.h"
#include "main_window/settings/SettingsIds.h"
#include "main_window/side_panel/library/LibraryTab.h"
#include "meshing/ModelingService.h"
#include "model/Base64.h"
#include "workflow/Document.h"
#include "workflow/FileCommands.h"
#include "workflow/ReferenceCommands.h"

#include <deque>

namespace Kelmora::Testing {
namespace {

using Services::FileCommands;
using Components::Layout::MainLayout;
using Services::NativeDialogs;
using Components::Layout::PlatformChecks;
using Platform::FileDialogRequest;
using Platform::FileDialogResult;
using Outcome = FileDialogResult::Outcome;
namespace DialogIds = Components::Layout::DialogIds;
namespace SettingsIds = Components::Layout::SettingsIds;
namespace LibraryIds = Components::Layout::LibraryIds;
namespace SideIds = Components::Layout::SideIds;
namespace fs = std::filesystem;

// Answers native dialogs from a queue and records what was asked.
struct FakeDialogs final : NativeDialogs {
    // Taken from the front, one for each dialog shown. With an empty queue a dialog counts as
    // cancelled, so a test has to queue its answers before it runs a command and gets "Save
    // cancelled." if it queues none.
    std::deque<FileDialogResult> Answers;
    std::vector<FileDialogRequest> Asked;
    Platform::Task<FileDialogResult> Show(FileDialogRequest r) override {
        Asked.push_back(r);
        if (Answers.empty()) co_return FileDialogResult{Outcome::Cancelled, {}, {}};
        auto a = Answers.front();
        Answers.pop_front();
        co_return a;
    }
};

class FileCommandsTest : public ShellTest {
protected:
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    fs::path out;

    // Starts the shell as the desktop window or as the browser. The platform check and the fake
    // dialogs are registered before Start, so the layout finds them from its first render; the
    // agreement is accepted at once because the tests need the working window. out is made last
    // and is a folder of its own, so that a test can count the files in it.
    MainLayout& StartAs(bool desktop) {
        Register();
        ui->Services().Add(std::make_shared<PlatformChecks>([desktop] {
            return desktop ? Platform::DevicePlatform::Gtk : Platform::DevicePlatform::Browser;
        }));
        ui->Services().Add<NativeDialogs>(dialogs);
        auto& m = Start();
        m.AcceptEula();
        out = home / "out";
        fs::create_directories(out);
        return m;
    }
    FileCommands& Files() { return main->Files(); }
    void Choose(const fs::path& p) { dialogs->Answers.push_back({Outcome::Chosen, p.string(), {}}); }
    void Cancel() { dialogs->Answers.push_back({Outcome::Cancelled, {}, {}}); }
    // Runs a command to its end.
    void Run(Platform::Task<void> t) {
        // Launches the task on the UI dispatcher and pumps it until it is finished, for at most 20
        // seconds. It suits commands whose dialogs have a queued or default answer; one that waits
        // for a click would run into the limit, and Begin is for those. A failed ASSERT_TRUE
        // leaves this helper, not the test, and prints the status text.
        bool done = false;
        ui->GetDispatcher().Launch([&done, t = std::move(t)]() mutable -> Platform::Task<void> {
            co_await std::move(t);
            done = true;
        });
        ASSERT_TRUE(ui->SettleUntil([&] { return done; }, std::chrono::milliseconds(20000))) << main->State.statusText;
    }
    // Starts a command that stops at a dialog.
    bool* Begin(Platform::Task<void> t) {
        // Settle returns once the command has nothing left to do without an answer, and the caller
        // polls the flag. The flag is shared between the coroutine and held_, so the raw pointer
        // stays valid for the life of the fixture, even after the command has ended and let go of
        // its copy.
        auto done = std::make_shared<bool>(false);
        held_.push_back(done);
        ui->GetDispatcher().Launch([done, t = std::move(t)]() mutable -> Platform::Task<void> {
            co_await std::move(t);
            *done = true;
        });
        ui->Settle();
        return done.get();
    }
    void Dirty() {
        // StartDirtyTracking comes first, and the assertion makes sure the flag really took, since
        // the tests that follow would otherwise check a question or a cleared flag that was not in
        // play.
        main->Doc().StartDirtyTracking();
        main->Doc().MarkDirty();
        ASSERT_TRUE(main->Doc().IsDirty());
    }
    void OpenSettings() {
        ui->ById("menu-edit").Click();
        ui->ById("menu-settings").Click();
        // The settings window may appear after more than one render, so its footer button is taken
        // as the sign that it is there.
        ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(SettingsIds::CloseFooter).has_value(); },
                                    std::chrono::milliseconds(20000)));
        ui->Settle();
    }
    std::string SettingsMessage() {
        auto e = ui->FindById(SettingsIds::Message);
        return e ? e->Text() : std::string();
    }
    std::vector<std::shared_ptr<bool>> held_;
};

// ---- saving -----------------------------------------------------------------------------------

TEST_F(FileCommandsTest, DesktopSaveAsWritesTheChosenFileAndTakesItsStem) {
    auto& m = StartAs(true);
    m.State.model.Name = "Vase";
    Dirty();
    Choose(out / "Tall jug.kel");
    // The suggestion comes from the model's name, "Vase.kel", but the chosen file decides what
    // follows: "Tall jug.kel" loses its extension, and "Tall jug" becomes both the design name and
    // lastSavedStem.
    Run(Files().SaveProjectAs());
    ASSERT_EQ(dialogs->Asked.size(), 1u);
    EXPECT_TRUE(dialogs->Asked[0].Save);
    EXPECT_EQ(dialogs->Asked[0].SuggestedName, "Vase.kel");
    const std::string text = Read(out / "Tall jug.kel");
    auto parsed = Services::ProjectFile::Parse(text);
    ASSERT_TRUE(parsed) << parsed.Message();
    EXPECT_EQ(m.State.model.Name, "Tall jug");
    EXPECT_EQ(m.State.lastSavedStem, "Tall jug");
    EXPECT_FALSE(m.Doc().IsDirty());
    EXPECT_NE(m.State.statusText.find((out / "Tall jug.kel").string()), std::string::npos) << m.State.statusText;
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 1);
}

TEST_F(FileCommandsTest, DesktopSaveCancelledOrFailedLeavesTheOldFileAndTheDirtyFlag) {
    auto& m = StartAs(true);
    const fs::path target = out / "Keep.kel";
    Write(target, "old content");
    Dirty();
    Cancel();
    Run(Files().SaveProject());
    EXPECT_EQ(m.State.statusText, "Save cancelled.");
    EXPECT_TRUE(m.Doc().IsDirty());
    // A folder that does not exist: the write fails, the old file elsewhere is untouched.
    Choose(out / "missing" / "Keep.kel");
    // Choose queued a path in a folder that is not there. The command has to report the failure,
    // keep the design dirty and not create the folder to make the write succeed.
    Run(Files().SaveProject());
    EXPECT_NE(m.State.statusText.find("Could not save"), std::string::npos) << m.State.statusText;
    EXPECT_TRUE(m.Doc().IsDirty());
    EXPECT_EQ(Read(target), "old content");
    EXPECT_FALSE(fs::exists(out / "missing"));
}

TEST_F(FileCommandsTest, BrowserSaveUsesThePickerAndFallsBackToADownload) {
    auto& m = StartAs(false);
    m.State.model.Name = "Bowl";
    Dirty();
    // The page's picker answers with the file name it saved under. This test uses three replies: a
    // name for success, an empty string for a cancel, and a failure for a browser without a save
    // picker.
    ui->Page().On("page.saveFileAs").Returns("Picked bowl.kel");
    Run(Files().SaveProject());
    auto* call = ui->Page().LastCall("page.saveFileAs");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Args[0], "Bowl.kel");
    // The third argument tells the page whether the content is Base64: false for this text, true
    // for the STL bytes in a later test.
    EXPECT_EQ(call->Args[2], false);
    EXPECT_EQ(m.State.lastSavedStem, "Picked bowl");
    EXPECT_EQ(m.State.model.Name, "Picked bowl");
    EXPECT_FALSE(m.Doc().IsDirty());

    // Cancelled: nothing adopted.
    Dirty();
    ui->Page().On("page.saveFileAs").Returns("");
    Run(Files().SaveProject());
    EXPECT_EQ(m.State.statusText, "Save cancelled.");
    EXPECT_TRUE(m.Doc().IsDirty());

    // No save picker: a download, which says so and leaves the design unsaved.
    ui->Page().On("page.saveFileAs").Fails("this browser has no save picker", "Error");
    // A download that starts gives no name back and no proof that a file was stored, so the design
    // stays dirty and lastSavedStem keeps "Picked bowl" from the first save.
    ui->Page().On("page.downloadText").Returns(nullptr);
    Run(Files().SaveProject());
    ASSERT_TRUE(ui->Page().LastCall("page.downloadText"));
    EXPECT_EQ(ui->Page().LastCall("page.downloadText")->Args[0], "Picked bowl.kel");
    EXPECT_NE(m.State.statusText.find("downloaded"), std::string::npos) << m.State.statusText;
    EXPECT_TRUE(m.Doc().IsDirty());
    EXPECT_EQ(m.State.lastSavedStem, "Picked bowl");

    ui->Page().On("page.downloadText").Fails("blocked", "Error");
    Run(Files().SaveProject());
    EXPECT_NE(m.State.statusText.find("download failed"), std::string::npos) << m.State.statusText;
}

TEST_F(FileCommandsTest, DesktopWithoutANativeDialogUsesThePageWay) {
    auto& m = StartAs(true);
    // Unavailable is not a cancel: the command falls back to the page's save picker and adopts the
    // name which that returns.
    dialogs->Answers.push_back({Outcome::Unavailable, {}, "no window"});
    ui->Page().On("page.saveFileAs").Returns("Vessel.kel");
    Run(Files().SaveProject());
    EXPECT_EQ(ui->Page().CallCount("page.saveFileAs"), 1u);
    EXPECT_EQ(m.State.lastSavedStem, "Vessel");
}

TEST_F(FileCommandsTest, EverySuggestedAndAdoptedNameFollowsTheOneNameRule) {
    auto& m = StartAs(true);
    m.State.exportQuality = Models::MeshQuality::Low;
    // Typed design names go into the suggested Save-As, export and G-code names cleaned.
    struct Case { std::string name, suggested; };
    // In the name with the bell and escape characters, bell, escape and bracket stand in a row and
    // give one underscore, "bell_31m". The string with a NUL is built with its length of 8, as a
    // plain literal would end at the NUL.
    const Case cases[] = {
        {"../../escape", "_._escape"},
        {"a/b\\c", "a_b_c"},
        {std::string("nul\0here", 8), "nul_here"},
        {"bell\x07\x1b[31m", "bell_31m"},
        {std::string(5000, 'n'), std::string(Services::MaxFileStemBytes, 'n')},
    };
    for (const Case& c : cases) {
        m.State.model.Name = c.name;
        // Without the reset a stem kept from an earlier command could decide the suggestion
        // instead of the model's name.
        m.State.lastSavedStem.reset();
        dialogs->Asked.clear();
        Run(Files().SaveProjectAs());
        Run(Files().ExportStl());
        Run(Files().ExportGCode());
        ASSERT_EQ(dialogs->Asked.size(), 3u);
        EXPECT_EQ(dialogs->Asked[0].SuggestedName, c.suggested + ".kel");
        EXPECT_EQ(dialogs->Asked[1].SuggestedName, c.suggested + ".stl");
        EXPECT_EQ(dialogs->Asked[2].SuggestedName, c.suggested + ".gcode");
    }

    // A name chosen in the desktop dialog is cleaned before the file is written, and so is the
    // design name taken from it; a 250-byte name is saved whole.
    const std::string longStem(246, 'L');
    // The stem of 246 bytes and the four of ".kel" make 250. In the first row escape and bracket
    // give one underscore, the semicolon another and the bell a third.
    const struct { std::string chosen, written, design; } chosen[] = {
        {"esc\x1b]0;title\x07.kel", "esc_0_title_.kel", "esc_0_title_"},
        {longStem + ".kel", longStem + ".kel", longStem},
    };
    for (const auto& c : chosen) {
        Dirty();
        Choose(out / c.chosen);
        Run(Files().SaveProject());
        EXPECT_TRUE(fs::exists(out / c.written)) << m.State.statusText;
        EXPECT_FALSE(fs::exists(out / c.chosen) && c.chosen != c.written);
        EXPECT_EQ(m.State.model.Name, c.design);
        EXPECT_FALSE(m.Doc().IsDirty());
    }
    // When the cleaned name is another file already there, nothing is written over it.
    Write(out / "taken_.kel", "keep me");
    Dirty();
    // The bell turns into an underscore, which makes the target "taken_.kel", a file the user did
    // not pick in the dialog. The save must stop, name that file in the status and leave the
    // design dirty.
    Choose(out / "taken\x07.kel");
    Run(Files().SaveProject());
    EXPECT_EQ(Read(out / "taken_.kel"), "keep me");
    EXPECT_NE(m.State.statusText.find("taken_.kel"), std::string::npos) << m.State.statusText;
    EXPECT_TRUE(m.Doc().IsDirty());
    // An export to such a name is cleaned the same way.
    Choose(out / "mesh\x1b.stl");
    Run(Files().ExportStl());
    EXPECT_TRUE(fs::exists(out / "mesh_.stl")) << m.State.statusText;
    EXPECT_EQ(m.State.lastSavedStem, "mesh_");
}

TEST_F(FileCommandsTest, TheBrowsersPickerNameIsCleanedBeforeItBecomesTheDesignName) {
    auto& m = StartAs(false);
    m.State.model.Name = "../up";
    Dirty();
    // The page's answer is foreign text as well. Escape and bracket become one underscore and the
    // bell another, so "Evil_2J_ name" is left, and the status text must not carry the escape
    // character either.
    ui->Page().On("page.saveFileAs").Returns("Evil\x1b[2J\x07 name.kel");
    Run(Files().SaveProject());
    EXPECT_EQ(ui->Page().LastCall("page.saveFileAs")->Args[0], "_up.kel");
    EXPECT_EQ(m.State.model.Name, "Evil_2J_ name");
    EXPECT_EQ(m.State.lastSavedStem, "Evil_2J_ name");
    EXPECT_EQ(m.State.statusText.find('\x1b'), std::string::npos);
}

TEST_F(FileCommandsTest, OneFileDialogAtATime) {
    auto& m = StartAs(true);
    struct Held final : NativeDialogs {
        // Points to the completion source in the test, which must outlive the dialog waiting on
        // it.
        Platform::CompletionSource<FileDialogResult>* Pending = nullptr;
        int Shown = 0;
        Platform::Task<FileDialogResult> Show(FileDialogRequest) override {
            ++Shown;
            co_return co_await Pending->Wait();
        }
    };
    auto held = std::make_shared<Held>();
    // Show suspends on this gate until TrySetResult, which keeps the first dialog open while other
    // commands are tried.
    Platform::CompletionSource<FileDialogResult> gate(ui->GetDispatcher());
    held->Pending = &gate;
    // Registered after Start, the new service still takes the place of the old one, as the check
    // on Shown below proves: without that the first save would go to the other fake and Shown
    // would stay 0.
    ui->Services().Add<NativeDialogs>(held);
    OpenSettings();
    bool* first = Begin(Files().SaveProjectAs());
    ASSERT_EQ(held->Shown, 1);
    // A second save, an open, an export and the folder picker while the first dialog is open.
    Run(Files().SaveProjectAs());
    EXPECT_EQ(m.State.statusText, "A file dialog is already open; finish it first.");
    Run(Files().OpenProject());
    EXPECT_EQ(m.State.statusText, "A file dialog is already open; finish it first.");
    Run(Files().ExportGCode());
    ui->ById(SettingsIds::LibraryBrowse).Click();
    ui->Settle();
    EXPECT_EQ(m.State.statusText, "A file dialog is already open; finish it first.");
    EXPECT_EQ(held->Shown, 1);
    gate.TrySetResult(FileDialogResult{Outcome::Chosen, (out / "first.kel").string(), {}});
    ASSERT_TRUE(ui->SettleUntil([&] { return *first; }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(fs::exists(out / "first.kel"));
    // Closed again: the next one opens.
    ui->Services().Add<NativeDialogs>(dialogs);
    // The guard has to be released when a dialog ends; otherwise this save would get the message
    // about an open dialog instead of "Save cancelled."
    Cancel();
    Run(Files().SaveProjectAs());
    EXPECT_EQ(m.State.statusText, "Save cancelled.");
}

TEST_F(FileCommandsTest, InitialSaveDirectoryByExtension) {
    StartAs(true);
    // The extension chooses the folder, in either letter case: project files go to the project
    // folder, STL and G-code to the export folder, and the picture and the name without an
    // extension to the user's folder.
    Services::FileService files;
    struct Case {
        const char* name;
        Services::FolderResult folder;
    } cases[] = {{"a.kel", files.GetProjectDirectory()}, {"a.KEL", files.GetProjectDirectory()},
                 {"a.json", files.GetProjectDirectory()}, {"a.stl", files.GetExportDirectory()},
                 {"a.gcode", files.GetExportDirectory()}, {"a.png", files.GetUserDirectory()},
                 {"noextension", files.GetUserDirectory()}};
    for (const auto& c : cases) {
        ASSERT_TRUE(c.folder);
        EXPECT_EQ(Services::InitialSaveDirectory(c.name), c.folder->string()) << c.name;
    }
}

// ---- opening ----------------------------------------------------------------------------------

TEST_F(FileCommandsTest, DesktopOpenReadsTheChosenFileAndAsksFirstWhenDirty) {
    auto& m = StartAs(true);
    Services::ProjectFile::WriteOutcome text = [] {
        Models::CeramicModel saved;
        saved.Name = "From disk";
        saved.Height = 123;
        return Services::ProjectFile::Serialize(saved);
    }();
    ASSERT_TRUE(text);
    Write(out / "From disk.kel", *text);

    Dirty();
    Choose(out / "From disk.kel");
    // Cancelling at the question ends the command before a native dialog is shown. The answer
    // queued above is therefore still there, and the second attempt below uses it without a new
    // Choose.
    bool* done = Begin(Files().OpenProject());
    // Save / Discard / Cancel: Cancel keeps everything.
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::TriCancel)).has_value(); }));
    ui->ById(std::string(DialogIds::TriCancel)).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }));
    EXPECT_TRUE(dialogs->Asked.empty());
    EXPECT_NE(m.State.model.Name, "From disk");

    done = Begin(Files().OpenProject());
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::TriSecond)).has_value(); }));
    ui->ById(std::string(DialogIds::TriSecond)).Click();  // discard
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(m.State.model.Name, "From disk");
    EXPECT_EQ(m.State.model.Height, 123);
    EXPECT_EQ(m.State.lastSavedStem, "From disk");
    EXPECT_FALSE(m.Doc().IsDirty());
}

TEST_F(FileCommandsTest, BrowserOpenFromThePagePickerAndItsRefusals) {
    auto& m = StartAs(false);
    const std::string before = m.State.model.Name;
    // An empty status means that the text is not compared, as for broken JSON, where the check is
    // that the model keeps its name.
    struct Case {
        Platform::Json reply;
        std::string status;
    } cases[] = {
        {{{"ok", false}, {"cancelled", true}}, "No file chosen."},
        {{{"ok", false}, {"reason", "Too big."}}, "Too big."},
        {{{"ok", true}, {"content", ""}}, "The file could not be read."},
        {{{"ok", true}, {"name", "x.kel"}, {"content", "{ not json"}}, ""},
    };
    for (const auto& c : cases) {
        ui->Page().On("page.pickTextFile").Returns(c.reply);
        Run(Files().OpenProject());
        if (!c.status.empty()) EXPECT_EQ(m.State.statusText, c.status);
        EXPECT_EQ(m.State.model.Name, before);
    }
    Models::CeramicModel saved;
    saved.Name = "Picked";
    ui->Page().On("page.pickTextFile").Returns({{"ok", true}, {"name", "Picked.kel"}, {"content", *Services::ProjectFile::Serialize(saved)}});
    Run(Files().OpenProject());
    EXPECT_EQ(m.State.model.Name, "Picked");
    EXPECT_EQ(m.State.lastSavedStem, "Picked");
}

// Loading a design with pottery marks must turn the experimental wheel on and open a notice with
// the source's name. The rule is checked for the desktop dialog, the loader behind the page's
// picker and the library, and then the other way round: nothing is said when the wheel was already
// on, or when an import has no marks.
TEST_F(FileCommandsTest, EveryWayOfOpeningAMarkedDesignSwitchesThePotteryWheelOnAndSaysSo) {
    auto& m = StartAs(true);
    Models::CeramicModel marked;
    marked.Name = "Dimpled";
    marked.PotteryMarks.emplace_back();
    marked.PotteryMarks.back().Radius = 6;
    marked.PotteryMarks.back().Depth = 1.5;
    const std::string text = *Services::ProjectFile::Serialize(marked);
    Write(out / "Dimpled.kel", text);
    // The library holds the same design.
    m.State.model = marked;
    Run(Files().SaveToLibrary());
    ASSERT_EQ(m.State.libraryEntries.size(), 1u) << m.State.statusText;
    const auto entry = m.State.libraryEntries.front();

    struct Way {
        const char* name;
        const char* source;  // what the notice names
        std::function<void()> open;
    } ways[] = {
        {"File > Open in the window", "Dimpled.kel", [&] {
             Choose(out / "Dimpled.kel");
             Run(Files().OpenProject());
         }},
        // The page's picker hands the text to this loader.
        {"File > Open in the browser", "Dimpled.kel", [&] {
             // The lambda takes what it needs as parameters, because these are kept in the
             // coroutine's frame, while captures stay in the closure object.
             Run([](FileCommands& f, std::string t) -> Platform::Task<void> {
                 co_await f.LoadProjectFromText(std::move(t), "Dimpled.kel");
             }(Files(), text));
         }},
        {"the library", "Dimpled", [&] {
             bool* done = Begin(Files().LoadFromLibrary(entry));
             ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::ConfirmOk)).has_value(); }));
             ui->ById(std::string(DialogIds::ConfirmOk)).Click();
             ASSERT_TRUE(ui->SettleUntil([&] { return *done; }, std::chrono::milliseconds(20000)));
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way starts from a switched-off wheel, a blank model and no notice; a value left by
        // the way before would let a broken one pass.
        Settings().SetExperimentalPotteryWheel(false);
        m.State.model = Models::CeramicModel{};
        m.State.dialogs.infoVisible = false;
        way.open();
        ASSERT_EQ(m.State.model.PotteryMarks.size(), 1u) << m.State.statusText;
        EXPECT_TRUE(Settings().ExperimentalPotteryWheel());
        ASSERT_TRUE(m.State.dialogs.infoVisible);
        EXPECT_NE(m.State.dialogs.infoBody.find(way.source), std::string::npos) << m.State.dialogs.infoBody;
        EXPECT_NE(m.State.dialogs.infoBody.find("the pottery wheel"), std::string::npos) << m.State.dialogs.infoBody;
        // With the wheel on already, opening it again says nothing.
        m.State.dialogs.infoVisible = false;
        // The wheel is on from the first open, and infoVisible was cleared, so a notice now could
        // come only from this second load.
        way.open();
        EXPECT_FALSE(m.State.dialogs.infoVisible);
    }
    // A foreign project carries no marks: the switch stays as it was.
    Settings().SetExperimentalPotteryWheel(false);
    EXPECT_TRUE(Files().ApplyVantrelText("Old pot.vantrel", "{}"));
    EXPECT_TRUE(m.State.model.PotteryMarks.empty());
    EXPECT_FALSE(Settings().ExperimentalPotteryWheel());
    EXPECT_FALSE(m.State.dialogs.infoVisible);
}

// ---- export -----------------------------------------------------------------------------------

TEST_F(FileCommandsTest, DesktopStlExportWritesTheMeshNamedAfterTheStem) {
    auto& m = StartAs(true);
    m.State.model.Name = "Cup";
    m.State.exportQuality = Models::MeshQuality::Low;
    Choose(out / "Other name.stl");
    Run(Files().ExportStl());
    const std::string bytes = Read(out / "Other name.stl");
    // A binary STL starts with an 80-byte header and a 4-byte triangle count, so a file of 84
    // bytes or less holds no triangle.
    ASSERT_GT(bytes.size(), 84u) << m.State.statusText;
    auto mesh = Services::StlFile::ParseStl(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(mesh);
    EXPECT_GT(mesh->Indices.size(), 0u);
    // The header names the design as it was called before the export, "Cup", while lastSavedStem
    // follows the chosen file.
    EXPECT_NE(bytes.substr(0, 80).find("Cup"), std::string::npos);
    EXPECT_EQ(m.State.lastSavedStem, "Other name");
    EXPECT_FALSE(m.State.overlays.exportBusy);
    EXPECT_NE(m.State.statusText.find("triangles"), std::string::npos) << m.State.statusText;
}

TEST_F(FileCommandsTest, ExportCancelFailureAndASecondExportWhileOneRuns) {
    auto& m = StartAs(true);
    m.State.exportQuality = Models::MeshQuality::Low;
    Cancel();
    Run(Files().ExportObj());
    EXPECT_EQ(m.State.statusText, "Save cancelled.");
    // A target whose folder is missing: the export fails, nothing is left.
    Choose(out / "gone" / "x.obj");
    // The missing folder makes the write fail after the dialog has been answered. exportBusy must
    // be cleared on this path too, or the busy overlay would stay up.
    Run(Files().ExportObj());
    EXPECT_NE(m.State.statusText.find("export failed"), std::string::npos) << m.State.statusText;
    EXPECT_FALSE(m.State.overlays.exportBusy);
    EXPECT_FALSE(fs::exists(out / "gone"));

    // The first export waits at its dialog: a second one is refused.
    struct Held final : NativeDialogs {
        Platform::CompletionSource<FileDialogResult>* Pending = nullptr;
        Platform::Task<FileDialogResult> Show(FileDialogRequest) override { co_return co_await Pending->Wait(); }
    };
    auto held = std::make_shared<Held>();
    Platform::CompletionSource<FileDialogResult> gate(ui->GetDispatcher());
    held->Pending = &gate;
    ui->Services().Add<NativeDialogs>(held);
    bool* first = Begin(Files().ExportObj());
    // ExportRunning is already true while the export waits at its dialog, before a file is
    // written, so a second export is refused by that rule and not by the one for file dialogs.
    EXPECT_TRUE(Files().ExportRunning());
    Run(Files().ExportStl());
    EXPECT_EQ(m.State.statusText, "An export is already running; wait until it has finished.");
    gate.TrySetResult(FileDialogResult{Outcome::Chosen, (out / "first.obj").string(), {}});
    ASSERT_TRUE(ui->SettleUntil([&] { return *first; }, std::chrono::milliseconds(20000)));
    EXPECT_TRUE(fs::exists(out / "first.obj"));
    EXPECT_FALSE(Files().ExportRunning());
}

TEST_F(FileCommandsTest, BrowserStlExportHandsBase64ToThePickerAndBytesToTheDownload) {
    auto& m = StartAs(false);
    m.State.exportQuality = Models::MeshQuality::Low;
    ui->Page().On("page.saveFileAs").Returns("Vessel.stl");
    Run(Files().ExportStl());
    auto* call = ui->Page().LastCall("page.saveFileAs");
    ASSERT_TRUE(call);
    EXPECT_EQ(call->Args[2], true);
    // The picker gets the bytes as Base64 text; decoding them must give a readable STL. The
    // download call below takes over when the picker fails.
    auto bytes = DecodeBase64(call->Args[1].get<std::string>());
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(Services::StlFile::ParseStl(*bytes));
    EXPECT_NE(m.State.statusText.find("triangles"), std::string::npos) << m.State.statusText;

    ui->Page().On("page.saveFileAs").Fails("no picker", "Error");
    ui->Page().On("page.downloadBytes").Returns(nullptr);
    Run(Files().ExportStl());
    EXPECT_EQ(ui->Page().CallCount("page.downloadBytes"), 1u);
    EXPECT_NE(m.State.statusText.find("downloaded"), std::string::npos) << m.State.statusText;
}

TEST_F(FileCommandsTest, GCodeExportOnBothPlatforms) {
    auto& m = StartAs(true);
    Choose(out / "print.gcode");
    Run(Files().ExportGCode());
    // G1 is the linear move of G-code, so finding it shows that the file has tool paths and not
    // just a header.
    EXPECT_NE(Read(out / "print.gcode").find("G1"), std::string::npos) << m.State.statusText;
    EXPECT_EQ(m.State.lastSavedStem, "print");
}

// The G-code is the side profile's rings: a design with more asks first, naming what is left out.
TEST_F(FileCommandsTest, GCodeOfADesignWithMoreThanItsProfileAsksFirst) {
    auto& m = StartAs(true);
    using Change = std::function<void(Models::CeramicModel&)>;
    const Change texture = [](Models::CeramicModel& d) {
        d.Texture.emplace();
        d.Texture->Dimension = Models::TextureDimension::TwoDimensional;
        d.Texture->Type2D = static_cast<Models::Texture2DType>(1);
    };
    const Change marks = [](Models::CeramicModel& d) { d.PotteryMarks.emplace_back(); };
    struct Case {
        const char* name;
        Change change;
        // One left-out part is followed by "is" and "print it", two are joined with "and" and
        // followed by "are" and "print them"; the texts differ in length because a part of the
        // question is enough for the search.
        const char* leftOut;  // as the question names it
    } cases[] = {
        {"texture", texture, "the texture is not in it. Export an STL for a slicer to print it."},
        {"effect", [](Models::CeramicModel& d) {
             d.SurfaceEffect.emplace();
             d.SurfaceEffect->Type = Models::SurfaceEffectType::Voronoi;
         }, "the surface effect is not in it"},
        {"marks", marks, "the pottery marks is not in it"},
        {"loft", [](Models::CeramicModel& d) {
             d.Mode = Models::ModelingMode::Loft;
             d.DrawnLayers.resize(2);
         }, "the loft layers is not in it"},
        {"oval", [](Models::CeramicModel& d) { d.ScaleZ = 1.3; }, "the oval of Scale Z is not in it"},
        {"texture and marks", [&](Models::CeramicModel& d) { texture(d); marks(d); },
         "the texture and the pottery marks are not in it. Export an STL for a slicer to print them."},
    };
    // Each round starts again from this copy, so a change from the case before cannot show up in
    // the next question.
    const Models::CeramicModel plain = m.State.model;
    // Numbers the files and moves on after a written one. The first refused round therefore looks
    // for print-0, which must not exist, and the accepted round writes print-0; the next case uses
    // print-1.
    int written = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool go : {false, true}) {
            m.State.model = plain;
            c.change(m.State.model);
            const fs::path file = out / ("print-" + std::to_string(written) + ".gcode");
            // The question comes before the save dialog, so a refused round does not take an
            // answer from the queue; the empty queue at the end confirms that the queued ones were
            // used.
            if (go) Choose(file);
            bool* done = Begin(Files().ExportGCode());
            ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::ConfirmOk)).has_value(); }));
            const std::string question = ui->ById(std::string(DialogIds::Confirm)).Text();
            EXPECT_NE(question.find("The G-code follows the side profile only: "), std::string::npos) << question;
            EXPECT_NE(question.find(c.leftOut), std::string::npos) << question;
            EXPECT_EQ(ui->ById(std::string(DialogIds::ConfirmOk)).Text(), "Export");
            EXPECT_EQ(ui->ById(std::string(DialogIds::ConfirmCancel)).Text(), "Cancel");
            ui->ById(std::string(go ? DialogIds::ConfirmOk : DialogIds::ConfirmCancel)).Click();
            ASSERT_TRUE(ui->SettleUntil([&] { return *done; }, std::chrono::milliseconds(20000)));
            EXPECT_EQ(fs::exists(file), go) << m.State.statusText;
            if (go) {
                EXPECT_NE(Read(file).find("G1"), std::string::npos);
                ++written;
            } else {
                EXPECT_EQ(m.State.statusText, "G-code export cancelled.");
            }
        }
    }
    EXPECT_TRUE(dialogs->Answers.empty());
}

// ---- reference mesh -----------------------------------------------------------------------------

std::string TetraStl() {
    // Four corners and four triangles with three indices each. As binary STL that is 84 bytes plus
    // 4 times 50, the 284 given as the size when this mesh is loaded.
    std::vector<double> p = {0, 0, 0, 10, 0, 0, 0, 10, 0, 0, 0, 10};
    std::vector<uint32_t> i = {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3};
    return EncodeBase64(*Services::StlFile::BuildStlBinary(p, i, "t"));
}

TEST_F(FileCommandsTest, ReferenceMeshChecksAndLoads) {
    auto& m = StartAs(false);
    struct Case {
        std::string name, content;
        // The size is handed over separately from the content: the 80 MiB row has a small content
        // and is refused for its size, one byte above 80 * 1024 * 1024 = 83886080.
        int64_t size;
        std::string statusPart;
    } refused[] = {
        {"  ", TetraStl(), 10, "No file was given"},
        {"model.ply", TetraStl(), 10, "only STL and OBJ"},
        {"big.stl", TetraStl(), 83886081, "80 MiB"},
        {"short.stl", EncodeBase64(std::vector<uint8_t>(60, 'a')), 60, "too few"},
        {"damaged.stl", "@@@@", 4, "damaged"},
        {"flat.obj", EncodeBase64(std::vector<uint8_t>{'v', ' ', '1', ' ', '2', ' ', '3', '\n'}), 8, "no usable triangles"},
    };
    // The last three contents fail for different reasons: 60 bytes are less than an STL's 84, @ is
    // not a Base64 character, and the OBJ has one vertex and no face. After each refusal no
    // reference may be loaded.
    for (const auto& c : refused) {
        Run(main->Reference().ProcessPickedMesh(c.name, c.content, c.size));
        EXPECT_NE(m.State.statusText.find(c.statusPart), std::string::npos) << c.name << ": " << m.State.statusText;
        EXPECT_FALSE(m.State.reference.loaded) << c.name;
    }
    // Opacity and visibility belong to the user's view and must be sent to the viewer again for
    // the new mesh, while the old offset must go back to 0.
    m.State.reference.opacity = 0.6;
    m.State.reference.visible = false;
    m.State.reference.offsetX = 5;
    Run(main->Reference().ProcessPickedMesh("MODEL.STL", TetraStl(), 284));
    EXPECT_TRUE(m.State.reference.loaded) << m.State.statusText;
    EXPECT_EQ(m.State.reference.triangleCount, 4);
    EXPECT_EQ(m.State.reference.offsetX, 0);
    EXPECT_EQ(ui->Page().LastCall("viewer.setReferenceVisible")->Args[0], false);
    EXPECT_EQ(ui->Page().LastCall("viewer.setReferenceOpacity")->Args[0], 0.6);
    EXPECT_EQ(ui->ById(Components::Layout::ReferenceIds::Name).Text(), "MODEL.STL");

    // Centre and floor (the writer turned the axes, so the box is read back from the state).
    m.State.reference.scale = 2;
    Run(main->Reference().TemplateCenter());
    EXPECT_EQ(m.State.reference.offsetX, -(m.State.reference.minX + m.State.reference.maxX) / 2);
    EXPECT_EQ(m.State.reference.offsetZ, -(m.State.reference.minZ + m.State.reference.maxZ) / 2);
    Run(main->Reference().TemplateSnapToFloor());
    EXPECT_EQ(m.State.reference.offsetY, -m.State.reference.minY * 2);
    Run(main->Reference().ClearTemplate());
    EXPECT_FALSE(m.State.reference.loaded);
    EXPECT_EQ(m.State.reference.scale, 2);  // the transform is kept
    // With the earlier calls forgotten, a count of 0 shows that centring without a loaded mesh
    // sends no transform to the viewer.
    ui->Page().ClearCalls();
    Run(main->Reference().TemplateCenter());
    EXPECT_EQ(ui->Page().CallCount("viewer.setReferenceTransform"), 0u);
}

TEST_F(FileCommandsTest, OurOwnStlExportComesBackAsAReferenceThatCoincidesWithTheVessel) {
    auto& m = StartAs(true);
    m.State.exportQuality = Models::MeshQuality::Low;
    m.State.model.ScaleX = 1.3;  // an oval, so a turn about the axis would show as well
    Choose(out / "vessel.stl");
    Run(Files().ExportStl());
    const std::string bytes = Read(out / "vessel.stl");
    ASSERT_GT(bytes.size(), 84u) << m.State.statusText;
    // The exported bytes go back in through the reference loader, so a turn of the axes on the way
    // out has to be undone on the way in.
    Run(main->Reference().ProcessPickedMesh("vessel.stl", EncodeBase64(std::span<const uint8_t>(
        reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())), int64_t(bytes.size())));
    ASSERT_TRUE(m.State.reference.loaded) << m.State.statusText;

    // The vessel's own box, in the viewer's Y-up frame.
    const auto mesh = Services::ModelingService().GenerateRevolutionMeshWithOuter(m.State.model, Models::MeshQuality::Low, false);
    // The start values lie far outside the mesh, so the first vertex replaces them. Vertices is a
    // flat list of x, y, z, which is why the loop steps by 3 and stops when a full triple no
    // longer fits.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (size_t i = 0; i + 2 < mesh.Vertices.size(); i += 3)
        for (int a = 0; a < 3; ++a) lo[a] = std::min(lo[a], mesh.Vertices[i + a]), hi[a] = std::max(hi[a], mesh.Vertices[i + a]);
    const double shownLo[3] = {m.State.reference.minX, m.State.reference.minY, m.State.reference.minZ};
    const double shownHi[3] = {m.State.reference.maxX, m.State.reference.maxY, m.State.reference.maxZ};
    for (int a = 0; a < 3; ++a) {
        // STL stores 32-bit floats while the box here is held in doubles, so the two agree within
        // 1e-3 and not exactly.
        EXPECT_NEAR(shownLo[a], lo[a], 1e-3) << "axis " << a;
        EXPECT_NEAR(shownHi[a], hi[a], 1e-3) << "axis " << a;
    }
    EXPECT_NEAR(m.State.reference.minY, 0, 1e-3) << "standing on the plate";
    // Offset and rotation of 0 show that the match comes from the loaded mesh itself, not from a
    // transform that moved it into place.
    EXPECT_EQ(m.State.reference.offsetX, 0);
    EXPECT_EQ(m.State.reference.rotationX, 0);
}

// ---- library ----------------------------------------------------------------------------------

TEST_F(FileCommandsTest, LibrarySaveWithANameCollisionAsksAndOverwritesOrRenames) {
    auto& m = StartAs(false);
    m.State.model.Name = "Jar";
    Run(Files().SaveToLibrary());
    ASSERT_TRUE(m.State.activeLibraryEntry) << m.State.statusText;
    ASSERT_EQ(m.State.libraryEntries.size(), 1u);
    // Library names are compared without regard to case, so "JAR" finds "Jar"; the suggestion adds
    // a number in brackets, here 2 for the second of that name.
    EXPECT_TRUE(Files().LibraryEntryExists("JAR"));
    EXPECT_EQ(Files().SuggestUniqueLibraryName("Jar"), "Jar (2)");

    // Not from the library any more, same name: the name-exists question; another name.
    m.State.activeLibraryEntry.reset();
    bool* done = Begin(Files().SaveToLibrary());
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::TriSecond)).has_value(); }));
    ui->ById(std::string(DialogIds::TriSecond)).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::PromptOk)).has_value(); }));
    ui->ById(std::string(DialogIds::PromptOk)).Click();  // the proposed "Jar (2)"
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(m.State.model.Name, "Jar (2)");
    EXPECT_EQ(m.State.libraryEntries.size(), 2u);

    // Removing asks first; cancel keeps the entry.
    auto entry = m.State.libraryEntries.front();
    done = Begin(Files().RemoveFromLibrary(entry));
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::ConfirmCancel)).has_value(); }));
    ui->ById(std::string(DialogIds::ConfirmCancel)).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }));
    EXPECT_EQ(m.State.libraryEntries.size(), 2u);
    done = Begin(Files().RemoveFromLibrary(entry));
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::ConfirmOk)).has_value(); }));
    ui->ById(std::string(DialogIds::ConfirmOk)).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }));
    EXPECT_EQ(m.State.libraryEntries.size(), 1u);
}

// Walks the library folder setting through refused answers and two accepted ones. The entry saved
// at the start is the probe: a count of 1 means that the library still lists the first folder, 0
// that it has moved to the new one.
TEST_F(FileCommandsTest, BrowseInTheWindowStoresAUsableFolderAndRefusesTheRest) {
    auto& m = StartAs(true);
    auto& settings = Settings();
    const std::chrono::milliseconds slow(20000);
    Run(Files().SaveToLibrary());
    ASSERT_EQ(m.State.libraryEntries.size(), 1u) << m.State.statusText;
    const std::string start = settings.LibraryFolderPath();
    const fs::path mine = home / "Picked pots";
    fs::create_directories(mine);
    OpenSettings();
    ASSERT_FALSE(ui->ById(SettingsIds::LibraryBrowse).Disabled());
    EXPECT_EQ(ui->ById(SettingsIds::LibraryBrowse).Attribute("title"), "Choose the library folder");

    // What the picker answers, and the message that follows (empty: none); the folder stays.
    struct Case {
        FileDialogResult answer;
        std::string message;
    } refused[] = {
        {{Outcome::Cancelled, {}, {}}, ""},
        {{Outcome::Chosen, (home / "missing").string(), {}}, (home / "missing").string()},
        {{Outcome::Chosen, agreement.string(), {}}, agreement.string()},
        {{Outcome::Unavailable, {}, "the chosen file has no local path"}, "The folder picker failed: the chosen file has no local path"},
    };
    for (const auto& c : refused) {
        const std::string status = m.State.statusText;
        // Taken before the click, because the wait below must see a new request; Asked keeps
        // growing over the loop.
        const size_t asked = dialogs->Asked.size();
        dialogs->Answers.push_back(c.answer);
        ui->ById(SettingsIds::LibraryBrowse).Click();
        // The picker's answer comes back through the event loop; a loaded machine needs more than one settle.
        ASSERT_TRUE(ui->SettleUntil([&] {
            // Three signs together: the picker was asked again, it has taken its answer, and the
            // expected message is visible. For the cancelled case, which has no message, the extra
            // Settle lets the command finish before the checks.
            return dialogs->Asked.size() > asked && dialogs->Answers.empty() &&
                   (c.message.empty() || SettingsMessage().find(c.message) != std::string::npos);
        }, slow)) << SettingsMessage();
        ui->Settle();
        EXPECT_TRUE(dialogs->Asked.back().Folder);
        EXPECT_FALSE(dialogs->Asked.back().Save);
        EXPECT_EQ(dialogs->Asked.back().StartFolder, start);
        EXPECT_EQ(settings.LibraryFolderPath(), start) << c.answer.Path;
        EXPECT_EQ(ui->ById(SettingsIds::LibraryFolder).Attribute("value"), start);
        EXPECT_EQ(m.State.libraryEntries.size(), 1u);
        if (c.message.empty()) {
            // The cancelled case stands first, before a refusal could leave a message behind; the
            // status must be as it was.
            EXPECT_EQ(SettingsMessage(), "");
            EXPECT_EQ(m.State.statusText, status);
        } else {
            EXPECT_NE(SettingsMessage().find(c.message), std::string::npos) << SettingsMessage();
            EXPECT_EQ(ui->ById(SettingsIds::Message).Attribute("class"), "settings-status settings-status-error");
            EXPECT_EQ(m.State.statusText, SettingsMessage());
        }
    }

    Choose(mine);
    ui->ById(SettingsIds::LibraryBrowse).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return m.State.statusText == "Library folder: " + mine.string(); }, slow)) << m.State.statusText;
    EXPECT_EQ(settings.LibraryFolderPath(), mine.string());
    EXPECT_EQ(ui->ById(SettingsIds::LibraryFolder).Attribute("value"), mine.string());
    EXPECT_EQ(SettingsMessage(), "");
    // The new path must be in the settings file as well, or it would be lost at the next start.
    EXPECT_NE(Read(SettingsFile()).find(mine.string()), std::string::npos) << Read(SettingsFile());
    EXPECT_TRUE(m.State.libraryEntries.empty()) << "the library lists the new folder";

    // The library tab's button is the same picker.
    ui->ById(SettingsIds::CloseFooter).Click();
    ui->ById(SideIds::TabId(SideIds::LibraryTab)).Click();
    ui->Settle();
    EXPECT_EQ(ui->ById(LibraryIds::Browse).Attribute("title"), "Choose the library folder");
    // Going back to the first folder brings the saved entry into view again, which shows that the
    // change of folder did not move or delete it.
    Choose(start);
    ui->ById(LibraryIds::Browse).Click();
    // The status follows the listing: wait for both, as the command ends.
    ASSERT_TRUE(ui->SettleUntil([&] {
        return m.State.libraryEntries.size() == 1u && m.State.statusText == "Library folder: " + start;
    }, slow)) << m.State.statusText;
    EXPECT_EQ(settings.LibraryFolderPath(), start);
    EXPECT_EQ(ui->ById(LibraryIds::Folder).Attribute("value"), start);
}

// The typed field of the library tab: refused paths leave setting and list alone, an accepted one
// is trimmed, stored and listed, and the reset leads back to the folder the test began with.
TEST_F(FileCommandsTest, TheLibraryTabsFolderFieldTakesAnExistingFolderAndResetsToTheDefault) {
    auto& m = StartAs(false);
    auto& settings = Settings();
    Run(Files().SaveToLibrary());
    const std::string start = settings.LibraryFolderPath();
    const fs::path mine = home / "Other pots";
    fs::create_directories(mine);
    ui->ById(SideIds::TabId(SideIds::LibraryTab)).Click();
    ui->Settle();
    ASSERT_EQ(m.State.libraryEntries.size(), 1u) << m.State.statusText;
    EXPECT_EQ(ui->ById(LibraryIds::Folder).Attribute("value"), start);

    // The same check as the settings' field: a relative, missing or file path is refused.
    for (const std::string bad : {std::string("relative/pots"), (home / "missing").string(), agreement.string()}) {
        ui->ById(LibraryIds::Folder).Change(bad);
        ui->Settle();
        EXPECT_EQ(settings.LibraryFolderPath(), start) << bad;
        EXPECT_EQ(m.State.statusText, "This folder cannot be used; give the full path of an existing folder: " + bad);
        EXPECT_EQ(m.State.libraryEntries.size(), 1u) << bad;
    }
    // Blanks around the path are dropped: the setting and the field hold the bare path afterwards.
    ui->ById(LibraryIds::Folder).Change("  " + mine.string() + " ");
    ASSERT_TRUE(ui->SettleUntil([&] {
        return m.State.libraryEntries.empty() && m.State.statusText == "Library folder: " + mine.string();
    })) << m.State.statusText;
    EXPECT_EQ(settings.LibraryFolderPath(), mine.string());
    EXPECT_EQ(ui->ById(LibraryIds::Folder).Attribute("value"), mine.string());

    ASSERT_TRUE(ui->FindById(LibraryIds::Reset));
    EXPECT_EQ(ui->ById(LibraryIds::Reset).Attribute("aria-label"), "Use the default folder");
    ui->ById(LibraryIds::Reset).Click();
    ASSERT_TRUE(ui->SettleUntil([&] {
        return m.State.libraryEntries.size() == 1u && m.State.statusText == "Library folder reset to " + start;
    })) << m.State.statusText;
    EXPECT_EQ(settings.LibraryFolderPath(), start);
    EXPECT_EQ(ui->ById(LibraryIds::Folder).Attribute("value"), start);
}

// A browser does not give a page the real path of a folder, so both Browse buttons explain this
// instead of opening a picker. In the settings the reason shows as the window's message, in the
// library tab as the status text.
TEST_F(FileCommandsTest, BrowseInTheBrowserKeepsTheTypedFolderAndSaysWhy) {
    auto& m = StartAs(false);
    const std::string start = Settings().LibraryFolderPath();
    const std::string why = "The browser cannot tell Kelmora a folder’s path: type the folder’s full path in the settings’ Folder field.";
    OpenSettings();
    EXPECT_EQ(ui->ById(SettingsIds::LibraryBrowse).Attribute("title"), why);
    ui->ById(SettingsIds::LibraryBrowse).Click();
    ui->Settle();
    EXPECT_EQ(SettingsMessage(), why);
    EXPECT_EQ(ui->ById(SettingsIds::LibraryFolder).Attribute("value"), start);
    ui->ById(SettingsIds::CloseFooter).Click();
    ui->ById(SideIds::TabId(SideIds::LibraryTab)).Click();
    ui->Settle();
    // The first click may already have put the same sentence in the status, so it is cleared to
    // prove that the second button sets it. This runs through OnUi, as it changes state that the
    // layout renders.
    ui->OnUi([&] { m.State.statusText.clear(); });
    EXPECT_EQ(ui->ById(LibraryIds::Browse).Attribute("title"), why);
    ui->ById(LibraryIds::Browse).Click();
    ui->Settle();
    EXPECT_EQ(m.State.statusText, why);
    EXPECT_TRUE(dialogs->Asked.empty()) << "no native dialog in the browser";
    EXPECT_EQ(Settings().LibraryFolderPath(), start);
}

// ---- foreign import ---------------------------------------------------------------------------

TEST_F(FileCommandsTest, ForeignImportKeepsPrintSettingsReportsWarningsAndRefusesArrays) {
    auto& m = StartAs(false);
    // The import replaces the design but keeps the print settings of the current one; 2.5 is put
    // in first and must be there after it.
    m.State.model.PrintSimulation.LayerHeight = 2.5;
    const double sim = 2.5;
    // A list is valid JSON but not a project, so it is refused and the name "list" is not adopted
    // from the file.
    EXPECT_FALSE(Files().ApplyVantrelText("list.vantrel", "[1, 2]"));
    EXPECT_NE(m.State.model.Name, "list");
    EXPECT_TRUE(Files().ApplyVantrelText("Old pot.vantrel", "{}"));
    EXPECT_EQ(m.State.lastSavedStem, "Old pot");
    EXPECT_EQ(m.State.model.PrintSimulation.LayerHeight, sim);
    EXPECT_GE(m.State.model.RevolutionProfile.size(), 2u);
    EXPECT_TRUE(m.State.model.Texture.has_value());
    EXPECT_NE(m.State.statusText.find("Old pot.vantrel"), std::string::npos) << m.State.statusText;
}

// Whichever way a design comes in, the texture tab shows its dimension and no starter stays lit.
TEST_F(FileCommandsTest, EveryWayInShowsTheDesignsTextureDimension) {
    auto& m = StartAs(false);
    // Puts the tab and the lit starter into a state that no loaded design here has, so expectShown
    // passes only if the load has updated them.
    auto staleTabs = [&] {
        m.State.textureTab = "1d";
        m.State.activeProfileTemplate = "Goblet";
    };
    auto expectShown = [&](const char* way) {
        SCOPED_TRACE(way);
        EXPECT_EQ(m.State.textureTab, "2d");
        EXPECT_FALSE(m.State.activeProfileTemplate.has_value());
    };

    staleTabs();
    ASSERT_TRUE(Files().ApplyVantrelText("Old.vantrel", R"({"shapeDesign": {"textureKind": 2, "pattern2D": 3}})"));
    expectShown("foreign import");

    Models::CeramicModel saved;
    saved.Name = "Honeycomb";
    saved.Texture.emplace();
    saved.Texture->Dimension = Models::TextureDimension::TwoDimensional;
    saved.Texture->Type2D = static_cast<Models::Texture2DType>(3);
    ui->Page().On("page.pickTextFile").Returns({{"ok", true}, {"name", "Honeycomb.kel"}, {"content", *Services::ProjectFile::Serialize(saved)}});
    staleTabs();
    Run(Files().OpenProject());
    ASSERT_EQ(m.State.model.Name, "Honeycomb") << m.State.statusText;
    expectShown("open");

    Run(Files().SaveToLibrary());
    ASSERT_EQ(m.State.libraryEntries.size(), 1u) << m.State.statusText;
    staleTabs();
    bool* done = Begin(Files().LoadFromLibrary(m.State.libraryEntries.front()));
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->FindById(std::string(DialogIds::ConfirmOk)).has_value(); }));
    ui->ById(std::string(DialogIds::ConfirmOk)).Click();
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }, std::chrono::milliseconds(20000)));
    expectShown("library");
}

// ---- profile from an image -----------------------------------------------------------------------

TEST_F(FileCommandsTest, ImageProfileClampsBoundsAndUndoes) {
    auto& m = StartAs(false);
    m.State.model.Height = 120;
    const auto before = m.State.model.RevolutionProfile.size();
    const double diameter = m.State.model.Diameter;
    // The first point lies outside the range from 0 to 1 and is clamped, from 1.2 to 1 and from
    // -0.1 to 0. The aspect 0.05 times the height 120 would be 6, but the diameter stops at 10.
    ui->Page().On("page.extractContour").Returns({{"ok", true}, {"aspect", 0.05},
        {"points", {{{"x", 1.2}, {"y", -0.1}}, {{"x", 0.5}, {"y", 0.5}}, {{"x", 0.4}, {"y", 1}}}}});
    Run(Files().ProcessIntelligentImageDataUrl("data:image/png;base64,AAAA", "pot.png"));
    ASSERT_EQ(m.State.model.RevolutionProfile.size(), 3u) << m.State.imageStatus.value_or("");
    EXPECT_EQ(m.State.model.RevolutionProfile[0].X, 1);
    EXPECT_EQ(m.State.model.RevolutionProfile[0].Y, 0);
    EXPECT_EQ(m.State.model.Diameter, 10);
    EXPECT_FALSE(m.State.imageStatusIsError);
    Run([&]() -> Platform::Task<void> { co_await Files().UndoImageProfile(); }());
    EXPECT_EQ(m.State.model.RevolutionProfile.size(), before);
    EXPECT_EQ(m.State.model.Diameter, diameter);

    // Two points, or too many, or an absurd aspect: refused, the model stays.
    ui->Page().On("page.extractContour").Returns({{"ok", true}, {"aspect", 1}, {"points", {{{"x", 1}, {"y", 0}}, {{"x", 1}, {"y", 1}}}}, {"reason", "Too few."}});
    // The reply says ok, yet two points are not enough for a profile; the page's own reason is
    // shown.
    Run(Files().ProcessIntelligentImageDataUrl("data:image/png;base64,AAAA", "pot.png"));
    EXPECT_TRUE(m.State.imageStatusIsError);
    EXPECT_EQ(m.State.imageStatus, "Too few.");
    Platform::Json many = Platform::Json::array();
    // 600 points, y running from 0 to just under 1: each one is in range, so the number alone is
    // the ground for refusal.
    for (int i = 0; i < 600; ++i) many.push_back({{"x", 0.5}, {"y", i / 600.0}});
    ui->Page().On("page.extractContour").Returns({{"ok", true}, {"aspect", 1}, {"points", many}});
    Run(Files().ProcessIntelligentImageDataUrl("data:image/png;base64,AAAA", "pot.png"));
    EXPECT_TRUE(m.State.imageStatusIsError);
    EXPECT_EQ(m.State.model.RevolutionProfile.size(), before);
}

TEST_F(FileCommandsTest, ImageProfileShowsItsProgressUntilThePageAnswers) {
    auto& m = StartAs(false);
    // The image controls are rendered in the image mode, so the mode is set on the UI thread and a
    // render is requested before they are looked up.
    ui->OnUi([&] {
        m.State.model.Mode = Models::ModelingMode::ImageBased;
        m.StateHasChanged();
    });
    ui->Settle();
    ASSERT_FALSE(ui->ById(SideIds::ImagePick).Disabled());
    // The page keeps this call open until the test ends it, so the state in the middle of a trace
    // can be checked. HeldCount tells when the command has really reached the page.
    ui->Page().On("page.extractContour").Holds();
    bool* done = Begin(Files().ProcessIntelligentImageDataUrl("data:image/png;base64,AAAA", "pot.png"));
    ASSERT_TRUE(ui->SettleUntil([&] { return ui->Page().HeldCount("page.extractContour") == 1; }));
    ui->Settle();
    // While the page traces: the status says so, the page's bar shows, one picture at a time.
    EXPECT_EQ(ui->ById(SideIds::ImageStatus).Text(), "Tracing the outline of pot.png…");
    auto bar = ui->ById(SideIds::ImageProgress);
    EXPECT_TRUE(bar.Attribute("data-kel-preserve").has_value()) << "the renders leave the page's value alone";
    EXPECT_TRUE(ui->ById(SideIds::ImagePick).Disabled());

    // A failed trace ends the wait as well as a good one.
    ASSERT_TRUE(ui->Page().Fail("page.extractContour", "the worker stopped"));
    // The failure travels through the same wait as an answer, so the command must end, remove the
    // progress bar, free the button and keep the error in its status.
    ASSERT_TRUE(ui->SettleUntil([&] { return *done; }));
    EXPECT_FALSE(ui->FindById(SideIds::ImageProgress));
    EXPECT_FALSE(ui->ById(SideIds::ImagePick).Disabled());
    EXPECT_TRUE(m.State.imageStatusIsError);
    EXPECT_NE(ui->ById(SideIds::ImageStatus).Text().find("the worker stopped"), std::string::npos);

    ui->Page().On("page.extractContour").Returns({{"ok", true}, {"aspect", 0.5},
        {"points", {{{"x", 0.4}, {"y", 0}}, {{"x", 0.6}, {"y", 0.5}}, {{"x", 0.5}, {"y", 1}}}}});
    Run(Files().ProcessIntelligentImageDataUrl("data:image/png;base64,AAAA", "pot.png"));
    ui->Settle();
    EXPECT_FALSE(ui->FindById(SideIds::ImageProgress));
    EXPECT_EQ(ui->ById(SideIds::ImageStatus).Text(), "Profile traced from pot.png: 3 points.");
}

TEST(ImageDataUrl, IsRebuiltFromTheDecodedBytesWithTheTypeOfTheExtension) {
    using Services::RebuildImageDataUrl;
    const std::string png = EncodeBase64(std::vector<uint8_t>{1, 2, 3});
    // The type in front is not believed: text/html goes in, and image/png comes out because the
    // name ends in .PNG, in either letter case.
    auto r = RebuildImageDataUrl("data:text/html;base64," + png, "a.PNG");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, "data:image/png;base64," + png);
    // Refused for bad Base64, for a header without the ;base64 mark and for an extension that is
    // not taken, in this order.
    EXPECT_FALSE(RebuildImageDataUrl("data:image/png;base64,@@", "a.png"));
    EXPECT_FALSE(RebuildImageDataUrl("data:image/png," + png, "a.png"));
    EXPECT_FALSE(RebuildImageDataUrl("data:image/png;base64," + png, "a.gif"));
    // The last argument limits the decoded bytes: 8 are still allowed, 9 give TooLarge.
    EXPECT_TRUE(RebuildImageDataUrl("data:image/png;base64," + EncodeBase64(std::vector<uint8_t>(8, 0)), "a.png", 8));
    EXPECT_TRUE(RebuildImageDataUrl("data:image/png;base64," + EncodeBase64(std::vector<uint8_t>(9, 0)), "a.png", 8).Is(ErrorKind::TooLarge));
}

}  // namespace
}  // namespace Kelmora::Testing
