#pragma once
// The shape commands of the window: loft layers and primitives, design and lofting mode, the ring
// editor's profile handles, size and scale, starter shapes, the new design and the section resets.
// Each changes the design through the plain functions of LoftCommands / SizeCommands and then
// awaits the document's refresh. The window hands in the fields it keeps and the calls it owns.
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

using Platform::Task;

// The window's fields these commands work on (all must be set).
struct ShapeFields {
    int* SelectedLayerIndex = nullptr;
    std::string* StatusText = nullptr;
    bool* RingEditorOn = nullptr;
    bool* ProfileDragActive = nullptr;
    std::optional<std::string>* ActiveProfileTemplate = nullptr;
    std::map<std::string, int>* ProfileShapeParams = nullptr;
};

// What the commands ask of the window. Empty members do nothing.
struct ShapeLinks {
    // The print-path preview is shown / switch it off and drop its simulation (guarded inside).
    std::function<bool()> PathPreviewShown;
    std::function<Task<void>()> ClearPathPreview;
    // The new design's interface fields: surface colour, texture picker, project stem
    // and library entry, and the build plate pushed to the viewer (failures ignored).
    std::function<Task<void>()> PrepareNewDesignView;
    // Saves the current design before a new one replaces it; Ok = saved.
    std::function<Task<Status>()> SaveDesign;
    // Texts of the new-design question (Save / Discard / Cancel) in the interface language.
    std::function<std::string(std::string_view key)> T;
};

class ShapeCommands {
public:
    ShapeCommands(Document& doc, RefreshSchedule& schedule, ViewerCalls& viewer, PageCalls& page, DialogsPort& dialogs,
                  const ModelingService& modeling, const AppSettingsService& settings, ShapeFields fields,
                  ShapeLinks links);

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
    std::string T(std::string_view key, std::string_view fallback) const;

    Document& doc_;
    RefreshSchedule& schedule_;
    ViewerCalls& viewer_;
    PageCalls& page_;
    DialogsPort& dialogs_;
    const ModelingService& modeling_;
    const AppSettingsService& settings_;
    ShapeFields f_;
    ShapeLinks links_;
};

}  // namespace Kelmora::Services
