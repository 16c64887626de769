/*
 * Puts the viewer on a bare page and drives it with typed commands. The first render builds the
 * services, then sends colour, mesh, rendering settings and plate; after that each change of the
 * command box goes through Run to Execute, and the text it returns is shown in the output element.
 * The commands share one model and the copy of the last mesh, which the viewer's mesh source and
 * the digest both read. A sequence number goes up with each finished result, so whoever types the
 * commands can tell a new answer from an old one.
 */
#include "viewerhost/ViewerHarness.h"

#include "app/settings/AppSettingsService.h"
#include "meshing/MeshNormals.h"
#include "printing/PathSimulationService.h"
#include "texturing/SurfaceEffectService.h"
#include "texturing/TextureService.h"
#include "viewer_bridge/Colors.h"
#include "viewer_bridge/PageFunctions.h"

#include <chrono>
#include <sstream>

namespace Kelmora::Services {

using Platform::Task;

// Held behind a pointer because it needs the script bridge, which is first used after the first
// render; until then parts_ is null and Run ignores commands. The viewer and page calls must stay
// declared ahead of the members built from them, since members are constructed in the order of
// declaration.
struct ViewerHarness::Parts {
    explicit Parts(Platform::ScriptBridge& js) : viewer(js), page(js), view(viewer), dims(viewer), rendering(viewer, page), gravity(viewer) {}
    ViewerCalls viewer;
    PageCalls page;
    ViewCommands view;
    DimensionOverlay dims;
    RenderingCommands rendering;
    GravityView gravity;
    ModelingService modeling;
    TextureService textures;
    SurfaceEffectService effects;
};

ViewerHarness::ViewerHarness() : model_(ModelingService().CreateNewModel("Vessel")) {}
ViewerHarness::~ViewerHarness() = default;

void ViewerHarness::Dispose() {
    // The reference exists only once handles have been shown, hence the check.
    if (ring_) ring_->Release();
}

void ViewerHarness::BuildRenderTree(Platform::RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", "viewer-harness");
    b.OpenElement("div");
    b.AddAttribute("id", ViewerCalls::ViewportElementId);
    b.AddAttribute("data-kel-preserve", true);
    b.AddAttribute("style", "position:fixed;left:0;top:0;right:0;bottom:28px");
    b.CloseElement();
    b.OpenElement("input");
    b.AddAttribute("id", "viewer-cmd");
    b.AddAttribute("aria-label", "Viewer command");
    b.AddAttribute("style", "position:fixed;left:0;bottom:2px;width:12em");
    b.OnChange([this](const Platform::ChangeEventArgs& e) -> Task<void> {
        // A change that carries no text is ignored.
        if (const std::string* t = e.Text()) co_await Run(*t);
    });
    b.CloseElement();
    b.OpenElement("output");
    b.AddAttribute("id", "viewer-out");
    // Changes even when two commands in a row give the same text, which the text alone could not
    // show.
    b.AddAttribute("data-seq", seq_);
    b.AddAttribute("style", "position:fixed;left:13em;bottom:6px;font:12px monospace;white-space:nowrap;overflow:hidden;right:0");
    b.AddContent(output_);
    b.CloseElement();
    b.CloseElement();
}

Task<void> ViewerHarness::OnAfterRenderAsync(bool firstRender) {
    if (!firstRender) co_return;
    parts_ = std::make_unique<Parts>(Js());
    // The lambda reads sent_ and sentNormals_ when it is called, so it offers the mesh stored
    // last, not the one present at setup. Before the first SendMesh has finished they are still
    // empty.
    parts_->viewer.SetMeshSource([this] { return MeshSpans{nullptr, sent_.Vertices, sent_.Indices, sentNormals_}; });
    // The first-render order of the window: set up, colour, mesh, rendering, plate.
    bool ready = co_await parts_->viewer.Init();
    if (ready) {
        co_await parts_->viewer.SetSurfaceColor(std::string(AppSettingsService::DefaultSurfaceColor));
    }
    output_ = co_await SendMesh(quality_);
    co_await parts_->rendering.ApplyRenderingSettings();
    co_await parts_->viewer.SetBuildPlate(MakeBuildPlatePayload(model_.BuildPlate));
    // The word "ready" is added only after the last setup call has returned, so its appearance
    // means the whole sequence has run.
    output_ = "ready " + output_;
    ++seq_;
    // This runs after a render, so another one must be asked for before the text appears.
    StateHasChanged();
}

Task<std::string> ViewerHarness::SendMesh(Models::MeshQuality quality) {
    auto t0 = std::chrono::steady_clock::now();
    MeshResult mesh = parts_->modeling.GenerateRevolutionMeshWithOuter(model_, quality, false);
    // A model that cannot be meshed gives a text instead of an exception, and the mesh sent before
    // stays stored.
    if (!mesh.Ok()) co_return "mesh error: " + mesh.Failure.Message;
    // The normals are made from the model and the same quality as the mesh, and need the outer
    // vertex count to tell the outer wall from the rest. They fall inside the "built" time,
    // because t1 is taken after them.
    std::vector<double> normals = ComputeAnalyticalNormals(model_, quality, static_cast<int>(mesh.VertexCount()), mesh.OuterVertexCount);
    auto t1 = std::chrono::steady_clock::now();
    bool ok = co_await parts_->viewer.SetMesh(mesh.Vertices, mesh.Indices, normals);
    auto t2 = std::chrono::steady_clock::now();
    auto ms = [](auto d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); };
    // The overlay's measurements come from the model, which a drag may have changed, so a visible
    // overlay is refreshed with the mesh.
    if (parts_->dims.Shown()) co_await parts_->dims.PushDimensionsToViewport(model_);
    std::ostringstream out;
    out << (ok ? "mesh " : "mesh failed ") << mesh.VertexCount() << " vertices " << mesh.TriangleCount() << " triangles, built "
        << ms(t1 - t0) << " ms, sent " << ms(t2 - t1) << " ms";
    // Moved only here, because the call above works on these vectors across a suspension and the
    // report reads their counts. They are stored whether or not the viewer accepted the mesh.
    sent_ = std::move(mesh);
    sentNormals_ = std::move(normals);
    co_return out.str();
}

