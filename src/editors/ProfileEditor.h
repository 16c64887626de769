#pragma once
// The profile editor: the side outline of a vessel of revolution, drawn as a silhouette with
// numbered handles on a square canvas, edited in place in the design's own profile list, with a
// named undo history. Every committed edit raises OnChanged; a drag raises it once, at its end.
#include "editors/EditorCanvas.h"
#include "editors/ProfileEditing.h"
#include "platform/Ui.h"

namespace Kelmora::Components {

// The parameters are plain fields on purpose: the editor edits the design's data in place, so it
// renders with every render of its parent, which may have changed that data behind the same pointer.
class ProfileEditor : public Platform::Component {
public:
    ProfileEditor();

    // The design's profile list, edited in place; null edits a list of the editor's own.
    std::vector<Models::ProfilePoint>* Points = nullptr;
    Platform::EventCallback<> OnChanged;
    double ModelHeightMm = 100.0;
    double ModelDiameterMm = 80.0;
    bool CompactHandles = false;

    bool Expanded = false;
    int SelectedIndex() const { return editing_.SelectedIndex; }
    const ProfileEditing& Editing() const { return editing_; }
    const CanvasBridge& Canvas() const { return canvas_; }
    bool AddMode() const { return addMode_; }
    bool Dragging() const { return dragIndex_ >= 0; }

    double HandleRadius() const { return Compact() ? 4 : 9; }
    double HandleLabelOffsetX() const { return Compact() ? 12 : 18; }
    double HandleLabelOffsetY() const { return Compact() ? 4 : 8; }
    double HandleLabelFontSize() const { return Compact() ? 8 : 11; }

    Platform::Task<void> StartDrag(int index, Platform::PointerEventArgs e);
    Platform::Task<void> OnCanvasDown(Platform::PointerEventArgs e);
    void OnCanvasMove(const Platform::PointerEventArgs& e);
    Platform::Task<void> OnCanvasUp(Platform::PointerEventArgs e);
    void ToggleAddMode();
    Platform::Task<void> InsertPointAt(double x, double y);
    Platform::Task<void> UpdatePoint(int index, std::optional<double> x, std::optional<double> y,
                                     std::optional<Models::PointInterpolation> interpolation);
    Platform::Task<void> OnInterpChanged(Platform::ChangeEventArgs e);
    Platform::Task<void> RemoveSelected();
    Platform::Task<void> ResetProfile();
    Platform::Task<void> AddPointAtMid();
    Platform::Task<void> Undo();
    Platform::Task<void> Redo();
    Platform::Task<void> RestoreFromHistory(int k);
    void ToggleHistory() { showHistory_ = !showHistory_; }
    void ToggleExpanded() { Expanded = !Expanded; }
    Platform::Task<void> NotifyChanged();

protected:
    void OnParametersSet() override;
    Platform::Task<void> OnAfterRenderAsync(bool firstRender) override;
    void Dispose() override;
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override;

private:
    bool Compact() const { return CompactHandles || Expanded; }
    void BuildCanvas(Platform::RenderTreeBuilder& b);
    void BuildSelectedPanel(Platform::RenderTreeBuilder& b);
    void BuildHistoryPanel(Platform::RenderTreeBuilder& b);
    void EndDragState();

    ProfileEditing editing_;
    CanvasBridge canvas_;
    int dragIndex_ = -1;
    double dragOffsetX_ = 0, dragOffsetY_ = 0;
    // Each press on a handle starts a new drag; a release or a new list ends the one starting.
    std::uint64_t dragSerial_ = 0;
    bool dragStarting_ = false;
    bool addMode_ = false;
    bool showHistory_ = false;
    Platform::ObjectReferencePtr selfReference_;
};

}  // namespace Kelmora::Components
