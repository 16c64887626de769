/*
 * Carries out the edits to a design's shape: loft layers and primitives, the ring editor's
 * handles, sizes, starter shapes, resets and the start of a new design. Most commands hand the
 * model to a helper in LoftCommands or SizeCommands, take from its result whether something
 * changed, and then await a mesh refresh through the document. Selection, status text and editor
 * switches are window fields reached through pointers, so they are shared with the rest of the
 * window. NewModel is the longest path: it settles unsaved changes first, then replaces the model,
 * resets the view's fields and shows the result.
 */
#include "workflow/ShapeCommands.h"

#include "app/settings/AppSettingsService.h"
#include "files/ModelLibrary.h"
#include "meshing/ModelingService.h"
#include "viewer_bridge/PageCalls.h"
#include "viewer_bridge/ViewerCalls.h"
#include "ports/DialogsPort.h"
#include "ports/TextsPort.h"
#include "viewer_bridge/Payloads.h"
#include "workflow/Document.h"
#include "workflow/LoftCommands.h"
#include "workflow/PathPreview.h"
#include "workflow/RefreshSchedule.h"
#include "workflow/SizeCommands.h"
#include "workflow/TextureCommands.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace Kelmora::Services {

namespace LC = LoftCommands;
namespace SC = SizeCommands;

// Each service pointer is dereferenced here, so all must be set, and the services must outlive
// this object because only references are kept.
ShapeCommands::ShapeCommands(const ShapeServices& sv, ShapeFields fields, ShapeLinks links)
    : doc_(*sv.Doc), schedule_(*sv.Schedule), viewer_(*sv.Viewer), page_(*sv.Page), dialogs_(*sv.Dialogs),
      modeling_(*sv.Modeling), settings_(*sv.Settings), texts_(*sv.Texts), path_(*sv.Path), f_(fields),
      links_(std::move(links)) {}

Models::CeramicModel& ShapeCommands::Model() { return doc_.Model(); }
Models::DrawnCrossSection* ShapeCommands::SelectedLayer() { return LC::SelectedLayer(Model(), Selected()); }

// An empty text from the port selects the fallback.
std::string ShapeCommands::T(std::string_view key, std::string_view fallback) const {
    std::string s(texts_.Text(key));
    return s.empty() ? std::string(fallback) : s;
}

Task<void> ShapeCommands::Refresh() { co_await doc_.RefreshMesh(); }
void ShapeCommands::DebouncedRefresh() { schedule_.RefreshMeshDebounced(); }
void ShapeCommands::MarkDirty() { doc_.MarkDirty(); }

// ---- loft layers -------------------------------------------------------------------------------

Task<void> ShapeCommands::SelectLayer(int index) {
    *f_.SelectedLayerIndex = index;
    // Selecting a layer changes no geometry, so only the highlight is updated and the mesh is not
    // rebuilt.
    co_await doc_.UpdateLayerHighlight();
}

// The text is taken by value because a coroutine can outlive its caller's string. Text that does
// not parse leaves the layer where it is.
Task<void> ShapeCommands::MoveLayer(int index, std::string heightText) {
    const auto percent = LC::ParseLayerHeight(heightText);
    if (!percent) co_return;
    if (LC::MoveLayer(Model(), index, *percent)) co_await Refresh();
}

Task<void> ShapeCommands::DeleteLayer(int index) {
    // The helper gets the selected index as well as the one to delete. Its result decides on the
    // refresh, so a refused deletion costs no rebuild; the other layer and primitive commands
    // follow the same pattern.
    if (LC::DeleteLayer(Model(), *f_.SelectedLayerIndex, index)) co_await Refresh();
}

Task<void> ShapeCommands::AddLayer() {
    if (LC::AddLayer(Model(), *f_.SelectedLayerIndex)) co_await Refresh();
}

Task<void> ShapeCommands::DuplicateActiveLayer() {
    if (LC::DuplicateActiveLayer(Model(), *f_.SelectedLayerIndex)) co_await Refresh();
}

void ShapeCommands::ResetLayerSelectionForLoadedModel() { *f_.SelectedLayerIndex = LC::SelectionForLoadedModel(Model()); }

// ---- modes and primitives ------------------------------------------------------------------------

Task<void> ShapeCommands::HideRingEditor() {
    // A failure of the first call skips the second; neither stops the command.
    const bool hidden = co_await viewer_.HideRingEditor();
    if (hidden) co_await viewer_.SetRingEditorCallbacks(nullptr);
}

Task<void> ShapeCommands::OnModeChanged() {
    LC::EnsureLoftLayers(Model(), *f_.SelectedLayerIndex);
    // The ring editor and the path preview are closed when the design is no longer a revolution.
    // The editor's flag is cleared before the await, so code that runs during the wait already
    // sees it off.
    if (Model().Mode != Models::ModelingMode::Revolution) {
        if (*f_.RingEditorOn) {
            *f_.RingEditorOn = false;
            co_await HideRingEditor();
        }
        if (path_.Shown()) co_await path_.Hide();
    }
    co_await Refresh();
}

