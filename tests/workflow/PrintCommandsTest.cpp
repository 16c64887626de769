// Printer and build-plate commands over a design, against the recording page.
#include "app/settings/AppSettingsService.h"
#include "meshing/ModelingService.h"
#include "model/BuildPlate.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "printing/PrinterConfigService.h"
#include "support/KeyTexts.h"
#include "support/TestRenderer.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/DocumentPort.h"
#include "workflow/PrintCommands.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

namespace Kelmora::Services {
namespace {

using Models::BuildPlate;
using Models::BuildPlateShape;
using Models::CeramicModel;

// The document and the dimension overlay as the commands see them, counting what they are asked.
struct CountingPorts final : DocumentPort, DimensionsPort {
    int refreshes = 0, dirty = 0, dimensions = 0;
    bool dimensionsShown = false;
    // Ends at once with a default Status and builds no mesh, so a command gets past its refresh
    // and only the count remains to be checked.
    Task<Status> RefreshMesh(RefreshRequest) override {
        ++refreshes;
        co_return Status{};
    }
    void MarkDirty() override { ++dirty; }
    bool Shown() const override { return dimensionsShown; }
    Task<void> PushDimensionsToViewport(const CeramicModel&) override {
        ++dimensions;
        co_return;
    }
};

// Commands write straight into these fields through the pointers in PrintFields, so the tests read
// the outcome here. The object under test is built in SetUp, after all members exist.
struct PrintFixture : ::testing::Test {
    Kelmora::Testing::TestRenderer ui;
    ViewerCalls viewer{ui.Bridge()};
    AnalysisService analysis;
    GCodeService gcode;
    CeramicModel model = ModelingService().CreateNewModel("Print");
    std::vector<Models::PrinterConfig> presets = PrinterConfigService().GetPresets();
    Models::PrinterConfig printer = presets.front();
    // An estimate has to be above 0, so starting at -1 lets a test tell a written value from an
    // untouched one.
    double minutes = -1;
    std::string status;
    CountingPorts ports;
    // These references are other names for the counters inside ports, so a test can reset one with
    // a plain assignment. They have to stay below ports, which they bind to.
    int& refreshes = ports.refreshes;
    int& dirty = ports.dirty;
    int& dimensions = ports.dimensions;
    bool& dimensionsShown = ports.dimensionsShown;
    int changed = 0;
    // The default printer goes to a settings store of its own.
    std::filesystem::path home = std::filesystem::temp_directory_path() / ("kelmora-print-" + std::to_string(::getpid()));
    // The process id in home keeps test processes running side by side out of each other's files.
    // home must be declared before settings, which builds both paths from it.
    AppSettingsService settings{std::make_shared<MemoryPreferences>(), home / "settings.json", home / "legacy.json"};
    Kelmora::Testing::KeyTexts texts;
    std::unique_ptr<PrintCommands> print;

