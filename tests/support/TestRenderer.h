#pragma once
// The headless test renderer: renders a component tree with the real renderer, on a dispatcher
// that the test drives by hand, against a recording fake page. Tests find elements by id or
// data-testid in the parsed tree, raise the page's events on them and read texts and attributes.
//
//   Kelmora::Testing::TestRenderer ui;
//   ui.Page().On("viewer.snapshot").Returns("aGk=");      // script a page function
//   auto& panel = ui.Render<ExportPanel>([](ExportPanel& p) { p.Name = "Vase"; });
//   ui.ByTestId("export").Click();                        // raises the event and settles
//   EXPECT_EQ(ui.ById("status").Text(), "Exported");
//   EXPECT_EQ(ui.Page().LastCall("viewer.snapshot")->Args[0], 512);
#include "platform/PageHub.h"
#include "platform/Ui.h"
#include "support/FakePage.h"
#include "support/HtmlTree.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelmora::Testing {

class TestRenderer;

// Where and how a mouse, pointer or wheel event happens.
struct MouseOptions {
    double X = 0, Y = 0;  // client, page and offset position alike
    int Button = 0;       // 0 main, 1 middle, 2 secondary
    int Buttons = 0;      // the buttons held during the event
    int Detail = 1;       // the click count
    bool Ctrl = false, Shift = false, Alt = false, Meta = false;
};

struct PointerOptions : MouseOptions {
    int PointerId = 1;
    std::string PointerType = "mouse";
    bool IsPrimary = true;
    double Pressure = 0.5;
};

struct KeyOptions {
    std::string Code;  // empty: derived from the key for letters and digits
    bool Ctrl = false, Shift = false, Alt = false, Meta = false;
    bool Repeat = false;
};

// An element found in the tree as it was rendered when it was found: after an event, find it
// again to read the new render. Raising an event on it settles the renderer before returning.
class Element {
public:
    Element(TestRenderer& owner, std::shared_ptr<const HtmlNode> document, const HtmlNode* node)
        : owner_(&owner), document_(std::move(document)), node_(node) {}

    const HtmlNode& Node() const { return *node_; }
    const std::string& Tag() const { return node_->Tag; }
    std::string Text() const { return node_->TextContent(); }
    // The attribute's value, or nothing when the element does not carry it.
    std::optional<std::string> Attribute(std::string_view name) const;
    bool HasAttribute(std::string_view name) const { return node_->HasAttribute(name); }
    std::string Id() const { return Attribute("id").value_or(""); }
    bool HasClass(std::string_view name) const;
    bool Disabled() const { return node_->HasAttribute("disabled"); }
    bool Checked() const { return node_->HasAttribute("checked"); }
    // A field's value as the page shows it: an input's value attribute, a text area's text,
    // a select's selected option (its value, or its text when it has none).
    std::string Value() const;
    // Whether the element would take the event: it has a handler for it, here or on an ancestor.
    bool Handles(std::string_view event) const;

    // Finders below this element.
    std::optional<Element> FindById(std::string_view id) const;
    std::optional<Element> FindByTestId(std::string_view testId) const;
    Element ById(std::string_view id) const;          // throws when there is none
    Element ByTestId(std::string_view testId) const;  // throws when there is none
    std::vector<Element> AllByTestId(std::string_view testId) const;
    std::vector<Element> AllByTag(std::string_view tag) const;
    std::vector<Element> All(const std::function<bool(const HtmlNode&)>& match) const;
    std::vector<Element> ChildElements() const;

    // Events as the page sends them: to this element's handler and then up through its
    // ancestors, until an element that stops the event's propagation. Each settles the renderer.
    void Click(const MouseOptions& o = {});
    void DoubleClick(const MouseOptions& o = {});
    void ContextMenu(const MouseOptions& o = {});
    void Mouse(std::string_view event, const MouseOptions& o = {});  // mousedown, mousemove, mouseup
    void Pointer(std::string_view event, const PointerOptions& o = {});  // pointerdown, pointermove, ...
    void Wheel(double deltaY, double deltaX = 0, const MouseOptions& o = {});
    void KeyDown(std::string_view key, const KeyOptions& o = {});
    // A field's new text, sent with "change" or "input"; a check box's new state, sent with "change".
    void Change(std::string_view value);
    void Input(std::string_view value);
    void Check(bool checked = true);
    // Any event with arguments given as the page's JSON.
    void Raise(std::string_view event, const Platform::Json& args);

private:
    TestRenderer* owner_;
    std::shared_ptr<const HtmlNode> document_;  // keeps node_ alive
    const HtmlNode* node_;
};

