/*
 * Drives a component renderer from both ends: components change on the UI thread through OnUi,
 * while a simulated page receives render batches, acknowledges them and sends events back. Each
 * test sets a root, usually lets ApplyRenders take and acknowledge the batches, and then checks
 * the composed HTML, the batch JSON, the collected errors or the state of the component. Handler
 * ids are read out of the rendered HTML, so a click can only follow a render. The component
 * classes exist to make one behaviour visible each, by logging, counting renders or suspending.
 */
#include "Fixture.h"

namespace Kelmora::Platform::Testing {
namespace {

using RendererTest = RuntimeFixture;

// Points at a vector local to the running test, which sets it back to null as its last step. While
// it is null, Log does nothing, so components can log unconditionally.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// Waits in its asynchronous initialise until the test completes it.
class SlowStart : public Component {
public:
    CompletionSource<>* Gate = nullptr;
    // Set only after the gate opens, so "render 0" and "render 1" in the log tell on which side of
    // the suspension a render took place.
    int Loaded = 0;

protected:
    void OnInitialized() override { Log("init"); }
    Task<void> OnInitializedAsync() override {
        Log("init async start");
        // Everything up to this point runs inside SetRoot. The wait hands control back to the
        // renderer, which then draws the "loading" state.
        co_await Gate->Wait();
        Loaded = 1;
        Log("init async end");
    }
    void OnParametersSet() override { Log("parameters set"); }
    void OnAfterRender(bool first) override { Log(first ? "after render first" : "after render"); }
    void Dispose() override { Log("dispose"); }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        Log("render " + std::to_string(Loaded));
        b.OpenElement("p");
        b.AddContent(Loaded ? "loaded" : "loading");
        b.CloseElement();
    }
};

TEST_F(RendererTest, LifecycleRendersAtTheFirstSuspensionAgainWhenInitialiseEndsAndAfterRenderWaitsForThePage) {
    std::vector<std::string> log;
    gLog = &log;
    CompletionSource<> gate(dispatcher);
    Connect();
    // The configuring lambda has to run before initialisation, because OnInitializedAsync
    // dereferences Gate without checking it.
    OnUi([&] { renderer.SetRoot<SlowStart>([&](SlowStart& s) { s.Gate = &gate; }); });
    // "parameters set" is absent on purpose: that step waits until the asynchronous initialise has
    // finished, whereas the first render does not.
    std::vector<std::string> want = {"init", "init async start", "render 0"};
    EXPECT_EQ(log, want);
    // Taken by hand instead of through ApplyRenders, so the log can be compared before and after
    // the acknowledgement is sent.
    auto batches = page.Take("render");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_NE(batches[0].dump().find("loading"), std::string::npos);
    // After-render only once the page has applied the batch.
    Send({{"t", "ack"}, {"b", batches[0]["b"]}});
    want.push_back("after render first");
    EXPECT_EQ(log, want);
    // Completing the gate on the dispatcher resumes the coroutine before OnUi returns, so the next
    // check needs no waiting.
    OnUi([&] { gate.TrySetResult(); });
    for (auto s : {"init async end", "parameters set", "render 1"}) want.push_back(s);
    EXPECT_EQ(log, want);
    ApplyRenders();
    want.push_back("after render");
    EXPECT_EQ(log, want);
    // A reloaded page gets the tree again, and a first after-render to set itself up once more.
    OnUi([&] { hub.OnDisconnected(); });
    // No new "render" entry is expected after this. The page is given the tree from output the
    // renderer already holds, without calling BuildRenderTree again.
    Connect();
    want.push_back("after render first");
    EXPECT_EQ(log, want);
    OnUi([&] { renderer.DisposeRoot(); });
    want.push_back("dispose");
    EXPECT_EQ(log, want);
    gLog = nullptr;
}

class Counter : public Component {
public:
    // Wrapped so that a change can be noticed: assigning an equal value leaves the child
    // unrendered, a different one renders it once.
    Parameter<int> Step = 1;
    int Value = 0;
    int Renders = 0;
    // Points at a flag outside the counter, because the test reads it after the counter has left
    // the tree. It stays null for counters nobody watches.
    bool* Disposed = nullptr;

protected:
    void Dispose() override {
        if (Disposed) *Disposed = true;
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        ++Renders;
        b.OpenElement("button");
        b.AddAttribute("class", "counter");
        // Step is read when the click arrives, not when the handler is built. Clicking once with
        // step 1 and once with step 5 therefore gives 1 + 5 = 6.
        b.OnClick([this] { Value += Step.Get(); });
        b.AddContent(Value);
        b.CloseElement();
    }
};

class Parent : public Component {
public:
    bool ShowChild = true;
    int Step = 1;
    int Title = 0;
    std::vector<std::string> Keys = {"a", "b"};
    bool Disposed = false;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("section");
        b.AddContent("title " + std::to_string(Title));
        // This child has no key. The lambda runs again on later renders of the parent, which is
        // how a changed Step reaches the existing instance.
        if (ShowChild) b.AddComponent<Counter>([this](Counter& c) {
            c.Step = Step;
            c.Disposed = &Disposed;
        });
        // The null configuration leaves these counters at their default Step of 1. The key alone
        // decides which instance belongs to which entry.
        for (auto& k : Keys) b.AddComponent<Counter>(nullptr, k);
        b.CloseElement();
    }
};