Task<void> ViewerHarness::ShowPath() {
    PathSimulationService sim(parts_->modeling, parts_->textures, parts_->effects);
    std::string error;
    Models::PathSimulationResult r = sim.Simulate(model_, &error);
    // Thrown so that the gravity view sees the failed simulation and Run can turn the error into
    // text.
    if (!error.empty()) throw std::runtime_error(error);
    // Fewer than two points make no line to draw.
    if (r.Segments.size() < 2) co_return;
    std::vector<float> pos, colors, ideal, droop;
    std::vector<bool> pierce;
    for (const auto& s : r.Segments) {
        pos.insert(pos.end(), {float(s.X), float(s.Y), float(s.Z)});
        // The ideal path differs from the real one only in height, so it shows where each point
        // would lie without droop.
        ideal.insert(ideal.end(), {float(s.X), float(s.IdealY), float(s.Z)});
        // The risk level is halved and capped at 1, then shifts the colour from green to red.
        // Level 0 gives (0.3, 0.8, 0.3), level 1 gives (0.65, 0.5, 0.3), and from level 2 on it is
        // (1, 0.2, 0.3).
        float risk = std::min(1.0f, float(s.RiskLevel) / 2.0f);
        colors.insert(colors.end(), {0.3f + 0.7f * risk, 0.8f - 0.6f * risk, 0.3f});
        pierce.push_back(s.InPierce);
        droop.push_back(float(s.DroopMm));
    }
    // Left without a value when the ideal path is switched off, which differs from sending an
    // empty list.
    std::optional<std::vector<float>> idealPath;
    if (model_.PrintSimulation.ShowIdealPath) idealPath = std::move(ideal);
    co_await parts_->viewer.ShowPathPreview(std::move(pos), std::move(colors), std::move(idealPath), std::move(pierce),
                                            std::move(droop), MakePathPreviewOptions(model_.PrintSimulation));
}

