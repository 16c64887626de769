// The interface runtime's own costs, without a browser: rendering a 5,000-element component to a batch,
// one page event through the hub to its handler and the batch it causes, and a 100 MB byte array
// through the script bridge's encoding (out) and a 100 MB answer through its parsing (in).
#include "platform/PageHub.h"
#include "platform/Ui.h"

#include <benchmark/benchmark.h>

using namespace Kelmora::Platform;

namespace {

// Times the interface runtime from component to page text and back, with no page attached. Runtime
// joins dispatcher, renderer, bridge and hub to a sink that adds up message sizes and keeps the
// last message. Component work and page events are posted to the dispatcher and run by RunPending,
// while the byte-array case calls the bridge directly and the answer case feeds text in through
// the hub.
class CountingSink : public PageSink {
public:
    void SendText(std::shared_ptr<const std::string> m) override {
        Bytes += m->size();
        Last = std::move(m);
    }
    std::size_t Bytes = 0;
    std::shared_ptr<const std::string> Last;
};

class BigList : public Component {
public:
    int Round = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("ul");
        for (int i = 0; i < 5000; ++i) {
            b.OpenElement("li");
            b.AddAttribute("class", i % 2 ? "odd" : "even");
            b.AddContent("row " + std::to_string(i) + " / " + std::to_string(Round));
            b.CloseElement();
        }
        b.CloseElement();
    }
};

class Clicker : public Component {
public:
    int Count = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("button");
        b.OnClick([this] { ++Count; });
        b.AddContent(Count);
        b.CloseElement();
    }
};

struct Runtime {
    // Members are initialised in this order, and the bridge, renderer and hub are each built from
    // members above them, so moving one up would hand out a reference to something not yet
    // constructed.
    Dispatcher dispatcher;
    ServiceProvider services;
    std::shared_ptr<ScriptBridge> bridge = std::make_shared<ScriptBridge>(dispatcher);
    Renderer renderer{dispatcher, services};
    PageHub hub{renderer, *bridge};
    CountingSink sink;
    Runtime() {
        services.Add(bridge);
        // The sink goes in before the ready message, so that whatever the hub sends in reply has a
        // receiver.
        hub.OnConnected(&sink);
        hub.OnMessage(R"({"t":"ready"})");
    }
};

void BM_Render5000Elements(benchmark::State& state) {
    Runtime rt;
    BigList* list = nullptr;
    // The pointer stays null until RunPending has run this lambda; the loop below depends on that.
    rt.dispatcher.Post([&] { list = &rt.renderer.SetRoot<BigList>(); });
    rt.dispatcher.RunPending();
    for (auto _ : state) {
        rt.dispatcher.Post([&] {
            // Round is part of every row's text, so each pass changes all 5000 texts while tags
            // and classes stay equal: row 7 goes from "row 7 / 1" to "row 7 / 2".
            ++list->Round;
            list->StateHasChanged();
        });
        rt.dispatcher.RunPending();
    }
    state.counters["batch_bytes"] = static_cast<double>(rt.sink.Last ? rt.sink.Last->size() : 0);
}
BENCHMARK(BM_Render5000Elements)->Unit(benchmark::kMillisecond);

void BM_EventToBatch(benchmark::State& state) {
    Runtime rt;
    rt.dispatcher.Post([&] { rt.renderer.SetRoot<Clicker>(); });
    rt.dispatcher.RunPending();
    std::uint64_t seq = 0;
    for (auto _ : state) {
        std::string msg = R"({"t":"ev","s":)" + std::to_string(++seq) + R"(,"h":"1.0","n":"click","a":{"clientX":1}})";
        // msg is captured by reference, so RunPending must come within the same pass, before the
        // string is destroyed.
        rt.dispatcher.Post([&] { rt.hub.OnMessage(msg); });
        rt.dispatcher.RunPending();
    }
}
BENCHMARK(BM_EventToBatch)->Unit(benchmark::kMicrosecond);

void BM_Send100MBytes(benchmark::State& state) {
    Runtime rt;
    Bytes data(std::size_t(100) << 20, 7);
    for (auto _ : state) {
        rt.bridge->InvokeFireAndForget("viewer.setMesh", data, nullptr, nullptr);
        benchmark::DoNotOptimize(rt.sink.Last);
        // Lets go of the sink's hold on the message, so it need not stay in memory beside the next
        // one.
        rt.sink.Last.reset();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_Send100MBytes)->Unit(benchmark::kMillisecond);

void BM_Receive100MBAnswer(benchmark::State& state) {
    Runtime rt;
    const std::string payload(std::size_t(100) << 20, 'A');
    std::uint64_t id = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string got;
        // Starts a call that waits for its answer. The reply built below carries 1, 2, 3 and so
        // on, which must match the bridge's own numbering, so another awaited call on this bridge
        // would upset the pairing.
        rt.dispatcher.Launch([&]() -> Task<void> { got = co_await rt.bridge->InvokeAsync<std::string>("page.pick"); });
        rt.dispatcher.RunPending();
        std::string msg = R"({"t":"ret","id":)" + std::to_string(++id) + R"(,"ok":true,"v":")";
        msg += payload;
        msg += "\"}";
        state.ResumeTiming();
        rt.dispatcher.Post([&] { rt.hub.OnMessage(msg); });
        rt.dispatcher.RunPending();
        if (got.size() != payload.size()) state.SkipWithError("no answer");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
}
// The pass count is fixed because building each message happens while the clock is paused, and the
// library's time target would not count that work.
BENCHMARK(BM_Receive100MBAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