Task<void> ShapeCommands::OnLoftingModeChangedTyped(Models::LoftingMode mode) {
    Model().LoftingMode = mode;
    co_await Refresh();
}

Task<void> ShapeCommands::OnLoftingModeChanged(std::string text) {
    const auto mode = LC::ParseLoftingMode(text);
    // Text that names no lofting mode is dropped and the current mode stays.
    if (mode) co_await OnLoftingModeChangedTyped(*mode);
}

Task<void> ShapeCommands::OnLoftSmoothnessChanged(std::string text) {
    if (LC::SetLoftSmoothness(Model(), text)) co_await Refresh();
}

Task<void> ShapeCommands::OnCrossSectionPhysicalScale(double factor) {
    // The largest model diameter is passed along as the limit for growing. Status and Grew are
    // handled apart, so a message can be shown even when the layer did not grow and no refresh
    // follows.
    auto out = LC::GrowSelectedLayer(Model(), Selected(), factor, SC::MaxModelDiameter(Model()));
    if (!out.Status.empty()) *f_.StatusText = std::move(out.Status);
    if (out.Grew) co_await Refresh();
}

Task<void> ShapeCommands::AddPrimitive(Models::LoftPrimitiveShape shape) {
    if (LC::AddPrimitive(Model(), Selected(), shape)) co_await Refresh();
}

Task<void> ShapeCommands::RemovePrimitive(int index) {
    if (LC::RemovePrimitive(Model(), Selected(), index)) co_await Refresh();
}

Task<void> ShapeCommands::SetPrimitiveShape(int index, std::string text) {
    if (LC::SetPrimitiveShape(Model(), Selected(), index, text)) co_await Refresh();
}

Task<void> ShapeCommands::UpdatePrimitive(int index, std::function<void(Models::LoftPrimitive&)> edit) {
    if (LC::UpdatePrimitive(Model(), Selected(), index, edit)) co_await Refresh();
}

// ---- ring editor ---------------------------------------------------------------------------------

Task<void> ShapeCommands::ToggleRingEditor() {
    // Outside revolution mode the flag is also forced off, so the switch cannot stay on for a
    // design the editor does not work on.
    if (Model().Mode != Models::ModelingMode::Revolution) {
        *f_.StatusText = "The ring editor works on revolution designs only";
        *f_.RingEditorOn = false;
        co_return;
    }
    *f_.RingEditorOn = !*f_.RingEditorOn;
    if (*f_.RingEditorOn) {
        co_await doc_.ShowRingEditorAsync();
        *f_.StatusText = "Ring editor on: drag a handle in the viewport to reshape the profile";
    } else {
        co_await HideRingEditor();
    }
}

// Runs for each movement of a handle, so it only stores the point and leaves the rebuild to
// OnProfileHandleDragEnd. An index outside the profile is ignored. X is kept at 0 or above and Y
// between 0 and 1: a drag to (-3, 1.2) stores (0, 1).
void ShapeCommands::OnProfileHandleDragged(int index, double x, double y) {
    auto& profile = Model().RevolutionProfile;
    if (index < 0 || static_cast<size_t>(index) >= profile.size()) return;
    // Non-finite coordinates from the page would poison the profile; they are dropped.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    *f_.ProfileDragActive = true;
    auto& p = profile[static_cast<size_t>(index)];
    p.X = std::max(x, 0.0);
    p.Y = std::clamp(y, 0.0, 1.0);
}

Task<void> ShapeCommands::OnProfileHandleDragEnd(int) {
    *f_.ProfileDragActive = false;
    // The drag flag is already cleared here, so the refresh does not run as part of a drag. The
    // handles are shown again afterwards, since clamping may have stored a point away from where
    // it was dropped.
    co_await Refresh();
    if (*f_.RingEditorOn) co_await doc_.ShowRingEditorAsync();
}

// ---- size, scale, starter shapes -----------------------------------------------------------------

Task<bool> ShapeCommands::OnSizeInputChanged() {
    // An empty notice means that no size was out of range. The refresh below runs either way,
    // because an accepted size changes the mesh too; the result tells the caller whether a typed
    // number was replaced.
    std::string notice = SC::ClampTypedSizes(Model());
    const bool changed = !notice.empty();
    if (changed) *f_.StatusText = std::move(notice);
    co_await Refresh();
    co_return changed;
}

Task<void> ShapeCommands::ApplyScaleOpQuick(double factor) {
    auto status = SC::ScaleBy(Model(), factor);
    // Without a status there was no scaling to report, so the old text stays and nothing is
    // rebuilt.
    if (!status) co_return;
    *f_.StatusText = std::move(*status);
    co_await Refresh();
}

int ShapeCommands::GetProfileShapeParam(const ProfileTemplates::Template& t) const {
    return SC::ProfileShapeParam(t, *f_.ProfileShapeParams);
}

