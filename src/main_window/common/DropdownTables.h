#pragma once
// The fixed option lists of the main window's drop-downs, built once on first use and shared.
// Labels are fixed texts, the same in every interface language.
#include "ports/DropdownItem.h"
#include "model/Enums.h"

#include <string>

namespace Kelmora::Components::Layout {

using Components::DropdownItems;

struct DropdownTables {
    DropdownItems<Models::ModelingMode> ModeItems;
    DropdownItems<Models::ProfileMode> ProfileShapeItems;
    DropdownItems<Models::LoftingMode> LoftingModeItems;
    DropdownItems<std::string> TextureTabItems;
    DropdownItems<Models::PatternDirection> PatternDirectionItems;
    DropdownItems<std::string> PerformanceLevelItems;
    DropdownItems<Models::MeshQuality> MeshQualityItems;
    DropdownItems<std::string> DefaultPrinterItems;
    DropdownItems<std::string> ToneMappingItems;
    DropdownItems<std::string> OutputColorSpaceItems;
    DropdownItems<std::string> ShadowTypeItems;
    DropdownItems<std::string> BackgroundModeItems;
    DropdownItems<std::string> MaterialSideItems;
    DropdownItems<Models::VoronoiSeedPattern> SeedPatternItems;
    DropdownItems<Models::VoronoiCellShape> CellShapeItems;
    DropdownItems<Models::VoronoiCarveCurve> CarveCurveItems;
    DropdownItems<Models::TruchetCutShape> TruchetCutItems;
    DropdownItems<Models::VoronoiUnhollowArea> UnhollowAreaItems;
    // The only table with a heading row (between the first four effect types and the tessellations).
    DropdownItems<Models::SurfaceEffectType> EffectTypeItems;

    static const DropdownTables& Get();
};

// Keys that other state starts from.
namespace TableKeys {
inline constexpr const char* TextureTab1D = "1d";
inline constexpr const char* TextureTab2D = "2d";
inline constexpr const char* PerformanceBalanced = "balanced";
// Between maker and model in the default-printer list.
inline constexpr const char* PrinterSeparator = " \xE2\x80\x93 ";
}  // namespace TableKeys

}  // namespace Kelmora::Components::Layout
