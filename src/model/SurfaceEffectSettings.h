/*
 * Holds the settings of a surface effect side by side in one flat record, so changing Type leaves
 * the other fields as they were. A default record has Type None, yet fields such as Width and
 * Density already carry non-zero starting values.
 */
#pragma once
// The surface effect of a design. Plain data: nothing is validated or clamped
// here, every consumer clamps what it reads. Fields are in project-file order.
#include <cstdint>

#include "model/Enums.h"

namespace Kelmora::Models {

struct SurfaceEffectSettings {
    SurfaceEffectType Type = SurfaceEffectType::None;
    VoronoiUnhollowArea UnhollowArea = VoronoiUnhollowArea::None;
    // The single range and the separate bottom and top ranges start equal, but nothing here keeps
    // them equal afterwards.
    double UnhollowRange = 0.15;
    double UnhollowRangeBottom = 0.15;
    double UnhollowRangeTop = 0.15;
    VoronoiCellShape CellShape = VoronoiCellShape::Smooth;
    VoronoiSeedPattern Pattern = VoronoiSeedPattern::Random;
    VoronoiCarveCurve CarveCurve = VoronoiCarveCurve::Quadratic;
    double Width = 2.5;
    int32_t Density = 200;
    double Depth = 3.0;
    double Jitter = 1.0;
    double Anisotropy = 1.0;
    double Twist = 0;
    double RandomDepth = 0;
    double DepthGradientTop = 1.0;
    double DepthGradientBottom = 1.0;
    bool Invert = false;
    // Same width as the seed SeededRandom takes; there a number and its negative give the same
    // sequence.
    int32_t RandomSeed = 1;
    double EdgeSoftness = 0.4;
    double BorderNoise = 0;
    bool RaiseEdges = false;
    double RaiseHeight = 0.5;
    bool CutThrough = false;
    double CutAmount = 0.5;
    double CutEdgeRounding = 0;
    TruchetCutShape TruchetCut = TruchetCutShape::Arcs;
    double TruchetTubeRadius = 0.15;
    double StripWidth = 5.0;
    double StripGap = 5.0;
    double StripDepth = 2.0;
    bool StripDiagonal = false;
    int32_t FacetSegmentsAround = 16;
    int32_t FacetRingsTall = 8;
    double FacetFlatness = 1.0;
};

}  // namespace Kelmora::Models
