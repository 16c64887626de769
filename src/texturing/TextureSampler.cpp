/*
 * Turns texture settings and a model into a relief height in millimetres at single surface points.
 * The constructor derives the twist, amplitude, cell counts and, for graph types, the graph itself
 * once, so that SampleMm is left with the work of the point: test the height range, turn the
 * angle, evaluate one relief function, then invert and scale the result.
 */
#include "texturing/TextureSampler.h"

#include <algorithm>
#include <cmath>

#include "model/Numeric.h"
#include "texturing/TextureGraphLink.h"
#include "texturing/TextureScope.h"
#include "texturing/TextureService.h"

namespace Kelmora::Services {

namespace {

double SampledHeight(const Models::CeramicModel& m) { return std::max(m.Height * m.ScaleY * m.ScaleUniform, 1.0); }
double BaseRadius(const Models::CeramicModel& m) { return (m.Diameter > 0 ? m.Diameter : 80.0) / 2; }
double DensityOf(const Models::TextureSettings& t) { return std::max(t.PatternSparse, 0.05); }

// Divides the circumference at 0.55 of the base radius, scaled by the mean of X and Z, by the cell
// width. An 80 mm base at unit scale gives radius 22 and about 138.2 mm around, so 10 mm spacing
// yields about 13.8 cells; the count is not rounded here.
double CellsAroundOf(const Models::TextureSettings& t, const Models::CeramicModel& m) {
    double re = std::max(BaseRadius(m) * 0.55 * (m.ScaleX + m.ScaleZ) / 2 * m.ScaleUniform, 1.0);
    double c = std::max(TwoPi * re, 1.0);
    if (t.SpacingMmX > 0.05) return std::max(c / t.SpacingMmX, 2.0);
    return std::max(c / (22 * std::max(t.RowPatternSize, 0.05) / DensityOf(t)), 2.0);
}

double RowsOf(const Models::TextureSettings& t, const Models::CeramicModel& m) {
    double h = SampledHeight(m);
    if (t.SpacingMmY > 0.05) return std::max(h / t.SpacingMmY, 2.0);
    // Without an explicit spacing, size 1 at density 1 makes rows 22 mm high; density 2 halves
    // that.
    return std::max(h / (22 * std::max(t.ColumnPatternSize, 0.05) / DensityOf(t)), 2.0);
}

}  // namespace

TextureSampler::TextureSampler(const Models::TextureSettings& texture, const Models::CeramicModel& model)
    : Texture(texture),
      Graph(TextureService::Is2DActive(texture) && TextureService::IsGraphPreset(texture.Type2D)
                ? ResolveTextureGraph(texture)
                : nullptr),
      Is1D(TextureService::Is1DActive(texture)),
      Is2D(TextureService::Is2DActive(texture)),
      Layered(TextureScope::StripesOn(texture)),
      LayerPeriod(TextureScope::StripePeriod(texture)),
      HeightMm(SampledHeight(model)),
      BaseRadiusMm(BaseRadius(model)),
      AmplitudeMm(std::max(texture.TextureAmplitude, 0.0)),
      Density(DensityOf(texture)),
      TwistRad(texture.RotateAngle * Pi / 180 + texture.RotateEffect / 100 * TwoPi),
      CellRotationRad(texture.CellRotationDeg * Pi / 180),
      CellsAroundValue(CellsAroundOf(texture, model)),
      Rows(RowsOf(texture, model)) {}

double TextureSampler::SampleMm(double angle, double v, double radius) const {
    if (!Is1D && !Is2D) return 0;
    const auto& T = Texture;
    if (!TextureScope::ContainsUnclamped(T, v, HeightMm)) return 0;
    // The twist grows linearly with height: none at v = 0, the full TwistRad at v = 1.
    const double a = angle + v * TwistRad;
    // A graph type whose graph did not resolve has a null Graph and falls through to Sample2D.
    double t;
    if (Is1D) t = TextureService::Sample1D(T, a, v, Density);
    else if (Graph) t = EvaluateTextureGraph(*Graph, T, a, v, radius, HeightMm, BaseRadiusMm);
    else t = TextureService::Sample2D(T, a, v, CellsAroundValue, Rows, CellRotationRad);
    if (T.Inverted) t = -t;
    return t * AmplitudeMm;
}

std::unique_ptr<TextureSampler> TextureService::CreateSampler(const Models::TextureSettings* texture,
                                                              const Models::CeramicModel& model) const {
    if (!texture || !IsActive(*texture)) return nullptr;
    return std::make_unique<TextureSampler>(*texture, model);
}

}  // namespace Kelmora::Services
