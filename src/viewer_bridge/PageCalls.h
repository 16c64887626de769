#pragma once
// Typed calls of the page's other scripts (dirty flag, clipboard, help, editors, pickers, saving),
// one per page function, each with its failure rule (see ViewerCalls.h for the result types).
#include "model/Result.h"
#include "platform/ScriptBridge.h"
#include "viewer_bridge/CallPolicy.h"
#include "viewer_bridge/Payloads.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora::Services {

// An element's rectangle in the pixel space of pointer events.
struct ElementRect {
    double Left = 0;
    double Top = 0;
    double Width = 0;
    double Height = 0;
};

class PageCalls {
public:
    // The texts the editors pass with their reference: the two methods the keys call.
    static constexpr std::string_view UndoMethod = "Undo";
    static constexpr std::string_view RedoMethod = "Redo";
    // The page-wide interaction state during a drag or pottery mode, and otherwise.
    static constexpr std::string_view DragOn = "drag";
    static constexpr std::string_view DragOff = "idle";

    explicit PageCalls(Platform::ScriptBridge& js) : js_(js) {}

    Task<bool> SetDirty(bool dirty);
    // False when the user declined or the call failed.
    Task<bool> Confirm(std::string question);
    Task<Status> CopyText(std::string text);
    Task<bool> SetUiTextScale(std::string css);
    Task<bool> StartSidebarResize();
    Task<Result<std::string>> LoadHelpChapter(std::string path);
    Task<bool> AttachHelpLinks(Platform::ObjectReferencePtr helpViewer, std::string method);
    // Not awaited (disposal); a failure while issuing it is ignored.
    void DetachHelpLinks();

    // The editor is known to the page by the id of its drawing surface.
    Task<bool> AttachUndoRedoKeys(Platform::ObjectReferencePtr editor, std::string surfaceId);
    void DetachUndoRedoKeys(std::string surfaceId);
    // The program's shortcut keys go to method of receiver with the shortcut's name.
    Task<bool> AttachShortcutKeys(Platform::ObjectReferencePtr receiver, std::string method);
    // Not awaited (disposal); a failure while issuing it is ignored.
    void DetachShortcutKeys();
    // None unless exactly four numbers come back with width and height above 0.
    Task<std::optional<ElementRect>> GetElementRect(std::string elementId);
    Task<std::optional<ElementRect>> GetElementRect(Platform::ElementReference element);
    Task<bool> CapturePointer(std::string elementId, int64_t pointerId);
    Task<bool> ReleasePointer(std::string elementId, int64_t pointerId);
    Task<bool> SetDragState(bool on);
    // Thumbnails: the canvas is named by its id; only numbers go to the page (as Base64).
    // Grey bytes row by row from the bottom row up; shaded adds relief lighting.
    Task<void> DrawHeightmap(std::string canvasId, std::vector<uint8_t> grey, int32_t width, int32_t height, bool shaded);
    Task<void> DrawWaveform(std::string canvasId, std::vector<int8_t> samples);
    Task<bool> StartSplitResize(Platform::ObjectReferencePtr graphEditor, std::string method);

    Task<Result<OpenPickResult>> PickTextFile(std::string title, std::string kind, std::vector<std::string> extensions);
    Task<bool> ClickElement(std::string elementId);
    // The stamp-pattern import reads the answer member by member.
    Task<Result<Platform::Json>> PickFileAsDataUrl(std::string accept, int32_t maxBytes);
    Task<Result<ImagePickResult>> PickImageAsDataUrl(std::string accept, int64_t maxBytes);
    Task<Result<MeshPickResult>> PickFileAsBase64(std::string accept, int64_t maxBytes);
    Task<Result<ContourResult>> ExtractContour(std::string dataUrl, int32_t resolution);
    // The saved file's name; empty when nothing was saved.
    Task<Result<std::string>> SaveFileAs(std::string fileName, std::string content, bool contentIsBase64,
                                         std::string description, std::string mimeType, std::string projectType);
    Task<Status> DownloadBytes(std::string fileName, Platform::Bytes bytes, std::string mimeType);
    Task<Status> DownloadText(std::string fileName, std::string text, std::string mimeType);

private:
    Platform::ScriptBridge& js_;
};

} // namespace Kelmora::Services