Task<void> ShapeCommands::LoadStarterTemplate(const ProfileTemplates::Template& t) {
    *f_.StatusText = SC::LoadStarterTemplate(Model(), t, GetProfileShapeParam(t));
    *f_.ActiveProfileTemplate = t.Name;
    co_await Refresh();
}

// Only stores the value, and ReloadStarterTemplate is what applies it to the design. A template
// without a parameter label has no parameter and is skipped. The limits are sorted because
// std::clamp needs the lower one first: with MinValue 12 and MaxValue 3, a value of 20 becomes 12.
void ShapeCommands::SetProfileShapeParam(const ProfileTemplates::Template& t, int value) {
    if (!t.ParameterLabel) return;
    (*f_.ProfileShapeParams)[t.Name] = std::clamp(value, std::min(t.MinValue, t.MaxValue), std::max(t.MinValue, t.MaxValue));
}

Task<void> ShapeCommands::ReloadStarterTemplate(const ProfileTemplates::Template& t) {
    // The template is loaded again only if it is the active one, so changing the parameter of
    // another template does not replace the profile in use.
    if (*f_.ActiveProfileTemplate && **f_.ActiveProfileTemplate == t.Name) co_await LoadStarterTemplate(t);
}

// ---- new design and resets -----------------------------------------------------------------------

Task<void> ShapeCommands::NewModel(std::string name) {
    // A clean design is replaced without a question. Discard matches neither test below and goes
    // straight on to the replacement.
    if (doc_.IsDirty()) {
        const TriResult answer = co_await dialogs_.ConfirmThreeAsync(
            T("newDesign.title", "New design"),
            T("newDesign.question", "The current design has unsaved changes. Save them first?"),
            T("newDesign.save", "Save"), T("newDesign.discard", "Discard"), T("newDesign.cancel", DialogCaptions::Cancel));
        if (answer == TriResult::Cancel) co_return;
        if (answer == TriResult::FirstChoice) {
            // The status starts as a failure, so a window that links no save keeps the design open
            // where a success would let it be replaced unsaved.
            Status saved = Fail(ErrorKind::NotFound, "no save is linked");
            if (links_.SaveDesign) saved = co_await links_.SaveDesign();
            // A cancelled save stops the command as well, but without a message, because the user
            // chose it.
            if (!saved) {
                // The current design stays; the user can try again.
                if (!saved.Is(ErrorKind::Cancelled))
                    *f_.StatusText = T("newDesign.saveFailed", "The design was not saved; it stays open") + ": " +
                                     saved.Message();
                co_return;
            }
        }
    }
    Model() = modeling_.CreateNewModel(name);
    // The defaults must be in the model before PrepareNewDesignView runs, since that sends the
    // model's build plate to the viewer.
    settings_.ApplyDefaultsToNewModel(&Model());
    co_await PrepareNewDesignView();
    try {
        co_await viewer_.ResetMeshRotation();
    } catch (const std::exception&) {
        // A viewer that keeps its old rotation does not keep the new design from showing.
    }
    co_await doc_.ShowReplacedDesign();
}

Task<void> ShapeCommands::PrepareNewDesignView() {
    *f_.SurfaceColorHex = settings_.DefaultSurfaceColorHex();
    (void)co_await viewer_.SetBuildPlate(MakeBuildPlatePayload(Model().BuildPlate));
    *f_.TextureChoice = std::string(TextureChoice1D);
    // The new design has no file or library entry yet, so the names of the previous one are
    // forgotten.
    f_.LastSavedStem->reset();
    f_.ActiveLibraryEntry->reset();
    *f_.SelectedLayerIndex = -1;
}

// The word is placed inside the question: "vessel" asks "Reset the vessel settings to their
// defaults?".
Task<bool> ShapeCommands::ConfirmResetAsync(std::string what) {
    co_return co_await page_.Confirm("Reset the " + what + " settings to their defaults?");
}

Task<void> ShapeCommands::ResetObjectSettings() {
    const bool yes = co_await ConfirmResetAsync("vessel");
    if (!yes) co_return;
    *f_.StatusText = SC::ResetVessel(Model());
    co_await Refresh();
}

Task<void> ShapeCommands::ResetTextureDimension() {
    const bool yes = co_await ConfirmResetAsync("texture");
    if (!yes) co_return;
    // The whole struct is replaced by a default-constructed one, so a field added to it later is
    // reset here without further code.
    Model().Texture = Models::TextureSettings{};
    *f_.StatusText = "Texture reset";
    co_await Refresh();
}

Task<void> ShapeCommands::ResetSurfaceEffect() {
    const bool yes = co_await ConfirmResetAsync("surface effect");
    if (!yes) co_return;
    // Only the surface effect is replaced; the texture has its own reset.
    Model().SurfaceEffect = Models::SurfaceEffectSettings{};
    *f_.StatusText = "Surface effect reset";
    co_await Refresh();
}

}  // namespace Kelmora::Services
