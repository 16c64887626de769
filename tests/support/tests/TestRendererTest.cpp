/*
 * Drives the test renderer through small components and checks what a user or the page would see.
 * Panel, with its Tag children, turns events into log text and field values, while Caller and
 * Adder cover script calls out to the page and back from it. A test renders a component, finds
 * elements by id or test id, raises an event and then reads the new tree or the component's public
 * fields. Results can be read as soon as the event call returns, unless the page's answer is
 * delayed or held.
 */
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

using namespace Kelmora::Platform;
using namespace Kelmora::Testing;
using namespace std::chrono_literals;

namespace {

class Tag : public Component {
public:
    Parameter<std::string> Label = std::string("tag");
    EventCallback<std::string> OnPicked;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("span");
        b.AddAttribute("data-testid", "tag");
        // The count goes up before the callback is awaited, so it is already right when the
        // parent's handler runs. The click itself still bubbles to the enclosing section
        // afterwards.
        b.OnClick([this]() -> Task<void> {
            ++picks_;
            co_await OnPicked.InvokeAsync(Label.Get());
        });
        b.AddContent(Label.Get() + " " + std::to_string(picks_));
        b.CloseElement();
    }

private:
    // Belongs to the child alone and must survive the parent's renders: after two clicks on the
    // second tag its text is "b 2", although Panel has set the parameters again.
    int picks_ = 0;
};

// A panel with every kind of event the page sends.
class Panel : public Component {
public:
    Parameter<int> Start = 0;
    std::string log;

protected:
    // Start is read once, into count_. From then on only the Add button moves the count, and a
    // later change of Start would not show.
    void OnInitialized() override { count_ = Start.Get(); }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("section");
        b.AddAttribute("id", "panel");
        // Sits on the outermost element, so it also logs clicks that bubble up from the buttons
        // and tags inside. This is how the tests see whether a click was stopped on its way.
        b.OnClick([this] { log += "panel;"; });
        // Writes the key, an optional "+ctrl", then the code: Ctrl with z becomes "key z+ctrl
        // KeyZ;".
        b.OnKeyDown([this](const KeyboardEventArgs& e) { log += "key " + e.Key + (e.CtrlKey ? "+ctrl" : "") + " " + e.Code + ";"; });

        b.OpenElement("button");
        b.AddAttribute("data-testid", "add");
        b.AddAttribute("class", "primary big");
        b.OnClick([this](const MouseEventArgs& e) { count_ += e.ShiftKey ? 10 : 1; });
        b.AddContent("Add");
        b.CloseElement();

        b.OpenElement("button");
        b.AddAttribute("data-testid", "quiet");
        // The handler on the button still runs, but the section's does not, so one click adds
        // "quiet;" without "panel;".
        b.OnClick([this] { log += "quiet;"; }, EventOptions{.StopPropagation = true});
        b.CloseElement();

        b.OpenElement("button");
        b.AddAttribute("data-testid", "off");
        b.AddAttribute("disabled", true);
        // A real handler is attached to the disabled button on purpose: if it ever ran, "off;"
        // would turn up in the log and fail the test.
        b.OnClick([this] { log += "off;"; });
        b.CloseElement();

        b.OpenElement("output");
        b.AddAttribute("id", "count");
        b.AddContent(count_);
        b.CloseElement();

        b.OpenElement("input");
        b.AddAttribute("data-testid", "name");
        // Bound to the "input" event, so the tests must use Input() here. The other bound fields
        // take the default event and are driven with Change() or Check().
        b.BindValue(name_, "input");
        b.CloseElement();
        b.OpenElement("input");
        b.AddAttribute("data-testid", "size");
        // Bound to a double: text that does not convert leaves size_ as it was, and the field goes
        // back to showing the stored number.
        b.BindValue(size_);
        b.CloseElement();
        b.OpenElement("input");
        b.AddAttribute("type", "checkbox");
        b.AddAttribute("data-testid", "glaze");
        b.BindChecked(glazed_);
        b.CloseElement();
        b.OpenElement("select");
        b.AddAttribute("data-testid", "shape");
        b.BindValue(shape_);
        for (const char* s : {"round", "oval"}) {
            b.OpenElement("option");
            b.AddAttribute("value", s);
            b.AddContent(s);
            b.CloseElement();
        }
        b.CloseElement();
        b.Element("p", [&] {
            b.AddAttribute("id", "summary");
            // Puts the four bound values into one string, so a single comparison covers all the
            // fields, as in "Bowl|80.5|glazed|oval".
            b.AddContent(name_ + "|" + FormatNumber(size_) + "|" + (glazed_ ? "glazed" : "bare") + "|" + shape_);
        });

