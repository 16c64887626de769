// The texture graph editor at pointer rate: one mouse move of a node drag through the hub, the node
// moved and the whole editor rendered to the batch the page gets, for a preset graph and a large
// one; and one slider input with the graph text of its live preview.
#include "editors/GraphEditorIds.h"
#include "editors/TextureGraphEditor.h"
#include "platform/PageHub.h"
#include "texture_graph/EditorGraphBuilder.h"

#include <benchmark/benchmark.h>

#include <regex>

using namespace Kelmora;
using namespace Kelmora::Platform;

namespace {

class LastSink : public PageSink {
public:
    void SendText(std::shared_ptr<const std::string> m) override {
        if (m->find(R"("t":"call")") != std::string::npos) LastCall = m;
        Last = std::move(m);
    }
    std::shared_ptr<const std::string> Last, LastCall;
};

// A chain of n nodes: sines into a row of twist warps, each wired to the one before.
std::string ChainGraph(int n) {
    Services::EditorGraph g;
    std::string previous;
    for (int i = 0; i < n; ++i) {
        Services::EditorNode node;
        node.TypeKey = i == 0 ? "Sine" : "TwistWarp";
        node.X = (i % 10) * 320.0;
        node.Y = (i / 10) * 140.0;
        if (!previous.empty()) node.Inputs->Set("in", previous);
        previous = *node.Id;
        g.Nodes->push_back(std::move(node));
    }
    g.RootNodeId = previous;
    return g.ToJson();
}

std::string HandlerOf(const std::string& html, const std::string& marker, const std::string& event, int nth = 0) {
    auto at = html.find(marker);
    while (nth-- > 0 && at != std::string::npos) at = html.find(marker, at + 1);
    if (at == std::string::npos) return {};
    auto start = html.rfind('<', at);
    std::string tag = html.substr(start, html.find('>', at) - start);
    std::smatch m;
    std::regex re("data-ke-" + event + "=\"([^\"]+)\"");
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

struct Bench {
    Dispatcher dispatcher;
    ServiceProvider services;
    std::shared_ptr<ScriptBridge> bridge = std::make_shared<ScriptBridge>(dispatcher);
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<PageHub> hub;
    LastSink sink;
    std::uint64_t seq = 0;
    std::size_t previewBytes = 0;

    explicit Bench(std::string json) {
        services.Add(bridge);
        renderer = std::make_unique<Renderer>(dispatcher, services);
        hub = std::make_unique<PageHub>(*renderer, *bridge);
        hub->OnConnected(&sink);
        hub->OnMessage(R"({"t":"ready"})");
        dispatcher.Post([this, json] {
            renderer->SetRoot<Components::TextureGraphEditor>([this, json](Components::TextureGraphEditor& e) {
                e.InitialJson = json;
                e.OnLivePreview = EventCallback<std::string>(nullptr, [this](const std::string& j) { previewBytes = j.size(); });
            });
        });
        dispatcher.RunPending();
    }
    std::string Html() const { return renderer->ComposedHtml(); }
    // Answers the canvas rectangle a press asks for (the last message sent).
    void AnswerRect() {
        if (!sink.LastCall) return;
        std::smatch m;
        static const std::regex call(R"re("id":([0-9]+))re");
        if (!std::regex_search(*sink.LastCall, m, call)) return;
        const std::string ret = R"({"t":"ret","id":)" + m[1].str() + R"(,"ok":true,"v":[0,0,800,600]})";
        dispatcher.Post([this, ret] { hub->OnMessage(ret); });
        dispatcher.RunPending();
    }
    void Send(const std::string& handler, const char* name, const std::string& args) {
        std::string msg = R"({"t":"ev","s":)" + std::to_string(++seq) + R"(,"h":")" + handler + R"(","n":")" + name +
                          R"(","a":)" + args + "}";
        dispatcher.Post([this, msg] { hub->OnMessage(msg); });
        dispatcher.RunPending();
    }
};

void BM_GraphNodeDragMove(benchmark::State& state) {
    Bench b(state.range(0) == 0 ? Services::EditorGraphBuilder::SeedTwistedSpike().ToJson()
                                : ChainGraph(static_cast<int>(state.range(0))));
    const std::string html = b.Html();
    const std::string down = HandlerOf(html, "data-testid=\"graph-node-header\"", "mousedown");
    const std::string move = HandlerOf(html, "data-testid=\"graph-canvas\"", "mousemove");
    b.Send(down, "mousedown", R"({"offsetX":100,"offsetY":10,"button":0})");
    b.AnswerRect();
    double x = 100;
    for (auto _ : state) {
        x = x > 600 ? 100 : x + 1;
        b.Send(move, "mousemove", R"({"offsetX":)" + std::to_string(x) + R"(,"offsetY":40})");
    }
    state.counters["batch_bytes"] = static_cast<double>(b.sink.Last ? b.sink.Last->size() : 0);
}
// 0: the first preset's seed graph (6 nodes); then chains of 50 and 400 nodes.
BENCHMARK(BM_GraphNodeDragMove)->Arg(0)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

void BM_GraphSliderInput(benchmark::State& state) {
    Bench b(ChainGraph(static_cast<int>(state.range(0))));
    // Select a twist (the second node) by its header, then move its degrees slider.
    std::string html = b.Html();
    const std::string down = HandlerOf(html, "data-testid=\"graph-node-header\"", "mousedown", 1);
    b.Send(down, "mousedown", R"({"offsetX":100,"offsetY":10,"button":0})");
    b.AnswerRect();
    html = b.Html();
    const std::string input = HandlerOf(html, "id=\"graph-param-degrees\"", "input");
    if (input.empty()) state.SkipWithError("the node was not selected");
    int v = 0;
    for (auto _ : state) {
        v = (v + 10) % 1080;
        b.Send(input, "input", R"({"value":")" + std::to_string(v) + R"("})");
    }
    state.counters["preview_bytes"] = static_cast<double>(b.previewBytes);
}
BENCHMARK(BM_GraphSliderInput)->Arg(50)->Arg(400)->Unit(benchmark::kMicrosecond);

}  // namespace
