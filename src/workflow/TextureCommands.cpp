/*
 * Edits the design's texture record and its extra bands, then asks the refresh port for a refresh.
 * Choosing a type writes the dimension and type, lays that type's default set over the record and
 * awaits the refresh; the restores do the same on a fresh record. The dimension switch and the
 * band edits start a refresh without awaiting it. Band events carry an id that is turned into an
 * index through SyncBandIds, so bandIds_ has to change in step with ExtraBands.
 */
#include "workflow/TextureCommands.h"

#include "files/InvariantNumbers.h"
#include "model/TypedNumber.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Kelmora::Services {

using Models::Texture1DType;
using Models::Texture2DType;
using Models::TextureSettings;

namespace {

template <class Type, class Set>
struct SetRow {
    Type Value;
    Set Uses;
};

// Which texture type starts from which default set. Types not listed keep every field.
constexpr std::array<SetRow<Texture1DType, DefaultSet1D>, 9> Sets1D{{
    {Texture1DType::FineSine, DefaultSet1D::Set2},
    {Texture1DType::Helix, DefaultSet1D::Set1},
    {Texture1DType::Sine, DefaultSet1D::Set1},
    {Texture1DType::Triangle, DefaultSet1D::Set1},
    {Texture1DType::Scallop, DefaultSet1D::None},
    {Texture1DType::Ramp, DefaultSet1D::Set1},
    {Texture1DType::Square, DefaultSet1D::None},
    {Texture1DType::TSP, DefaultSet1D::Set2},
    {Texture1DType::FlutedSwell, DefaultSet1D::Set1},
}};

// Types may share a set: HelixRibbon and WaveFlutes both use Set8, Scales and UserGraph both use
// Set14. Changing a set therefore changes each type that points to it.
constexpr std::array<SetRow<Texture2DType, DefaultSet2D>, 16> Sets2D{{
    {Texture2DType::Diamond, DefaultSet2D::Set1},
    {Texture2DType::Hexagons, DefaultSet2D::Set2},
    {Texture2DType::Organic, DefaultSet2D::Set4},
    {Texture2DType::RoundStuds, DefaultSet2D::Set13},
    {Texture2DType::SquareStuds, DefaultSet2D::Set5},
    {Texture2DType::RoundDots, DefaultSet2D::Set3},
    {Texture2DType::SquareTiles, DefaultSet2D::Set6},
    {Texture2DType::Scales, DefaultSet2D::Set14},
    {Texture2DType::TwistedSpike, DefaultSet2D::Set7},
    {Texture2DType::HelixRibbon, DefaultSet2D::Set8},
    {Texture2DType::ScatteredKnobs, DefaultSet2D::Set9},
    {Texture2DType::OnionSpire, DefaultSet2D::Set10},
    {Texture2DType::SoftFlutes, DefaultSet2D::Set11},
    {Texture2DType::DrapedFolds, DefaultSet2D::Set12},
    {Texture2DType::WaveFlutes, DefaultSet2D::Set8},
    {Texture2DType::UserGraph, DefaultSet2D::Set14},
}};

}  // namespace

DefaultSet1D DefaultSetFor(Texture1DType type) {
    for (const auto& r : Sets1D)
        if (r.Value == type) return r.Uses;
    // A type without a row, such as Texture1DType::None, ends here, and ApplyDefaultSet then
    // changes nothing.
    return DefaultSet1D::None;
}

DefaultSet2D DefaultSetFor(Texture2DType type) {
    for (const auto& r : Sets2D)
        if (r.Value == type) return r.Uses;
    return DefaultSet2D::None;
}

// Writes only the fields a set names; the others keep what the previous type or the user left.
// Set2, for example, touches the amplitude alone.
void ApplyDefaultSet(TextureSettings& t, DefaultSet1D set) {
    switch (set) {
        case DefaultSet1D::Set1:
            t.TextureAmplitude = 4;
            t.RowPatternSize = 1.5;
            t.Sharpness = 0.35;
            t.RotateEffect = 0;
            t.TextureScopeStart = 0;
            t.TextureScopeEnd = 0.95;
            break;
        case DefaultSet1D::Set2: t.TextureAmplitude = 1.5; break;
        case DefaultSet1D::None: break;
    }
}

