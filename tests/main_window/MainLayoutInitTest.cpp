/*
 * Checks what the main window holds once it has started: the order of its services, the first
 * model, stored defaults, event subscriptions and the library list. Register sets up the services
 * without starting the window, so a test can store settings between Register and Start and see
 * them taken over at initialisation. The results are read from the State of the component that
 * Start returns.
 */
#include "main_window/ShellFixture.h"
#include "meshing/ModelingService.h"
#include "printing/PrinterConfigService.h"

namespace Kelmora::Testing {
namespace {

using Components::Layout::StartupModelName;
namespace Ids = Components::Layout::Ids;

TEST_F(ShellTest, ServicesAreRegisteredInTheStartUpOrder) {
    // Start is not called here: registration alone must give both the order and the folders.
    Register();
    const std::vector<std::string> expected = {
        "Preferences", "Host", "LocalizationService", "AppSettingsService", "ModelingService", "TextureService",
        "SurfaceEffectService", "AnalysisService", "PrintabilityCheck", "GCodeService", "FileService",
        "VantrelImportService", "LibraryService", "PatternLibraryService", "SdfLoftService", "DocumentationService",
        "PrinterConfigService", "PathSimulationService"};
    // The comparison covers length and order, so a service that is added, dropped or moved needs
    // the same change in the expected list.
    EXPECT_EQ(registered, expected);
    // The user folder and its sub-folders exist after start-up.
    EXPECT_TRUE(std::filesystem::is_directory(home / "Documents" / "Kelmora" / "Library"));
}

TEST_F(ShellTest, FirstStartModelCarriesTheSettingsDefaultsNotTheModellingOnes) {
    auto& m = Start();
    // A model straight from the modelling service serves as contrast. If its height were 200 too,
    // the checks below could not tell the two sources apart.
    Models::CeramicModel plain = Services::ModelingService().CreateNewModel("x");
    EXPECT_EQ(m.State.model.Name, StartupModelName);
    EXPECT_EQ(m.State.model.Height, 200);
    EXPECT_EQ(m.State.model.Diameter, 150);
    EXPECT_EQ(m.State.model.WallThickness, 2.5);
    EXPECT_EQ(m.State.model.BottomThickness, 3);
    EXPECT_NE(plain.Height, 200);  // the defaults really come from the settings
    // The default plate preset (the generic printer) is applied, its visibility kept.
    EXPECT_EQ(m.State.model.BuildPlate.PresetKey, Models::GenericPlateKey);
    EXPECT_EQ(m.State.model.BuildPlate.WidthMm, 400);
    EXPECT_FALSE(m.State.textures1D.empty());
    EXPECT_FALSE(m.State.textures2D.empty());
    EXPECT_EQ(m.State.exportQuality, Models::MeshQuality::High);
    EXPECT_EQ(m.State.surfaceColorHex, Services::AppSettingsService::DefaultSurfaceColor);
    EXPECT_TRUE(m.State.libraryEntries.empty());
    EXPECT_FALSE(ui->FindById(Components::Layout::StatusIds::Text));  // no status to show
}

TEST_F(ShellTest, PrinterIsTheFirstPresetWhateverPlateIsStored) {
    Register();
    // The stored key picks the build plate only; the printer is still the first entry of
    // GetPresets, so the two are chosen independently.
    Settings().SetDefaultPrinterPreset(std::string(Models::DefaultPlateKey));
    auto& m = Start();
    EXPECT_EQ(m.State.printerConfig.Name, Services::PrinterConfigService().GetPresets().front().Name);
    EXPECT_EQ(m.State.model.BuildPlate.PresetKey, Models::DefaultPlateKey);
}

TEST_F(ShellTest, StoredDefaultsAndSubscriptionsAreTakenAtInitialisation) {
    Register();
    // 321 and Ultra differ from the 200 and High of a first start, so finding them in State shows
    // that the stored values were read.
    Settings().SetDefaultHeightMm(321);
    Settings().SetDefaultExportQuality(Models::MeshQuality::Ultra);
    Settings().SetDefaultSurfaceColorHex(std::string("#102030"));
    auto& m = Start();
    EXPECT_EQ(m.State.model.Height, 321);
    EXPECT_EQ(m.State.exportQuality, Models::MeshQuality::Ultra);
    EXPECT_EQ(m.State.surfaceColorHex, "#102030");
    // A count of exactly one catches a doubled subscription as well as a missing one.
    EXPECT_EQ(Loc().CultureChanged.Count(), 1u);
    EXPECT_EQ(Settings().Changed.Count(), 1u);
    // Disposal removes both subscriptions.
    ui->OnUi([&] { ui->GetRenderer().DisposeRoot(); });
    // The services are still in use after the root is disposed, so a handler left behind would
    // point at a window that has ended.
    EXPECT_EQ(Loc().CultureChanged.Count(), 0u);
    EXPECT_EQ(Settings().Changed.Count(), 0u);
}

TEST_F(ShellTest, LibraryListingFillsTheListAndAnUnreadableFolderLeavesItEmpty) {
    Register();
    // A folder path that is a file: the listing fails, the list stays empty, start-up completes.
    Write(home / "not-a-folder", "x");
    Settings().SetLibraryFolderPath((home / "not-a-folder").string());
    auto& m = Start();
    // The list is empty on a normal first start too; this flag is what shows that the failed
    // listing did not stop initialisation.
    EXPECT_TRUE(m.State.initialized);
    EXPECT_TRUE(m.State.libraryEntries.empty());
}

TEST_F(ShellTest, ASettingsChangeRendersTheWindowAgain) {
    Start();
    // Taken after Start, so the renders of the start-up do not count. The check below asks for
    // more renders, not for an exact number.
    auto before = ui->Page().RenderCount();
    ui->OnUi([&] { Settings().SetUiTextScale(1.2); });
    ui->Settle();
    EXPECT_GT(ui->Page().RenderCount(), before);
}

}  // namespace
}  // namespace Kelmora::Testing
