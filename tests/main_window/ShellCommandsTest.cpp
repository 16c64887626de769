/*
 * Checks the main window's agreement dialog, language menu and settings commands against the
 * settings, texts and page calls they share. Commands that return a task are spawned on the
 * interface thread with GetDispatcherSpawn inside OnUi, and Settle has to follow before their
 * results are read. What a test wants on disk must be there before Start, because Start registers
 * the services and the settings store reads its file at that point. Loops that need a second start
 * drop the renderer first, since Start registers only when there is none.
 */
#include "app/Agreement.h"
#include "main_window/ShellFixture.h"
#include "main_window/overlays/OverlayIds.h"
#include "workflow/SettingsCommands.h"

namespace Kelmora::Testing {
namespace {

using Components::Layout::MainLayout;
using Services::Agreement;
namespace Ids = Components::Layout::Ids;
namespace Overlay = Components::Layout::OverlayIds;

// Value can hold a string or a bool, and handlers tell the two apart: the text "true" does not
// count as a ticked box. Use Flag for switches.
Platform::ChangeEventArgs Text(std::string t) {
    Platform::ChangeEventArgs e;
    e.Value = std::move(t);
    return e;
}
Platform::ChangeEventArgs Flag(bool b) {
    Platform::ChangeEventArgs e;
    e.Value = b;
    return e;
}

// ---- agreement

TEST_F(ShellTest, FirstStartShowsTheAgreementWithTheBoxCleared) {
    auto& m = Start();
    EXPECT_TRUE(m.State.overlays.eulaVisible);
    EXPECT_FALSE(m.State.overlays.eulaAgreeChecked);
    EXPECT_EQ(ui->ById(Overlay::AgreementText).Text(), "Be kind to your printer.\n");
    EXPECT_TRUE(ui->ById(Overlay::AgreementAccept).Disabled());
}

TEST_F(ShellTest, AgreementIsShownUnlessExactlyTheCurrentVersionWasAccepted) {
    struct Case {
        std::string stored;
        bool shown;
    } cases[] = {{std::string(Agreement::CurrentVersion), false}, {"2025.1", true}, {"", true}};
    for (const Case& c : cases) {
        // The old renderer goes first because Register builds the services around the preferences
        // object of that moment; a new object keeps an earlier acceptance out. Settings() needs
        // the registered services, and Start then goes on with this renderer instead of
        // registering again.
        ui.reset();
        prefs = std::make_shared<Services::MemoryPreferences>();
        Register();
        Settings().SetAcceptedEulaVersion(c.stored);
        EXPECT_EQ(Start().State.overlays.eulaVisible, c.shown) << c.stored;
    }
}

TEST_F(ShellTest, AMissingOrEmptyAgreementShowsNoDialogButSaysSo) {
    // "<missing>" is a marker for not writing the file at all, which the fixture's constructor has
    // already created and the loop therefore removes.
    for (std::string content : {std::string("<missing>"), std::string(" \n")}) {
        ui.reset();
        std::filesystem::remove(agreement);
        if (content != "<missing>") Write(agreement, content);
        auto& m = Start();
        EXPECT_FALSE(m.State.overlays.eulaVisible) << content;
        EXPECT_NE(m.State.statusText.find("licence agreement"), std::string::npos) << m.State.statusText;
    }
}

TEST_F(ShellTest, AcceptingNeedsTheTickedBoxAndRecordsTheAcceptance) {
    auto& m = Start();
    ui->OnUi([&] { m.AcceptEula(); });  // the page cannot press the disabled button, but check anyway
    EXPECT_TRUE(m.State.overlays.eulaVisible);
    EXPECT_EQ(Settings().AcceptedEulaVersion(), "");
    ui->ById(Overlay::AgreementCheck).Check(true);
    ui->ById(Overlay::AgreementAccept).Click();
    EXPECT_FALSE(m.State.overlays.eulaVisible);
    EXPECT_FALSE(ui->FindById(Overlay::Agreement));
    EXPECT_EQ(Settings().AcceptedEulaVersion(), Agreement::CurrentVersion);
    EXPECT_EQ(Settings().AcceptedEulaAppVersion(), Agreement::AppVersion);
    EXPECT_FALSE(Settings().AcceptedEulaTimestamp().empty());
    // The first assignment writes the first settings file, without the agreement in it.
    EXPECT_NE(std::ifstream(SettingsFile()).peek(), EOF);
}

TEST_F(ShellTest, DecliningAsksTheHostToQuitAndSaysSoWhenItDoesNot) {
    auto& m = Start();
    ui->ById(Overlay::AgreementDecline).Click();
    ui->Settle();
    // RecordingHost counts the request and carries on, so the window is still there to show the
    // dialog and the message.
    EXPECT_EQ(host.Quits, 1);
    EXPECT_TRUE(m.State.overlays.eulaVisible);
    EXPECT_EQ(m.State.statusText, Loc().Text("status.eulaDeclined"));
}

// ---- languages

TEST_F(ShellTest, ChoosingALanguageRendersTheNewTextsAndClosesTheMenus) {
    auto& m = Start();
    // The languages and the help entry are in the Help menu.
    auto openHelp = [&] { ui->ById("menu-help").Click(); };
    openHelp();
    EXPECT_TRUE(ui->ById(std::string(Ids::LanguageEntryPrefix) + "en").HasClass("language-item-current"));
    ui->ById(std::string(Ids::LanguageEntryPrefix) + "de").Click();
    ui->Settle();
    EXPECT_FALSE(m.State.helpMenuOpen);
    EXPECT_EQ(Loc().CurrentCulture(), "de");
    openHelp();
    EXPECT_EQ(ui->ById(Ids::HelpButton).Text(), "Hilfe");
    EXPECT_TRUE(ui->ById(std::string(Ids::LanguageEntryPrefix) + "de").HasClass("language-item-current"));
    EXPECT_FALSE(ui->ById(std::string(Ids::LanguageEntryPrefix) + "en").HasClass("language-item-current"));
    // The agreement was not accepted in this test, so its dialog is still up and shows that texts
    // outside the menu change too.
    EXPECT_EQ(ui->ById(Overlay::AgreementAccept).Text(), "Zustimmen");
}

TEST_F(ShellTest, ALanguageChangeFromElsewhereRendersTheWindow) {
    Start();
    // The culture is changed in the service and no render is requested here; the window has to
    // notice the change itself.
    ui->OnUi([&] { Loc().SetCulture("es"); });
    ui->Settle();
    ui->ById("menu-help").Click();
    EXPECT_EQ(ui->ById(Ids::HelpButton).Text(), "Ayuda");
}

// ---- settings commands

TEST_F(ShellTest, SettingsDialogLeavesAndReentersPotteryAndRestoresTheEditors) {
    auto& m = Start();
    ui->OnUi([&] {
        // Written straight into the state, so that pottery mode and both editors are open
        // together; entering the mode by its command would close them.
        m.State.pottery.modeOn = true;
        m.State.profileDockOpen = true;
        m.State.graphEditorOpen = true;
        m.State.settings.message = "old";
    });
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Open()); });
    ui->Settle();
    EXPECT_TRUE(m.State.settings.open);
    EXPECT_FALSE(m.State.pottery.modeOn);
    EXPECT_FALSE(m.State.profileDockOpen);
    EXPECT_FALSE(m.State.graphEditorOpen);
    EXPECT_FALSE(m.State.settings.message);
    // Leaving pottery mode tells the viewer too.
    const auto afterOpen = ui->Page().CallCount("viewer.notifyLayoutChanged");
    EXPECT_GE(afterOpen, 1u);
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Close()); });
    ui->Settle();
    EXPECT_FALSE(m.State.settings.open);
    // Close brings back what Open found. Pottery mode was on, and it wins over the two editors,
    // which were open as well.
    EXPECT_TRUE(m.State.pottery.modeOn);
    // Pottery mode, entered again, closes the other two side popouts once more.
    EXPECT_FALSE(m.State.profileDockOpen);
    EXPECT_FALSE(m.State.graphEditorOpen);
    EXPECT_GT(ui->Page().CallCount("viewer.notifyLayoutChanged"), afterOpen);
    // Without pottery mode the editors come back.
    ui->OnUi([&] { GetDispatcherSpawn(m.TogglePotteryMode()); });
    ui->Settle();
    ui->OnUi([&] {
        m.State.profileDockOpen = true;
        m.State.graphEditorOpen = true;
    });
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Open()); });
    ui->Settle();
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Close()); });
    ui->Settle();
    EXPECT_FALSE(m.State.pottery.modeOn);
    EXPECT_TRUE(m.State.profileDockOpen);
    EXPECT_TRUE(m.State.graphEditorOpen);
    // Pottery switched on by other means meanwhile: closing does not toggle it again.
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Open()); });
    ui->Settle();
    // Open found pottery mode off, and this toggle turns it on while the dialog is up; one more
    // toggle in Close would turn it off again.
    ui->OnUi([&] { GetDispatcherSpawn(m.TogglePotteryMode()); });
    ui->Settle();
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().Close()); });
    ui->Settle();
    EXPECT_TRUE(m.State.pottery.modeOn);
}

