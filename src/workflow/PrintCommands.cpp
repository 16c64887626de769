/*
 * Fits the design to the build plate, checks and describes what G-code export would do with it,
 * and runs the analysis and the time estimate. The free functions only read the model, plate and
 * printer they are given and take their texts through a TextLookup. PrintCommands changes the
 * model and printer that its PrintFields point to. A plate edit first changes the model's plate,
 * then goes through ApplyPrinterChangeAsync, which marks the document, pushes the plate and
 * shrinks a design over the limits, or through ApplyPlateWithoutFit, which does the same without
 * the shrinking.
 */
#include "workflow/PrintCommands.h"

#include "app/settings/AppSettingsService.h"
#include "ports/TextsPort.h"
#include "viewer_bridge/DimensionOverlay.h"
#include "workflow/DocumentPort.h"
#include "model/BuildPlate.h"
#include "model/NumberFormat.h"
#include "printing/AnalysisService.h"
#include "printing/GCodeService.h"
#include "model/Measures.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/SizeCommands.h"

#include <algorithm>
#include <cmath>

namespace Kelmora::Services {

using Models::BuildPlate;
using Models::BuildPlatePresets;
using Models::BuildPlateShape;
using Models::CeramicModel;

namespace {

std::string Mm(double v) { return FormatFixed(v, 0, 1); }

// With an empty lookup the key itself comes back and the arguments are dropped, so a caller still
// gets some message.
std::string Lookup(const TextLookup& text, std::string_view key, std::initializer_list<std::string_view> args) {
    return text ? text(key, args) : std::string(key);
}

// "200 × 150 × 120 mm" (width × depth × height) or "⌀ 200 × 400 mm".
std::string PlateText(const BuildPlate& p) {
    if (p.Shape == BuildPlateShape::Round) return "⌀ " + Mm(p.DiameterMm) + " × " + Mm(p.HeightMm) + " mm";
    return Mm(p.WidthMm) + " × " + Mm(p.DepthMm) + " × " + Mm(p.HeightMm) + " mm";
}

}  // namespace

// Compares the height and the widest X and Z extents with the plate; a design of exactly the
// plate's size fits.
bool ModelFitsBuildPlate(const CeramicModel& m) {
    const double h = VesselHeightMm(m);
    const Models::WidestDiameter widest = MaxDiameter(m);
    const auto& p = m.BuildPlate;
    // Written so that a NaN anywhere reads as "does not fit".
    if (!(h <= p.HeightMm)) return false;
    if (p.Shape == BuildPlateShape::Round) return std::max(widest.XMm, widest.ZMm) <= p.DiameterMm;
    // X goes against width and Z against depth: a design of 180 × 120 mm is refused on a plate of
    // 150 × 200 mm, although a quarter turn would make it fit.
    return widest.XMm <= p.WidthMm && widest.ZMm <= p.DepthMm;
}

// Reports the first failed check only. The limits are written as !(a >= b) because NaN fails every
// ordered comparison and is then refused too, which a < b would let through.
Status CheckGCodeExport(const CeramicModel& m, const Models::PrinterConfig& printer, const TextLookup& text) {
    // Half the diameter times the two scales used here: Diameter 100, ScaleX 1.2 and ScaleUniform
    // 0.5 give 30 mm. ScaleZ takes no part; GCodeLeavesOut reports it when it differs.
    const double radius = m.Diameter * 0.5 * m.ScaleX * m.ScaleUniform;
    // The radius at height 0 is tested on its own, since the nominal radius above says nothing
    // about the profile at the foot.
    const double foot = GCodeService::InterpolateRadiusAtHeight(m, 0);
    if (!std::isfinite(radius) || !(radius > 0) || !std::isfinite(foot) || !(foot > 0))
        return Fail(ErrorKind::InvalidData, Lookup(text, PrintTexts::GCodeBadRadius, {}));
    if (!(printer.LayerHeight >= MinGCodeLayerHeightMm)) {
        // A value that is not finite is shown as "?" in the message instead of being formatted as
        // a number.
        const std::string layer = std::isfinite(printer.LayerHeight) ? FormatFixed(printer.LayerHeight, 0, 3) : "?";
        return Fail(ErrorKind::OutOfRange, Lookup(text, PrintTexts::GCodeLayerHeight, {layer}));
    }
    // A hand-edited or foreign printer file may carry these; G-code from them would pull the clay back.
    if (!(printer.LineWidth >= 0)) {
        const std::string width = std::isfinite(printer.LineWidth) ? FormatFixed(printer.LineWidth, 0, 3) : "?";
        return Fail(ErrorKind::OutOfRange, Lookup(text, PrintTexts::GCodeLineWidth, {width}));
    }
    // Zero passes here, as it does for the line width; negative values and NaN are refused.
    if (!(printer.ExtrusionRatio >= 0)) {
        const std::string ratio = std::isfinite(printer.ExtrusionRatio) ? FormatFixed(printer.ExtrusionRatio, 0, 3) : "?";
        return Fail(ErrorKind::OutOfRange, Lookup(text, PrintTexts::GCodeExtrusionRatio, {ratio}));
    }
    if (!ModelFitsBuildPlate(m)) {
        const Models::WidestDiameter widest = MaxDiameter(m);
        // Width, depth, height, in the order PlateText uses for a rectangular plate, so the two
        // sizes in the message can be compared term by term.
        const std::string design = Mm(widest.XMm) + " × " + Mm(widest.ZMm) + " × " +
                                   Mm(VesselHeightMm(m)) + " mm";
        return Fail(ErrorKind::OutOfRange, Lookup(text, PrintTexts::GCodeNoFit, {design, PlateText(m.BuildPlate)}));
    }
    return {};
}

std::vector<std::string_view> GCodeLeavesOut(const CeramicModel& m) {
    std::vector<std::string_view> out;
    const bool primitiveLoft = m.Mode == Models::ModelingMode::Loft && m.LoftingMode == Models::LoftingMode::Primitives;
    if (!primitiveLoft && m.Texture && Models::IsTextureActive(*m.Texture)) out.push_back(PrintTexts::LeftOutTexture);
    if (!primitiveLoft && m.SurfaceEffect && m.SurfaceEffect->Type != Models::SurfaceEffectType::None)
        out.push_back(PrintTexts::LeftOutEffect);
    if (!m.PotteryMarks.empty()) out.push_back(PrintTexts::LeftOutMarks);
    // Loft mode alone is not enough: with fewer than two drawn layers no loft is reported.
    if (m.Mode == Models::ModelingMode::Loft && m.DrawnLayers.size() >= 2) out.push_back(PrintTexts::LeftOutLoft);
    // The rings are circles of Scale X; the mesh is an oval when Scale Z differs from it.
    if (!(std::fabs(m.ScaleX - m.ScaleZ) <= 0.001)) out.push_back(PrintTexts::LeftOutOval);
    return out;
}

std::string GCodeLeavesOutText(const CeramicModel& m, const TextLookup& text) {
    const std::vector<std::string_view> parts = GCodeLeavesOut(m);
    if (parts.empty()) return {};
    std::string list;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The separator goes before each part but the first, and the last one gets the "and" text:
        // three parts read as a, b and c. No spaces are added around LeftOutAnd, so the text in
        // the string table has to bring its own.
        if (i > 0) list += i + 1 == parts.size() ? Lookup(text, PrintTexts::LeftOutAnd, {}) : std::string(", ");
        list += Lookup(text, parts[i], {});
    }
    return Lookup(text, parts.size() == 1 ? PrintTexts::GCodeLeavesOutOne : PrintTexts::GCodeLeavesOutMany, {list});
}