        b.OpenElement("div");
        b.AddAttribute("data-testid", "canvas");
        b.OnPointerDown([this](const PointerEventArgs& e) {
            // The casts drop any fraction, which keeps the logged coordinates short and exact to
            // compare.
            log += "down " + std::to_string(static_cast<int>(e.ClientX)) + "," + std::to_string(static_cast<int>(e.ClientY)) + " " +
                   e.PointerType + ";";
        });
        b.OnWheel([this](const WheelEventArgs& e) { log += "wheel " + std::to_string(static_cast<int>(e.DeltaY)) + ";"; });
        b.CloseElement();

        for (const char* label : {"a", "b"}) {
            // The label is captured by value because the loop variable changes between the two
            // tags.
            b.AddComponent<Tag>([this, label](Tag& t) {
                t.Label = std::string(label);
                t.OnPicked = EventCallback<std::string>(this, [this](const std::string& l) { log += "picked " + l + ";"; });
            });
        }
        b.CloseElement();
    }

private:
    int count_ = 0;
    std::string name_ = "Vase";
    double size_ = 120;
    bool glazed_ = false;
    std::string shape_ = "round";
};

// Calls page functions and shows what came back.
class Caller : public Component {
public:
    std::string shown;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("button");
        b.AddAttribute("id", "go");
        b.OnClick([this]() -> Task<void> {
            try {
                // The vector travels as one nested argument, so the page receives
                // ["box",[3.0,4.0]] and not three separate values.
                std::vector<double> size{3, 4};
                double area = co_await Js().InvokeAsync<double>("page.area", "box", size);
                shown = "area " + FormatNumber(area);
            } catch (const ScriptException& e) {
                // Prefers the error name given by the page and falls back to the exception's own
                // type. A scripted "TypeError" shows as "TypeError: no canvas", while a null
                // answer has no page name and shows as ScriptResultException.
                shown = (e.PageErrorName().empty() ? e.TypeName() : e.PageErrorName()) + ": " + e.what();
            }
        });
        b.CloseElement();
        b.Element("p", [&] {
            b.AddAttribute("id", "out");
            b.AddContent(shown);
        });
    }
    void OnAfterRender(bool first) override {
        // Without the check for the first render, every later render would send the call again,
        // and the test that expects exactly one would fail.
        if (first) Js().InvokeFireAndForget("page.ready", 1);
    }
};

}  // namespace

TEST(TestRenderer, FindsElementsAndReadsTextsAndAttributes) {
    TestRenderer ui;
    ui.Render<Panel>([](Panel& p) { p.Start = 5; });
    EXPECT_EQ(ui.ById("count").Text(), "5");
    Element add = ui.ByTestId("add");
    EXPECT_EQ(add.Tag(), "button");
    EXPECT_EQ(add.Text(), "Add");
    EXPECT_TRUE(add.HasClass("big"));
    // Class names match whole: "bi" is only the start of "big" and must not count.
    EXPECT_FALSE(add.HasClass("bi"));
    EXPECT_TRUE(add.Handles("click"));
    EXPECT_FALSE(add.Handles("wheel"));
    EXPECT_TRUE(ui.ByTestId("off").Disabled());
    EXPECT_EQ(ui.ByTestId("name").Value(), "Vase");
    EXPECT_EQ(ui.ByTestId("shape").Value(), "round");
    EXPECT_FALSE(ui.ByTestId("glaze").Checked());
    EXPECT_EQ(ui.AllByTestId("tag").size(), 2u);
    EXPECT_EQ(ui.ById("panel").ByTestId("tag").Text(), "a 0");  // child components are in the tree
    EXPECT_FALSE(ui.FindById("nothing").has_value());
    EXPECT_THROW(ui.ById("nothing"), std::runtime_error);
    EXPECT_TRUE(ui.Errors().empty());
}

