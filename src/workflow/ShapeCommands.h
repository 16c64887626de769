#pragma once
// The shape commands of the window: loft layers and primitives, design and lofting mode, the ring
// editor's profile handles, size and scale, starter shapes, the new design and the section resets.
// Each changes the design through the plain functions of LoftCommands / SizeCommands and then
// awaits the document's refresh. The window hands in the fields it keeps, the objects the
// commands use and the one call it owns (the save before a new design).
#include "model/CeramicModel.h"
#include "model/ProfileTemplates.h"
#include "model/Result.h"
#include "platform/Dispatcher.h"
#include "platform/ScriptBridge.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace Kelmora::Services {

class Document;
class RefreshSchedule;
class ViewerCalls;
class PageCalls;
class DialogsPort;
class ModelingService;
class AppSettingsService;
class PathPreview;
class TextsPort;
struct LibraryEntry;

using Platform::Task;

// The window's fields these commands work on (all must be set).
struct ShapeFields {
    int* SelectedLayerIndex = nullptr;
    std::string* StatusText = nullptr;
    bool* RingEditorOn = nullptr;
    bool* ProfileDragActive = nullptr;
    std::optional<std::string>* ActiveProfileTemplate = nullptr;
    std::map<std::string, int>* ProfileShapeParams = nullptr;
    // What a new design starts the window's fields with: the surface colour, the texture tab's
    // dimension, no project stem and no library entry.
    std::string* SurfaceColorHex = nullptr;
    std::string* TextureChoice = nullptr;
    std::optional<std::string>* LastSavedStem = nullptr;
    std::optional<LibraryEntry>* ActiveLibraryEntry = nullptr;
};

// The objects the commands use (all must be set).
struct ShapeServices {
    Document* Doc = nullptr;
    RefreshSchedule* Schedule = nullptr;
    ViewerCalls* Viewer = nullptr;
    PageCalls* Page = nullptr;
    DialogsPort* Dialogs = nullptr;
    const ModelingService* Modeling = nullptr;
    const AppSettingsService* Settings = nullptr;
    // The new-design question's texts (Save / Discard / Cancel) in the interface language.
    const TextsPort* Texts = nullptr;
    // Switched off when the design leaves revolution mode.
    PathPreview* Path = nullptr;
};

// What the commands ask of the window. Empty members do nothing.
struct ShapeLinks {
    // Saves the current design before a new one replaces it; Ok = saved.
    std::function<Task<Status>()> SaveDesign;
};

class ShapeCommands {
public:
    ShapeCommands(const ShapeServices& services, ShapeFields fields, ShapeLinks links);

    Models::CeramicModel& Model();
    int Selected() const { return *f_.SelectedLayerIndex; }
    // The one checked way to the selected layer: null when nothing valid is selected.
    Models::DrawnCrossSection* SelectedLayer();

    // The refresh forms the side panel's bound fields use.
    Task<void> Refresh();
    void DebouncedRefresh();
    void MarkDirty();

    // ---- loft layers ---------------------------------------------------------------------
    Task<void> SelectLayer(int index);
    Task<void> MoveLayer(int index, std::string heightText);  // text that is no whole number: ignored
    Task<void> DeleteLayer(int index);
    Task<void> AddLayer();
    Task<void> DuplicateActiveLayer();
    void ResetLayerSelectionForLoadedModel();

    // ---- modes and primitives ----------------------------------------------------------------
    Task<void> OnModeChanged();
    Task<void> OnLoftingModeChangedTyped(Models::LoftingMode mode);
    Task<void> OnLoftingModeChanged(std::string text);
    Task<void> OnLoftSmoothnessChanged(std::string text);
    Task<void> OnCrossSectionPhysicalScale(double factor);
    Task<void> AddPrimitive(Models::LoftPrimitiveShape shape);
    Task<void> RemovePrimitive(int index);
    Task<void> SetPrimitiveShape(int index, std::string text);
    Task<void> UpdatePrimitive(int index, std::function<void(Models::LoftPrimitive&)> edit);

    // ---- ring editor ---------------------------------------------------------------------
    Task<void> ToggleRingEditor();
    void OnProfileHandleDragged(int index, double x, double y);
    Task<void> OnProfileHandleDragEnd(int index);

    // ---- size, scale, starter shapes -----------------------------------------------------------
    // True when a size had to be brought into range (the field should show the stored value).
    Task<bool> OnSizeInputChanged();
    Task<void> ApplyScaleOpQuick(double factor);
    int GetProfileShapeParam(const ProfileTemplates::Template& t) const;
    Task<void> LoadStarterTemplate(const ProfileTemplates::Template& t);
    // Remembers the shape's parameter (kept inside its range); ReloadStarterTemplate then rebuilds
    // the profile when that shape is the active one.
    void SetProfileShapeParam(const ProfileTemplates::Template& t, int value);
    Task<void> ReloadStarterTemplate(const ProfileTemplates::Template& t);

    // ---- new design and resets -----------------------------------------------------------------
    // Asks Save / Discard / Cancel while the design has unsaved changes.
    Task<void> NewModel(std::string name);
    Task<bool> ConfirmResetAsync(std::string what);
    Task<void> ResetObjectSettings();
    Task<void> ResetTextureDimension();
    Task<void> ResetSurfaceEffect();

private:
    Task<void> HideRingEditor();
    // The new design's window fields, and its plate in the viewer (failures ignored).
    Task<void> PrepareNewDesignView();
    std::string T(std::string_view key, std::string_view fallback) const;

    Document& doc_;
    RefreshSchedule& schedule_;
    ViewerCalls& viewer_;
    PageCalls& page_;
    DialogsPort& dialogs_;
    const ModelingService& modeling_;
    const AppSettingsService& settings_;
    const TextsPort& texts_;
    PathPreview& path_;
    ShapeFields f_;
    ShapeLinks links_;
};

}  // namespace Kelmora::Services