TEST_F(ShellTest, ExplicitSaveShowsThePathOrTheFailure) {
    auto& m = Start();
    ui->OnUi([&] { m.SettingsCmds().SaveToFile(); });
    ASSERT_TRUE(m.State.settings.message);
    EXPECT_NE(m.State.settings.message->find(SettingsFile().string()), std::string::npos);
    EXPECT_FALSE(m.State.settings.messageIsError);
}

TEST_F(ShellTest, NumberFieldsParseInvariantTextOnly) {
    struct Case {
        const char* text;
        double out;
    } cases[] = {{" 12.5 ", 12.5}, {"-3e2", -300}, {"+4", 4}, {"12,5", 7}, {"1,000", 7}, {"", 7}, {"abc", 7}, {"nan", 7}, {"inf", 7}};
    // 7 is the fallback, so a result of 7 means the text was refused. Blanks around a number are
    // dropped and -3e2 gives -300, while 1,000 is refused instead of being read as 1 or 1000.
    for (const Case& c : cases) EXPECT_EQ(Services::SettingsCommands::ParseDouble(Text(c.text), 7), c.out) << c.text;
    EXPECT_EQ(Services::SettingsCommands::ParseDouble(Platform::ChangeEventArgs{}, 7), 7);
}

TEST_F(ShellTest, TextScaleSliderIsClampedAndSentToThePage) {
    auto& m = Start();
    EXPECT_EQ(ui->Page().LastCall("page.setUiTextScale")->Args[0], "1.00rem");
    // The scale is held between 0.85 and 1.5: 2 becomes 1.5 and goes out as 1.50rem, 0.5 becomes
    // 0.85.
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().OnUiTextScaleChanged(Text("2"))); });
    ui->Settle();
    EXPECT_EQ(Settings().UiTextScale(), 1.5);
    EXPECT_EQ(ui->Page().LastCall("page.setUiTextScale")->Args[0], "1.50rem");
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().OnUiTextScaleChanged(Text("0.5"))); });
    ui->Settle();
    EXPECT_EQ(Settings().UiTextScale(), 0.85);
    const auto calls = ui->Page().CallCount("page.setUiTextScale");
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().OnUiTextScaleChanged(Text("big"))); });
    ui->Settle();
    EXPECT_EQ(ui->Page().CallCount("page.setUiTextScale"), calls);
    ui->OnUi([&] { GetDispatcherSpawn(m.SettingsCmds().SetUiTextScalePreset(1.3)); });
    ui->Settle();
    EXPECT_EQ(ui->Page().LastCall("page.setUiTextScale")->Args[0], "1.30rem");
    // The slider's writes reach the file after a short pause, once.
    ui->Advance(std::chrono::milliseconds(400));
    // The write is delayed and the clock has passed the pause, so the file holds the last value,
    // 1.3, from the preset.
    EXPECT_NE(Read(SettingsFile()).find("\"UiTextScale\": 1.3"), std::string::npos);
}