TEST(TestRenderer, ClicksBubbleUntilStoppedAndSkipDisabledElements) {
    TestRenderer ui;
    auto& panel = ui.Render<Panel>();
    ui.ByTestId("add").Click();
    EXPECT_EQ(ui.ById("count").Text(), "1");
    MouseOptions shifted;
    shifted.Shift = true;
    ui.ByTestId("add").Click(shifted);
    // The plain click added 1 and the shifted one 10, which makes 11.
    EXPECT_EQ(ui.ById("count").Text(), "11");
    EXPECT_EQ(panel.log, "panel;panel;");  // the section's handler saw both clicks
    panel.log.clear();
    ui.ByTestId("quiet").Click();
    ui.ByTestId("off").Click();
    EXPECT_EQ(panel.log, "quiet;panel;");  // stopped there; the disabled one only bubbles on
}

TEST(TestRenderer, FieldsTakeChangesInputsAndChecks) {
    TestRenderer ui;
    ui.Render<Panel>();
    ui.ByTestId("name").Input("Bowl");
    ui.ByTestId("size").Change("80.5");
    ui.ByTestId("glaze").Check();
    ui.ByTestId("shape").Change("oval");
    EXPECT_EQ(ui.ById("summary").Text(), "Bowl|80.5|glazed|oval");
    EXPECT_EQ(ui.ByTestId("shape").Value(), "oval");
    EXPECT_TRUE(ui.ByTestId("glaze").Checked());
    ui.ByTestId("size").Change("8x");  // does not convert: the field shows the stored value again
    EXPECT_EQ(ui.ByTestId("size").Value(), "80.5");
}

TEST(TestRenderer, RaisesKeyboardPointerAndWheelEvents) {
    TestRenderer ui;
    auto& panel = ui.Render<Panel>();
    KeyOptions ctrl;
    ctrl.Ctrl = true;
    // The test gives only the key; the code comes from it, "KeyZ" for "z" and "Escape" for
    // "Escape".
    ui.ById("panel").KeyDown("z", ctrl);
    ui.ById("panel").KeyDown("Escape");
    PointerOptions at;
    at.X = 12;
    at.Y = 34;
    at.PointerType = "pen";
    ui.ByTestId("canvas").Pointer("pointerdown", at);
    ui.ByTestId("canvas").Wheel(-120);
    EXPECT_EQ(panel.log, "key z+ctrl KeyZ;key Escape Escape;down 12,34 pen;wheel -120;");
}

TEST(TestRenderer, ChildCallbacksReachTheParentAndChildrenKeepTheirState) {
    TestRenderer ui;
    auto& panel = ui.Render<Panel>();
    ui.AllByTestId("tag")[1].Click();
    ui.AllByTestId("tag")[1].Click();
    EXPECT_EQ(ui.AllByTestId("tag")[1].Text(), "b 2");
    EXPECT_EQ(ui.AllByTestId("tag")[0].Text(), "a 0");
    // The order shows the path of a click: the tag's own handler calls the parent back first, then
    // the event bubbles to the section.
    EXPECT_EQ(panel.log, "picked b;panel;picked b;panel;");
}

TEST(TestRenderer, FakePageRecordsCallsAndAnswersAsScripted) {
    struct Case {
        const char* name;
        std::function<void(FunctionScript&)> script;
        std::string shown;
    };
    const Case cases[] = {
        {"unscripted: null, which is no number", [](FunctionScript&) {},
         "ScriptResultException: page.area: The page answered null where a number was expected."},
        {"a value", [](FunctionScript& f) { f.Returns(12); }, "area 12"},
        {"a failure", [](FunctionScript& f) { f.Fails("no canvas", "TypeError"); }, "TypeError: no canvas"},
        {"computed from the arguments",
         [](FunctionScript& f) { f.Computes([](const Json& a) { return a[1][0].get<double>() * a[1][1].get<double>(); }); }, "area 12"},
    };
    for (const auto& c : cases) {
        // A fresh renderer for each case keeps scripts and recorded calls from leaking into the
        // next one.
        TestRenderer ui;
        // The unscripted case must not even call On(), so it is picked out by the first letter of
        // its name. Any new case whose name starts with "u" would have its script skipped as well.
        if (c.name[0] != 'u') c.script(ui.Page().On("page.area"));
        auto& caller = ui.Render<Caller>();
        ui.ById("go").Click();
        EXPECT_EQ(caller.shown, c.shown) << c.name;
        EXPECT_EQ(ui.ById("out").Text(), c.shown) << c.name;
        const PageCall* call = ui.Page().LastCall("page.area");
        ASSERT_NE(call, nullptr) << c.name;
        // The computed case multiplies these same numbers, 3 by 4, which gives its "area 12".
        EXPECT_EQ(call->Args, Json::parse(R"(["box",[3.0,4.0]])")) << c.name;
        EXPECT_TRUE(call->WantsAnswer());
        // The first after-render's call wants no answer.
        ASSERT_EQ(ui.Page().CallsTo("page.ready").size(), 1u) << c.name;
        EXPECT_FALSE(ui.Page().CallsTo("page.ready")[0].WantsAnswer());
    }
}

