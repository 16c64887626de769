#pragma once
// Every enumeration of the design document.
//
// The numbers are stored in project files and settings: never change or reuse a
// value. Member names are shown to the user, sent to the viewer and stored in the
// settings by name, so they are fixed as well. All enumerations are 32-bit.
//
// EnumName(value) gives the member name (or the number as text for a value that
// has no member); ParseEnum<E>(text) accepts an exact, case-sensitive member name
// or an integer.
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Models {

// Revolution body or a loft through the drawn layers; 2 is offered by the mode picker.
enum class ModelingMode : int32_t { Revolution = 0, Loft = 1, ImageBased = 2 };

// 1 primitive (distance-field) loft; every other value the outline loft.
enum class LoftingMode : int32_t { CrossSections = 0, Primitives = 1 };

// A side-panel choice only; no value changes a mesh.
enum class ProfileMode : int32_t { Smooth = 0, Chamfered = 1 };

// 1 straight; every other value a Catmull-Rom segment.
enum class PointInterpolation : int32_t { Smooth = 0, Linear = 1, Sharp = 2 };

// Symmetry of a drawn layer: 0 mirror across the X axis, 1 mirror on both axes,
// 2 four rotated copies, 3 and above the points as drawn.
enum class DrawMode : int32_t { MirrorX = 0, MirrorBoth = 1, Rotate4 = 2, Free = 3 };

// 0 smooth; every other value polygonal.
enum class DrawShapeStyle : int32_t { Smooth = 0, Polygon = 1 };

// 0 ellipse; every other value rectangle.
enum class LoftPrimitiveShape : int32_t { Ellipse = 0, Rectangle = 1 };

enum class PotteryMarkType : int32_t { Pressed = 0, Punched = 1, Raised = 2 };

// Rows of the tool-shape table in order: 0-10 tool tips, 11-19 the stamps
// (StampPattern value + 11), 20-28 the rollers (RollerPattern value + 20).
enum class PotteryToolShape : int32_t {
    Round = 0,
    WideSoft = 1,
    Ball = 2,
    Ribbon = 3,
    Needle = 4,
    Dome = 5,
    Blade = 6,
    Chisel = 7,
    Paddle = 8,
    Slot = 9,
    Loop = 10,
    StampCircle = 11,
    StampStar = 12,
    StampHeart = 13,
    StampDot = 14,
    StampDiamond = 15,
    StampZigzag = 16,
    StampTriangle = 17,
    StampSquare = 18,
    StampHexagon = 19,
    RollerDot = 20,
    RollerDiamond = 21,
    RollerZigzag = 22,
    RollerCircle = 23,
    RollerStar = 24,
    RollerHeart = 25,
    RollerTriangle = 26,
    RollerSquare = 27,
    RollerHexagon = 28,
};

// Punched hole shapes; 0 and 1 both take the round case (1 with 1.4 x 0.7
// semi-axes), values outside 0..4 behave like 0.
enum class PunchPattern : int32_t { Circle = 0, Oval = 1, Diamond = 2, Square = 3, Triangle = 4 };

// 0 widens the tool, 1 leaves it as it is (the default), 2 narrows it.
enum class BladeOrientation : int32_t { Wide = 0, Normal = 1, Narrow = 2 };

// 0-4 radial curves, 5-10 stamp outlines (5 and 6 are a full disc as a radial curve).
enum class CarveFalloffProfile : int32_t {
    Cone = 0,
    Dome = 1,
    Plateau = 2,
    Spike = 3,
    Smooth = 4,
    Star = 5,
    Heart = 6,
    Diamond = 7,
    Triangle = 8,
    Square = 9,
    Hexagon = 10,
};

// Mesh density, coarse to fine.
enum class MeshQuality : int32_t { Low = 0, Medium = 1, High = 2, VeryHigh = 3, Ultra = 4 };

// Kept in the document only; no behaviour depends on it.
enum class VisualizationMode : int32_t { Simple = 0, Realistic = 1, Technical = 2 };

enum class TextureDimension : int32_t { OneDimensional = 0, TwoDimensional = 1 };

enum class PatternDirection : int32_t { Around = 0, AlongHeight = 1 };

enum class Texture1DType : int32_t {
    None = 0,
    FineSine = 1,
    Helix = 2,
    Sine = 3,
    Triangle = 4,
    Scallop = 5,
    Ramp = 6,
    Square = 7,
    TSP = 8,
    FlutedSwell = 9,
    Bamboo = 10,
    Cable = 11,
    Pleated = 12,
    SawTeeth = 13,
    DoubleSine = 14,
    Knurl = 15,
    SemiCircle = 16,
    Sinc = 17,
    Sigmoid = 18,
    Gaussian = 19,
    CoilWrap = 20,
    VerticalFlute = 21,
};

enum class Texture2DType : int32_t {
    None = 0,
    Diamond = 1,
    Hexagons = 2,
    Organic = 3,
    RoundStuds = 4,
    SquareStuds = 5,
    RoundDots = 6,
    SquareTiles = 7,
    Scales = 8,
    Brick = 9,
    Chevron = 10,
    Quilted = 11,
    Cobblestone = 12,
    Knurl = 13,
    Honeycomb = 14,
    WaffleGrid = 15,
    DragonScale = 16,
    Rhombus = 17,
    Hemisphere = 18,
    Trench = 19,
    Concave = 20,
    VoronoiCells = 21,
    Crackle = 22,
    BasketWeave = 23,
    Herringbone = 24,
    LeatherGrain = 25,
    CrossHatch = 26,
    ReactionDiffusion = 27,
    PerlinCarve = 28,
    BeadedChevron = 29,
    TwistedSpike = 30,
    HelixRibbon = 31,
    ScatteredKnobs = 32,
    OnionSpire = 33,
    SoftFlutes = 34,
    DrapedFolds = 35,
    WaveFlutes = 36,
    UserGraph = 37,
};

// Carried by the texture settings; no computation distinguishes its values.
enum class ContourDesignType : int32_t { None = 0, Wave = 1, Zigzag = 2, Step = 3 };

// 0 none, 1-3 the relief effects, 4-12 the tessellations. The picker also offers
// 13, which has no member and gives no relief.
enum class SurfaceEffectType : int32_t {
    None = 0,
    Strip = 1,
    Voronoi = 2,
    LowPoly = 3,
    HexLattice = 4,
    Triangulated = 5,
    Truchet = 6,
    Pinwheel = 7,
    CurlCushion = 8,
    StarLattice = 9,
    DiagonalLattice = 10,
    Gyroid = 11,
    Penrose = 12,
};

enum class VoronoiUnhollowArea : int32_t { None = 0, Both = 1, Top = 2, Bottom = 3 };

enum class VoronoiCellShape : int32_t { Smooth = 0, Hard = 1 };

enum class VoronoiSeedPattern : int32_t { Random = 0, Grid = 1, Hex = 2 };

// In the order the effect tests them; values outside 0..3 behave like Smooth.
enum class VoronoiCarveCurve : int32_t { Linear = 0, Quadratic = 1, Plateau = 2, Smooth = 3 };

enum class TruchetCutShape : int32_t { Arcs = 0, Tube = 1 };

enum class BuildPlateShape : int32_t { Rectangular = 0, Round = 1 };

// 0 small-nozzle printers, 1 clay printers, 2 very fine printers, 3 every family
// (the generic plate and the default target of a warning).
enum class PrinterFamily : int32_t { SmallNozzle = 0, Clay = 1, Fine = 2, Generic = 3 };

// The G-code header writes the member name.
enum class PrinterArchitecture : int32_t { Cartesian = 0, Delta = 1 };

// 0 a note, 1 the middle level, 2 the gravest.
enum class WarningSeverity : int32_t { Info = 0, Warning = 1, Critical = 2 };

// ---------------------------------------------------------------------------
// Member names.

template <class E>
struct EnumMember {
    E Value;
    std::string_view Name;
};

template <class E>
struct EnumInfo;  // specialised below: static constexpr std::array Members

#define KELMORA_ENUM_INFO(E, ...)                                                         \
    template <>                                                                           \
    struct EnumInfo<E> {                                                                  \
        using M = EnumMember<E>;                                                          \
        static constexpr auto Members = std::to_array<M>({__VA_ARGS__});                  \
    }

KELMORA_ENUM_INFO(ModelingMode, {ModelingMode::Revolution, "Revolution"}, {ModelingMode::Loft, "Loft"},
                  {ModelingMode::ImageBased, "ImageBased"});
KELMORA_ENUM_INFO(LoftingMode, {LoftingMode::CrossSections, "CrossSections"},
                  {LoftingMode::Primitives, "Primitives"});
KELMORA_ENUM_INFO(ProfileMode, {ProfileMode::Smooth, "Smooth"}, {ProfileMode::Chamfered, "Chamfered"});
KELMORA_ENUM_INFO(PointInterpolation, {PointInterpolation::Smooth, "Smooth"},
                  {PointInterpolation::Linear, "Linear"}, {PointInterpolation::Sharp, "Sharp"});
KELMORA_ENUM_INFO(DrawMode, {DrawMode::MirrorX, "MirrorX"}, {DrawMode::MirrorBoth, "MirrorBoth"},
                  {DrawMode::Rotate4, "Rotate4"}, {DrawMode::Free, "Free"});
KELMORA_ENUM_INFO(DrawShapeStyle, {DrawShapeStyle::Smooth, "Smooth"}, {DrawShapeStyle::Polygon, "Polygon"});
KELMORA_ENUM_INFO(LoftPrimitiveShape, {LoftPrimitiveShape::Ellipse, "Ellipse"},
                  {LoftPrimitiveShape::Rectangle, "Rectangle"});
KELMORA_ENUM_INFO(PotteryMarkType, {PotteryMarkType::Pressed, "Pressed"}, {PotteryMarkType::Punched, "Punched"},
                  {PotteryMarkType::Raised, "Raised"});
KELMORA_ENUM_INFO(PotteryToolShape, {PotteryToolShape::Round, "Round"}, {PotteryToolShape::WideSoft, "WideSoft"},
                  {PotteryToolShape::Ball, "Ball"}, {PotteryToolShape::Ribbon, "Ribbon"},
                  {PotteryToolShape::Needle, "Needle"}, {PotteryToolShape::Dome, "Dome"},
                  {PotteryToolShape::Blade, "Blade"}, {PotteryToolShape::Chisel, "Chisel"},
                  {PotteryToolShape::Paddle, "Paddle"}, {PotteryToolShape::Slot, "Slot"},
                  {PotteryToolShape::Loop, "Loop"}, {PotteryToolShape::StampCircle, "StampCircle"},
                  {PotteryToolShape::StampStar, "StampStar"}, {PotteryToolShape::StampHeart, "StampHeart"},
                  {PotteryToolShape::StampDot, "StampDot"}, {PotteryToolShape::StampDiamond, "StampDiamond"},
                  {PotteryToolShape::StampZigzag, "StampZigzag"},
                  {PotteryToolShape::StampTriangle, "StampTriangle"},
                  {PotteryToolShape::StampSquare, "StampSquare"},
                  {PotteryToolShape::StampHexagon, "StampHexagon"}, {PotteryToolShape::RollerDot, "RollerDot"},
                  {PotteryToolShape::RollerDiamond, "RollerDiamond"},
                  {PotteryToolShape::RollerZigzag, "RollerZigzag"},
                  {PotteryToolShape::RollerCircle, "RollerCircle"}, {PotteryToolShape::RollerStar, "RollerStar"},
                  {PotteryToolShape::RollerHeart, "RollerHeart"},
                  {PotteryToolShape::RollerTriangle, "RollerTriangle"},
                  {PotteryToolShape::RollerSquare, "RollerSquare"},
                  {PotteryToolShape::RollerHexagon, "RollerHexagon"});
KELMORA_ENUM_INFO(PunchPattern, {PunchPattern::Circle, "Circle"}, {PunchPattern::Oval, "Oval"},
                  {PunchPattern::Diamond, "Diamond"}, {PunchPattern::Square, "Square"},
                  {PunchPattern::Triangle, "Triangle"});
KELMORA_ENUM_INFO(BladeOrientation, {BladeOrientation::Wide, "Wide"}, {BladeOrientation::Normal, "Normal"},
                  {BladeOrientation::Narrow, "Narrow"});
KELMORA_ENUM_INFO(CarveFalloffProfile, {CarveFalloffProfile::Cone, "Cone"}, {CarveFalloffProfile::Dome, "Dome"},
                  {CarveFalloffProfile::Plateau, "Plateau"}, {CarveFalloffProfile::Spike, "Spike"},
                  {CarveFalloffProfile::Smooth, "Smooth"}, {CarveFalloffProfile::Star, "Star"},
                  {CarveFalloffProfile::Heart, "Heart"}, {CarveFalloffProfile::Diamond, "Diamond"},
                  {CarveFalloffProfile::Triangle, "Triangle"}, {CarveFalloffProfile::Square, "Square"},
                  {CarveFalloffProfile::Hexagon, "Hexagon"});
KELMORA_ENUM_INFO(MeshQuality, {MeshQuality::Low, "Low"}, {MeshQuality::Medium, "Medium"},
                  {MeshQuality::High, "High"}, {MeshQuality::VeryHigh, "VeryHigh"}, {MeshQuality::Ultra, "Ultra"});
KELMORA_ENUM_INFO(VisualizationMode, {VisualizationMode::Simple, "Simple"},
                  {VisualizationMode::Realistic, "Realistic"}, {VisualizationMode::Technical, "Technical"});
KELMORA_ENUM_INFO(TextureDimension, {TextureDimension::OneDimensional, "OneDimensional"},
                  {TextureDimension::TwoDimensional, "TwoDimensional"});
KELMORA_ENUM_INFO(PatternDirection, {PatternDirection::Around, "Around"},
                  {PatternDirection::AlongHeight, "AlongHeight"});
KELMORA_ENUM_INFO(Texture1DType, {Texture1DType::None, "None"}, {Texture1DType::FineSine, "FineSine"},
                  {Texture1DType::Helix, "Helix"}, {Texture1DType::Sine, "Sine"},
                  {Texture1DType::Triangle, "Triangle"}, {Texture1DType::Scallop, "Scallop"},
                  {Texture1DType::Ramp, "Ramp"}, {Texture1DType::Square, "Square"}, {Texture1DType::TSP, "TSP"},
                  {Texture1DType::FlutedSwell, "FlutedSwell"}, {Texture1DType::Bamboo, "Bamboo"},
                  {Texture1DType::Cable, "Cable"}, {Texture1DType::Pleated, "Pleated"},
                  {Texture1DType::SawTeeth, "SawTeeth"}, {Texture1DType::DoubleSine, "DoubleSine"},
                  {Texture1DType::Knurl, "Knurl"}, {Texture1DType::SemiCircle, "SemiCircle"},
                  {Texture1DType::Sinc, "Sinc"}, {Texture1DType::Sigmoid, "Sigmoid"},
                  {Texture1DType::Gaussian, "Gaussian"}, {Texture1DType::CoilWrap, "CoilWrap"},
                  {Texture1DType::VerticalFlute, "VerticalFlute"});
KELMORA_ENUM_INFO(Texture2DType, {Texture2DType::None, "None"}, {Texture2DType::Diamond, "Diamond"},
                  {Texture2DType::Hexagons, "Hexagons"}, {Texture2DType::Organic, "Organic"},
                  {Texture2DType::RoundStuds, "RoundStuds"}, {Texture2DType::SquareStuds, "SquareStuds"},
                  {Texture2DType::RoundDots, "RoundDots"}, {Texture2DType::SquareTiles, "SquareTiles"},
                  {Texture2DType::Scales, "Scales"}, {Texture2DType::Brick, "Brick"},
                  {Texture2DType::Chevron, "Chevron"}, {Texture2DType::Quilted, "Quilted"},
                  {Texture2DType::Cobblestone, "Cobblestone"}, {Texture2DType::Knurl, "Knurl"},
                  {Texture2DType::Honeycomb, "Honeycomb"}, {Texture2DType::WaffleGrid, "WaffleGrid"},
                  {Texture2DType::DragonScale, "DragonScale"}, {Texture2DType::Rhombus, "Rhombus"},
                  {Texture2DType::Hemisphere, "Hemisphere"}, {Texture2DType::Trench, "Trench"},
                  {Texture2DType::Concave, "Concave"}, {Texture2DType::VoronoiCells, "VoronoiCells"},
                  {Texture2DType::Crackle, "Crackle"}, {Texture2DType::BasketWeave, "BasketWeave"},
                  {Texture2DType::Herringbone, "Herringbone"}, {Texture2DType::LeatherGrain, "LeatherGrain"},
                  {Texture2DType::CrossHatch, "CrossHatch"},
                  {Texture2DType::ReactionDiffusion, "ReactionDiffusion"},
                  {Texture2DType::PerlinCarve, "PerlinCarve"}, {Texture2DType::BeadedChevron, "BeadedChevron"},
                  {Texture2DType::TwistedSpike, "TwistedSpike"}, {Texture2DType::HelixRibbon, "HelixRibbon"},
                  {Texture2DType::ScatteredKnobs, "ScatteredKnobs"}, {Texture2DType::OnionSpire, "OnionSpire"},
                  {Texture2DType::SoftFlutes, "SoftFlutes"}, {Texture2DType::DrapedFolds, "DrapedFolds"},
                  {Texture2DType::WaveFlutes, "WaveFlutes"}, {Texture2DType::UserGraph, "UserGraph"});
KELMORA_ENUM_INFO(ContourDesignType, {ContourDesignType::None, "None"}, {ContourDesignType::Wave, "Wave"},
                  {ContourDesignType::Zigzag, "Zigzag"}, {ContourDesignType::Step, "Step"});
KELMORA_ENUM_INFO(SurfaceEffectType, {SurfaceEffectType::None, "None"}, {SurfaceEffectType::Strip, "Strip"},
                  {SurfaceEffectType::Voronoi, "Voronoi"}, {SurfaceEffectType::LowPoly, "LowPoly"},
                  {SurfaceEffectType::HexLattice, "HexLattice"},
                  {SurfaceEffectType::Triangulated, "Triangulated"}, {SurfaceEffectType::Truchet, "Truchet"},
                  {SurfaceEffectType::Pinwheel, "Pinwheel"}, {SurfaceEffectType::CurlCushion, "CurlCushion"},
                  {SurfaceEffectType::StarLattice, "StarLattice"},
                  {SurfaceEffectType::DiagonalLattice, "DiagonalLattice"}, {SurfaceEffectType::Gyroid, "Gyroid"},
                  {SurfaceEffectType::Penrose, "Penrose"});
KELMORA_ENUM_INFO(VoronoiUnhollowArea, {VoronoiUnhollowArea::None, "None"}, {VoronoiUnhollowArea::Both, "Both"},
                  {VoronoiUnhollowArea::Top, "Top"}, {VoronoiUnhollowArea::Bottom, "Bottom"});
KELMORA_ENUM_INFO(VoronoiCellShape, {VoronoiCellShape::Smooth, "Smooth"}, {VoronoiCellShape::Hard, "Hard"});
KELMORA_ENUM_INFO(VoronoiSeedPattern, {VoronoiSeedPattern::Random, "Random"}, {VoronoiSeedPattern::Grid, "Grid"},
                  {VoronoiSeedPattern::Hex, "Hex"});
KELMORA_ENUM_INFO(VoronoiCarveCurve, {VoronoiCarveCurve::Linear, "Linear"},
                  {VoronoiCarveCurve::Quadratic, "Quadratic"}, {VoronoiCarveCurve::Plateau, "Plateau"},
                  {VoronoiCarveCurve::Smooth, "Smooth"});
KELMORA_ENUM_INFO(TruchetCutShape, {TruchetCutShape::Arcs, "Arcs"}, {TruchetCutShape::Tube, "Tube"});
KELMORA_ENUM_INFO(BuildPlateShape, {BuildPlateShape::Rectangular, "Rectangular"},
                  {BuildPlateShape::Round, "Round"});
KELMORA_ENUM_INFO(PrinterFamily, {PrinterFamily::SmallNozzle, "SmallNozzle"}, {PrinterFamily::Clay, "Clay"},
                  {PrinterFamily::Fine, "Fine"}, {PrinterFamily::Generic, "Generic"});
KELMORA_ENUM_INFO(PrinterArchitecture, {PrinterArchitecture::Cartesian, "Cartesian"},
                  {PrinterArchitecture::Delta, "Delta"});
KELMORA_ENUM_INFO(WarningSeverity, {WarningSeverity::Info, "Info"}, {WarningSeverity::Warning, "Warning"},
                  {WarningSeverity::Critical, "Critical"});

#undef KELMORA_ENUM_INFO

// The member name, or the decimal number for a value without a member.
template <class E>
std::string EnumName(E value) {
    for (const auto& m : EnumInfo<E>::Members)
        if (m.Value == value) return std::string(m.Name);
    return std::to_string(static_cast<int32_t>(value));
}

// An exact (case-sensitive) member name, or an integer in the 32-bit range with
// optional surrounding blanks and sign. Any integer is accepted, member or not.
template <class E>
std::optional<E> ParseEnum(std::string_view text) {
    for (const auto& m : EnumInfo<E>::Members)
        if (m.Name == text) return m.Value;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    int32_t number = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    return static_cast<E>(number);
}

// Every member in value order.
template <class E>
constexpr const auto& EnumMembers() {
    return EnumInfo<E>::Members;
}

}  // namespace Kelmora::Models
