#pragma once
// G-code of one continuous spiral: an optional skirt ring, optional solid base
// rings, then a body whose height rises steadily while the nozzle circles.
// The body starts on whatever lies under its first ring: on the base or skirt
// when their bead is under the wall's, otherwise on the plate beside them.
// Rings are true circles whose radius follows the side profile and the X and
// uniform scales. Numbers are written invariantly (period, no grouping). No
// state; any thread.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "model/CeramicModel.h"
#include "model/PrinterConfig.h"
#include "model/Result.h"

namespace Kelmora::Services {

// The program's text, or why nothing was generated: InvalidData for a number that is not
// finite, OutOfRange for one G-code cannot hold (or a negative width or ratio, which would
// run E backwards), TooLarge for too many rings.
using GCodeResult = Result<std::string>;

class GCodeService {
public:
    static constexpr int SegmentsPerRing = 64;      // 65 points, the last closing the ring
    static constexpr double ExtrusionDivisor = 2.405281875404685;  // pi * 0.875^2, a 1.75 mm strand
    static constexpr double DefaultDiameter = 80;   // used when Diameter is not positive
    static constexpr double FlatSegmentGuard = 0.001;
    // Inputs that would give nonsense are refused rather than written.
    static constexpr double MinLayerHeight = 0.05;  // mm
    static constexpr int64_t MaxRings = 20000;      // skirt, base and body together
    // Largest magnitude written (mm, mm/min, extrusion length); a design or
    // configuration giving a larger number, or a non-finite one, is refused.
    static constexpr double MaxNumber = 1e12;
    // What the formatters below return for such a number.
    static constexpr std::string_view UnwritableNumber = "?";

    // The program as one text, each line ending with a line feed; header line 3
    // carries the local time of generation.
    GCodeResult GenerateGCode(const Models::CeramicModel& model, const Models::PrinterConfig& config) const;
    // The same with the time of generation given (local calendar fields).
    GCodeResult GenerateGCode(const Models::CeramicModel& model, const Models::PrinterConfig& config,
                              const std::tm& localTime) const;

    // Minutes (mm / (mm/min)) for the spiral body alone; 0 for a design and
    // configuration that GenerateGCode refuses.
    double EstimatePrintTime(const Models::CeramicModel& model, const Models::PrinterConfig& config) const;

    // Ring radius in mm at height fraction t: straight-line interpolation of the
    // profile, the last point's radius outside it, the base radius for a profile
    // of fewer than two points.
    static double InterpolateRadiusAtHeight(const Models::CeramicModel& model, double t);
    // The same radius for every body ring k = 1..layers (t = k / layers), in one
    // pass over the profile instead of a search per ring.
    static std::vector<double> RingRadii(const Models::CeramicModel& model, int64_t layers);

    // Filament-equivalent length of one segment; ratio is a fraction.
    static double CalculateExtrusion(double distance, double layerHeight, double lineWidth, double ratio) {
        return layerHeight * lineWidth * distance / ExtrusionDivisor * ratio;
    }

    // The number formats of the program, shared with the print-time text.
    // A number past MaxNumber or not finite gives UnwritableNumber.
    static std::string FormatCoordinate(double v);  // 3 decimals
    static std::string FormatExtrusion(double v);   // 5 decimals
    static std::string FormatFeed(double v);        // whole numbers
    static std::string FormatHeight(double v);      // 2 decimals (ring comments)
    static std::string FormatShortest(double v);    // shortest round-trip (header)
};

}  // namespace Kelmora::Services
