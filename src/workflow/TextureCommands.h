#pragma once
// The texture tab's commands: dimension switch, type choice with the type's defaults, restoring
// them, and the extra bands. They edit the current design's texture record and ask for a refresh
// through the refresh port (the refresh schedule); they compute no geometry.
//
// Bands are found by a run-time id at the time of the event, so a stale event after a removal
// never lands on the band that moved into the old place. The ids live here, beside the list:
// they are no part of the design and never reach a file. A list that changed without these
// commands (another design, a restore) gets fresh ids, and events for the old ones find nothing.
#include "model/CeramicModel.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "workflow/DocumentPort.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Services {

// The two values of the texture tab's dimension drop-down.
inline constexpr std::string_view TextureChoice1D = "1d";
inline constexpr std::string_view TextureChoice2D = "2d";

// The default sets of the texture types; one table holds which type uses which set.
enum class DefaultSet1D { None, Set1, Set2 };
enum class DefaultSet2D { None, Set1, Set2, Set3, Set4, Set5, Set6, Set7, Set8, Set9, Set10, Set11, Set12, Set13, Set14 };
DefaultSet1D DefaultSetFor(Models::Texture1DType type);
DefaultSet2D DefaultSetFor(Models::Texture2DType type);
void ApplyDefaultSet(Models::TextureSettings& t, DefaultSet1D set);
void ApplyDefaultSet(Models::TextureSettings& t, DefaultSet2D set);

// A band text: invariant and finite ("0,5" and "1e999" are refused), clamped to 0..1.
std::optional<double> ParseBandValue(std::string_view text);

class TextureCommands {
public:
    TextureCommands(Models::CeramicModel& model, RefreshPort& refresh) : model_(&model), refresh_(&refresh) {}

    // The record, created with its defaults when the design has none.
    Models::TextureSettings& EnsureTexture();

    void OnTextureDimensionChanged(std::string_view choice);
    Platform::Task<Status> Set1DTexture(Models::Texture1DType type);
    Platform::Task<Status> Set2DTexture(Models::Texture2DType type);
    Platform::Task<Status> RestoreDefault1D();
    Platform::Task<Status> RestoreDefault2D();
    void ApplyTextureDefaults(Models::Texture1DType type);
    void ApplyTextureDefaults(Models::Texture2DType type);

    // The band's id when added, or 0 when the design has no texture record.
    uint32_t AddExtraBand();
    bool RemoveBand(uint32_t bandId);
    bool SetBand(uint32_t bandId, bool isStart, std::string_view text);
    // The band with that id, or null.
    Models::TextureBand* FindBand(uint32_t bandId);
    // The id of the band at index i of the current list (0 when there is none).
    uint32_t BandId(size_t index);
    // After a field bound to the record changed it.
    void RefreshDebounced() { refresh_->RefreshMeshDebounced(); }

private:
    Models::CeramicModel* model_;
    RefreshPort* refresh_;
    // Ids of the bands in list order, valid for the list they were made for.
    std::vector<uint32_t> bandIds_;
    const void* idsFor_ = nullptr;
    std::string idsModel_;
    uint32_t nextBandId_ = 1;
    void SyncBandIds();
    std::optional<size_t> IndexOf(uint32_t bandId);
    void Start() { refresh_->StartRefresh(); }
    Platform::Task<Status> Refresh();
};

}  // namespace Kelmora::Services
