/*
 * Forwards requests to the script bridge under their names in PageFn and wraps each awaited call
 * by what a failure means to the caller. Ignoring and IgnoringResult let the caller go on,
 * Reporting and ReportingResult hand the failure back in the result, and the two drawing calls are
 * awaited bare, so a failure ends the caller. The detach calls are issued without waiting. The
 * class holds only a reference to the bridge, which must outlive it and its running calls.
 */
#include "viewer_bridge/PageCalls.h"

#include "viewer_bridge/PageFunctions.h"

#include "model/Base64.h"

#include <span>

namespace Kelmora::Services {

namespace P = Platform;

// The result says whether the page call went through, not what the flag now is.
Task<bool> PageCalls::SetDirty(bool dirty) { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetDirty, dirty)); }

// The text is taken by value, as in the other coroutines here, so that the coroutine's frame owns
// it. A reference could dangle if the caller's string went away while the call is suspended.
Task<bool> PageCalls::Confirm(std::string question) {
    auto yes = co_await IgnoringResult(js_.InvokeAsync<bool>(PageFn::Confirm, question));
    co_return yes.value_or(false);
}

Task<Status> PageCalls::CopyText(std::string text) { co_return co_await Reporting(js_.InvokeVoidAsync(PageFn::CopyText, text)); }

Task<bool> PageCalls::SetUiTextScale(std::string css) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetUiTextScale, css));
}

Task<bool> PageCalls::StartSidebarResize() { co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::StartSidebarResize)); }

Task<Result<std::string>> PageCalls::LoadHelpChapter(std::string path) {
    co_return co_await ReportingResult(js_.InvokeAsync<std::string>(PageFn::LoadHelpChapter, path));
}

Task<bool> PageCalls::AttachHelpLinks(P::ObjectReferencePtr helpViewer, std::string method) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::AttachHelpLinks, helpViewer, method));
}

// A plain function rather than a coroutine: there is no task for the caller to keep or await. The
// catch covers only what is thrown while the call is being issued.
void PageCalls::DetachHelpLinks() {
    try {
        js_.InvokeFireAndForget(PageFn::DetachHelpLinks);
    } catch (const std::exception&) {
    }
}

// The page is given the two method names along with the editor, so the referenced object must
// answer to both. DetachUndoRedoKeys has to get the same surfaceId, since it passes nothing else
// to identify the editor.
Task<bool> PageCalls::AttachUndoRedoKeys(P::ObjectReferencePtr editor, std::string surfaceId) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::AttachUndoRedoKeys, editor, UndoMethod, RedoMethod, surfaceId));
}

void PageCalls::DetachUndoRedoKeys(std::string surfaceId) {
    try {
        js_.InvokeFireAndForget(PageFn::DetachUndoRedoKeys, surfaceId);
    } catch (const std::exception&) {
    }
}

Task<bool> PageCalls::AttachShortcutKeys(P::ObjectReferencePtr receiver, std::string method) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::AttachShortcutKeys, receiver, method));
}

void PageCalls::DetachShortcutKeys() {
    try {
        js_.InvokeFireAndForget(PageFn::DetachShortcutKeys);
    } catch (const std::exception&) {
    }
}