PlateMiddle PlateMiddleMm(const BuildPlate& p) {
    if (p.Shape == BuildPlateShape::Round) return {p.DiameterMm / 2, p.DiameterMm / 2};
    return {p.WidthMm / 2, p.DepthMm / 2};
}

// Both axes must lie within 0.5 mm for the note to stay away. On a round 200 mm plate the middle
// is 100, 100: a centre of 100.4, 100 gives no note, 101, 100 does. A NaN centre fails the test
// and gives the note.
std::string GCodeCentreNote(const CeramicModel& m, const Models::PrinterConfig& printer, const TextLookup& text) {
    const PlateMiddle middle = PlateMiddleMm(m.BuildPlate);
    if (std::fabs(printer.PrinterCenterX - middle.X) <= 0.5 && std::fabs(printer.PrinterCenterY - middle.Y) <= 0.5) return {};
    auto n = [](double v) { return FormatFixed(v, 0, 1); };
    return Lookup(text, PrintTexts::GCodeCentre,
                  {n(printer.PrinterCenterX), n(printer.PrinterCenterY), printer.Name, n(middle.X), n(middle.Y)});
}

// From an hour on, hours and minutes are both cut, not rounded: 135.9 gives 2 hours and a rest of
// 15, so "2h 15m". NaN, infinite and negative times count as 0 minutes.
std::string FormatPrintTime(double minutes) {
    if (!std::isfinite(minutes) || minutes < 0) minutes = 0;
    if (minutes < 60) return GCodeService::FormatFeed(minutes) + " min";
    const double hours = std::trunc(minutes / 60);
    const double rest = std::trunc(std::fmod(minutes, 60));
    return FormatFixed(hours, 0, 0) + "h " + FormatFixed(rest, 0, 0) + "m";
}

