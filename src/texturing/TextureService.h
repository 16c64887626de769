#pragma once
// Surface textures: the catalogue of texture types, the one- and two-dimensional
// relief functions, the texture height map with its radial displacement, the
// direct per-vertex displacement and the per-point sampler of the print path.
// Stateless: every operation may run on any thread at the same time.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/CeramicModel.h"
#include "model/Enums.h"
#include "model/TextureSettings.h"

namespace Kelmora::Services {

class TextureSampler;

class TextureService {
public:
    // Stud shapes handed to the stud cell.
    enum class ShapeKind : int { RoundStud = 0, RoundDot = 1, SquareStud = 2, SquareTile = 3 };

    // Largest height map (in texels) that GenerateHeightmap renders; larger requests give an empty map.
    static constexpr int64_t MaxHeightmapTexels = int64_t{8192} * 8192;

    // ---- catalogue -------------------------------------------------------------------------
    std::vector<std::pair<Models::Texture1DType, std::string>> Get1DTextures() const;
    std::vector<std::pair<Models::Texture2DType, std::string>> Get2DTextures() const;
    static bool IsGraphPreset(Models::Texture2DType type);
    // The preset graph key of a graph type 30..36; nothing for every other type.
    static std::optional<std::string> GraphKeyFor(Models::Texture2DType type);

    // Whether the settings select a one- or a two-dimensional texture.
    static bool Is1DActive(const Models::TextureSettings& texture);
    static bool Is2DActive(const Models::TextureSettings& texture);
    static bool IsActive(const Models::TextureSettings& texture) { return Is1DActive(texture) || Is2DActive(texture); }

    // ---- height map and displacement -------------------------------------------------------
    // threads: 0 uses every core, 1 renders on the calling thread; the map is the same either way.
    std::vector<uint8_t> GenerateHeightmap(const Models::TextureSettings& texture, const Models::CeramicModel& model,
                                           int width, int height, unsigned threads = 0) const;

    // Returns `vertices` itself when there is nothing to do, otherwise the displaced array
    // (the buffer passed in, moved through). threads as above; the result is the same either way.
    std::vector<double> ApplyTextureFromHeightmap(std::vector<double> vertices, const std::vector<uint8_t>& map,
                                                  int width, int height, double amplitude, int outerVertexCount,
                                                  const Models::TextureSettings* texture, double heightMm,
                                                  double wallThickness, bool closedSolid,
                                                  unsigned threads = 0) const;

    static bool AnyFadeEnabled(const Models::TextureSettings& texture);
    static double ComputeScopeFade(double v, const Models::TextureSettings& texture, double heightMm);

    // ---- direct displacement ---------------------------------------------------------------
    std::vector<double> ApplyTexture(std::vector<double> vertices, const Models::TextureSettings& texture,
                                     const Models::CeramicModel& model, int outerVertexCount) const;
    static double BumpHeightMmFor(double amplitude);

    // ---- sampler ---------------------------------------------------------------------------
    // Null when there is no texture. The sampler keeps a reference to `texture`.
    std::unique_ptr<TextureSampler> CreateSampler(const Models::TextureSettings* texture,
                                                  const Models::CeramicModel& model) const;

    // ---- one-dimensional profiles ----------------------------------------------------------
    static double Sample1D(const Models::TextureSettings& settings, double angle, double v, double frequency);
    static double SampleCoilWrap(double t, double f);
    static double SampleVerticalFlute(double t, double f);
    static double SampleSemiCircle(double t, double f);
    static double SampleSinc(double t, double f);
    static double SampleSigmoid(double t, double f);
    static double SampleGaussian(double t, double f);
    static double SampleBamboo(double t, double f);
    static double SamplePleated(double t, double f);
    static double SampleSawTeeth(double t, double f);
    static double SampleDoubleSine(double t, double f);
    static double SampleKnurl1D(double t, double f);
    static double SampleCable(double angle, double v, double f);
    static double SampleTSP(double angle, double v, double f);
    static double SampleFlutedSwell(const Models::TextureSettings& settings, double angle, double v, double f);

    // ---- two-dimensional cells -------------------------------------------------------------
    static double Sample2D(const Models::TextureSettings& settings, double angle, double v, double cellsAround,
                           double rows, double cellRotation);
    static double DiamondCell(double u, double w);
    static double HexCell(double u, double w);
    static double OrganicCell(double u, double w);
    static double StudCell(double u, double w, const Models::TextureSettings& settings, ShapeKind kind, double rotation);
    static double ScaleCell(double u, double w, const Models::TextureSettings& settings);
    static double BrickCell(double u, double w, const Models::TextureSettings& settings);
    static double ChevronCell(double u, double w);
    static double QuiltedCell(double u, double w, const Models::TextureSettings& settings);
    static double CobblestoneCell(double u, double w, const Models::TextureSettings& settings);
    static double KnurlCell(double u, double w);
    static double HoneycombCellCell(double u, double w, const Models::TextureSettings& settings);
    static double WaffleGridCell(double u, double w, const Models::TextureSettings& settings);
    static double DragonScaleCell(double u, double w, const Models::TextureSettings& settings);
    static double RhombusCell(double u, double w);
    static double HemisphereCell(double u, double w);
    static double TrenchCell(double u, double w);
    static double ConcaveCell(double u, double w);
    static double VoronoiCellsTex(double u, double w, const Models::TextureSettings& settings, double cellsAround);
    static double CrackleTex(double u, double w, const Models::TextureSettings& settings, double cellsAround);
    static double BasketWeaveCell(double u, double w);
    static double HerringboneCell(double u, double w);
    static double LeatherGrainCell(double u, double w);
    static double CrossHatchCell(double u, double w);
    static double ReactionDiffusionCell(double u, double w, double cellsAround);
    static double PerlinCarveCell(double u, double w, double cellsAround);
    static double BeadedChevronCell(double u, double w, const Models::TextureSettings& settings);

    // ---- shared hashing and noise (32-bit wrapping integer arithmetic) ---------------------
    static double Hash(int n);
    static double HashTo01(int a, int b);
    static int WrapMod(int a, int m);
    static double ValueNoise2D(double x, double y, int period);
    static double SmoothStep(double x);
    static double Frac(double x);
};

}  // namespace Kelmora::Services
