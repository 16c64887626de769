#pragma once
// What runs once after the main window's first render: agreement check, splash, viewer set-up,
// surface colour, first mesh, rendering settings, text scale and build plate; then dirty tracking
// goes on and the distance-field loft's self-test starts on a worker.
//
// A failing step is reported (Report gets a status text for the first, Log every one) and the
// sequence goes on with the next one: the viewer may still be usable, and the design's changes must still be tracked. A failing
// surface colour is not reported. Every member may be left empty.
#include "model/Result.h"
#include "platform/Dispatcher.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Kelmora::Services {

using Platform::Task;

class ViewerCalls;
class Document;
class RenderingCommands;
class SdfLoftService;

namespace FirstRenderTexts {
inline constexpr std::string_view StepFailedPrefix = "Start-up step failed (";
inline constexpr std::string_view StepFailedMiddle = "): ";
}  // namespace FirstRenderTexts

struct FirstRenderSteps {
    std::function<Task<Status>()> CheckAgreement;
    std::function<void()> StartSplash;
    std::function<Task<Status>()> InitViewer;
    std::function<Task<Status>()> SendSurfaceColor;  // failure ignored
    std::function<Task<Status>()> FirstRefresh;
    std::function<Task<Status>()> ApplyRendering;
    std::function<Task<Status>()> ApplyTextScale;
    std::function<Task<Status>()> PushBuildPlate;
    std::function<void()> StartDirtyTracking;
    // Runs on a worker: must not touch interface state. An exception counts as a failed test.
    std::function<bool()> SelfTest;
    // Back on the dispatcher with the test's result (only while `alive` holds).
    std::function<void(bool passed)> SelfTestDone;
    std::function<void(std::string message)> Report;  // the first failing step
    std::function<void(const std::string& message)> Log;  // every failing step
};

// The objects whose steps the sequence takes from them (all must be set): the viewer's set-up in
// the viewport, the surface colour, the first mesh, the rendering settings, the build plate,
// dirty tracking, the distance-field loft's self-test and its answer, and the report of the
// first failure in the status text.
struct FirstRenderParts {
    ViewerCalls* Viewer = nullptr;
    Document* Doc = nullptr;
    RenderingCommands* Rendering = nullptr;
    const SdfLoftService* Sdf = nullptr;
    std::string ViewportId;
    const std::string* SurfaceColorHex = nullptr;
    std::string* StatusText = nullptr;
    std::function<void()> Changed;  // render again (the report, the self-test's answer)
};
// Their steps; the window adds the agreement, the splash, the text scale and the log.
FirstRenderSteps StepsOf(FirstRenderParts parts);

// alive expires when the window goes away; the self-test's result is dropped then.
Task<void> RunFirstRender(Platform::Dispatcher& dispatcher, FirstRenderSteps steps, std::weak_ptr<void> alive);

// Runs a step that ends by throwing; its failure becomes a Status.
Task<Status> StatusOf(Task<void> step);

}  // namespace Kelmora::Services