// The fields are plain pointers and are only copied, so what they point to must outlive this
// object.
PrintCommands::PrintCommands(PrintServices services, PrintFields fields) : sv_(std::move(services)), f_(fields) {}

// Sets the text without asking for a render; the caller has to call Changed afterwards for it to
// be seen.
void PrintCommands::Status(std::string text) {
    if (f_.StatusText) *f_.StatusText = std::move(text);
}

std::string PrintCommands::Text(std::string_view key, std::initializer_list<std::string_view> args) const {
    return sv_.Texts->Format(key, args);
}

// Captures the texts pointer and not this, so the lookup may outlive the commands object but not
// the texts themselves.
TextLookup PrintCommands::TextsLookup() const {
    return [texts = sv_.Texts](std::string_view key, std::initializer_list<std::string_view> args) {
        return texts->Format(key, args);
    };
}

std::string PrintCommands::LeavesOutText() const { return GCodeLeavesOutText(Model(), TextsLookup()); }
std::string PrintCommands::CentreNote() const { return GCodeCentreNote(Model(), *f_.Printer, TextsLookup()); }

// ---- printer configuration ----------------------------------------------------------------------

void PrintCommands::OnPresetSelected(const std::optional<std::string>& name) {
    if (!name || !f_.Presets) return;
    for (const auto& p : *f_.Presets) {
        if (p.Name != *name) continue;
        // Starts from a default configuration, so a field not copied below gets its default and
        // not the previous printer's value. A new field that presets should carry has to be added
        // to this list.
        Models::PrinterConfig c;
        c.Name = p.Name;
        c.Architecture = p.Architecture;
        c.LineWidth = p.LineWidth;
        c.LayerHeight = p.LayerHeight;
        c.PrinterSpeed = p.PrinterSpeed;
        c.ExtrusionRatio = p.ExtrusionRatio;
        c.SkirtOffset = p.SkirtOffset;
        c.PrinterCenterX = p.PrinterCenterX;
        c.PrinterCenterY = p.PrinterCenterY;
        *f_.Printer = std::move(c);
        return;
    }
}

Models::AnalysisResult PrintCommands::RunAnalysis() {
    Model().LastAnalysis = sv_.Analysis->Analyze(Model());
    return *Model().LastAnalysis;
}

// The estimate is returned even when there is no field to keep it in.
double PrintCommands::EstimatePrintTime() {
    const double minutes = sv_.GCode->EstimatePrintTime(Model(), *f_.Printer);
    if (f_.EstimatedMinutes) *f_.EstimatedMinutes = minutes;
    return minutes;
}

// ---- build plate --------------------------------------------------------------------------------

std::string PrintCommands::SelectedManufacturer() const {
    if (const auto* p = BuildPlatePresets::Find(Model().BuildPlate.PresetKey); p && !p->Manufacturer.empty())
        return p->Manufacturer;
    // Needs at least one preset in the table. This is also the way out when the preset is found
    // but names no maker.
    return BuildPlatePresets::All().front().Manufacturer;
}

std::vector<Components::DropdownItem<std::string>> PrintCommands::BuildManufacturerItems() {
    std::vector<Components::DropdownItem<std::string>> items;
    for (auto& m : BuildPlatePresets::Manufacturers()) items.push_back({m, m, false});
    return items;
}

std::vector<Components::DropdownItem<std::string>> PrintCommands::BuildPlatePresetItems() const {
    std::vector<Components::DropdownItem<std::string>> items;
    for (auto& p : BuildPlatePresets::ByManufacturer(SelectedManufacturer())) items.push_back({p.Model, p.Key, false});
    return items;
}

