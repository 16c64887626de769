// The settings dialog on the headless renderer: each control stores its setting and runs its
// follow-up; the rendering tab sends the payload after every change.
#include "ShellFixture.h"

#include "editors/WidgetIds.h"
#include "main_window/settings/SettingsIds.h"
#include "model/BuildPlate.h"
#include "viewer_bridge/RenderingCommands.h"

namespace Kelmora::Testing {
namespace {

namespace SIds = Components::Layout::SettingsIds;
using Components::Layout::MainLayout;
using Models::MeshQuality;

// Drives the open settings dialog by element id and checks where a value ends up: in the settings
// service or the rendering settings, in the window's State, in the calls recorded on the page, and
// in the control as drawn again. A test first calls Open, which starts the window and goes through
// the edit menu, then Tab when the control is not on the general tab, since a tab's controls are
// in the tree only while it is shown. An event is followed by Settle before its result is read.
// Where calls are counted, ClearCalls comes before the event, so that the count covers that event
// alone.
struct SettingsDialogTest : ShellTest {
    // Does not settle afterwards, so the caller does that before looking for the dialog. Tests
    // also use it to open the dialog a second time in a window that is already running.
    void OpenFromEditMenu() {
        ui->ById("menu-edit").Click();
        ui->ById("menu-settings").Click();
    }
    MainLayout& Open() {
        auto& m = Start();
        OpenFromEditMenu();
        ui->Settle();
        return m;
    }
    void Tab(std::string_view key) {
        ui->ById(std::string(SIds::TabPrefix) + std::string(key)).Click();
        ui->Settle();
    }
    // The control and its options react to mousedown, not to a click. The options are looked up
    // after settling because the first event opens the list. Rows count from 0: row 2 of the
    // printer list is presets[2].
    void Pick(std::string_view dropdownId, int row) {
        ui->ById(dropdownId).Mouse("mousedown");
        ui->Settle();
        ui->ByTestId(std::string(dropdownId) + std::string(Components::WidgetIds::DropdownOption) + std::to_string(row)).Mouse("mousedown");
        ui->Settle();
    }
    // With no recorded call this gives an empty Json, so a payload that was not sent shows up as a
    // failed comparison and not as a null pointer read.
    Platform::Json LastPayload() {
        const auto* call = ui->Page().LastCall("viewer.applyRendering");
        return call ? call->Args[0] : Platform::Json();
    }
    static std::string Id(std::string_view field) { return std::string(SIds::RenderPrefix) + std::string(field); }
};

// The text scale slider stands for the general tab and the roughness field for the rendering tab:
// finding one and missing the other shows which tab is drawn.
TEST_F(SettingsDialogTest, OpensOnTheGeneralTabAndClosesFromEitherButton) {
    auto& m = Open();
    EXPECT_TRUE(m.State.settings.open);
    EXPECT_EQ(ui->ById(SIds::Title).Text(), "⚙ Settings");
    EXPECT_EQ(ui->ById(std::string(SIds::TabPrefix) + "general").Attribute("aria-selected"), "true");
    EXPECT_TRUE(ui->FindById(SIds::TextScaleSlider));
    Tab(SIds::TabRendering);
    EXPECT_TRUE(ui->FindById(Id("roughness")));
    EXPECT_FALSE(ui->FindById(SIds::TextScaleSlider));
    ui->ById(SIds::CloseFooter).Click();
    ui->Settle();
    EXPECT_FALSE(m.State.settings.open);
    EXPECT_FALSE(ui->FindById(SIds::Panel));
    // Opened again: on the general tab, whatever tab it closed on.
    OpenFromEditMenu();
    ui->Settle();
    EXPECT_TRUE(ui->FindById(SIds::TextScaleSlider));
    ui->ById(SIds::Close).Click();
    ui->Settle();
    EXPECT_FALSE(m.State.settings.open);
}

// One control at a time: what it stores, what it shows after the re-render, and what follows.
TEST_F(SettingsDialogTest, GeneralControlsStoreTheirSetting) {
    auto& m = Open();
    auto& s = Settings();
    struct Case {
        std::string_view Id;
        const char* Entered;
        // A function and not a value, because the setting has to be read after the change, long
        // after the table was built.
        std::function<double()> Stored;
        double Expected;
        const char* Shown;  // the field's value after the re-render
    };
    // The rows run in order on one dialog and build on each other. 5000 is limited to 3000, and
    // "letters" then leaves that 3000 in place. 0.1 is raised to 0.5, -1 to 0, and 2 is lowered to
    // 1.5. The field shows the stored number afterwards, not the text that was typed.
    const Case cases[] = {
        {SIds::Height, "5000", [&] { return s.DefaultHeightMm(); }, 3000, "3000"},
        {SIds::Height, "letters", [&] { return s.DefaultHeightMm(); }, 3000, "3000"},
        {SIds::Diameter, "12.5", [&] { return s.DefaultDiameterMm(); }, 12.5, "12.5"},
        {SIds::Diameter, "12,5", [&] { return s.DefaultDiameterMm(); }, 12.5, "12.5"},
        {SIds::Wall, "0.1", [&] { return s.DefaultWallThicknessMm(); }, 0.5, "0.5"},
        {SIds::Bottom, "-1", [&] { return s.DefaultBottomThicknessMm(); }, 0, "0"},
        {SIds::TextScaleSlider, "2", [&] { return s.UiTextScale(); }, 1.5, "1.5"},
    };
    for (const Case& c : cases) {
        ui->ById(c.Id).Change(c.Entered);
        ui->Settle();
        EXPECT_EQ(c.Stored(), c.Expected) << c.Id << " " << c.Entered;
        EXPECT_EQ(ui->ById(c.Id).Attribute("value"), c.Shown) << c.Id << " " << c.Entered;
    }
    // The file already holds the limited height although the save button was not pressed: changing
    // a control is enough to write it.
    EXPECT_NE(Read(SettingsFile()).find("\"DefaultHeightMm\": 3000"), std::string::npos) << Read(SettingsFile());
    // Relies on the table's last row, which left the scale at 1.5. The page gets it with two
    // decimals, and the label beside the slider shows it as a percentage.
    EXPECT_EQ(ui->Page().LastCall("page.setUiTextScale")->Args[0], "1.50rem");
    EXPECT_EQ(ui->ById(SIds::TextScaleValue).Text(), "150 %");

    // The preset's id ends in the percentage: 130 stores 1.3 and sends "1.30rem".
    ui->ById(std::string(SIds::TextScalePresetPrefix) + "130").Click();
    ui->Settle();
    EXPECT_EQ(s.UiTextScale(), 1.3);
    EXPECT_EQ(ui->Page().LastCall("page.setUiTextScale")->Args[0], "1.30rem");

    ui->ById(SIds::ClosedSolid).Check(false);
    ui->ById(SIds::OpenTop).Check(false);
    ui->Settle();
    EXPECT_FALSE(s.DefaultClosedSolid());
    EXPECT_FALSE(s.DefaultOpenTop());
    EXPECT_FALSE(ui->ById(SIds::OpenTop).Checked());

    ui->ById(SIds::SurfaceColor).Change("#112233");
    ui->Settle();
    EXPECT_EQ(s.DefaultSurfaceColorHex(), "#112233");
    EXPECT_EQ(ui->ById(SIds::SurfaceColorText).Text(), "#112233");
    EXPECT_EQ(m.State.surfaceColorHex, Components::Layout::StateKeys::SurfaceColor) << "the open design keeps its colour";
    // Unlike the height field, which keeps its number when given letters, a colour that is not
    // accepted goes back to the built-in default and not to the #112233 stored just before.
    ui->ById(SIds::SurfaceColor).Change("red");
    ui->Settle();
    EXPECT_EQ(s.DefaultSurfaceColorHex(), Services::AppSettingsService::DefaultSurfaceColor);
}

TEST_F(SettingsDialogTest, QualitiesAndPrinter) {
    auto& m = Open();
    auto& s = Settings();
    // Taken before the first pick, so that a change to the default mesh quality can be seen to
    // leave the export quality alone.
    const MeshQuality inUse = m.State.exportQuality;
    // The row number is cast straight to the enum, so the list must offer the qualities in the
    // order of the enum's values.
    Pick(SIds::MeshQuality, 4);
    EXPECT_EQ(s.DefaultMeshQuality(), static_cast<MeshQuality>(4));
    EXPECT_EQ(m.State.exportQuality, inUse) << "the default mesh quality is not the export quality";
    // This default also takes effect at once in the open window, unlike the mesh quality above.
    Pick(SIds::ExportQuality, 0);
    EXPECT_EQ(s.DefaultExportQuality(), static_cast<MeshQuality>(0));
    EXPECT_EQ(m.State.exportQuality, static_cast<MeshQuality>(0));

    const auto& presets = Models::BuildPlatePresets::All();
    ASSERT_GE(presets.size(), 3u);
    ui->Page().ClearCalls();
    Pick(SIds::Printer, 2);
    EXPECT_EQ(s.DefaultPrinterPreset(), presets[2].Key);
    // The expected width comes from applying the same preset to a fresh plate, so the test holds
    // when a preset's sizes change.
    Models::BuildPlate plate;
    Models::BuildPlatePresets::ApplyTo(plate, presets[2]);
    EXPECT_EQ(m.State.model.BuildPlate.WidthMm, plate.WidthMm);
    EXPECT_EQ(ui->Page().CallCount("viewer.setBuildPlate"), 1u);
}

TEST_F(SettingsDialogTest, LibraryFolderTakesOnlyAnExistingFullPath) {
    auto& m = Open();
    auto& s = Settings();
    // Read before any change, as the value that a blank entry and the reset button must both bring
    // back.
    const std::string defaultFolder = s.LibraryFolderPath();
    const auto mine = home / "My pots";
    std::filesystem::create_directories(mine);

    // The spaces around the path are trimmed, while the one inside "My pots" must survive.
    ui->ById(SIds::LibraryFolder).Change("  " + mine.string() + " ");
    // The library is listed on a worker; the status names the folder once it is.
    ASSERT_TRUE(ui->SettleUntil([&] { return m.State.statusText.find(mine.string()) != std::string::npos; }));
    EXPECT_EQ(s.LibraryFolderPath(), mine.string());
    EXPECT_NE(m.State.statusText.find(mine.string()), std::string::npos);
    EXPECT_EQ(ui->ById(SIds::LibraryFolder).Attribute("value"), mine.string());

    // In turn: a path that is not a full one, a full path to a folder that was not created, and a
    // path to a text file. A refusal names the path as typed.
    for (std::string bad : {std::string("relative/pots"), (home / "missing").string(), (home / "Agreement.txt").string()}) {
        ui->ById(SIds::LibraryFolder).Change(bad);
        ui->Settle();
        EXPECT_EQ(s.LibraryFolderPath(), mine.string()) << bad << ": the folder in use stays";
        ASSERT_TRUE(ui->FindById(SIds::Message)) << bad;
        EXPECT_NE(ui->ById(SIds::Message).Text().find(bad), std::string::npos);
        EXPECT_EQ(ui->ById(SIds::Message).Attribute("class"), "settings-status settings-status-error");
    }
    // Nothing but spaces counts as a blank entry: it selects the default folder and also clears
    // the error left by the last refused path.
    ui->ById(SIds::LibraryFolder).Change("   ");
    ui->Settle();
    EXPECT_EQ(s.LibraryFolderPath(), defaultFolder);
    EXPECT_FALSE(ui->FindById(SIds::Message));

    // Puts a folder of its own back first, so that the reset has something to undo.
    ui->ById(SIds::LibraryFolder).Change(mine.string());
    ui->ById(SIds::LibraryReset).Click();
    ui->Settle();
    EXPECT_EQ(s.LibraryFolderPath(), defaultFolder);
}

TEST_F(SettingsDialogTest, ExperimentalSwitches) {
    auto& m = Open();
    auto& s = Settings();
    Tab(SIds::TabExperimental);
    // Puts the side panel on a tab that switching the features on must leave selected and
    // switching them off must take away.
    ui->OnUi([&] { m.State.activeSidePanelTab = "print-simulation"; });
    const std::pair<std::string_view, std::function<bool()>> switches[] = {
        {SIds::ExpPottery, [&] { return s.ExperimentalPotteryWheel(); }},
        {SIds::ExpPrinterSim, [&] { return s.ExperimentalPrinterSimulation(); }},
        {SIds::ExpMultiLoft, [&] { return s.ExperimentalMultiObjectLoft(); }},
        {SIds::ExpForeignImport, [&] { return s.ExperimentalVantrelImport(); }},
    };
    for (const auto& [id, on] : switches) {
        ui->ById(id).Check(true);
        ui->Settle();
        EXPECT_TRUE(on()) << id;
        EXPECT_TRUE(ui->ById(id).Checked()) << id;
    }
    EXPECT_EQ(m.State.activeSidePanelTab, "print-simulation");
    for (const auto& [id, on] : switches) {
        ui->ById(id).Check(false);
        ui->Settle();
        EXPECT_FALSE(on()) << id;
    }
    // The selected tab does not outlast the switches: the panel falls back to its first tab.
    EXPECT_EQ(m.State.activeSidePanelTab, Components::Layout::StateKeys::FirstSideTab);
}

TEST_F(SettingsDialogTest, SaveToFileShowsTheResultLineUntilClosed) {
    Open();
    ui->ById(SIds::SaveToFile).Click();
    ui->Settle();
    ASSERT_TRUE(ui->FindById(SIds::Message));
    EXPECT_NE(ui->ById(SIds::Message).Text().find(SettingsFile().string()), std::string::npos);
    EXPECT_EQ(ui->ById(SIds::Message).Attribute("class"), "settings-status settings-status-ok");
    ui->ById(SIds::Close).Click();
    ui->Settle();
    // The line belongs to one showing of the dialog, so opening it again must start without it.
    OpenFromEditMenu();
    ui->Settle();
    EXPECT_FALSE(ui->FindById(SIds::Message));
}

TEST_F(SettingsDialogTest, RenderingControlsSendThePayloadAfterEveryChange) {
    auto& m = Open();
    Tab(SIds::TabRendering);
    // A reference to the window's live settings, so the checks further down see each change
    // without fetching them again.
    auto& r = m.Rendering().Settings();
    struct Case {
        std::string Id;
        const char* Entered;
        // Kept apart from the control's id because the two can differ: the exposure control is
        // sent as toneMappingExposure.
        const char* PayloadField;
        // Json lets one table hold numbers and texts. The typed "1024" has to arrive as the number
        // 1024, while a colour stays text.
        Platform::Json Sent;
    };
    const Case cases[] = {
        {Id("roughness"), "0.25", "roughness", 0.25},
        {Id("exposure"), "1.5", "toneMappingExposure", 1.5},
        {Id("camera-near"), "0.5", "cameraNear", 0.5},
        {Id("shadow-map-size"), "1024", "shadowMapSize", 1024},
        {Id("background-color"), "#102030", "backgroundColor", "#102030"},
        {Id("hemi-intensity"), "0.75", "hemiIntensity", 0.75},
    };
    for (const Case& c : cases) {
        ui->Page().ClearCalls();
        ui->ById(c.Id).Change(c.Entered);
        ui->Settle();
        EXPECT_EQ(ui->Page().CallCount("viewer.applyRendering"), 1u) << c.Id;
        EXPECT_EQ(LastPayload()[c.PayloadField], c.Sent) << c.Id;
    }
    // Text that does not convert stores and sends nothing; a comma is not a decimal point.
    for (const char* bad : {"lots", "0,3"}) {
        ui->Page().ClearCalls();
        ui->ById(Id("roughness")).Change(bad);
        ui->Settle();
        EXPECT_EQ(ui->Page().CallCount("viewer.applyRendering"), 0u) << bad;
        EXPECT_EQ(r.Roughness, 0.25);
    }
    // The refused text does not stay in the field, which shows the 0.25 stored by the table's
    // first row.
    EXPECT_EQ(ui->ById(Id("roughness")).Attribute("value"), "0.25");

    // A drop-down stores its pick and sends.
    ui->Page().ClearCalls();
    Pick(Id("tone-mapping"), 2);
    EXPECT_EQ(r.ToneMapping, "Reinhard");
    EXPECT_EQ(LastPayload()["toneMapping"], "Reinhard");

    // Lights: casting shadows shows the shadow controls with the light's values.
    EXPECT_FALSE(ui->FindById(Id("rim-shadow-map-size")));
    // The light must start without shadows, or checking the box would change nothing and the
    // controls would already be there.
    ASSERT_FALSE(r.Rim.CastShadow);
    ui->ById(Id("rim-cast-shadow")).Check(true);
    ui->Settle();
    ASSERT_TRUE(ui->FindById(Id("rim-shadow-map-size")));
    ui->Page().ClearCalls();
    ui->ById(Id("rim-shadow-map-size")).Change("512");
    ui->Settle();
    // The lights are sent as an array in a fixed order, with the rim light at index 3 and the key
    // light at index 0.
    EXPECT_EQ(LastPayload()["lights"][3]["shadowMapSize"], 512);
    EXPECT_EQ(LastPayload()["lights"][3]["castShadow"], true);
    ui->ById(Id("key-color")).Change("#ff0000");
    ui->Settle();
    EXPECT_EQ(LastPayload()["lights"][0]["color"], "#ff0000");
    ui->ById(Id("rim-cast-shadow")).Check(false);
    ui->Settle();
    EXPECT_FALSE(ui->FindById(Id("rim-shadow-map-size")));
}

TEST_F(SettingsDialogTest, RenderingJsonCopyResetAndPaste) {
    auto& m = Open();
    Tab(SIds::TabRendering);
    auto& r = m.Rendering().Settings();
    // 0.125 has an exact binary form, so it can be compared with == after going through the JSON
    // text and back.
    ui->ById(Id("metalness")).Change("0.125");
    ui->Settle();
    ui->ById(SIds::RenderCopy).Click();
    ui->Settle();
    const std::string copied = ui->Page().LastCall("page.copyText")->Args[0].get<std::string>();
    EXPECT_EQ(ui->ById(SIds::RenderStatus).Text(), Services::RenderingMessages::Copied);
    EXPECT_EQ(ui->ById(SIds::RenderPaste).Text(), "") << "copy leaves the paste box alone";

    // Besides testing the reset, this moves metalness back to 0.5, so the 0.125 found after
    // pasting can only have come from the copied text.
    ui->ById(SIds::RenderReset).Click();
    ui->Settle();
    EXPECT_EQ(r, Models::RenderingSettings());
    EXPECT_EQ(ui->ById(Id("metalness")).Attribute("value"), "0.5");

    ui->ById(SIds::RenderPaste).Change(copied);
    ui->ById(SIds::RenderApply).Click();
    ui->Settle();
    EXPECT_EQ(r.Metalness, 0.125);
    EXPECT_EQ(ui->ById(SIds::RenderStatus).Text(), Services::RenderingMessages::Pasted);

    // Invalid text keeps the settings and says why; a hostile light name is shown as text.
    ui->Page().ClearCalls();
    // The refused text names its field as a path, Key.Color. The 0.125 from the paste before must
    // remain and nothing may be sent to the viewer.
    ui->ById(SIds::RenderPaste).Change("{\"Key\": {\"Color\": \"javascript:1\"}}");
    ui->ById(SIds::RenderApply).Click();
    ui->Settle();
    EXPECT_EQ(r.Metalness, 0.125);
    EXPECT_EQ(ui->Page().CallCount("viewer.applyRendering"), 0u);
    EXPECT_NE(ui->ById(SIds::RenderStatus).Text().find("Key.Color"), std::string::npos);

    ui->ById(SIds::RenderPaste).Change(R"({"Key": {"Name": "<img src=x onerror=alert(1)>"}})");
    ui->ById(SIds::RenderApply).Click();
    ui->Settle();
    // Both checks are needed: the raw tag must be absent, and the escaped one present, which
    // proves that the name was drawn at all and not dropped.
    EXPECT_EQ(ui->Html().find("<img src=x"), std::string::npos);
    EXPECT_NE(ui->Html().find("&lt;img src=x onerror=alert(1)&gt; light"), std::string::npos);
}

// A language with a decimal comma changes no number of the rendering tab: a dot both ways.
TEST_F(SettingsDialogTest, RenderingNumbersStayInvariantInACommaLanguage) {
    auto& m = Open();
    // Set before the rendering tab is first shown, so its fields are drawn under the new language
    // from the start.
    ui->OnUi([&] { m.SetLanguage("de"); });
    ui->Settle();
    Tab(SIds::TabRendering);
    EXPECT_EQ(ui->ById(Id("roughness")).Attribute("value"), "0.64");
    EXPECT_EQ(ui->ById(Id("camera-near")).Attribute("value"), "0.1");
    // The fraction is what makes this a test of the separator: 2500.5 is stored, and "12,5" is
    // then refused and leaves it in place.
    ui->ById(Id("camera-far")).Change("2500.5");
    ui->Settle();
    EXPECT_EQ(m.Rendering().Settings().CameraFar, 2500.5);
    ui->ById(Id("camera-far")).Change("12,5");
    ui->Settle();
    EXPECT_EQ(m.Rendering().Settings().CameraFar, 2500.5);
    EXPECT_EQ(ui->ById(Id("camera-far")).Attribute("value"), "2500.5");
}

TEST_F(SettingsDialogTest, TextsFollowTheLanguage) {
    Open();
    // The language changes while the dialog is open, so its texts must follow without closing and
    // opening it.
    ui->OnUi([&] { main->SetLanguage("de"); });
    ui->Settle();
    EXPECT_EQ(ui->ById(SIds::Title).Text(), "⚙ Einstellungen");
    EXPECT_EQ(ui->ById(std::string(SIds::TabPrefix) + "general").Text(), "Allgemein");
}

}  // namespace
}  // namespace Kelmora::Testing
