// The side panel's print tab in the window: plate controls and their bindings, the fit line,
// the print-path controls, and G-code export refused for a design that cannot be printed.
#include "editors/WidgetIds.h"
#include "main_window/ShellFixture.h"
#include "main_window/common/PrintabilityBadge.h"
#include "main_window/common/SidePanelIds.h"
#include "main_window/side_panel/print/PrintIds.h"
#include "main_window/side_panel/print/PrintTab.h"
#include "viewer_bridge/GravityView.h"
#include "workflow/Document.h"
#include "workflow/FileCommands.h"
#include "workflow/PathPreview.h"
#include "workflow/PrintCommands.h"

namespace Kelmora::Testing {
namespace {

namespace Side = Components::Layout::SideIds;
namespace Ids = Components::Layout::PrintIds;
using Models::BuildPlateShape;

class PrintTabTest : public ShellTest {
protected:
    void Open() {
        Start();
        Idle();
        ui->OnUi([&] {
            Settings().SetExperimentalPrinterSimulation(true);
            m().StateHasChanged();
        });
        ui->ById(Side::TabId(Side::PrintTab)).Click();
        Idle();
    }
    void Pick(std::string_view dropdownId, int row) {
        ui->ById(dropdownId).Mouse("mousedown");
        ui->Settle();
        ui->ByTestId(std::string(dropdownId) + std::string(Components::WidgetIds::DropdownOption) + std::to_string(row))
            .Mouse("mousedown");
        Idle();
    }
    size_t Plates() { return ui->Page().CallCount("viewer.setBuildPlate"); }
};

TEST_F(PrintTabTest, PlateShapeSizesAndFitLine) {
    Open();
    // The window starts on the default printer's plate, the generic one: no maker and model.
    EXPECT_FALSE(ui->FindById(Ids::FitPreset));
    Run([&] { return m().Print().OnBuildPlatePresetChanged("cube-256-a"); });
    ASSERT_TRUE(ui->FindById(Ids::Tab));
    // Rectangular: width and depth, no diameter.
    EXPECT_TRUE(ui->FindById(Ids::Width));
    EXPECT_TRUE(ui->FindById(Ids::Depth));
    EXPECT_FALSE(ui->FindById(Ids::Diameter));
    EXPECT_TRUE(ui->ById(Ids::ShapeRect).HasClass("active"));
    EXPECT_TRUE(ui->FindById(Ids::FitPreset));
    EXPECT_TRUE(ui->ById(Ids::Fit).HasClass("fits"));

    // A text that is no number changes nothing and sends nothing.
    const size_t before = Plates();
    ui->ById(Ids::Width).Change("wide");
    Idle();
    EXPECT_EQ(m().State.model.BuildPlate.WidthMm, 256);
    EXPECT_EQ(Plates(), before);
    ui->ById(Ids::Width).Change("180");
    Idle();
    EXPECT_EQ(m().State.model.BuildPlate.WidthMm, 180);
    EXPECT_EQ(Plates(), before + 1);
    EXPECT_EQ(ui->Page().LastCall("viewer.setBuildPlate")->Args[0]["widthMm"], 180.0);
    EXPECT_TRUE(m().State.isDirty);

    // Round: only the diameter; the plate becomes the custom one, so no maker and model are named.
    ui->ById(Ids::ShapeRound).Click();
    Idle();
    EXPECT_EQ(m().State.model.BuildPlate.Shape, BuildPlateShape::Round);
    EXPECT_TRUE(ui->FindById(Ids::Diameter));
    EXPECT_FALSE(ui->FindById(Ids::Width));
    EXPECT_TRUE(ui->ById(Ids::ShapeRound).HasClass("active"));
    EXPECT_FALSE(ui->FindById(Ids::FitPreset));
    EXPECT_NE(ui->ById(Ids::FitSize).Text().find("⌀ 256 mm"), std::string::npos);
    EXPECT_EQ(ui->Page().LastCall("viewer.setBuildPlate")->Args[0]["shape"], "round");

    // A design that does not fit changes the line's style and text.
    ui->OnUi([&] {
        m().State.model.ScaleY = 3;
        m().StateHasChanged();
    });
    ui->Settle();
    EXPECT_TRUE(ui->ById(Ids::Fit).HasClass("no-fit"));
    EXPECT_NE(ui->ById(Ids::Fit).Attribute("style")->find(Components::Layout::StateLooks::Grave), std::string::npos);
    EXPECT_NE(ui->ById(Ids::FitBadge).Text().find("does not fit"), std::string::npos);
}

TEST_F(PrintTabTest, PickingAPrinterInTheDropDownsFitsTheDesign) {
    Open();
    ui->OnUi([&] {
        m().State.model.Height = 250;
        m().State.model.Diameter = 150;
    });
    // The maker list, then its first preset; then a preset of that maker.
    Pick(Ids::Manufacturer, 3);
    EXPECT_EQ(m().State.model.BuildPlate.PresetKey, "tower-r200");
    EXPECT_EQ(m().State.model.BuildPlate.Shape, BuildPlateShape::Round);
    EXPECT_EQ(m().State.model.Height, 250);  // the tower's plate is 400 high
    Pick(Ids::Preset, 7);
    EXPECT_EQ(m().State.model.BuildPlate.PresetKey, "tower-100");
    EXPECT_EQ(m().State.model.Height, 200);
    EXPECT_EQ(m().State.model.Diameter, 100);
    EXPECT_NE(m().State.statusText.find("200"), std::string::npos);
    EXPECT_NE(ui->ById(Ids::FitPreset).Text().find("100 x 100 plate"), std::string::npos);

    // The configuration G-code is written with.
    ASSERT_GE(m().State.printerPresets.size(), 2u);
    Pick(Ids::PrinterConfig, 1);
    EXPECT_EQ(m().State.printerConfig.Name, m().State.printerPresets[1].Name);
    EXPECT_NE(ui->ById(Ids::PrinterConfig).Text().find(m().State.printerPresets[1].Name), std::string::npos);
}

TEST_F(PrintTabTest, PathPreviewButtonSettingsAndLastPath) {
    Open();
    const size_t shows = ui->Page().CallCount("viewer.showPathPreview");
    // Hidden: a setting is only stored.
    ui->ById(Ids::LayerHeight).Change("0.8");
    Idle();
    EXPECT_EQ(m().State.model.PrintSimulation.LayerHeight, 0.8);
    EXPECT_EQ(ui->Page().CallCount("viewer.showPathPreview"), shows);
    EXPECT_FALSE(ui->FindById(Ids::LastPath));

    ui->ById(Ids::PreviewToggle).Click();
    Idle();
    EXPECT_TRUE(m().Gravity().PathPreviewShown());
    EXPECT_EQ(ui->ById(Ids::PreviewToggle).Text(), "Hide path");
    EXPECT_EQ(ui->Page().CallCount("viewer.showPathPreview"), shows + 1);
    ASSERT_TRUE(ui->FindById(Ids::LastPath));

    // Shown: settings, the colour code (stored as typed) and swatches regenerate it.
    ui->ById(Ids::ClayColorText).Change("");
    Idle();
    EXPECT_EQ(m().State.model.PrintSimulation.ClayColorHex, "");
    EXPECT_EQ(ui->Page().CallCount("viewer.showPathPreview"), shows + 2);
    ui->ById(std::string(Ids::SwatchPrefix) + "2").Click();
    Idle();
    EXPECT_EQ(m().State.model.PrintSimulation.ClayColorHex, Components::PrintTab::Swatches[2].Color);
    EXPECT_EQ(ui->Page().CallCount("viewer.showPathPreview"), shows + 3);

    // Physics shows its three sliders; turning it off hides them and keeps their values.
    EXPECT_FALSE(ui->FindById(std::string(Ids::Stiffness) + "-label"));
    ui->ById(Ids::Physics).Check(true);
    Idle();
    EXPECT_TRUE(m().State.model.PrintSimulation.UsePhysicsSim);
    ASSERT_TRUE(ui->SettleUntil([&] { return !m().PathPreview().Running(); }, std::chrono::seconds(30)));
    ui->Settle();
    EXPECT_TRUE(ui->FindById(std::string(Ids::Stiffness) + "-label"));
    EXPECT_TRUE(ui->FindById(std::string(Ids::Duration) + "-label"));
    ui->ById(Ids::Physics).Check(false);
    Idle();
    EXPECT_FALSE(ui->FindById(std::string(Ids::Stiffness) + "-label"));
    EXPECT_EQ(m().State.model.PrintSimulation.SpringStiffness, 1.0);

    // The sag line: 3.0 mm is ordinary, 3.01 mm a warning.
    for (auto [sag, warn] : {std::pair{3.0, false}, std::pair{3.01, true}}) {
        ui->OnUi([&, sag = sag] {
            m().State.lastPathSimulation->MaxSagMm = sag;
            m().StateHasChanged();
        });
        ui->Settle();
        const bool warned = ui->ById(Ids::LastPathSag).Attribute("style")->find(Components::Layout::StateLooks::Grave) != std::string::npos;
        EXPECT_EQ(warned, warn) << sag;
    }

    ui->ById(Ids::PreviewToggle).Click();
    Idle();
    EXPECT_FALSE(m().Gravity().PathPreviewShown());
    EXPECT_FALSE(ui->FindById(Ids::LastPath));
    EXPECT_GE(ui->Page().CallCount("viewer.clearPathPreview"), 1u);

    // Another modelling mode: the button is disabled and says why.
    ui->OnUi([&] {
        m().State.model.Mode = Models::ModelingMode::Loft;
        m().StateHasChanged();
    });
    ui->Settle();
    EXPECT_TRUE(ui->ById(Ids::PreviewToggle).Disabled());
    EXPECT_NE(ui->ById(Ids::PreviewToggle).Attribute("title")->find("revolution"), std::string::npos);
}

TEST_F(PrintTabTest, GravityViewButtonsAndAMeshRefreshRegeneratesThePath) {
    Open();
    ui->ById(Ids::GravityView).Click();
    Idle();
    EXPECT_TRUE(m().Gravity().Active());
    EXPECT_TRUE(ui->FindById(Ids::RestoreView));
    EXPECT_TRUE(ui->FindById(Ids::LastPath));
    const size_t shows = ui->Page().CallCount("viewer.showPathPreview");
    EXPECT_GE(shows, 1u);
    // The document's refresh regenerates the path through the preview.
    Run([&]() -> Platform::Task<void> { (void)co_await m().Doc().RefreshMesh(); });
    EXPECT_EQ(ui->Page().CallCount("viewer.showPathPreview"), shows + 1);
    ui->ById(Ids::RestoreView).Click();
    Idle();
    EXPECT_FALSE(m().Gravity().Active());
    EXPECT_FALSE(ui->FindById(Ids::RestoreView));
    // The path is gone from the view, and its figures with it.
    EXPECT_FALSE(m().Gravity().PathPreviewShown());
    EXPECT_FALSE(m().State.lastPathSimulation);
    EXPECT_FALSE(ui->FindById(Ids::LastPath));
    // Back in the gravity view the path is simulated again.
    ui->ById(Ids::GravityView).Click();
    Idle();
    EXPECT_TRUE(ui->FindById(Ids::LastPath));
}

TEST_F(PrintTabTest, AnOpenedDesignShowsItsOwnPlate) {
    Open();
    ui->OnUi([&] {
        Models::CeramicModel opened = m().State.model;
        opened.BuildPlate = {"delta-r600", BuildPlateShape::Round, 0, 0, 600, 1000, true};
        m().State.model = std::move(opened);
    });
    Run([&]() -> Platform::Task<void> { (void)co_await m().Doc().ShowReplacedDesign(); });
    const Platform::Json plate = ui->Page().LastCall("viewer.setBuildPlate")->Args[0];
    EXPECT_EQ(plate["shape"], "round");
    EXPECT_EQ(plate["diameterMm"], 600.0);
    EXPECT_FALSE(m().State.isDirty);
    EXPECT_NE(ui->ById(Ids::FitPreset).Text().find("Round 600 plate"), std::string::npos);
}

TEST_F(PrintTabTest, GCodeExportIsRefusedForADesignThatCannotBePrinted) {
    Open();
    struct Case {
        const char* name;
        std::function<void(Components::Layout::MainState&)> change;
        const char* says;
    };
    const Case cases[] = {
        {"too tall for the plate", [](auto& s) { s.model.ScaleY = 3; }, "does not fit"},
        {"no radius", [](auto& s) { s.model.Diameter = 0; }, "radius"},
        {"layer too thin", [](auto& s) { s.printerConfig.LayerHeight = 0.01; }, "0.05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Models::CeramicModel savedModel = m().State.model;
        const Models::PrinterConfig savedPrinter = m().State.printerConfig;
        ui->OnUi([&] { c.change(m().State); });
        const size_t saves = ui->Page().CallCount("page.saveFileAs") + ui->Page().CallCount("page.downloadText");
        Run([&] { return m().Files().ExportGCode(); });
        EXPECT_NE(m().State.statusText.find(c.says), std::string::npos) << m().State.statusText;
        EXPECT_EQ(ui->Page().CallCount("page.saveFileAs") + ui->Page().CallCount("page.downloadText"), saves);
        ui->OnUi([&] {
            m().State.model = savedModel;
            m().State.printerConfig = savedPrinter;
        });
    }
}

}  // namespace
}  // namespace Kelmora::Testing
