// The cross-section editor's drag move: one pointer event through the hub, the point moved and the
// whole editor rendered to the batch the page gets (64 drawn points in four-fold mirror, 256 on the
// outline); and the outline text alone.
#include "editors/CrossSectionEditor.h"
#include "platform/PageHub.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <regex>

using namespace Kelmora;
using namespace Kelmora::Platform;

namespace {

// Holds on to the newest message only, each one replacing the last, so after the loop the
// benchmark can read the size of the final batch.
class CountingSink : public PageSink {
public:
    void SendText(std::shared_ptr<const std::string> m) override { Last = std::move(m); }
    std::shared_ptr<const std::string> Last;
};

// The n points run from 0 to 90 degrees with both ends included, so n must be at least 2 because n
// - 1 is the divisor. With n = 64 the step is 90/63, about 1.43 degrees.
Models::DrawnCrossSection QuarterArc(int n) {
    Models::DrawnCrossSection layer;
    layer.Mode = Models::DrawMode::MirrorBoth;
    for (int i = 0; i < n; ++i) {
        double a = i * Pi / 2 / (n - 1);
        layer.Points.push_back({0.7 * std::cos(a), 0.7 * std::sin(a)});
    }
    return layer;
}

class Host : public Component {
public:
    // The host owns the layer and hands the editor a pointer to it, so the layer lives as long as
    // the component that renders the editor.
    Models::DrawnCrossSection Layer = QuarterArc(64);

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<Components::CrossSectionEditor>([this](Components::CrossSectionEditor& e) { e.Layer = &Layer; });
    }
};

// Cuts out the one tag around the marker, from the last '<' before it to the next '>', and reads
// the event's handler id from that tag alone. The marker must occur in the html; a tag without the
// event gives an empty string.
std::string HandlerOf(const std::string& html, const std::string& marker, const std::string& event) {
    auto at = html.find(marker);
    auto start = html.rfind('<', at);
    std::string tag = html.substr(start, html.find('>', at) - start);
    std::smatch m;
    std::regex re("data-ke-" + event + "=\"([^\"]+)\"");
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

void BM_CrossSectionDragMove(benchmark::State& state) {
    Dispatcher dispatcher;
    ServiceProvider services;
    auto bridge = std::make_shared<ScriptBridge>(dispatcher);
    services.Add(bridge);
    Renderer renderer{dispatcher, services};
    PageHub hub{renderer, *bridge};
    CountingSink sink;
    hub.OnConnected(&sink);
    hub.OnMessage(R"({"t":"ready"})");
    // Posted work runs inside RunPending on this thread, so the first render is done before the
    // html is read for handler ids.
    dispatcher.Post([&] { renderer.SetRoot<Host>(); });
    dispatcher.RunPending();
    std::string html = renderer.ComposedHtml();
    std::string down = HandlerOf(html, "data-testid=\"cross-handle-0\"", "pointerdown");
    std::string move = HandlerOf(html, "data-testid=\"cross-canvas\"", "pointermove");
    std::uint64_t seq = 0;
    auto send = [&](const std::string& h, const char* name, double x) {
        std::string msg = R"({"t":"ev","s":)" + std::to_string(++seq) + R"(,"h":")" + h + R"(","n":")" + name +
                          R"(","a":{"offsetX":)" + std::to_string(x) + R"(,"offsetY":100,"pointerId":1}})";
        dispatcher.Post([&hub, msg] { hub.OnMessage(msg); });
        dispatcher.RunPending();
    };
    // The press goes to the handle but the moves go to the canvas. It is sent once, before timing,
    // so the loop measures moves alone.
    send(down, "pointerdown", 300);
    double x = 200;
    for (auto _ : state) {
        // Runs 201, 202, up to 341, then back to 200, so x differs from the event before and no
        // move repeats a position.
        x = x > 340 ? 200 : x + 1;
        send(move, "pointermove", x);
    }
    state.counters["batch_bytes"] = static_cast<double>(sink.Last ? sink.Last->size() : 0);
}
BENCHMARK(BM_CrossSectionDragMove)->Unit(benchmark::kMicrosecond);

void BM_CrossSectionOutlineText(benchmark::State& state) {
    auto layer = QuarterArc(64);
    for (auto _ : state) benchmark::DoNotOptimize(Components::CrossSectionView::FullShapePath(layer));
}
BENCHMARK(BM_CrossSectionOutlineText)->Unit(benchmark::kMicrosecond);

}  // namespace