void ApplyDefaultSet(TextureSettings& t, DefaultSet2D set) {
    // The common part of Set9 to Set12. It leaves sharpness and smoothing alone, so Set11 and
    // Set12 add theirs after the call.
    auto graphSet = [&t](double amplitude, bool symmetric) {
        t.TextureAmplitude = amplitude;
        t.PatternSparse = 1;
        t.SymmetricDisplacement = symmetric;
        t.RotateEffect = 0;
    };
    switch (set) {
        case DefaultSet2D::Set1:
            t.TextureAmplitude = 4;
            t.RowPatternSize = 1.2;
            t.ColumnPatternSize = 1.2;
            t.Sharpness = 0.55;
            t.Smoothing = 0.25;
            t.CrossArrangement = false;
            t.Inverted = false;
            break;
        case DefaultSet2D::Set2:
            t.TextureAmplitude = 2.5;
            t.RowPatternSize = 1;
            t.ColumnPatternSize = 1;
            t.Sharpness = 0.4;
            t.Smoothing = 0.5;
            break;
        case DefaultSet2D::Set3: t.TextureAmplitude = 4; t.Sharpness = 0.85; break;
        case DefaultSet2D::Set4: t.TextureAmplitude = 2.5; t.Sharpness = 0.2; t.Smoothing = 0.6; break;
        case DefaultSet2D::Set5: t.TextureAmplitude = 2.5; t.Sharpness = 0.7; break;
        case DefaultSet2D::Set6: t.TextureAmplitude = 4; break;
        case DefaultSet2D::Set7:
            t.TextureAmplitude = 6;
            t.Sharpness = 0.85;
            t.Smoothing = 0;
            t.RotateEffect = 0;
            t.RotateAngle = 0;
            t.TextureScopeStart = 0;
            t.TextureScopeEnd = 1;
            break;
        case DefaultSet2D::Set8:
            t.TextureAmplitude = 4;
            t.Sharpness = 0.4;
            t.RotateEffect = 0;
            t.RotateAngle = 0;
            t.TextureScopeStart = 0;
            t.TextureScopeEnd = 1;
            break;
        case DefaultSet2D::Set9: graphSet(5, false); break;
        case DefaultSet2D::Set10: graphSet(3.5, true); break;
        case DefaultSet2D::Set11: graphSet(4, true); t.Sharpness = 0.4; break;
        case DefaultSet2D::Set12: graphSet(2.5, false); t.Sharpness = 0; t.Smoothing = 0; break;
        case DefaultSet2D::Set13: t.TextureAmplitude = 4; t.Sharpness = 0.45; t.Smoothing = 0.4; break;
        case DefaultSet2D::Set14:
            // Only a weak amplitude is replaced: 1.5 becomes 4, while 3 stays 3.
            if (t.TextureAmplitude < 2) t.TextureAmplitude = 4;
            break;
        case DefaultSet2D::None: break;
    }
}

std::optional<double> ParseBandValue(std::string_view text) {
    const std::optional<double> v = ParseTypedNumber(text);
    if (!v) return std::nullopt;
    // A number outside the range is moved to its nearer end rather than refused: 1.7 is stored as
    // 1 and -0.2 as 0.
    return std::clamp(*v, 0.0, 1.0);
}

TextureSettings& TextureCommands::EnsureTexture() {
    // Created only when absent, so existing settings survive. The returned reference points into
    // the design's own record.
    if (!model_->Texture) model_->Texture.emplace();
    return *model_->Texture;
}

Platform::Task<Status> TextureCommands::Refresh() {
    co_return co_await refresh_->RefreshNow();
}

void TextureCommands::OnTextureDimensionChanged(std::string_view choice) {
    auto& t = EnsureTexture();
    // Every text other than "1d" selects two dimensions. Type1D and Type2D are separate fields, so
    // switching back finds the earlier type again.
    t.Dimension = choice == TextureChoice1D ? Models::TextureDimension::OneDimensional
                                            : Models::TextureDimension::TwoDimensional;
    Start();
}

Platform::Task<Status> TextureCommands::Set1DTexture(Texture1DType type) {
    auto& t = EnsureTexture();
    t.Dimension = Models::TextureDimension::OneDimensional;
    t.Type1D = type;
    // Comparisons are false for a NaN, which therefore stays as it is.
    if (t.PatternSparse < 0.25 || t.PatternSparse > 10) t.PatternSparse = 1;
    t.SpacingLayer = 0;
    t.TextureLayer = 0;
    // The defaults go in before the refresh, so that the refresh works on the finished record.
    ApplyTextureDefaults(type);
    co_return co_await Refresh();
}

Platform::Task<Status> TextureCommands::Set2DTexture(Texture2DType type) {
    auto& t = EnsureTexture();
    t.Dimension = Models::TextureDimension::TwoDimensional;
    t.Type2D = type;
    // The upper bound is tighter than the 10 allowed for one dimension: a value of 3 carried over
    // from there goes back to 1.
    if (t.PatternSparse < 0.25 || t.PatternSparse > 1.5) t.PatternSparse = 1;
    t.SpacingLayer = 0;
    t.TextureLayer = 0;
    ApplyTextureDefaults(type);
    co_return co_await Refresh();
}

