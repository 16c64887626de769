#pragma once
// The texture graph editor beside the design: opening it on the design's texture, what its live
// previews, Apply and Cancel do to that design, and its layout beside the viewport. The editor
// edits the design it was opened on: a callback that comes once that design was replaced (the
// editor was closed then) changes nothing.
#include "model/CeramicModel.h"
#include "platform/Dispatcher.h"
#include "workflow/GraphEditorCommands.h"

#include <optional>
#include <string>
#include <utility>

namespace Kelmora::Services {

class DocumentPort;
class ViewerCalls;

// The window's fields the editor works on (all must be set).
struct GraphEditorFields {
    Models::CeramicModel* Model = nullptr;
    bool* Open = nullptr;
    bool* Docked = nullptr;
    double* SplitPct = nullptr;
    std::string* StatusText = nullptr;
    // The settings dialog brings the editor back when it closes; a replaced design does not.
    bool* ReopenAfterSettings = nullptr;
};

class GraphEditorSession {
public:
    // changed renders the window again.
    GraphEditorSession(ViewerCalls& viewer, DocumentPort& doc, GraphEditorFields fields, std::function<void()> changed)
        : viewer_(viewer), doc_(doc), f_(fields), changed_(std::move(changed)) {}

    // Opens the editor (the window closed the other pop-outs first); a docked editor lays out the
    // viewport again.
    Platform::Task<void> Open();
    // The graph the editor starts from.
    std::optional<std::string> SeedJson() const { return CurrentEditorSeedJson(*f_.Model); }

    // The editor's four callbacks.
    Platform::Task<void> LivePreview(std::string json);
    Platform::Task<void> Applied(std::string json);
    Platform::Task<void> Canceled();
    Platform::Task<void> LayoutChanged(std::pair<bool, double> layout);

    // A new or opened design takes the place of the one the editor edits: a plain close, as
    // another pop-out closes it (nothing applied or put back).
    void CloseForReplacedDesign();

private:
    Platform::Task<bool> Store(std::string json, bool editsThisDesign);
    bool OnOpenedDesign() const;
    void Changed() const {
        if (changed_) changed_();
    }

    ViewerCalls& viewer_;
    DocumentPort& doc_;
    GraphEditorFields f_;
    std::function<void()> changed_;
    std::optional<TextureAtOpen> openedOn_;  // what Cancel puts back
    bool closedByReplace_ = false;           // its design was replaced: late callbacks change nothing
};

}  // namespace Kelmora::Services
