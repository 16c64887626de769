/*
 * Builds one tree of elements with fixed ids, so that a browser script can act on a control and
 * read the outcome from an element beside it. Handlers change plain fields, or await a call to the
 * page and keep its result as text, and the next render copies those fields into the tree. Two
 * child components show parameters going down and a callback coming up. The object reference is
 * made on first use and kept until Dispose.
 */
#include "testhost/TestRoot.h"

namespace Kelmora::Platform {

void TestSvgChild::BuildRenderTree(RenderTreeBuilder& b) {
    // The component's own tree starts with an SVG element and no svg around it: the parent places
    // it inside one, so the namespace has to come from there.
    b.OpenElement("rect");
    b.AddAttribute("id", "svg-child");
    b.AddAttribute("x", 5);
    b.AddAttribute("y", 5);
    b.AddAttribute("width", Radius.Get());
    b.AddAttribute("height", 4);
    b.CloseElement();
}

void TestChild::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", "child");
    b.OpenElement("button");
    b.AddAttribute("id", "child-btn");
    b.OnClick([this]() -> Task<void> {
        // Raised before the await, so the parent receives the new count.
        ++clicks_;
        co_await OnBump.InvokeAsync(clicks_);
    });
    // Shows the parent's number beside the child's own. The callback stores the count in the
    // parent, which passes it back as Value, so one click on a new page leads to "child 1 clicks
    // 1".
    b.AddContent("child " + std::to_string(Value.Get()) + " clicks " + std::to_string(clicks_));
    b.CloseElement();
    b.CloseElement();
}

Task<int> TestRoot::Add(int a, int b) {
    refResult_ = "sum " + std::to_string(a + b);
    // The page calls this method directly, outside any event handler of this component, so it asks
    // for the render itself.
    StateHasChanged();
    co_return a + b;
}

void TestRoot::Dispose() {
    // The reference exists only once the "ref" button has been used, hence the null check.
    if (ref_) ref_->Release();
}

Task<void> TestRoot::CallRecord() {
    std::vector<double> values{1.5, 2.5};
    TestRecord r = co_await Js().InvokeAsync<TestRecord>("test.makeRecord", "abc", 3, values);
    // Joins the fields of the returned record with bars, giving only the number of values and not
    // the values themselves.
    callResult_ = r.Name + "|" + std::to_string(r.Count) + "|" + (r.Ok ? "true" : "false") + "|" + std::to_string(r.Values.size());
}

Task<void> TestRoot::CallMissing() {
    try {
        co_await Js().InvokeVoidAsync("test.missingFunction", 1);
        // Reached only if the call succeeds; a failed one jumps to the handler below, which shows
        // the error's type and message.
        callResult_ = "no error";
    } catch (const ScriptException& e) {
        callResult_ = e.TypeName() + ": " + e.what();
    }
}

Task<void> TestRoot::UseRef() {
    // Made once and then reused, so that a second click hands the page the same reference.
    if (!ref_) ref_ = Js().CreateReference(*this, {Method("Add", &TestRoot::Add)});
    bool same = co_await Js().InvokeAsync<bool>("test.useRef", ref_);
    // Appended and not assigned: if the page calls Add before it answers, the sum stays in front,
    // as in "sum 5 new".
    refResult_ += same ? " same" : " new";
}

Task<void> TestRoot::ElementArgument() {
    // canvas_ is filled in by the capture during rendering, so this relies on a render having
    // taken place.
    callResult_ = co_await Js().InvokeAsync<std::string>("test.describeElement", canvas_);
}

Task<void> TestRoot::BigMessage() {
    Bytes data(std::size_t(100) << 20);
    // Writes one byte in every 4096 across the 104,857,600 bytes. The value is the block number
    // cut to eight bits, so block 256 starts again at 0.
    for (std::size_t i = 0; i < data.size(); i += 4096) data[i] = static_cast<std::uint8_t>(i >> 12);
    // Started after the buffer is filled, so the figure covers only the call and its answer.
    auto start = std::chrono::steady_clock::now();
    double n = co_await Js().InvokeAsync<double>("test.byteLength", data);
    auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    benchResult_ = std::to_string(static_cast<long long>(n)) + " bytes in " + std::to_string(static_cast<long long>(ms)) + " ms";
}