Platform::Task<Status> TextureCommands::RestoreDefault1D() {
    // Type and direction are read before the record is replaced below. Without a record the type
    // is None, which has no default set, so the fresh record keeps its built-in values.
    const Texture1DType type = model_->Texture ? model_->Texture->Type1D : Texture1DType::None;
    const auto direction = model_->Texture ? model_->Texture->Direction : Models::PatternDirection::Around;
    TextureSettings fresh;
    fresh.Dimension = Models::TextureDimension::OneDimensional;
    fresh.Type1D = type;
    fresh.Direction = direction;
    // Replaces the whole record, extra bands included, and not just the fields of the default set.
    model_->Texture = std::move(fresh);
    ApplyTextureDefaults(type);
    co_return co_await Refresh();
}

Platform::Task<Status> TextureCommands::RestoreDefault2D() {
    const Texture2DType type = model_->Texture ? model_->Texture->Type2D : Texture2DType::None;
    // Unlike the one-dimensional restore, this carries over only the type; the direction returns
    // to the record's built-in value.
    TextureSettings fresh;
    fresh.Dimension = Models::TextureDimension::TwoDimensional;
    fresh.Type2D = type;
    model_->Texture = std::move(fresh);
    ApplyTextureDefaults(type);
    co_return co_await Refresh();
}

void TextureCommands::ApplyTextureDefaults(Texture1DType type) {
    if (model_->Texture) ApplyDefaultSet(*model_->Texture, DefaultSetFor(type));
}

void TextureCommands::ApplyTextureDefaults(Texture2DType type) {
    if (model_->Texture) ApplyDefaultSet(*model_->Texture, DefaultSetFor(type));
}

void TextureCommands::SyncBandIds() {
    const auto* list = model_->Texture ? &model_->Texture->ExtraBands : nullptr;
    // The ids stay valid only while address, design id and count all match. The address alone is
    // not enough, because another design's list can sit in the same place; the count reveals a
    // band added or removed elsewhere.
    if (list && list == idsFor_ && idsModel_ == model_->Id && bandIds_.size() == list->size()) return;
    bandIds_.clear();
    idsFor_ = list;
    idsModel_ = model_->Id;
    // Numbering continues instead of restarting, so old ids are not handed out again. If ids 1 to
    // 3 were in use, two bands now get 4 and 5, and an event for 2 finds nothing.
    if (list)
        for (size_t i = 0; i < list->size(); ++i) bandIds_.push_back(nextBandId_++);
}

uint32_t TextureCommands::BandId(size_t index) {
    SyncBandIds();
    return index < bandIds_.size() ? bandIds_[index] : 0;
}

std::optional<size_t> TextureCommands::IndexOf(uint32_t bandId) {
    SyncBandIds();
    // Numbering starts at 1, which leaves 0 to mean no band.
    if (bandId == 0) return std::nullopt;
    const auto it = std::find(bandIds_.begin(), bandIds_.end(), bandId);
    if (it == bandIds_.end()) return std::nullopt;
    return static_cast<size_t>(it - bandIds_.begin());
}

uint32_t TextureCommands::AddExtraBand() {
    if (!model_->Texture) return 0;
    // Must run before the push. Afterwards the count would differ and each existing band would get
    // a new id, cutting off the ids the page still holds.
    SyncBandIds();
    Models::TextureBand band;
    band.Start = 0.2;
    band.End = 0.4;
    model_->Texture->ExtraBands.push_back(band);
    const uint32_t id = nextBandId_++;
    bandIds_.push_back(id);
    idsFor_ = &model_->Texture->ExtraBands;
    Start();
    return id;
}

Models::TextureBand* TextureCommands::FindBand(uint32_t bandId) {
    const auto i = IndexOf(bandId);
    // An index is found only when a record exists, because without one the id list is empty. The
    // pointer goes into the vector, so adding or removing a band can invalidate it.
    return i ? &model_->Texture->ExtraBands[*i] : nullptr;
}

bool TextureCommands::RemoveBand(uint32_t bandId) {
    const auto i = IndexOf(bandId);
    if (!i) return false;
    auto& bands = model_->Texture->ExtraBands;
    bands.erase(bands.begin() + static_cast<std::ptrdiff_t>(*i));
    // The same position leaves both lists, so the later bands keep their ids. With ids 5, 6 and 7,
    // removing 6 leaves 5 and 7, and 7 now finds index 1.
    bandIds_.erase(bandIds_.begin() + static_cast<std::ptrdiff_t>(*i));
    Start();
    return true;
}

bool TextureCommands::SetBand(uint32_t bandId, bool isStart, std::string_view text) {
    Models::TextureBand* band = FindBand(bandId);
    if (!band) return false;
    const auto v = ParseBandValue(text);
    // A refused text leaves the band as it was and starts no refresh.
    if (!v) return false;
    (isStart ? band->Start : band->End) = *v;
    Start();
    return true;
}

}  // namespace Kelmora::Services