TEST_F(RendererTest, ChildrenKeepTheirInstanceAndStateAndAreDisposedWhenTheyLeave) {
    Connect();
    Parent* parent = nullptr;
    OnUi([&] { parent = &renderer.SetRoot<Parent>(); });
    ApplyRenders();
    // The parent, the child without a key and the two keyed ones.
    ASSERT_EQ(renderer.ComponentCount(), 4u);
    std::string html = renderer.ComposedHtml();
    std::string handler = HandlerOf(html, "class=\"counter\"");
    ASSERT_FALSE(handler.empty());
    Click(handler);
    ApplyRenders();
    EXPECT_NE(renderer.ComposedHtml().find(">1</button>"), std::string::npos);
    // The handler text starts with the component's id, and stoull stops at the dot: "2.0" gives 2.
    auto* child = dynamic_cast<Counter*>(renderer.State(std::stoull(handler))->Comp.get());
    ASSERT_NE(child, nullptr);
    int rendersBefore = child->Renders;

    // The parent renders again with the same parameter: the child keeps its state and is not rendered.
    OnUi([&] {
        parent->Title = 1;
        parent->StateHasChanged();
    });
    auto batches = ApplyRenders();
    ASSERT_EQ(batches.size(), 1u);
    // "c" holds one entry for each component rendered in the batch, so a size of 1 means that only
    // the parent was drawn.
    EXPECT_EQ(batches[0]["c"].size(), 1u);
    EXPECT_EQ(child->Renders, rendersBefore);
    EXPECT_EQ(child->Value, 1);

    // A changed parameter renders the child; its state stays.
    OnUi([&] {
        parent->Step = 5;
        parent->StateHasChanged();
    });
    ApplyRenders();
    EXPECT_EQ(child->Renders, rendersBefore + 1);
    Click(handler, 2);
    EXPECT_EQ(child->Value, 6);

    // Keyed children follow their key when the order changes.
    auto keyedA = renderer.State(std::stoull(handler) + 1)->Comp.get();
    OnUi([&] {
        parent->Keys = {"b", "a"};
        parent->StateHasChanged();
    });
    EXPECT_EQ(renderer.State(std::stoull(handler) + 1)->Comp.get(), keyedA);
    EXPECT_EQ(renderer.ComponentCount(), 4u);

    // Leaving the tree disposes it; its handler is then gone.
    OnUi([&] {
        parent->ShowChild = false;
        parent->StateHasChanged();
    });
    // The flag lives in the parent, so it can be read here whatever has become of the child.
    EXPECT_TRUE(parent->Disposed);
    EXPECT_EQ(renderer.ComponentCount(), 3u);
    // A page may send a click before it has applied the removal, so a stale handler is dropped
    // without being reported as an error.
    Click(handler, 3);
    EXPECT_TRUE(errors.empty());
}