void TestRoot::BuildRenderTree(RenderTreeBuilder& b) {
    b.OpenElement("div");
    b.AddAttribute("id", "test-root");

    b.OpenElement("button");
    b.AddAttribute("id", "counter");
    b.OnClick([this] { ++count_; });
    b.AddContent("Count: ");
    b.AddContent(count_);
    b.CloseElement();

    b.OpenElement("span");
    b.AddAttribute("id", "count");
    b.AddContent(count_);
    b.CloseElement();

    b.OpenElement("input");
    b.AddAttribute("id", "num");
    b.AddAttribute("type", "text");
    // Stored on "change", when the edit is committed, whereas the text field below is stored on
    // each "input".
    b.BindValue(number_, "change");
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "num-out");
    b.AddContent(number_);
    b.CloseElement();

    b.OpenElement("input");
    b.AddAttribute("id", "text");
    b.AddAttribute("type", "text");
    b.BindValue(text_, "input");
    b.OnKeyDown([this](const KeyboardEventArgs& e) {
        // F2 changes a number shown elsewhere and leaves text_ alone, so a render happens while
        // the field is in use without a new value for it.
        if (e.Key == "F2") ++ticks_;
    });
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "text-out");
    b.AddContent(text_);
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "ticks");
    b.AddContent(ticks_);
    b.CloseElement();

    b.OpenElement("select");
    b.AddAttribute("id", "shape");
    b.BindValue(shape_);
    for (const char* v : {"round", "square", "oval"}) {
        b.OpenElement("option");
        b.AddAttribute("value", v);
        b.AddContent(v);
        b.CloseElement();
    }
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "shape-out");
    b.AddContent(shape_);
    b.CloseElement();

    b.OpenElement("canvas");
    b.AddAttribute("id", "cv");
    b.AddAttribute("width", 32);
    b.AddAttribute("height", 32);
    // Has to stand between the opening and closing of the canvas, since it captures the element
    // that is open.
    b.AddElementReferenceCapture(canvas_);
    b.CloseElement();

    b.OpenElement("svg");
    b.AddAttribute("id", "svg");
    b.AddAttribute("width", 100);
    b.AddAttribute("height", 100);
    b.AddAttribute("viewBox", "0 0 100 100");
    b.OpenElement("circle");
    b.AddAttribute("id", "circle");
    b.AddAttribute("cx", 50);
    b.AddAttribute("cy", 50);
    b.AddAttribute("r", radius_);
    // One click changes three places at once: the circle's r, its title and the width of the
    // child's rect, for example from 20 to 25.
    b.OnClick([this] { radius_ += 5; });
    b.Element("title", [&] { b.AddContent("A circle <of> radius " + FormatNumber(radius_)); });
    b.CloseElement();
    b.OpenElement("foreignObject");
    b.AddAttribute("x", 0);
    b.AddAttribute("y", 80);
    b.AddAttribute("width", 100);
    b.AddAttribute("height", 20);
    b.OpenElement("div");
    b.AddAttribute("id", "fo");
    b.AddContent("html in svg");
    b.CloseElement();
    b.CloseElement();
    b.AddComponent<TestSvgChild>([&](TestSvgChild& c) { c.Radius = radius_; });
    b.CloseElement();

    b.AddComponent<TestChild>([&](TestChild& c) {
        c.Value = childBumps_;
        // Takes over the child's count and does not add to it, so the two numbers stay equal.
        c.OnBump = EventCallback<int>(this, [this](int clicks) { childBumps_ = clicks; });
    });

    b.OpenElement("button");
    b.AddAttribute("id", "call");
    b.OnClick([this] { return CallRecord(); });
    b.AddContent("call");
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("id", "call-missing");
    b.OnClick([this] { return CallMissing(); });
    b.AddContent("call missing");
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("id", "call-element");
    b.OnClick([this] { return ElementArgument(); });
    b.AddContent("element argument");
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "call-out");
    b.AddContent(callResult_);
    b.CloseElement();

    b.OpenElement("button");
    b.AddAttribute("id", "ref");
    b.OnClick([this] { return UseRef(); });
    b.AddContent("ref");
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "ref-out");
    b.AddContent(refResult_);
    b.CloseElement();

    b.OpenElement("button");
    b.AddAttribute("id", "disabled-btn");
    b.AddAttribute("disabled", true);
    // Adds 100 so that a click wrongly let through would stand out in the counter.
    b.OnClick([this] { count_ += 100; });
    b.AddContent("disabled");
    b.CloseElement();

    b.OpenElement("button");
    b.AddAttribute("id", "big");
    b.OnClick([this] { big_ = !big_; });
    b.AddContent("big");
    b.CloseElement();
    b.OpenElement("button");
    b.AddAttribute("id", "big-msg");
    b.OnClick([this] { return BigMessage(); });
    b.AddContent("big message");
    b.CloseElement();
    b.OpenElement("span");
    b.AddAttribute("id", "bench-out");
    b.AddContent(benchResult_);
    b.CloseElement();
    if (big_) {
        b.OpenElement("ul");
        b.AddAttribute("id", "big-list");
        for (int i = 0; i < 5000; ++i) {
            b.OpenElement("li");
            b.AddAttribute("class", i % 2 ? "odd" : "even");
            // Each row contains count_, so a click on the counter while the list is open changes
            // the text of all 5000 rows.
            b.AddContent("row " + std::to_string(i) + " / " + std::to_string(count_));
            b.CloseElement();
        }
        b.CloseElement();
    }
    b.CloseElement();
}

} // namespace Kelmora::Platform
