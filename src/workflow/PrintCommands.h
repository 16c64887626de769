#pragma once
// The printer side of the window: the printer configuration G-code uses, the build plate (maker,
// preset, shape, sizes), fitting the design into the plate, the plate in the viewer, the stability
// analysis, the print-time estimate and the checks G-code export makes first.
//
//   PrintCommands print(viewer, analysis, gcode, fields, links);
//   co_await print.OnBuildPlatePresetChanged("tower-r200");   // plate, viewer, design fitted
//   co_await print.SetBuildPlateShape(BuildPlateShape::Round);
//   if (auto why = CheckGCodeExport(model, printer, text); !why) ...   // refused, why.Message()
//
// Every plate change pushes the plate to the viewer and fits the design into it, as a printer
// change does, so the design never silently outgrows the plate it is shown on.
#include "ports/DropdownItem.h"
#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

class ViewerCalls;
class AnalysisService;
class GCodeService;
class AppSettingsService;
class DimensionsPort;
class DocumentPort;
class TextsPort;

using Platform::Task;

// The window's fields the commands work on (all must be set).
struct PrintFields {
    Models::CeramicModel* Model = nullptr;
    Models::PrinterConfig* Printer = nullptr;                    // what G-code export uses
    const std::vector<Models::PrinterConfig>* Presets = nullptr; // loaded once at start-up
    double* EstimatedMinutes = nullptr;
    std::string* StatusText = nullptr;
};

// Texts in the interface language: the text of key with {0}, {1}, ... filled in.
using TextLookup = std::function<std::string(std::string_view key, std::initializer_list<std::string_view> args)>;

// What the commands use (all but Changed must be set).
struct PrintServices {
    ViewerCalls* Viewer = nullptr;
    const AnalysisService* Analysis = nullptr;
    const GCodeService* GCode = nullptr;
    DocumentPort* Doc = nullptr;             // refreshed after a fit; marked by a plate edit
    DimensionsPort* Dimensions = nullptr;    // pushed again when the design kept its size
    AppSettingsService* Settings = nullptr;  // where the default printer is stored
    const TextsPort* Texts = nullptr;
    std::function<void()> Changed;           // render again
};

// Texts of the window the commands show (keys of the string tables).
namespace PrintTexts {
inline constexpr std::string_view Fitted = "print.fitted";                 // {0} height, {1} diameter
inline constexpr std::string_view GCodeNoFit = "print.gcodeNoFit";         // {0} design, {1} plate
inline constexpr std::string_view GCodeBadRadius = "print.gcodeBadRadius";
inline constexpr std::string_view GCodeLayerHeight = "print.gcodeLayerHeight";  // {0} layer height
inline constexpr std::string_view GCodeLineWidth = "print.gcodeLineWidth";      // {0} line width
inline constexpr std::string_view GCodeExtrusionRatio = "print.gcodeExtrusionRatio";  // {0} ratio in percent
// The question before G-code that leaves part of the design out: {0} what it leaves out.
inline constexpr std::string_view GCodeLeavesOutOne = "print.gcodeLeavesOutOne";
inline constexpr std::string_view GCodeLeavesOutMany = "print.gcodeLeavesOutMany";
inline constexpr std::string_view GCodeAskTitle = "print.gcodeAskTitle";
inline constexpr std::string_view GCodeAskExport = "print.gcodeAskExport";
inline constexpr std::string_view GCodeCancelled = "print.gcodeCancelled";
inline constexpr std::string_view LeftOutTexture = "print.leftOutTexture";
inline constexpr std::string_view LeftOutEffect = "print.leftOutEffect";
inline constexpr std::string_view LeftOutMarks = "print.leftOutMarks";
inline constexpr std::string_view LeftOutLoft = "print.leftOutLoft";
inline constexpr std::string_view LeftOutOval = "print.leftOutOval";
inline constexpr std::string_view LeftOutAnd = "print.leftOutAnd";
// {0} {1} the G-code's centre, {2} the G-code settings' name, {3} {4} the plate's middle.
inline constexpr std::string_view GCodeCentre = "print.gcodeCentre";
}  // namespace PrintTexts

// The smallest plate side or diameter a shape change keeps.
inline constexpr double MinPlateSideMm = 20;
// The thinnest layer G-code is written for.
inline constexpr double MinGCodeLayerHeightMm = 0.05;

