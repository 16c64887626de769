#pragma once
// The build plate under a design and the fixed table of printer plate presets.
#include <string>
#include <string_view>
#include <vector>

#include "model/Enums.h"

namespace Kelmora::Models {

// Key of the first preset row: the plate of a new document.
inline constexpr std::string_view DefaultPlateKey = "cube-256-a";
// The generic plate: key and maker text of the last row, also the default printer
// setting, the name of the first built-in printer configuration and the key of a
// plate whose shape was set by hand.
inline constexpr std::string_view GenericPlateKey = "Generic Printer";

// The plate held by every document. All four sizes stay stored whatever the shape.
struct BuildPlate {
    std::string PresetKey = std::string(DefaultPlateKey);
    BuildPlateShape Shape = BuildPlateShape::Rectangular;
    double WidthMm = 256;
    double DepthMm = 256;
    double DiameterMm = 200;
    double HeightMm = 256;
    bool Visible = true;
};

// One row of the preset table (value equality over all nine members).
struct BuildPlatePreset {
    std::string Key;
    std::string Manufacturer;
    std::string Model;
    BuildPlateShape Shape = BuildPlateShape::Rectangular;
    double WidthMm = 0;
    double DepthMm = 0;
    double DiameterMm = 0;
    double HeightMm = 0;
    PrinterFamily Family = PrinterFamily::Generic;

    friend bool operator==(const BuildPlatePreset&, const BuildPlatePreset&) = default;
};

struct BuildPlatePresets {
    // The 36 rows, built once, in table order.
    static const std::vector<BuildPlatePreset>& All();

    // The first row with exactly this key (case-sensitive), or nullptr. The
    // pointer stays valid for the life of the process. An empty key finds nothing.
    static const BuildPlatePreset* Find(std::string_view key);

    // The family whose rules apply: Clay for an unknown key and for the generic row.
    static PrinterFamily FamilyFor(std::string_view key);

    // The maker texts in table order, repeats removed.
    static std::vector<std::string> Manufacturers();

    // The rows of one maker (exact comparison), in table order.
    static std::vector<BuildPlatePreset> ByManufacturer(std::string_view manufacturer);

    // Copies key, shape and the four sizes into the plate; Visible is kept.
    static void ApplyTo(BuildPlate& plate, const BuildPlatePreset& preset);
};

}  // namespace Kelmora::Models