class TestRenderer {
public:
    TestRenderer();
    ~TestRenderer();
    TestRenderer(const TestRenderer&) = delete;
    TestRenderer& operator=(const TestRenderer&) = delete;

    Platform::Dispatcher& GetDispatcher() { return dispatcher_; }
    Platform::ManualClock& Clock() { return *clock_; }
    Platform::ServiceProvider& Services() { return services_; }
    Platform::ScriptBridge& Bridge() { return *bridge_; }
    Platform::Renderer& GetRenderer() { return renderer_; }
    FakePage& Page() { return page_; }
    // Errors that escaped handlers, tasks and renders.
    const std::vector<Platform::ErrorInfo>& Errors() const { return errors_; }

    template <class T>
    void AddService(std::shared_ptr<T> service) {
        services_.Add(std::move(service));
    }

    // Makes T the root (its parameters set by setParameters) and settles.
    template <class T, class F = std::nullptr_t>
    T& Render(F setParameters = nullptr) {
        T* root = nullptr;
        OnUi([&] { root = &renderer_.template SetRoot<T>(std::move(setParameters)); });
        return *root;
    }

    // Runs fn on the interface thread, then settles.
    void OnUi(std::function<void()> fn);
    // Runs every queued handler and lets the page apply every render, until nothing is left.
    void Settle();
    // The page stops applying renders (as a busy page does) until ApplyRenders: events raised
    // meanwhile on elements found before come from the tree the page still shows.
    void HoldRenders() { holdRenders_ = true; }
    void ApplyRenders();
    // Moves the test clock on (delays and delayed page answers come due), then settles.
    void Advance(std::chrono::milliseconds d);
    // Settles until pred holds, waiting for worker threads up to the timeout; returns pred().
    bool SettleUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

    // The composed HTML of the whole tree, and its parse.
    std::string Html() const { return renderer_.ComposedHtml(); }
    std::shared_ptr<const HtmlNode> Document();
    Element Root();
    std::optional<Element> FindById(std::string_view id) { return Root().FindById(id); }
    std::optional<Element> FindByTestId(std::string_view testId) { return Root().FindByTestId(testId); }
    Element ById(std::string_view id) { return Root().ById(id); }
    Element ByTestId(std::string_view testId) { return Root().ByTestId(testId); }
    std::vector<Element> AllByTestId(std::string_view testId) { return Root().AllByTestId(testId); }

    // Sends one page event to a handler ("12.3") and settles.
    void SendEvent(std::string_view handler, std::string_view event, const Platform::Json& args);
    // The page calls a method of an object reference (its JSON as the program sent it) and
    // gets the answer message ({"ok":..., "v":...} or {"ok":false, "e":{...}}).
    Platform::Json InvokeMethod(const Platform::Json& reference, std::string_view method, const Platform::Json& args);

    // The page goes away (pending calls fail) and comes back (it gets the whole tree again).
    void DisconnectPage();
    void ConnectPage();

private:
    void Deliver(std::string text);

    std::shared_ptr<Platform::ManualClock> clock_;
    Platform::Dispatcher dispatcher_;
    Platform::ServiceProvider services_;
    std::shared_ptr<Platform::ScriptBridge> bridge_;
    Platform::Renderer renderer_;
    Platform::PageHub hub_;
    FakePage page_;
    std::vector<Platform::ErrorInfo> errors_;
    std::uint64_t eventSeq_ = 0;
    bool holdRenders_ = false;
    std::uint64_t nextInvoke_ = 1;
    std::shared_ptr<const HtmlNode> document_;
    std::string documentHtml_;
};

}  // namespace Kelmora::Testing