// Whether the scaled design fits the plate (not turned to fit a rectangle).
bool ModelFitsBuildPlate(const Models::CeramicModel& model);
// Ok, or why G-code of this design with this printer is refused: a design that does not fit its
// plate, a radius that is not a finite number above 0, a layer height under 0.05 mm, a negative
// line width or extrusion ratio (E would run backwards).
Status CheckGCodeExport(const Models::CeramicModel& model, const Models::PrinterConfig& printer, const TextLookup& text);

// What the design has that its G-code leaves out (the G-code follows the side profile and the X, Y
// and uniform scales only), as PrintTexts keys in a fixed order: texture, surface effect, pottery
// marks, loft layers, an oval made by Scale Z. A primitive loft carries no texture or effect, so
// those are not counted for it. Empty when the G-code prints the design as it is.
std::vector<std::string_view> GCodeLeavesOut(const Models::CeramicModel& model);
// The warning that names them, or empty when nothing is left out.
std::string GCodeLeavesOutText(const Models::CeramicModel& model, const TextLookup& text);

// The plate's middle in machine millimetres, counted from its front left corner (a round plate's
// from the corner of the square around it).
struct PlateMiddle {
    double X = 0, Y = 0;
};
PlateMiddle PlateMiddleMm(const Models::BuildPlate& plate);
// A note when the G-code's centre lies more than half a millimetre from the plate's middle;
// empty when they agree.
std::string GCodeCentreNote(const Models::CeramicModel& model, const Models::PrinterConfig& printer,
                            const TextLookup& text);

// "45 min", "2h 15m".
std::string FormatPrintTime(double minutes);

class PrintCommands {
public:
    PrintCommands(PrintServices services, PrintFields fields);

    Models::CeramicModel& Model() { return *f_.Model; }
    const Models::CeramicModel& Model() const { return *f_.Model; }

    // ---- printer configuration -----------------------------------------------------------------
    // The first preset of that name becomes the printer (a copy without start and end G-code);
    // a name no preset has keeps the current one.
    void OnPresetSelected(const std::optional<std::string>& name);
    // The design's analysis, stored as its last one.
    Models::AnalysisResult RunAnalysis();
    // Minutes for the current design and printer, kept as the last estimate.
    double EstimatePrintTime();
    static std::string FormatTime(double minutes) { return FormatPrintTime(minutes); }

    // ---- build plate -------------------------------------------------------------------------
    // The maker of the plate's preset, else the first maker of the table.
    std::string SelectedManufacturer() const;
    static std::vector<Components::DropdownItem<std::string>> BuildManufacturerItems();
    // The presets of SelectedManufacturer in table order (label = model, value = key).
    std::vector<Components::DropdownItem<std::string>> BuildPlatePresetItems() const;
    // Unknown or empty makers and keys change nothing.
    Task<void> OnManufacturerChanged(std::string manufacturer);
    Task<void> OnBuildPlatePresetChanged(std::string key);
    // Stores the default printer even for a key no preset has; applies a known one.
    Task<void> OnDefaultPrinterChanged(std::string key);
    // Plate to the viewer, then height and diameter brought within the plate (status text and a
    // mesh refresh when they had to move, else the dimensions again when shown).
    Task<void> ApplyPrinterChangeAsync();
    // The shape (the plate becomes the custom one; the new shape's sizes are at least 20 mm).
    Task<void> SetBuildPlateShape(Models::BuildPlateShape shape);
    // After an edit of the plate's visibility or sizes.
    Task<void> OnPlateFieldChanged();
    bool ModelFitsBuildPlate() const { return Services::ModelFitsBuildPlate(Model()); }
    // Failures of the viewer call are ignored.
    Task<void> PushBuildPlateToViewport();

    // What the G-code leaves out of the design and where it centres, in the interface language
    // (empty: nothing to say).
    std::string LeavesOutText() const;
    std::string CentreNote() const;

private:
    // The plate to the viewer and the design marked changed, the design itself left as it is.
    Task<void> ApplyPlateWithoutFit();
    void Status(std::string text);
    std::string Text(std::string_view key, std::initializer_list<std::string_view> args) const;

    TextLookup TextsLookup() const;

    PrintServices sv_;
    PrintFields f_;
};

}  // namespace Kelmora::Services