Task<void> ViewerHarness::OnProfileHandleDragged(int32_t index, double x, double y) {
    // The index comes from the page, so it is checked against the profile as it is now; a stale
    // one is dropped.
    if (index < 0 || index >= static_cast<int32_t>(model_.RevolutionProfile.size())) co_return;
    // The radius may not go below the axis, and the height is a share from 0 to 1. Only the model
    // changes here: the mesh is rebuilt once, when the drag ends, not on each move.
    model_.RevolutionProfile[index].X = std::max(0.0, x);
    model_.RevolutionProfile[index].Y = std::clamp(y, 0.0, 1.0);
    ++drags_;
}

Task<void> ViewerHarness::OnProfileHandleDragEnd(int32_t) {
    output_ = co_await SendMesh(quality_);
    // The handles are sent again from the model, since clamping may have put a point somewhere
    // other than where the pointer left it.
    co_await ShowHandles();
    output_ = "drag " + std::to_string(drags_) + " " + output_;
    ++seq_;
    // The page calls this directly, not through the command box, so it asks for the new render
    // itself.
    StateHasChanged();
}

Task<void> ViewerHarness::ShowHandles() {
    auto payload = MakeProfileEditorPayload(model_);
    if (!payload) co_return;
    // Made once and reused by later calls. The two names are what the page uses to call back, so
    // they must match its side exactly.
    if (!ring_)
        ring_ = Js().CreateReference(*this, {Platform::Method("OnProfileHandleDragged", &ViewerHarness::OnProfileHandleDragged),
                                             Platform::Method("OnProfileHandleDragEnd", &ViewerHarness::OnProfileHandleDragEnd)});
    bool attached = co_await parts_->viewer.SetRingEditorCallbacks(ring_);
    // The editor is shown only if the callbacks were attached, since without them dragging a
    // handle would change nothing here.
    if (attached) co_await parts_->viewer.ShowRingEditor(std::move(*payload));
}

Task<void> ViewerHarness::Run(std::string command) {
    if (!parts_) co_return;
    // Only the first blank splits the command, so the argument may hold blanks of its own: "rotate
    // x 45" gives "rotate" and "x 45". Without a blank the whole text is the verb and the argument
    // is empty.
    auto space = command.find(' ');
    std::string verb = command.substr(0, space);
    std::string arg = space == std::string::npos ? "" : command.substr(space + 1);
    std::string result;
    try {
        result = co_await Execute(verb, arg);
    } catch (const std::exception& e) {
        result = std::string("error: ") + e.what();
    }
    output_ = result;
    ++seq_;
}

namespace {
// FNV-1a of the bytes of 32-bit values, as the page computes it over what it holds.
template <class T, class V>
uint32_t Fnv(const std::vector<V>& values) {
    uint32_t h = 2166136261u;
    for (V v : values) {
        // Values are narrowed to the 32-bit type first, because the mesh is held here in doubles
        // while the hash has to match the floats on the page. The bytes are taken in memory order
        // and the product wraps at 32 bits; an empty list gives the starting value.
        T t = static_cast<T>(v);
        const auto* b = reinterpret_cast<const uint8_t*>(&t);
        for (std::size_t i = 0; i < sizeof(T); ++i) h = (h ^ b[i]) * 16777619u;
    }
    return h;
}

// "png WxH" from the PNG signature and header chunk, or what is wrong with it.
std::string DescribePng(const std::optional<Platform::Bytes>& png) {
    if (!png) return "no thumbnail";
    const auto& b = *png;
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes cover the signature, the chunk's length and type, and the width and height. The
    // size is tested first because the later tests and reads index into the data without checks of
    // their own.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin()) || std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return "not a png";
    // PNG numbers are stored high byte first, so the bytes 0, 0, 1, 0 read as 256. The width
    // starts at byte 16 and the height at byte 20.
    auto be = [&](size_t at) { return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3]; };
    return "png " + std::to_string(be(16)) + "x" + std::to_string(be(20)) + " " + std::to_string(b.size()) + " bytes";
}
} // namespace

