/*
 * Plain value records that hold defaults and check nothing, so ranges are up to the code that
 * fills and reads them. They are aggregates, so reordering fields changes the meaning of any
 * initialiser that goes by position. Time stamps and the GUID are produced anew whenever a record
 * is created without them, so such records differ from one another.
 */
#pragma once
// Records of print preparation: printer configuration, print-path simulation
// settings and result, stability analysis. Fields are in file order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/DateTime.h"
#include "model/Enums.h"
#include "model/Numeric.h"

namespace Kelmora::Models {

// The texts are views on literals; the records below make owned copies, spelled out because
// std::string converts from a view only explicitly.
inline constexpr std::string_view DefaultPrinterConfigName = "Default Printer";
// Colour of the previewed clay bead; the main window uses the same text.
inline constexpr std::string_view DefaultClayColorHex = "#B86B45";
inline constexpr std::string_view DefaultCaseCategory = "General";

struct PrinterConfig {
    std::string Name = std::string(DefaultPrinterConfigName);
    PrinterArchitecture Architecture = PrinterArchitecture::Cartesian;
    double LineWidth = 1.5;
    double LayerHeight = 1.0;
    double PrinterSpeed = 1500;
    double ExtrusionRatio = 100;  // percent
    double SkirtOffset = 25;
    double PrinterCenterX = 75;
    double PrinterCenterY = 75;
    std::string HeadGCode;
    std::string EndGCode;
};

// Held by every document (CeramicModel::PrintSimulation).
struct PrintSimulationSettings {
    // This and ClayDiameter start at the same values as LayerHeight and LineWidth in
    // PrinterConfig, but nothing links them: changing one default leaves the other as it was.
    double LayerHeight = 1.0;
    double ClayDiameter = 1.5;
    double ClayDensity = 1.0;
    double DroopCoefficient = 0;
    double GravityScale = 0;
    double EdgeDropFactor = 0;
    double EdgePullbackFactor = 0;
    double SettleBiasFactor = 0;
    int32_t DroopSmoothingWindow = 5;
    double PerCellJitter = 0;
    int32_t StepsPerRevolution = 48;
    // On by default, while the droop coefficient and the scale and factors after it start at 0.
    bool SimulateDrooping = true;
    bool ShowIdealPath = true;
    std::string ClayColorHex = std::string(DefaultClayColorHex);
    bool TubeMode = true;
    double FlattenPerMm = 0;
    bool UsePhysicsSim = false;
    double SpringStiffness = 1.0;
    double ViscousDamping = 1.0;
    double SimulationDurationSec = 2.0;
};

// One sample of the simulated path (Y up).
struct PathSegment {
    double X = 0;
    double Y = 0;
    double Z = 0;
    double IdealY = 0;
    double OverhangMm = 0;
    double DroopMm = 0;
    bool InPierce = false;
    int32_t RiskLevel = 0;
};

// The totals are stored beside Segments and not derived from them, so code that edits the segments
// has to update the totals too.
struct PathSimulationResult {
    std::vector<PathSegment> Segments;
    double TotalPathLengthMm = 0;
    double MaxSagMm = 0;
    int32_t OverhangRegionCount = 0;
    int32_t SevereOverhangCount = 0;
    double TotalRevolutions = 0;
};

struct AnalysisWarning {
    std::string Message;
    double HeightPosition = 0;
    WarningSeverity Severity = WarningSeverity::Info;
    PrinterFamily TargetFamily = PrinterFamily::Generic;
};

struct AnalysisResult {
    bool WillCollapse = false;
    double StabilityScore = 0;
    std::string Summary;
    std::vector<AnalysisWarning> Warnings;
    // Holds the creation time until assigned, so a result restored from storage needs its saved
    // time written over this one.
    DateTime AnalyzedAt = DateTime::Now();
};

struct PerspectiveSettings {
    VisualizationMode Mode = VisualizationMode::Realistic;
    bool ShowGrid = true;
    bool ShowAxes = true;
};

struct CaseLibraryItem {
    // A copied item keeps the Id of its source; a duplicate meant as a separate item needs a new
    // one.
    std::string Id = Kelmora::NewGuid();
    std::string Name;
    // Optional tells "not given" from an empty text, which the plain strings here cannot do.
    std::optional<std::string> Description;
    std::optional<std::string> ThumbnailPath;
    std::string ModelDataPath;
    DateTime CreatedAt = DateTime::Now();
    std::string Category = std::string(DefaultCaseCategory);
};

}  // namespace Kelmora::Models