// The maker itself is not stored: SelectedManufacturer works it out from the plate's PresetKey. So
// the maker's first preset is put on the plate, and the design keeps its size while the user is
// still browsing.
Task<void> PrintCommands::OnManufacturerChanged(std::string manufacturer) {
    if (manufacturer.empty()) co_return;
    const auto presets = BuildPlatePresets::ByManufacturer(manufacturer);
    if (presets.empty()) co_return;
    BuildPlatePresets::ApplyTo(Model().BuildPlate, presets.front());
    co_await ApplyPlateWithoutFit();
}

Task<void> PrintCommands::OnBuildPlatePresetChanged(std::string key) {
    if (key.empty()) co_return;
    const auto* preset = BuildPlatePresets::Find(key);
    if (!preset) co_return;
    BuildPlatePresets::ApplyTo(Model().BuildPlate, *preset);
    co_await ApplyPrinterChangeAsync();
}

Task<void> PrintCommands::OnDefaultPrinterChanged(std::string key) {
    if (key.empty()) co_return;
    // Comes before the lookup, so an unknown key is stored although the plate then stays as it is.
    sv_.Settings->SetDefaultPrinterPreset(key);
    const auto* preset = BuildPlatePresets::Find(key);
    if (!preset) co_return;
    BuildPlatePresets::ApplyTo(Model().BuildPlate, *preset);
    co_await ApplyPrinterChangeAsync();
}

// The plate must already be changed in the model when this runs, because the limits below are
// computed from the model. It only ever shrinks: going back to a larger plate does not restore the
// earlier height or diameter.
Task<void> PrintCommands::ApplyPrinterChangeAsync() {
    sv_.Doc->MarkDirty();
    co_await PushBuildPlateToViewport();
    CeramicModel& m = Model();
    bool fitted = false;
    // With a limit of 200 mm a height of 250 becomes 200 and one of 150 stays. A NaN height is not
    // greater than the limit and is left alone.
    if (const double h = SizeCommands::MaxModelHeight(m); m.Height > h) {
        m.Height = h;
        fitted = true;
    }
    // Asked for after the height was set, so the limit is computed from the model as already cut.
    if (const double d = SizeCommands::MaxModelDiameter(m); m.Diameter > d) {
        m.Diameter = d;
        fitted = true;
    }
    if (fitted) {
        // Both sizes are named even when only one had to move. The result of the mesh refresh is
        // dropped, and Changed is still called below.
        Status(Text(PrintTexts::Fitted, {Mm(m.Height), Mm(m.Diameter)}));
        (void)co_await sv_.Doc->RefreshMesh();
    } else if (sv_.Dimensions->Shown()) {
        co_await sv_.Dimensions->PushDimensionsToViewport(Model());
    }
    if (sv_.Changed) sv_.Changed();
}

Task<void> PrintCommands::SetBuildPlateShape(BuildPlateShape shape) {
    BuildPlate& p = Model().BuildPlate;
    p.Shape = shape;
    // A shape picked by hand no longer stands for the preset, so the plate becomes the generic
    // one, even if the shape is the one it already had.
    if (p.PresetKey != Models::GenericPlateKey) p.PresetKey = std::string(Models::GenericPlateKey);
    // Written so that a NaN size counts as too small.
    if (shape == BuildPlateShape::Round && !(p.DiameterMm >= MinPlateSideMm)) p.DiameterMm = std::max(p.WidthMm, p.DepthMm);
    // One side under the minimum replaces both, which gives a square: 10 × 150 mm with a diameter
    // of 200 becomes 200 × 200. Sides that are both large enough are kept, so switching shapes
    // back and forth does not lose them.
    if (shape == BuildPlateShape::Rectangular && (!(p.WidthMm >= MinPlateSideMm) || !(p.DepthMm >= MinPlateSideMm)))
        p.WidthMm = p.DepthMm = p.DiameterMm;
    co_await ApplyPlateWithoutFit();
}

// Browsing makers or shapes must not shrink the design; only a chosen plate or typed sizes fit it.
Task<void> PrintCommands::ApplyPlateWithoutFit() {
    sv_.Doc->MarkDirty();
    co_await PushBuildPlateToViewport();
    if (sv_.Changed) sv_.Changed();
}

// Typed sizes fit the design just as a chosen preset does, so typing a smaller height can shrink
// the model at once.
Task<void> PrintCommands::OnPlateFieldChanged() { co_await ApplyPrinterChangeAsync(); }

Task<void> PrintCommands::PushBuildPlateToViewport() {
    (void)co_await sv_.Viewer->SetBuildPlate(MakeBuildPlatePayload(Model().BuildPlate));
}

}  // namespace Kelmora::Services