class Escaping : public Component {
public:
    std::string Text = "<script>alert('x')</script> & \"q\"";
    std::string BadAttribute;
    // The leading space matters: browsers ignore it when they read the scheme, so the check has to
    // look past it too.
    std::string Link = " javascript:alert(1)";

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("div");
        b.AddAttribute("title", Text);
        // A false value leaves the attribute out altogether, while the call without a value below
        // writes just the name.
        b.AddAttribute("hidden", false);
        b.AddAttribute("data-on");
        if (!BadAttribute.empty()) b.AddAttribute(BadAttribute, "x");
        b.AddContent(Text);
        b.OpenElement("a");
        b.AddAttribute("href", Link);
        b.CloseElement();
        b.OpenElement("br");
        b.CloseElement();
        b.OpenElement("svg");
        // Inside svg an empty element still gets its closing tag. foreignObject switches back to
        // HTML rules, so the input within it is written without one, like br.
        b.OpenElement("circle");
        b.CloseElement();
        b.OpenElement("foreignObject");
        b.OpenElement("input");
        b.CloseElement();
        b.CloseElement();
        b.CloseElement();
        // MarkupString is the way to insert text that is not escaped, so it must hold only markup
        // built by the program.
        b.AddMarkupContent(MarkupString("<b>built here</b>"));
        b.CloseElement();
    }
};

TEST_F(RendererTest, TextAndAttributesAreEscapedAndUnsafeAttributesAreRefused) {
    Escaping* c = nullptr;
    OnUi([&] { c = &renderer.SetRoot<Escaping>(); });
    std::string html = renderer.ComposedHtml();
    // The same text is escaped differently by place: both kinds of quote are encoded within an
    // attribute value but left as they are in element content.
    EXPECT_EQ(html,
              "<div title=\"&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;\" data-on>"
              "&lt;script&gt;alert('x')&lt;/script&gt; &amp; \"q\"<a href=\"about:blank\"></a><br>"
              "<svg><circle></circle><foreignObject><input></foreignObject></svg><b>built here</b></div>");
    // Event attributes are refused in any letter case, and so are names containing a space or a
    // quote, which would end the name early. "data-kc" is refused although "data-on" above is
    // accepted.
    for (std::string bad : {"onclick", "ONLOAD", "data-kc", "a b", "x\"y"}) {
        errors.clear();
        OnUi([&] {
            c->BadAttribute = bad;
            c->StateHasChanged();
        });
        EXPECT_EQ(errors.size(), 1u) << bad;
        EXPECT_EQ(renderer.ComposedHtml(), html) << "the last good render stays: " << bad;
    }
}

class Form : public Component {
public:
    int Number = 7;
    double Ratio = 0.5;
    // Empty text and "no value" stand for each other here, so clearing the field is a valid change
    // and not a failed conversion.
    std::optional<double> Maybe;
    bool Flag = false;
    std::string Choice = "b";
    std::string Notes = "x<y";
    // Counts runs of the callback given to the first binding. Three events reach that field but
    // only " 42 " converts, hence the expected 1.
    int AfterCalls = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("input");
        b.AddAttribute("id", "n");
        b.BindValue(Number, "change", [this] { ++AfterCalls; });
        b.CloseElement();
        b.OpenElement("input");
        b.AddAttribute("id", "r");
        b.BindValue(Ratio, "input");
        b.CloseElement();
        b.OpenElement("input");
        b.AddAttribute("id", "m");
        b.BindValue(Maybe);
        b.CloseElement();
        b.OpenElement("input");
        b.AddAttribute("id", "f");
        b.AddAttribute("type", "checkbox");
        b.BindChecked(Flag);
        b.CloseElement();
        b.OpenElement("select");
        // The bound value of a select appears as "selected" on the matching option, so the binding
        // comes before the options are added.
        b.BindValue(Choice);
        for (const char* v : {"a", "b"}) {
            b.OpenElement("option");
            b.AddAttribute("value", v);
            b.AddContent(v);
            b.CloseElement();
        }
        b.CloseElement();
        b.OpenElement("textarea");
        // A textarea has no value attribute, so the bound text is written as escaped content.
        b.BindValue(Notes, "input");
        b.CloseElement();
        b.OpenElement("button");
        b.AddAttribute("id", "off");
        b.AddAttribute("disabled", true);
        // The button is disabled, so -1 in Number would reveal that its click got through.
        b.OnClick([this] { Number = -1; });
        b.CloseElement();
    }
};