Task<std::string> ViewerHarness::Execute(const std::string& verb, const std::string& arg) {
    auto& p = *parts_;
    if (verb == "mesh") {
        // Text that is no number makes stoi throw, which Run reports. The range is checked before
        // the cast, so quality_ holds only 0 to 4, and drags later rebuild the mesh at the same
        // quality.
        int q = arg.empty() ? 2 : std::stoi(arg);
        if (q < 0 || q > 4) co_return "quality 0 to 4";
        quality_ = static_cast<Models::MeshQuality>(q);
        co_return co_await SendMesh(quality_);
    }
    if (verb == "digest") {
        // The last mesh sent: its counts and the hashes of its float positions, indices and normals.
        std::ostringstream out;
        // The two counts are written before the switch to hex, so they are decimal and the three
        // hashes are not.
        out << "digest " << sent_.VertexCount() << " " << sent_.Indices.size() << " " << std::hex
            << Fnv<float>(sent_.Vertices) << " " << Fnv<uint32_t>(sent_.Indices) << " " << Fnv<float>(sentNormals_);
        co_return out.str();
    }
    if (verb == "view") { co_await p.view.ApplyView(arg); co_return "view " + arg; }
    if (verb == "mode") { co_await p.view.SetDisplayMode(arg); co_return "mode " + p.view.DisplayMode(); }
    if (verb == "grid") { co_await p.view.ToggleGrid(); co_return p.view.GridVisible() ? "grid on" : "grid off"; }
    if (verb == "camera") { co_await p.view.ResetCamera(); co_return "camera"; }
    // The first letter is the axis and the text from the third character on is the angle, so "x
    // 45" gives 'x' and "45". An argument of fewer than two characters skips this branch and ends
    // as an unknown command, which keeps substr(2) within range.
    if (verb == "rotate" && arg.size() >= 2) { co_await p.view.OnMeshRotationChanged(arg[0], arg.substr(2)); co_return "rotated"; }
    if (verb == "rotation-reset") { co_await p.view.ResetMeshRotation(); co_return "rotation reset"; }
    if (verb == "rendering-default") { co_await p.rendering.ResetRenderingDefaults(); co_return p.rendering.Status(); }
    if (verb == "rendering-set") {
        // name=value of one text setting, to try values the viewer must refuse.
        auto eq = arg.find('=');
        // Without an equals sign the whole argument is the name and the value is empty.
        std::string name = arg.substr(0, eq), value = eq == std::string::npos ? "" : arg.substr(eq + 1);
        auto& s = p.rendering.Settings();
        Models::RenderingSettings saved = s;
        std::string statusBefore = p.rendering.Status();
        if (name == "ToneMapping") s.ToneMapping = value;
        else if (name == "BackgroundMode") s.BackgroundMode = value;
        else if (name == "BackgroundColor") s.BackgroundColor = value;
        else if (name == "MaterialSide") s.MaterialSide = value;
        else if (name == "ShadowType") s.ShadowType = value;
        else if (name == "OutputColorSpace") s.OutputColorSpace = value;
        else co_return "unknown setting";
        co_await p.rendering.ApplyRenderingSettings();
        if (p.rendering.Status() == statusBefore) co_return "applied";
        // Refused: keep the settings the viewer shows, so the next value is tried on its own.
        s = saved;
        co_return p.rendering.Status();
    }
    if (verb == "rendering-json") {
        // Takes the same way as text pasted in the dialog, with its checks and messages.
        p.rendering.JsonText() = arg;
        co_await p.rendering.ApplyPastedRenderingJson();
        co_return p.rendering.Status();
    }
    if (verb == "colour") {
        if (!IsHexColor(arg)) co_return "not a colour";
        co_await p.viewer.SetSurfaceColor(arg);
        co_return "colour " + arg;
    }
    if (verb == "thumbnail") {
        auto png = co_await p.viewer.CaptureThumbnail();
        co_return DescribePng(png);
    }
    if (verb == "plate") {
        // Any word but "hidden" shows the plate; only "round" and "rect" change its shape, other
        // words keep the current one.
        model_.BuildPlate.Visible = arg != "hidden";
        if (arg == "round") model_.BuildPlate.Shape = Models::BuildPlateShape::Round;
        if (arg == "rect") model_.BuildPlate.Shape = Models::BuildPlateShape::Rectangular;
        co_await p.viewer.SetBuildPlate(MakeBuildPlatePayload(model_.BuildPlate));
        co_return "plate " + arg;
    }
    if (verb == "dims") { co_await p.dims.ToggleDimensions(model_); co_return p.dims.Shown() ? "dims on" : "dims off"; }
    if (verb == "anatomy") { co_await p.dims.ToggleDimensionsAnatomy(model_); co_return "anatomy"; }
    if (verb == "unit") { co_await p.dims.SetDimensionUnit(model_, arg); co_return "unit " + arg; }
    if (verb == "gravity") {
        // The function object lives until the await below is over, so the view can call it at any
        // point while it runs.
        std::function<Task<void>()> showPath = [this]() { return ShowPath(); };
        co_await p.gravity.RenderWithGravity(model_, showPath);
        co_return "gravity on";
    }
    if (verb == "restore") { co_await p.gravity.RestoreModelView(); co_return "model view"; }
    if (verb == "ring") { co_await ShowHandles(); co_return "handles " + std::to_string(model_.RevolutionProfile.size()); }
    if (verb == "ring-hide") {
        // Hidden before the callbacks are taken away. ring_ itself is kept, and a later "ring"
        // attaches it again.
        co_await p.viewer.HideRingEditor();
        co_await p.viewer.SetRingEditorCallbacks(nullptr);
        co_return "handles hidden";
    }
    if (verb == "layer") {
        std::vector<double> pts;
        double r = model_.Diameter / 2, y = model_.Height / 2;
        // A ring of 64 points around the model at half its height. The step is a full turn divided
        // by 64, so the last point stops one step short of the first instead of repeating it.
        for (int i = 0; i < 64; ++i) pts.insert(pts.end(), {r * std::cos(i * 0.0981747704), y, r * std::sin(i * 0.0981747704)});
        bool shown = co_await p.viewer.ShowLayerHighlight(pts);
        co_return shown ? "layer" : "layer failed";
    }
    if (verb == "layer-clear") { co_await p.viewer.ClearLayerHighlight(); co_return "layer cleared"; }
    if (verb == "reference") {
        Models::CeramicModel ref = p.modeling.CreateNewModel("Reference");
        // Height is set on a model of its own, so the one being edited keeps its size.
        ref.Height = 120;
        MeshResult m = p.modeling.GenerateRevolutionMeshWithOuter(ref, Models::MeshQuality::Low, false);
        Kelmora::Status s = co_await p.viewer.SetReferenceMesh(m.Vertices, m.Indices);
        if (!s) co_return "reference failed: " + s.Message();
        // One guarded block: a failure skips the rest.
        bool ok = co_await p.viewer.SetReferenceVisible(true);
        if (ok) ok = co_await p.viewer.SetReferenceOpacity(0.35);
        if (ok) co_await p.viewer.SetReferenceTransform(180, 0, 0, 0, 0, 0, 1);
        co_return "reference";
    }
    if (verb == "reference-clear") { co_await p.viewer.ClearReferenceMesh(); co_return "reference cleared"; }
    if (verb == "model") { co_await p.viewer.SetModelVisible(arg != "hidden"); co_return "model " + arg; }
    if (verb == "layout") { co_await p.viewer.NotifyLayoutChanged(); co_return "layout"; }
    if (verb == "pottery") {
        std::vector<double> points{0.5, 0.5};
        Result<std::string> r = co_await p.viewer.EvaluatePotteryPoints(points);
        co_return r ? "pottery " + *r : "pottery error: " + r.Message();
    }
    if (verb == "functions") {
        std::string names;
        // Each name is followed by a comma, the last one too.
        for (const auto& f : PageFunctions) names += std::string(f.Name) + ",";
        co_return names;
    }
    co_return "unknown command " + verb;
}

} // namespace Kelmora::Services