TEST(TestRenderer, FakePageDelaysAndHoldsAnswers) {
    TestRenderer ui;
    ui.Page().On("page.area").Returns(7).After(200ms);
    auto& caller = ui.Render<Caller>();
    ui.ById("go").Click();
    EXPECT_EQ(caller.shown, "");
    // Time moves only through Advance, so the edge can be tested exactly: at 199 ms the answer is
    // still out, and one more millisecond delivers it.
    ui.Advance(199ms);
    EXPECT_EQ(caller.shown, "");
    ui.Advance(1ms);
    EXPECT_EQ(ui.ById("out").Text(), "area 7");

    // Scripting the same function again replaces the delayed answer: from here on calls wait until
    // the test settles them.
    ui.Page().On("page.area").Holds();
    ui.ById("go").Click();
    ui.ById("go").Click();
    EXPECT_EQ(ui.Page().HeldCount("page.area"), 2u);
    // Each Answer or Fail settles one waiting call. Of the two held here, this takes one and the
    // Fail below takes the other, so the last Answer finds none and returns false.
    EXPECT_TRUE(ui.Page().Answer("page.area", 9));
    // Lets the waiting handler resume and store its result before the field is read.
    ui.Settle();
    EXPECT_EQ(caller.shown, "area 9");
    EXPECT_TRUE(ui.Page().Fail("page.area", "gone", "AbortError"));
    ui.Settle();
    EXPECT_EQ(caller.shown, "AbortError: gone");
    EXPECT_FALSE(ui.Page().Answer("page.area", 1));  // nothing is waiting any more
}

TEST(TestRenderer, StrictPageFailsUnscriptedFunctionsAndALostPageFailsWaitingCalls) {
    TestRenderer ui;
    ui.Page().Strict();
    auto& caller = ui.Render<Caller>();
    ui.ById("go").Click();
    EXPECT_EQ(caller.shown, "Error: Could not find 'page.area'.");

    ui.Page().On("page.area").Holds();
    ui.ById("go").Click();
    ui.DisconnectPage();
    // Only the start is compared, which holds the exception's type name and leaves the wording of
    // the message free.
    EXPECT_EQ(caller.shown.rfind("ScriptDisconnected", 0), 0u) << caller.shown;
    ui.ConnectPage();
    EXPECT_EQ(ui.ById("out").Text(), caller.shown);
}

namespace {
class Adder : public Component {
public:
    int Add(int a, int b) { return a + b; }
    ObjectReferencePtr ref;

protected:
    // The list names what the page may call. Add is on it; a name that is not, such as "Remove",
    // is refused.
    void OnInitialized() override { ref = Js().CreateReference(*this, {Method("Add", &Adder::Add)}); }
    void BuildRenderTree(RenderTreeBuilder& b) override { b.Element("div", [] {}); }
};
}  // namespace

TEST(TestRenderer, ThePageCallsObjectReferences) {
    TestRenderer ui;
    auto& adder = ui.Render<Adder>();
    // Turned into JSON text and back, so that the test holds the reference in the form the page
    // would send.
    Json ref = Json::parse(ToJsonText(adder.ref));
    Json ok = ui.InvokeMethod(ref, "Add", Json::array({2, 3}));
    EXPECT_EQ(ok["ok"], true);
    EXPECT_EQ(ok["v"], 5);
    // A refusal comes back as a reply with the error under "e" and does not throw.
    Json refused = ui.InvokeMethod(ref, "Remove", Json::array());
    EXPECT_EQ(refused["e"]["type"], "MethodNotAllowed");
}