TEST_F(RendererTest, BindingsStoreConvertedValuesAndPutBackWhatDoesNotConvert) {
    Connect();
    Form* f = nullptr;
    OnUi([&] { f = &renderer.SetRoot<Form>(); });
    ApplyRenders();
    std::string html = renderer.ComposedHtml();
    std::string n = HandlerOf(html, "id=\"n\"", "change"), r = HandlerOf(html, "id=\"r\"", "input");
    std::string m = HandlerOf(html, "id=\"m\"", "change"), fl = HandlerOf(html, "id=\"f\"", "change");
    EXPECT_NE(html.find("id=\"n\" value=\"7\""), std::string::npos);
    EXPECT_NE(html.find("<option value=\"a\">a</option><option value=\"b\" selected>b</option>"), std::string::npos);
    EXPECT_NE(html.find(">x&lt;y</textarea>"), std::string::npos);
    std::string sel = HandlerOf(html, "<select", "change"), notes = HandlerOf(html, "<textarea", "input");

    struct Case {
        std::string handler, event;
        Json value;
        std::string expectAttr;
    };
    // The order of the rows matters: a refused value expects what the row before it stored. " 42 "
    // also shows that surrounding blanks are ignored.
    std::vector<Case> cases = {
        {n, "change", " 42 ", "id=\"n\" value=\"42\""},
        {n, "change", "4x2", "id=\"n\" value=\"42\""},        // refused: the stored value is rendered again
        {n, "change", "99999999999", "id=\"n\" value=\"42\""}, // out of range
        {r, "input", "1e-3", "id=\"r\" value=\"0.001\""},
        {r, "input", "nan", "id=\"r\" value=\"0.001\""},
        {r, "input", "inf", "id=\"r\" value=\"0.001\""},
        {m, "change", "2.5", "id=\"m\" value=\"2.5\""},
        {m, "change", "", "id=\"m\" value=\"\""},
        {fl, "change", true, "type=\"checkbox\" checked"},
        {sel, "change", "a", "<option value=\"a\" selected>"},
        {notes, "input", "new & text", ">new &amp; text</textarea>"},
    };
    std::uint64_t seq = 1;
    for (auto& c : cases) {
        // The handler ids come from the first render and are used for all rows, so they must stay
        // the same when the component renders again.
        Change(c.handler, c.value, ++seq, c.event);
        auto batches = ApplyRenders();
        // A refused value must produce a batch as well; without one the page would go on showing
        // what the user typed.
        ASSERT_EQ(batches.size(), 1u) << c.value;
        EXPECT_EQ(batches[0]["ack"], seq) << "the batch acknowledges the event";
        // Each entry of "c" is a pair: the component's id, then its HTML.
        std::string sent = batches[0]["c"][0][1];
        EXPECT_NE(sent.find(c.expectAttr), std::string::npos) << c.value << " -> " << sent;
    }
    EXPECT_EQ(f->Number, 42);
    EXPECT_EQ(f->AfterCalls, 1);
    EXPECT_FALSE(f->Maybe.has_value());
    EXPECT_TRUE(f->Flag);

    // Events for a disabled element, a wrong event name, or an unknown handler are dropped.
    Click(HandlerOf(html, "id=\"off\""), ++seq);
    Click(n, ++seq, "click");
    Click("999.0", ++seq);
    Click("garbage", ++seq);
    EXPECT_EQ(f->Number, 42);
    EXPECT_TRUE(errors.empty());
}

class Throwing : public Component {
public:
    int Clicks = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("button");
        b.OnClick([this]() -> Task<void> {
            ++Clicks;
            // Yielding first makes the exception surface when the coroutine resumes, not during
            // the call that started the handler.
            co_await Dispatcher::YieldOnce();
            throw std::runtime_error("handler failed");
        });
        b.AddContent(Clicks);
        b.CloseElement();
    }
};

