#pragma once
// The design document and its small records.
//
// Records are value types with public fields in declaration order; that order
// is the member order of the project file, so never reorder fields. A nullable
// sub-record is std::optional<T>, a nullable text std::optional<std::string>.
// Every list is a std::vector (a null list in a file reads as empty), so copies
// of a document never share lists or sub-records.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/BuildPlate.h"
#include "model/DateTime.h"
#include "model/Enums.h"
#include "model/Numeric.h"
#include "model/PrinterConfig.h"
#include "model/SurfaceEffectSettings.h"
#include "model/TextureSettings.h"

namespace Kelmora::Models {

// Name of a new document; also the fallback file and library name for a design
// without a name.
inline constexpr std::string_view DefaultModelName = "Untitled Vessel";

// One point of a side profile (or of a two-dimensional outline).
struct ProfilePoint {
    double X = 0;  // unitless radius (1 = half the diameter)
    double Y = 0;  // height fraction, 0 base .. 1 rim
    bool IsSelected = false;
    PointInterpolation Interpolation = PointInterpolation::Smooth;  // of the segment to the next point
};

// One point of a drawn outline, X and Z normalised to -1..1.
struct DrawnPoint {
    double X = 0;
    double Z = 0;
};

// An ellipse or rectangle of a primitive loft layer.
struct LoftPrimitive {
    LoftPrimitiveShape Shape = LoftPrimitiveShape::Ellipse;
    double CenterX = 0;
    double CenterZ = 0;
    double Width = 0.5;
    double Height = 0.5;
    double RotationDeg = 0;
};

// One drawn loft layer.
struct DrawnCrossSection {
    double HeightRatio = 0;
    DrawMode Mode = DrawMode::Free;
    DrawShapeStyle Style = DrawShapeStyle::Smooth;
    std::vector<DrawnPoint> Points;
    std::vector<LoftPrimitive> Primitives;
    double Scale = 1;
};

// A cross-section at a height; kept in the document only.
struct LoftSection {
    double HeightRatio = 0;
    std::vector<ProfilePoint> Points;
    std::optional<std::string> BmpFilePath;
};

// One mark made in pottery mode.
struct PotteryMark {
    PotteryMarkType Type = PotteryMarkType::Pressed;
    double Theta = 0;  // radians, atan2(z, x)
    double HeightRatio = 0;
    double Radius = 4;  // mm
    double Depth = 2;   // mm (height of a raised mark)
    double Falloff = 0.5;
    PotteryToolShape Shape = PotteryToolShape::Round;
    BladeOrientation Orientation = BladeOrientation::Normal;
    PunchPattern Punch = PunchPattern::Circle;
    double RotationDeg = 0;
    std::optional<std::string> PatternId;
};

// One user stamp pattern of the pattern library.
struct UserPattern {
    std::string Id;
    std::string DisplayName;
    std::string SourcePath;
    std::vector<std::pair<double, double>> Polygon;  // (x, y)
};

// A point with value equality.
struct Point3D {
    double X = 0;
    double Y = 0;
    double Z = 0;

    constexpr Point3D() = default;
    constexpr Point3D(double x, double y, double z) : X(x), Y(y), Z(z) {}

    static constexpr Point3D Zero() { return Point3D(0, 0, 0); }

    double DistanceTo(const Point3D& other) const {
        double dx = X - other.X, dy = Y - other.Y, dz = Z - other.Z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }

    friend bool operator==(const Point3D&, const Point3D&) = default;
};

// A double that clamps every value it is given to 0..360 (not wrapped).
// Reads like a double; NaN is kept as given.
class ClampedDegrees {
public:
    constexpr ClampedDegrees(double value = 0) : value_(Clamp(value)) {}
    constexpr ClampedDegrees& operator=(double value) {
        value_ = Clamp(value);
        return *this;
    }
    constexpr ClampedDegrees& operator+=(double d) { return *this = value_ + d; }
    constexpr ClampedDegrees& operator-=(double d) { return *this = value_ - d; }
    constexpr operator double() const { return value_; }
    constexpr double Value() const { return value_; }

private:
    static constexpr double Clamp(double v) { return v < 0 ? 0.0 : (v > 360 ? 360.0 : v); }
    double value_;
};

// JSON as a plain number (found by argument-dependent lookup, for any nlohmann json type).
template <class BasicJsonType>
void to_json(BasicJsonType& j, const ClampedDegrees& d) {
    j = d.Value();
}
template <class BasicJsonType>
void from_json(const BasicJsonType& j, ClampedDegrees& d) {
    d = j.template get<double>();
}

// The design document.
struct CeramicModel {
    std::string Id = Kelmora::NewGuid();
    std::string Name = std::string(DefaultModelName);
    DateTime CreatedAt = DateTime::Now();
    DateTime ModifiedAt = DateTime::Now();
    ModelingMode Mode = ModelingMode::Revolution;
    Models::LoftingMode LoftingMode = Models::LoftingMode::CrossSections;
    double LoftSmoothness = 0.5;
    double Height = 200;
    double Diameter = 150;
    double ScaleUniform = 1;
    double ScaleX = 1;
    double ScaleY = 1;
    double ScaleZ = 1;
    std::vector<ProfilePoint> RevolutionProfile;
    std::vector<ProfilePoint> CrossSectionProfile;
    ProfileMode ProfileShape = ProfileMode::Smooth;
    double ChamferRadius = 0;
    std::vector<LoftSection> LoftSections;
    ClampedDegrees LoftContourRotate = 0;  // degrees, clamped to 0..360 on every assignment
    bool LoftRandom = false;
    std::vector<DrawnCrossSection> DrawnLayers;
    std::optional<std::string> IntelligentModelImagePath;
    double BaseLayerOffset = 5;
    double BaseLayerHeight = 1;
    int32_t BaseLayerCount = 1;
    double BaseLayersRatio = 100;
    bool ClosedSolid = true;
    double WallThickness = 2.5;
    double BottomThickness = 3;
    bool OpenTop = true;
    std::optional<TextureSettings> Texture;
    std::optional<SurfaceEffectSettings> SurfaceEffect;
    std::vector<PotteryMark> PotteryMarks;
    double PotteryStampSnapStrength = 1;
    PrintSimulationSettings PrintSimulation;  // a null in a file reads as the defaults
    Models::BuildPlate BuildPlate;            // a null in a file reads as the defaults
    VisualizationMode ViewMode = VisualizationMode::Realistic;
    std::optional<AnalysisResult> LastAnalysis;
};

}  // namespace Kelmora::Models
