/*
 * Builds the rows of the window's drop-downs and hands out one shared, read-only set. Get runs
 * Build on its first call, and Build turns typed rows into lists through MakeItems. Most lists are
 * written out here, while the mesh qualities come from the enum's members and the printers from
 * the build-plate presets. The rendering lists take one value each from a default-constructed
 * RenderingSettings, so list and settings agree on it.
 */
#include "main_window/common/DropdownTables.h"

#include "model/BuildPlate.h"
#include "model/RenderingSettings.h"

namespace Kelmora::Components::Layout {

using namespace Models;

namespace {
// Texts that several lists share: where two lists name the same idea, they show the same word.
constexpr const char* NoneLabel = "None";      // tone mapping 1, unhollow area 0, effect type 0
// A label only: the tone-mapping row stores its own literal "Linear", so rewording this text
// leaves the stored value as it is.
constexpr const char* LinearLabel = "Linear";  // tone mapping 2, carve curve 0, linear colour space
constexpr const char* RoundedLabel = "Rounded";  // cell shape 0, carve curve 1
constexpr const char* AngularLabel = "Angular";  // profile shape 1, cell shape 1

// Callers name T because it cannot be deduced from nested braces; once it is given, each inner
// brace pair becomes a DropdownItem<T>. The rows are copied into the vector, since the elements of
// an initializer list are const.
template <class T>
std::vector<DropdownItem<T>> Rows(std::initializer_list<DropdownItem<T>> rows) {
    return rows;
}

DropdownTables Build() {
    DropdownTables t;
    t.ModeItems = MakeItems(Rows<ModelingMode>(
        {{"Revolution", ModelingMode::Revolution}, {"Loft", ModelingMode::Loft}, {"From image", ModelingMode::ImageBased}}));
    t.ProfileShapeItems = MakeItems(Rows<ProfileMode>({{"Smooth", ProfileMode::Smooth}, {AngularLabel, ProfileMode::Chamfered}}));
    t.LoftingModeItems =
        MakeItems(Rows<LoftingMode>({{"Cross-sections", LoftingMode::CrossSections}, {"Primitives", LoftingMode::Primitives}}));
    t.TextureTabItems = MakeItems(Rows<std::string>({{"One-dimensional", TableKeys::TextureTab1D},
                                                     {"Two-dimensional", TableKeys::TextureTab2D}}));
    t.PatternDirectionItems = MakeItems(
        Rows<PatternDirection>({{"Around", PatternDirection::Around}, {"Along the height", PatternDirection::AlongHeight}}));
    t.PerformanceLevelItems = MakeItems(Rows<std::string>(
        {{"Fast", "fast"}, {"Balanced", TableKeys::PerformanceBalanced}, {"Detailed", "detailed"}}));

    // Label and value both come from the enum's member table, so a row shows the member's own name
    // and the rows keep the order of EnumMembers.
    std::vector<DropdownItem<MeshQuality>> qualities;
    for (const auto& m : EnumMembers<MeshQuality>()) qualities.push_back({std::string(m.Name), m.Value});
    t.MeshQualityItems = MakeItems(std::move(qualities));

    // Maker and model only form the label; the preset's Key is the row's value. Maker "A", model
    // "B" and key "ab" give a row that shows A, the separator and B, and holds "ab".
    std::vector<DropdownItem<std::string>> printers;
    for (const BuildPlatePreset& p : BuildPlatePresets::All())
        printers.push_back({p.Manufacturer + TableKeys::PrinterSeparator + p.Model, p.Key});
    t.DefaultPrinterItems = MakeItems(std::move(printers));

    namespace R = RenderingValues;
    // Must exist before the five lists below that read it. In those rows the label is fixed while
    // the value follows the settings, so after a change of default check the row's label and the
    // literals beside it: one value could otherwise stand under two labels.
    const RenderingSettings defaults;
    // Every rendering list holds the value a new RenderingSettings has.
    t.ToneMappingItems = MakeItems(Rows<std::string>({{NoneLabel, "None"},
                                                      {LinearLabel, "Linear"},
                                                      {"Reinhard", "Reinhard"},
                                                      {"Cineon", "Cineon"},
                                                      {"ACES Filmic", defaults.ToneMapping}}));
    // The linear row takes the entry at index 1 of OutputColorSpaces, so it depends on the order
    // of that array.
    t.OutputColorSpaceItems =
        MakeItems(Rows<std::string>({{"sRGB", defaults.OutputColorSpace}, {LinearLabel, std::string(R::OutputColorSpaces[1])}}));
    t.ShadowTypeItems =
        MakeItems(Rows<std::string>({{"Basic", "Basic"}, {"PCF", "PCF"}, {"PCF soft", defaults.ShadowType}}));
    t.BackgroundModeItems = MakeItems(
        Rows<std::string>({{"Solid colour", "solid"}, {"Gradient", defaults.BackgroundMode}, {"transparent", "transparent"}}));
    t.MaterialSideItems =
        MakeItems(Rows<std::string>({{"front", "front"}, {"back", "back"}, {"Both sides", defaults.MaterialSide}}));

    t.SeedPatternItems = MakeItems(Rows<VoronoiSeedPattern>(
        {{"Random", VoronoiSeedPattern::Random}, {"Grid", VoronoiSeedPattern::Grid}, {"Hexagonal", VoronoiSeedPattern::Hex}}));
    t.CellShapeItems =
        MakeItems(Rows<VoronoiCellShape>({{RoundedLabel, VoronoiCellShape::Smooth}, {AngularLabel, VoronoiCellShape::Hard}}));
    // The same word can stand for different members: "Rounded" is Quadratic here but Smooth among
    // the cell shapes. Identify a choice by its value, not by its label.
    t.CarveCurveItems = MakeItems(Rows<VoronoiCarveCurve>({{LinearLabel, VoronoiCarveCurve::Linear},
                                                           {RoundedLabel, VoronoiCarveCurve::Quadratic},
                                                           {"Plateau", VoronoiCarveCurve::Plateau},
                                                           {"Smooth", VoronoiCarveCurve::Smooth}}));
    t.TruchetCutItems = MakeItems(Rows<TruchetCutShape>({{"Arcs", TruchetCutShape::Arcs}, {"Tube", TruchetCutShape::Tube}}));
    t.UnhollowAreaItems = MakeItems(Rows<VoronoiUnhollowArea>({{NoneLabel, VoronoiUnhollowArea::None},
                                                               {"Top and bottom", VoronoiUnhollowArea::Both},
                                                               {"Top", VoronoiUnhollowArea::Top},
                                                               {"Bottom", VoronoiUnhollowArea::Bottom}}));
    using E = SurfaceEffectType;
    // The "Tessellations" heading, marked by the third field, carries E::None only because a row
    // needs a value. That value therefore occurs twice; the real "None" row stands first, so a
    // search from the top meets it before the heading.
    t.EffectTypeItems = MakeItems(Rows<E>({{NoneLabel, E::None},
                                           {"Strips", E::Strip},
                                           {"Cell relief", E::Voronoi},
                                           {"Facets", E::LowPoly},
                                           {"Tessellations", E::None, true},
                                           {"Hexagon lattice", E::HexLattice},
                                           {"Diagonal lattice", E::DiagonalLattice},
                                           {"Truchet", E::Truchet},
                                           {"Triangles", E::Triangulated},
                                           {"Star lattice", E::StarLattice},
                                           {"Gyroid", E::Gyroid},
                                           {"Penrose", E::Penrose},
                                           {"Pinwheel", E::Pinwheel},
                                           {"Curl cushion", E::CurlCushion}}));
    return t;
}
}  // namespace

// The local static is initialised once, even when several threads make the first call together. If
// Build throws, nothing is kept and the next call builds again. Callers may hold on to the
// reference, as later calls return the same object.
const DropdownTables& DropdownTables::Get() {
    static const DropdownTables tables = Build();
    return tables;
}

}  // namespace Kelmora::Components::Layout