TEST_F(RendererTest, AFailingHandlerIsReportedAndTheComponentStillRenders) {
    Connect();
    OnUi([&] { renderer.SetRoot<Throwing>(); });
    ApplyRenders();
    std::string h = HandlerOf(renderer.ComposedHtml(), "<button");
    Click(h);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Message, "handler failed");
    // The increment made before the failure is drawn, so an error does not hold back the render
    // that follows a handler.
    EXPECT_NE(renderer.ComposedHtml().find(">1<"), std::string::npos);
    Click(h, 2);
    EXPECT_EQ(errors.size(), 2u);
}

TEST_F(RendererTest, ANewRootGoesToTheConnectedPageAsAWholeTree) {
    Connect();
    OnUi([&] { renderer.SetRoot<Parent>(); });
    ApplyRenders();
    OnUi([&] { renderer.SetRoot<Counter>(); });
    auto batches = ApplyRenders();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0].value("full", false));
    // The whole tree is listed root first, and "root" names the id of that first entry.
    EXPECT_EQ(batches[0]["root"], batches[0]["c"][0][0]);
    EXPECT_EQ(renderer.ComponentCount(), 1u);
}

TEST_F(RendererTest, APageThatConnectsLaterGetsTheWholeTreeAndThenTheAfterRenders) {
    std::vector<std::string> log;
    gLog = &log;
    CompletionSource<> gate(dispatcher);
    gate.TrySetResult();
    OnUi([&] { renderer.SetRoot<Parent>(); });
    EXPECT_TRUE(page.Sent.empty());
    // Passing false leaves the first batch waiting in the page, so the test can inspect it.
    Connect(false);
    auto batches = page.Take("render");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_TRUE(batches[0]["full"].get<bool>());
    EXPECT_EQ(batches[0]["c"].size(), 4u);
    EXPECT_EQ(batches[0]["root"], batches[0]["c"][0][0]);
    // A page that comes back (a reload) numbers its events from 1 again.
    Click("1.0", 9);
    page.Take("render");
    OnUi([&] { hub.OnDisconnected(); });
    Connect(false);
    batches = page.Take("render");
    ASSERT_EQ(batches.size(), 1u);
    // Had the 9 been kept, the returning page's events 1, 2 and so on would look older than one
    // already handled. An acknowledgement of 0 shows that the count was reset.
    EXPECT_EQ(batches[0]["ack"], 0);
    EXPECT_EQ(batches[0]["c"].size(), 4u);
    gLog = nullptr;
}

} // namespace
} // namespace Kelmora::Platform::Testing

namespace Kelmora::Platform::Testing {
namespace {

class Asker : public Component {
public:
    EventCallback<int> OnAnswer;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("button");
        // Awaiting the callback makes the click last as long as the parent's work, so the click is
        // still running when the tree is disposed.
        b.OnClick([this]() -> Task<void> { co_await OnAnswer.InvokeAsync(42); });
        b.CloseElement();
    }
};

class Waiter : public Component {
public:
    CompletionSource<>* Gate = nullptr;
    std::vector<int> Answers;
    bool* Finished = nullptr;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<Asker>([this](Asker& a) {
            // The lambda captures a bare pointer and uses members after its wait. Something else
            // must therefore keep the component alive while the coroutine is suspended.
            a.OnAnswer = EventCallback<int>(this, [this](int v) -> Task<void> {
                co_await Gate->Wait();
                Answers.push_back(v);  // runs after this component was disposed: it is still alive
                *Finished = true;
            });
        });
    }
};

TEST_F(RendererTest, AComponentDisposedWhileItsCallbackWaitsStaysAliveUntilTheCallbackEnds) {
    Connect();
    CompletionSource<> gate(dispatcher);
    bool finished = false;
    OnUi([&] {
        renderer.SetRoot<Waiter>([&](Waiter& w) {
            w.Gate = &gate;
            w.Finished = &finished;
        });
    });
    ApplyRenders();
    Click("2.0");
    OnUi([&] { renderer.DisposeRoot(); });
    // The component leaves the renderer's count at once, even though its instance has to outlast
    // the suspended callback.
    EXPECT_EQ(renderer.ComponentCount(), 0u);
    OnUi([&] { gate.TrySetResult(); });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace Kelmora::Platform::Testing