TEST_F(ShellTest, PrinterSimulationSwitchOffLeavesItsTab) {
    auto& m = Start();
    ui->OnUi([&] {
        m.SettingsCmds().OnExperimentalPrinterSimChanged(Flag(true));
        m.State.activeSidePanelTab = "print-simulation";
        // Turning the switch off while its tab is active moves to the first tab; the second round
        // shows that another tab is left alone.
        m.SettingsCmds().OnExperimentalPrinterSimChanged(Text("true"));  // not a boolean: off
    });
    EXPECT_FALSE(Settings().ExperimentalPrinterSimulation());
    EXPECT_EQ(m.State.activeSidePanelTab, Components::Layout::StateKeys::FirstSideTab);
    ui->OnUi([&] {
        m.SettingsCmds().OnExperimentalPrinterSimChanged(Flag(true));
        m.State.activeSidePanelTab = "texture";
        m.SettingsCmds().OnExperimentalPrinterSimChanged(Flag(false));
    });
    EXPECT_EQ(m.State.activeSidePanelTab, "texture");
}

TEST_F(ShellTest, LoadedDesignsSwitchOnWhatTheyUseAndSayWhatOnce) {
    auto& m = Start();
    // A copy of the shown design, filled with what the two switches look for: a mark for the
    // pottery wheel, and for the loft the Loft mode, primitive lofting and a layer that holds a
    // primitive.
    Models::CeramicModel both = m.State.model;
    both.PotteryMarks.emplace_back();
    both.Mode = Models::ModelingMode::Loft;
    both.LoftingMode = Models::LoftingMode::Primitives;
    both.DrawnLayers.emplace_back();
    both.DrawnLayers.back().Primitives.emplace_back();
    std::vector<std::string> features;
    ui->OnUi([&] {
        features = m.SettingsCmds().AutoEnableExperimentalsForLoadedModel(both);
        m.SettingsCmds().NotifyAutoEnabledExperimentals(features, "Tall jug");
    });
    ASSERT_EQ(features.size(), 2u);
    EXPECT_TRUE(Settings().ExperimentalMultiObjectLoft());
    EXPECT_TRUE(Settings().ExperimentalPotteryWheel());
    EXPECT_TRUE(m.State.dialogs.infoVisible);
    EXPECT_NE(m.State.dialogs.infoBody.find("Tall jug"), std::string::npos);
    EXPECT_NE(m.State.dialogs.infoBody.find("the multi-object loft and the pottery wheel"), std::string::npos);
    // Loading it again switches nothing and says nothing.
    ui->OnUi([&] { features = m.SettingsCmds().AutoEnableExperimentalsForLoadedModel(both); });
    EXPECT_TRUE(features.empty());
    // A primitive loft whose layers hold no primitives switches nothing on.
    Models::CeramicModel empty = both;
    empty.PotteryMarks.clear();
    empty.DrawnLayers.back().Primitives.clear();
    // The switch was turned on above and has to be off again; left on, it would give an empty list
    // whatever the layers hold.
    Settings().SetExperimentalMultiObjectLoft(false);
    ui->OnUi([&] { features = m.SettingsCmds().AutoEnableExperimentalsForLoadedModel(empty); });
    EXPECT_TRUE(features.empty());
}

}  // namespace
}  // namespace Kelmora::Testing

