/*
 * Brings the window from its first render to a working viewer, one awaited step after another.
 * StepsOf turns the window's parts into a set of callbacks, and RunFirstRender calls them in a
 * fixed order, from the agreement through the viewer and first mesh to the build plate. A failed
 * step is reported and the next one still runs, while an expired owner ends the sequence. The
 * self-test of the loft service comes last, on a worker, and its answer decides whether that
 * service is offered.
 */
#include "workflow/FirstRender.h"

#include "meshing/SdfLoftService.h"
#include "viewer_bridge/Payloads.h"
#include "viewer_bridge/RenderingCommands.h"
#include "viewer_bridge/ViewerCalls.h"
#include "workflow/Document.h"

#include <exception>
#include <utility>

namespace Kelmora::Services {

// Turns a task that reports by throwing into one that returns a Status. The text of a
// std::exception becomes the message of an IoFailure; other exception types pass through.
Task<Status> StatusOf(Task<void> step) {
    std::string message;
    try {
        co_await std::move(step);
        co_return Status();
    } catch (const std::exception& e) {
        message = e.what();
    }
    co_return Fail(ErrorKind::IoFailure, std::move(message));
}

namespace {

// An empty step counts as a success, so a caller may leave steps out.
Task<Status> Run(const std::function<Task<Status>()>& step) {
    if (!step) co_return Status();
    std::string message;
    try {
        co_return co_await step();
    } catch (const std::exception& e) {
        message = e.what();
    }
    co_return Fail(ErrorKind::IoFailure, std::move(message));
}

}  // namespace

FirstRenderSteps StepsOf(FirstRenderParts parts) {
    // The callbacks share one constant copy of the parts, which lives as long as any callback that
    // holds it. The agreement check, splash, text scale and log are not set here; the caller adds
    // them or they are skipped.
    auto p = std::make_shared<const FirstRenderParts>(std::move(parts));
    FirstRenderSteps steps;
    steps.InitViewer = [p]() -> Task<Status> {
        if (co_await p->Viewer->Init(p->ViewportId)) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the viewer did not start");
    };
    steps.SendSurfaceColor = [p]() -> Task<Status> {
        // The colour is read through the pointer when the step runs, not when the steps are put
        // together.
        co_await p->Viewer->SetSurfaceColor(*p->SurfaceColorHex);
        co_return Status();
    };
    steps.FirstRefresh = [p] { return p->Doc->RefreshMesh(); };
    steps.ApplyRendering = [p]() -> Task<Status> {
        co_await p->Rendering->ApplyRenderingSettings();
        // This call gives no result of its own, so a non-empty status text is taken as the
        // failure.
        if (!p->Rendering->Status().empty()) co_return Fail(ErrorKind::IoFailure, p->Rendering->Status());
        co_return Status();
    };
    steps.PushBuildPlate = [p]() -> Task<Status> {
        if (co_await p->Viewer->SetBuildPlate(MakeBuildPlatePayload(p->Doc->Model().BuildPlate))) co_return Status();
        co_return Fail(ErrorKind::IoFailure, "the build plate was not shown");
    };
    steps.StartDirtyTracking = [p] { p->Doc->StartDirtyTracking(); };
    // Takes only the service pointer, since this callback runs on a worker and needs none of the
    // window's other parts.
    steps.SelfTest = [sdf = p->Sdf] { return sdf->SelfTest(); };
    steps.SelfTestDone = [p](bool passed) {
        p->Doc->SetSdfLoftAvailable(passed);
        if (p->Changed) p->Changed();
    };
    steps.Report = [p](std::string message) {
        *p->StatusText = std::move(message);
        if (p->Changed) p->Changed();
    };
    return steps;
}

// The weak pointer stands for the owner of the callbacks and is tested after each awaited step,
// because the window may close during a wait. The dispatcher is held by reference and must outlive
// the self-test launched at the end.
Task<void> RunFirstRender(Platform::Dispatcher& dispatcher, FirstRenderSteps steps, std::weak_ptr<void> alive) {
    // The first failure goes to the status text (later ones mostly follow from it); each one
    // goes to the log.
    bool reported = false;
    auto report = [&](std::string_view step, const Status& st) {
        // Called with every result, so successes are dropped here.
        if (st) return;
        std::string text(FirstRenderTexts::StepFailedPrefix);
        text += step;
        text += FirstRenderTexts::StepFailedMiddle;
        text += st.Message();
        if (steps.Log) steps.Log(text);
        if (reported || !steps.Report) return;
        reported = true;
        steps.Report(std::move(text));
    };
    report("agreement", co_await Run(steps.CheckAgreement));
    if (alive.expired()) co_return;
    if (steps.StartSplash) steps.StartSplash();
    // The render that shows the agreement goes to the page before the viewer's set-up, which
    // keeps the page busy for a while.
    co_await Platform::Dispatcher::YieldOnce();
    report("viewer", co_await Run(steps.InitViewer));
    if (alive.expired()) co_return;
    // The result is not passed to report, so a colour that could not be sent is neither shown nor
    // logged.
    co_await Run(steps.SendSurfaceColor);
    if (alive.expired()) co_return;
    report("first mesh", co_await Run(steps.FirstRefresh));
    if (alive.expired()) co_return;
    report("rendering settings", co_await Run(steps.ApplyRendering));
    if (alive.expired()) co_return;
    report("text scale", co_await Run(steps.ApplyTextScale));
    if (alive.expired()) co_return;
    report("build plate", co_await Run(steps.PushBuildPlate));
    if (alive.expired()) co_return;
    // Starts only after the set-up steps, so the changes they make are not taken for edits by the
    // user.
    if (steps.StartDirtyTracking) steps.StartDirtyTracking();
    if (!steps.SelfTest) co_return;
    // The test runs beside everything else; its answer comes back through the dispatcher.
    std::function<bool()> test = [selfTest = steps.SelfTest] {
        try {
            return selfTest();
        } catch (...) {
            return false;
        }
    };
    // Launched and not awaited, so the first render is finished while the test still runs.
    dispatcher.Launch([&dispatcher, test = std::move(test), done = steps.SelfTestDone, alive]() -> Task<void> {
        bool passed = false;
        try {
            passed = co_await dispatcher.RunWorker(test);
        } catch (...) {
            passed = false;
        }
        // Tested again because the owner may have gone while the worker was busy, and the callback
        // reaches into its parts.
        if (alive.expired() || !done) co_return;
        done(passed);
    });
}

}  // namespace Kelmora::Services