    void SetUp() override {
        // ports is passed twice, once as the document and once as the dimension overlay, because
        // the one object implements both interfaces.
        PrintServices sv{&viewer, &analysis, &gcode, &ports, &ports, &settings, &texts, [this] { ++changed; }};
        print = std::make_unique<PrintCommands>(std::move(sv), PrintFields{&model, &printer, &presets, &minutes, &status});
    }
    // remove_all reports no error for a directory that was never created, so tests that store
    // nothing end normally too.
    void TearDown() override { std::filesystem::remove_all(home); }
    // Launches the command on the interface thread and settles before returning, so the checks
    // that follow see its finished effects and command outlives its use.
    void Run(std::function<Task<void>()> command) {
        ui.OnUi([&] { ui.GetDispatcher().Launch([&]() -> Task<void> { co_await command(); }); });
        ui.Settle();
    }
    size_t Pushes() { return ui.Page().CallCount("viewer.setBuildPlate"); }
    // Call this only after a push, since it dereferences the last recorded call. It returns a
    // copy, which later pushes do not change.
    Platform::Json LastPlate() { return ui.Page().LastCall("viewer.setBuildPlate")->Args[0]; }
};

// Each plate command with the plate and design it starts from and what it leaves.
TEST_F(PrintFixture, PlateCommandTable) {
    // A null before means the fresh design is used as it is.
    struct Case {
        const char* name;
        std::function<void(CeramicModel&)> before;
        std::function<Task<void>(PrintCommands&)> command;
        BuildPlate plate;  // expected afterwards (PresetKey, Shape and the four sizes)
        // A negative size means that the design must keep the size it had after before ran.
        double height, diameter;
        // Also stands for the fit message: a refresh is expected exactly when the design was cut
        // down to the plate.
        bool refreshed;
        size_t pushes;
    };
    // Sets only the fields that the loop compares. Visible is checked separately, because it must
    // be true in every case.
    auto plate = [](const char* key, BuildPlateShape shape, double w, double d, double dia, double h) {
        BuildPlate p;
        p.PresetKey = key;
        p.Shape = shape;
        p.WidthMm = w;
        p.DepthMm = d;
        p.DiameterMm = dia;
        p.HeightMm = h;
        return p;
    };
    using S = BuildPlateShape;
    // The bench-150 case cuts a design of 200 by 170 to the plate's 180 and 150. A plate only 5 mm
    // high still leaves 20, the lowest limit. Turning round, a 300 x 200 plate without a diameter
    // takes its longer side, 300. Turning rectangular, the sides 10 and 0 are replaced by the
    // diameter 180, while 250 and 210 are kept. A changed shape also moves the key to Generic
    // Printer, and changing maker or shape never cuts the design.
    const Case cases[] = {
        {"preset lower than the design", [](CeramicModel& m) { m.Height = 200; m.Diameter = 170; },
         [](PrintCommands& p) { return p.OnBuildPlatePresetChanged("bench-150"); },
         plate("bench-150", S::Rectangular, 150, 150, 0, 180), 180, 150, true, 1},
        {"plate 150 high by hand", [](CeramicModel& m) { m.Height = 200; m.BuildPlate.HeightMm = 150; },
         [](PrintCommands& p) { return p.OnPlateFieldChanged(); },
         plate("cube-256-a", S::Rectangular, 256, 256, 200, 150), 150, -1, true, 1},
        {"plate under 20 mm still allows 20", [](CeramicModel& m) { m.Height = 200; m.BuildPlate.HeightMm = 5; },
         [](PrintCommands& p) { return p.OnPlateFieldChanged(); },
         plate("cube-256-a", S::Rectangular, 256, 256, 200, 5), 20, -1, true, 1},
        {"200 x 150 limits the diameter to 150",
         [](CeramicModel& m) { m.Diameter = 180; m.BuildPlate.WidthMm = 200; m.BuildPlate.DepthMm = 150; },
         [](PrintCommands& p) { return p.OnPlateFieldChanged(); },
         plate("cube-256-a", S::Rectangular, 200, 150, 200, 256), -1, 150, true, 1},
        {"rectangle 300 x 200 without diameter to round",
         [](CeramicModel& m) { m.BuildPlate = {"cube-350-a", S::Rectangular, 300, 200, 0, 400, true}; },
         [](PrintCommands& p) { return p.SetBuildPlateShape(S::Round); },
         plate("Generic Printer", S::Round, 300, 200, 300, 400), -1, -1, false, 1},
        {"round 180 with width 10 to rectangular",
         [](CeramicModel& m) { m.BuildPlate = {"tower-r200", S::Round, 10, 0, 180, 400, true}; },
         [](PrintCommands& p) { return p.SetBuildPlateShape(S::Rectangular); },
         plate("Generic Printer", S::Rectangular, 180, 180, 180, 400), -1, -1, false, 1},
        {"another maker: its first preset, the design kept as it is",
         [](CeramicModel& m) { m.Diameter = 250; },
         [](PrintCommands& p) { return p.OnManufacturerChanged("Tower Series"); },
         plate("tower-r200", S::Round, 0, 0, 200, 400), -1, -1, false, 1},
        {"a wide design kept when the round plate turns rectangular",
         [](CeramicModel& m) { m.Diameter = 240; m.BuildPlate = {"tower-r250", S::Round, 250, 210, 250, 400, true}; },
         [](PrintCommands& p) { return p.SetBuildPlateShape(S::Rectangular); },
         plate("Generic Printer", S::Rectangular, 250, 210, 250, 400), -1, -1, false, 1},
        {"unknown preset key", nullptr, [](PrintCommands& p) { return p.OnBuildPlatePresetChanged("no-such-plate"); },
         BuildPlate{}, -1, -1, false, 0},
        {"empty preset key", nullptr, [](PrintCommands& p) { return p.OnBuildPlatePresetChanged(""); }, BuildPlate{}, -1,
         -1, false, 0},
        {"maker without presets", nullptr, [](PrintCommands& p) { return p.OnManufacturerChanged("Nobody"); },
         BuildPlate{}, -1, -1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigns into the same object instead of making a new one, because the commands hold a
        // pointer to model.
        model = ModelingService().CreateNewModel("Print");
        if (c.before) c.before(model);
        // Taken after before has run, so that "unchanged" refers to the design the command
        // received and not to the default one.
        const double h0 = model.Height, d0 = model.Diameter;
        // The page's call count grows over the whole test, so each case compares the difference.
        // The refresh count and the status are reset instead.
        const size_t pushes0 = Pushes();
        refreshes = 0;
        status.clear();
        Run([&] { return c.command(*print); });
        const BuildPlate& p = model.BuildPlate;
        EXPECT_EQ(p.PresetKey, c.plate.PresetKey);
        EXPECT_EQ(p.Shape, c.plate.Shape);
        EXPECT_EQ(p.WidthMm, c.plate.WidthMm);
        EXPECT_EQ(p.DepthMm, c.plate.DepthMm);
        EXPECT_EQ(p.DiameterMm, c.plate.DiameterMm);
        EXPECT_EQ(p.HeightMm, c.plate.HeightMm);
        EXPECT_TRUE(p.Visible);
        EXPECT_EQ(model.Height, c.height < 0 ? h0 : c.height);
        EXPECT_EQ(model.Diameter, c.diameter < 0 ? d0 : c.diameter);
        EXPECT_EQ(refreshes, c.refreshed ? 1 : 0);
        // rfind with position 0 matches only at the start, which makes this a prefix test. It must
        // agree with refreshed in both directions, so a design left alone must not report a fit.
        EXPECT_EQ(status.rfind("print.fitted|", 0) == 0, c.refreshed) << status;
        EXPECT_EQ(Pushes() - pushes0, c.pushes);
    }
}

TEST_F(PrintFixture, TheViewerGetsThePlateAndTheFitStatusNamesTheNewSizes) {
    model.Height = 500;
    model.Diameter = 300;
    // The plate is round, 200 wide and 400 high, so 500 becomes 400 and 300 becomes 200. These are
    // the two numbers in the status, height first.
    Run([&] { return print->OnBuildPlatePresetChanged("tower-r200"); });
    const Platform::Json plate = LastPlate();
    EXPECT_EQ(plate["shape"], "round");
    EXPECT_EQ(plate["diameterMm"], 200.0);
    EXPECT_EQ(plate["heightMm"], 400.0);
    EXPECT_EQ(plate["visible"], true);
    EXPECT_EQ(status, "print.fitted|400|200");
    // Only a lower bound, so a command may mark the document or report a change more than once
    // without failing here.
    EXPECT_GE(dirty, 1);
    EXPECT_GE(changed, 1);

    // No clamp: the dimension overlay is pushed again when it is shown, and nothing is refreshed.
    dimensionsShown = true;
    refreshes = 0;
    // The design is 400 by 200 by now and fits the larger plate, so nothing is cut. Without a mesh
    // refresh the overlay needs its own push.
    Run([&] { return print->OnBuildPlatePresetChanged("tower-r270"); });
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(dimensions, 1);

    // A failing viewer call changes nothing of the command's outcome.
    ui.Page().On("viewer.setBuildPlate").Fails("no plate today");
    // The diameter still falls from 200 to 150 and the new key stays, so the model's change does
    // not depend on the viewer's answer. The failure must not show up as an unhandled error
    // either.
    Run([&] { return print->OnBuildPlatePresetChanged("bench-150"); });
    EXPECT_EQ(model.BuildPlate.PresetKey, "bench-150");
    EXPECT_EQ(model.Diameter, 150);
    EXPECT_TRUE(ui.Errors().empty());
}

// Storing the default and changing the current plate are separate steps. An unknown key is stored
// but leaves the plate alone and pushes nothing, a known key does both, and an empty key must not
// overwrite the stored one.
TEST_F(PrintFixture, DefaultPrinterIsStoredEvenForAnUnknownKey) {
    Run([&] { return print->OnDefaultPrinterChanged("no-such-plate"); });
    EXPECT_EQ(settings.DefaultPrinterPreset(), "no-such-plate");
    EXPECT_EQ(model.BuildPlate.PresetKey, "cube-256-a");
    EXPECT_EQ(Pushes(), 0u);
    Run([&] { return print->OnDefaultPrinterChanged("delta-r400"); });
    EXPECT_EQ(model.BuildPlate.PresetKey, "delta-r400");
    EXPECT_EQ(Pushes(), 1u);
    Run([&] { return print->OnDefaultPrinterChanged(""); });
    EXPECT_EQ(settings.DefaultPrinterPreset(), "delta-r400");
}

TEST_F(PrintFixture, ManufacturerAndPresetItems) {
    // The new design starts on cube-256-a, so its maker is found from the plate's key; no maker is
    // stored by hand.
    EXPECT_EQ(print->SelectedManufacturer(), "Cube Series");
    auto makers = PrintCommands::BuildManufacturerItems();
    ASSERT_EQ(makers.size(), Models::BuildPlatePresets::Manufacturers().size());
    EXPECT_EQ(makers.front().Label, "Cube Series");
    EXPECT_EQ(makers.front().Value, "Cube Series");
    EXPECT_FALSE(makers.front().IsHeader);

    // Setting the key alone is enough to switch both the maker and the list of presets, since both
    // are worked out from it on each call.
    model.BuildPlate.PresetKey = "tower-150-a";
    EXPECT_EQ(print->SelectedManufacturer(), "Tower Series");
    auto items = print->BuildPlatePresetItems();
    // Asserted, not just expected, because the next lines index into the list.
    ASSERT_EQ(items.size(), 11u);
    EXPECT_EQ(items[0].Value, "tower-r200");
    EXPECT_EQ(items[0].Label, "Round 200 plate");

    // The custom plate's key is its own maker; a key no preset has falls back to the first maker.
    model.BuildPlate.PresetKey = "hand-made";
    EXPECT_EQ(print->SelectedManufacturer(), "Cube Series");
}

TEST_F(PrintFixture, PrinterConfigurationByName) {
    ASSERT_GE(presets.size(), 2u);
    // Gives the preset a start code that the selection must not carry over: printer takes the name
    // and layer height, but its HeadGCode has to end up empty.
    presets[1].HeadGCode = "G28";
    print->OnPresetSelected(presets[1].Name);
    EXPECT_EQ(printer.Name, presets[1].Name);
    EXPECT_EQ(printer.LayerHeight, presets[1].LayerHeight);
    EXPECT_TRUE(printer.HeadGCode.empty());
    // An unknown name and no name at all both keep the printer chosen before, so a selection that
    // matches nothing cannot blank the configuration.
    print->OnPresetSelected(std::string("No such printer"));
    EXPECT_EQ(printer.Name, presets[1].Name);
    print->OnPresetSelected(std::nullopt);
    EXPECT_EQ(printer.Name, presets[1].Name);
}

TEST_F(PrintFixture, AnalysisAndPrintTime) {
    // The result is returned and also stored on the design, and the two must agree.
    // EstimatePrintTime works the same way with the minutes field.
    const auto r = print->RunAnalysis();
    ASSERT_TRUE(model.LastAnalysis);
    EXPECT_EQ(model.LastAnalysis->Summary, r.Summary);
    const double m = print->EstimatePrintTime();
    EXPECT_GT(m, 0);
    EXPECT_EQ(minutes, m);

    struct Time {
        double minutes;
        const char* text;
    };
    // 135 is 2 x 60 + 15. The choice of form comes before rounding: 59.6 is under an hour and so
    // reads "60 min", while exactly 60 reads "1h 0m". A value that is not a number counts as 0.
    for (const Time& t : {Time{45, "45 min"}, Time{135, "2h 15m"}, Time{59.6, "60 min"}, Time{60, "1h 0m"},
                          Time{0, "0 min"}, Time{std::nan(""), "0 min"}})
        EXPECT_EQ(PrintCommands::FormatTime(t.minutes), t.text) << t.minutes;
}

// Fitting the plate and being exportable are checked side by side, because they differ: a diameter
// of 0 or a negative scale fits any plate and is still refused for its radius.
TEST(PrintChecks, FitAndGCodeRefusalTable) {
    const CeramicModel base = ModelingService().CreateNewModel("Fit");
    const Models::PrinterConfig printer;
    struct Case {
        const char* name;
        std::function<void(CeramicModel&, Models::PrinterConfig&)> change;
        // An int and not a bool so that it can hold the third state; true and false in the table
        // become 1 and 0.
        int fits;  // -1: either
        const char* refusal;  // key of the refusal, or null
    };
    // The layer height limit lies between 0.04, refused, and 0.05, accepted. For line width and
    // extrusion ratio 0 is accepted and only negative values or, for the width, not a number are
    // refused. Infinity times 0 is another way to get a value that is not a number, which ordinary
    // comparisons would let slip through.
    const Case cases[] = {
        {"default design", nullptr, true, nullptr},
        {"scaled taller than the plate", [](CeramicModel& m, auto&) { m.ScaleY = 10; }, false, "print.gcodeNoFit"},
        // The vase is 0.72 of its Diameter wide: 144 mm at 200, 158.4 mm at 220.
        {"as wide as the vessel is, within a rectangle's depth",
         [](CeramicModel& m, auto&) { m.Diameter = 200; m.BuildPlate.DepthMm = 150; }, true, nullptr},
        {"wider than a rectangle's depth",
         [](CeramicModel& m, auto&) { m.Diameter = 220; m.BuildPlate.DepthMm = 150; }, false, "print.gcodeNoFit"},
        {"round plate smaller than the design",
         [](CeramicModel& m, auto&) { m.BuildPlate.Shape = BuildPlateShape::Round; m.BuildPlate.DiameterMm = 50; },
         false, "print.gcodeNoFit"},
        {"diameter 0", [](CeramicModel& m, auto&) { m.Diameter = 0; }, true, "print.gcodeBadRadius"},
        {"diameter not a number", [](CeramicModel& m, auto&) { m.Diameter = std::nan(""); }, -1,
         "print.gcodeBadRadius"},
        {"negative scale", [](CeramicModel& m, auto&) { m.ScaleX = -1; }, true, "print.gcodeBadRadius"},
        {"layer height 0.04", [](CeramicModel&, Models::PrinterConfig& c) { c.LayerHeight = 0.04; }, true,
         "print.gcodeLayerHeight"},
        {"layer height 0.05", [](CeramicModel&, Models::PrinterConfig& c) { c.LayerHeight = 0.05; }, true, nullptr},
        {"layer height not a number",
         [](CeramicModel&, Models::PrinterConfig& c) { c.LayerHeight = std::numeric_limits<double>::infinity() * 0; },
         true, "print.gcodeLayerHeight"},
        {"negative line width", [](CeramicModel&, Models::PrinterConfig& c) { c.LineWidth = -1.5; }, true,
         "print.gcodeLineWidth|-1.5"},
        {"line width not a number", [](CeramicModel&, Models::PrinterConfig& c) { c.LineWidth = std::nan(""); }, true,
         "print.gcodeLineWidth|?"},
        {"line width 0", [](CeramicModel&, Models::PrinterConfig& c) { c.LineWidth = 0; }, true, nullptr},
        {"negative extrusion ratio", [](CeramicModel&, Models::PrinterConfig& c) { c.ExtrusionRatio = -100; }, true,
         "print.gcodeExtrusionRatio|-100"},
        {"extrusion ratio 0", [](CeramicModel&, Models::PrinterConfig& c) { c.ExtrusionRatio = 0; }, true, nullptr},
    };
    // Returns the key and its arguments joined by bars, so the table can check both without
    // depending on wording: a width of -1.5 reads "print.gcodeLineWidth|-1.5", and one that is not
    // a number shows as "?".
    TextLookup text = [](std::string_view key, std::initializer_list<std::string_view> args) {
        std::string s(key);
        for (auto a : args) s += "|" + std::string(a);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes copies, so one case's odd value cannot leak into the next.
        CeramicModel m = base;
        Models::PrinterConfig p = printer;
        if (c.change) c.change(m, p);
        // Skipped for -1: with a diameter that is not a number the fit has no agreed answer, and
        // only the refusal counts.
        if (c.fits >= 0) EXPECT_EQ(ModelFitsBuildPlate(m), c.fits == 1);
        const Status s = CheckGCodeExport(m, p, text);
        if (!c.refusal) {
            EXPECT_TRUE(s) << s.Message();
        } else {
            ASSERT_FALSE(s);
            // Compares the start only, so a table entry may leave out the arguments that follow
            // the key.
            EXPECT_EQ(s.Message().rfind(c.refusal, 0), 0u) << s.Message();
        }
    }
    // The refusal names the design's and the plate's sizes.
    CeramicModel tall = base;
    tall.ScaleY = 10;
    // The plate part is searched for inside the message, since the design's own sizes stand in the
    // same text.
    EXPECT_NE(CheckGCodeExport(tall, printer, text).Message().find("256 × 256 × 256 mm"), std::string::npos);
}

}  // namespace
}  // namespace Kelmora::Services