// Expects left, top, width, height: {10, 20, 300, 150} gives a rectangle, {10, 20, 0, 150} gives
// none. The size is tested before any element is read. Writing !(x > 0) also rejects NaN, which x
// <= 0 would let through, so a caller that gets a rectangle can divide by its sides.
static std::optional<ElementRect> RectOf(const std::optional<std::vector<double>>& v) {
    if (!v || v->size() != 4 || !((*v)[2] > 0) || !((*v)[3] > 0)) return std::nullopt;
    return ElementRect{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
}

Task<std::optional<ElementRect>> PageCalls::GetElementRect(std::string element) {
    auto v = co_await IgnoringResult(js_.InvokeAsync<std::vector<double>>(PageFn::GetElementRect, element));
    co_return RectOf(v);
}

// Calls the same page function as the overload above, which therefore gets either a string or an
// element reference as its argument and answers in the same form.
Task<std::optional<ElementRect>> PageCalls::GetElementRect(P::ElementReference element) {
    auto v = co_await IgnoringResult(js_.InvokeAsync<std::vector<double>>(PageFn::GetElementRect, element));
    co_return RectOf(v);
}

Task<bool> PageCalls::CapturePointer(std::string element, int64_t pointerId) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::CapturePointer, element, pointerId));
}
Task<bool> PageCalls::ReleasePointer(std::string element, int64_t pointerId) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ReleasePointer, element, pointerId));
}
Task<bool> PageCalls::SetDragState(bool on) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::SetDragState, on ? DragOn : DragOff));
}
Task<void> PageCalls::DrawHeightmap(std::string canvasId, std::vector<uint8_t> grey, int32_t width, int32_t height,
                                     bool shaded) {
    // The encoded text carries no row length, so width and height travel beside it. Nothing here
    // compares them with grey.size().
    const std::string text = EncodeBase64(grey);
    co_await js_.InvokeVoidAsync(PageFn::DrawHeightmap, canvasId, text, width, height, shaded);
}
Task<void> PageCalls::DrawWaveform(std::string canvasId, std::vector<int8_t> samples) {
    const auto n = static_cast<int32_t>(samples.size());
    // The samples are viewed as unsigned bytes without conversion, so -1 travels as 255 and -128
    // as 128, and the reader must take them as signed again.
    const std::string text =
        EncodeBase64(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(samples.data()), samples.size()));
    co_await js_.InvokeVoidAsync(PageFn::DrawWaveform, canvasId, text, n);
}
Task<bool> PageCalls::StartSplitResize(P::ObjectReferencePtr graphEditor, std::string method) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::StartSplitResize, graphEditor, method));
}

Task<Result<OpenPickResult>> PageCalls::PickTextFile(std::string title, std::string kind, std::vector<std::string> extensions) {
    co_return co_await ReportingResult(js_.InvokeAsync<OpenPickResult>(PageFn::PickTextFile, title, kind, extensions, false));
}
Task<bool> PageCalls::ClickElement(std::string elementId) {
    co_return co_await Ignoring(js_.InvokeVoidAsync(PageFn::ClickElement, elementId));
}
Task<Result<P::Json>> PageCalls::PickFileAsDataUrl(std::string accept, int32_t maxBytes) {
    co_return co_await ReportingResult(js_.InvokeAsync<P::Json>(PageFn::PickFileAsDataUrl, accept, maxBytes));
}
// Shares its page function with PickFileAsDataUrl. Only the type the answer is read into and the
// width of maxBytes differ, so a change to that function's answer affects both.
Task<Result<ImagePickResult>> PageCalls::PickImageAsDataUrl(std::string accept, int64_t maxBytes) {
    co_return co_await ReportingResult(js_.InvokeAsync<ImagePickResult>(PageFn::PickFileAsDataUrl, accept, maxBytes));
}
Task<Result<MeshPickResult>> PageCalls::PickFileAsBase64(std::string accept, int64_t maxBytes) {
    co_return co_await ReportingResult(js_.InvokeAsync<MeshPickResult>(PageFn::PickFileAsBase64, accept, maxBytes));
}
Task<Result<ContourResult>> PageCalls::ExtractContour(std::string dataUrl, int32_t resolution) {
    co_return co_await ReportingResult(js_.InvokeAsync<ContourResult>(PageFn::ExtractContour, dataUrl, resolution));
}
Task<Result<std::string>> PageCalls::SaveFileAs(std::string fileName, std::string content, bool contentIsBase64,
                                                std::string description, std::string mimeType, std::string projectType) {
    // Binary content goes as bytes, so a large export travels as a binary frame, not as text.
    if (contentIsBase64)
        if (std::optional<P::Bytes> bytes = DecodeBase64(content))
            co_return co_await ReportingResult(js_.InvokeAsync<std::string>(PageFn::SaveFileAs, fileName, *bytes, true,
                                                                            description, mimeType, projectType));
    // Reached by plain text and by Base64 that does not decode. In the second case the string goes
    // out unchanged with contentIsBase64 still true, so with that flag set the page may get either
    // bytes or text.
    co_return co_await ReportingResult(js_.InvokeAsync<std::string>(PageFn::SaveFileAs, fileName, content, contentIsBase64,
                                                                    description, mimeType, projectType));
}
Task<Status> PageCalls::DownloadBytes(std::string fileName, P::Bytes bytes, std::string mimeType) {
    co_return co_await Reporting(js_.InvokeVoidAsync(PageFn::DownloadBytes, fileName, bytes, mimeType));
}
Task<Status> PageCalls::DownloadText(std::string fileName, std::string text, std::string mimeType) {
    co_return co_await Reporting(js_.InvokeVoidAsync(PageFn::DownloadText, fileName, text, mimeType));
}

} // namespace Kelmora::Services