namespace Kelmora::Testing {
namespace {

TEST_F(ShellTest, AnUnreadableSettingsFileIsNamedInTheStatusAndLeftAsItIs) {
    // The settings store reads its file while registering, so the broken text must be there before
    // Start.
    Write(SettingsFile(), "{\"DefaultHeightMm\": 150,");
    auto& m = Start();
    // 200 is the default: the 150 in front of the break is not taken over.
    EXPECT_EQ(m.State.model.Height, 200);
    EXPECT_NE(m.State.statusText.find("settings file could not be read"), std::string::npos) << m.State.statusText;
    EXPECT_EQ(Read(SettingsFile()), "{\"DefaultHeightMm\": 150,");
}

}  // namespace
}  // namespace Kelmora::Testing

namespace Kelmora::Testing {
namespace {

TEST_F(ShellTest, AStoredLibraryFolderThatCannotServeIsNamedAndTheDefaultIsUsed) {
    // This file parses, and it is the relative folder in it that is turned down; the status quotes
    // the stored text.
    Write(SettingsFile(), "{\"LibraryFolderPath\": \"clay/pots\"}");
    auto& m = Start();
    EXPECT_NE(m.State.statusText.find("\"clay/pots\""), std::string::npos) << m.State.statusText;
    EXPECT_EQ(Settings().LibraryFolderPath(), Services::AppSettingsService::DefaultLibraryFolderPath());
}

}  // namespace
}  // namespace Kelmora::Testing
