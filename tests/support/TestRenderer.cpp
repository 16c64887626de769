/*
 * Drives a component tree the way a browser page would, but in one process and under the test's
 * control. Finders search a parsed snapshot of the composed HTML. An event raised on a found
 * element reads handler ids from that snapshot's data-ke- attributes and queues one message per
 * handler for the hub. Settle then alternates between running the dispatcher and acknowledging the
 * fake page's render batches until neither has anything left. Elements share ownership of their
 * snapshot, so they stay usable after a later render but keep showing the old state.
 */
#include "support/TestRenderer.h"

#include <stdexcept>

namespace Kelmora::Testing {

using Platform::Json;

namespace {
bool IsFormField(const HtmlNode& n) {
    return n.Tag == "input" || n.Tag == "select" || n.Tag == "textarea" || n.Tag == "button";
}

// As the page: a disabled control, or a field inside a disabled fieldset, sends nothing.
bool IsDisabled(const HtmlNode& n) {
    bool control = IsFormField(n) || n.Tag == "fieldset" || n.Tag == "option" || n.Tag == "optgroup";
    if (control && n.HasAttribute("disabled")) return true;
    // Only form fields inherit the disabled state of a fieldset: a span with a click handler
    // inside a disabled fieldset still takes the click.
    if (!IsFormField(n)) return false;
    for (const HtmlNode* p = n.Parent; p; p = p->Parent)
        if (p->Tag == "fieldset" && p->HasAttribute("disabled")) return true;
    return false;
}

// Depth first in document order. The starting node is not tested, and the search goes on below a
// match, so nested matches are found too. The pointers are valid only as long as the tree is.
void Collect(const HtmlNode& n, const std::function<bool(const HtmlNode&)>& match, std::vector<const HtmlNode*>& out) {
    for (const auto& c : n.Children) {
        if (!c->IsElement()) continue;
        if (match(*c)) out.push_back(c.get());
        Collect(*c, match, out);
    }
}

// Same order as Collect but stops at the first match, so of two elements with the same id the
// earlier one wins.
const HtmlNode* First(const HtmlNode& n, const std::function<bool(const HtmlNode&)>& match) {
    for (const auto& c : n.Children) {
        if (!c->IsElement()) continue;
        if (match(*c)) return c.get();
        if (const HtmlNode* f = First(*c, match)) return f;
    }
    return nullptr;
}

auto WithAttribute(std::string_view name, std::string_view value) {
    // The predicate owns copies of both strings, so it does not depend on the caller's views
    // staying alive.
    return [name = std::string(name), value = std::string(value)](const HtmlNode& n) {
        const std::string* v = n.Attribute(name);
        return v && *v == value;
    };
}

Json MouseJson(std::string_view type, const MouseOptions& o) {
    return {{"type", type},          {"clientX", o.X},     {"clientY", o.Y},       {"offsetX", o.X},
            {"offsetY", o.Y},        {"pageX", o.X},       {"pageY", o.Y},         {"screenX", o.X},
            {"screenY", o.Y},        {"movementX", 0},     {"movementY", 0},       {"button", o.Button},
            {"buttons", o.Buttons},  {"detail", o.Detail}, {"ctrlKey", o.Ctrl},    {"shiftKey", o.Shift},
            {"altKey", o.Alt},       {"metaKey", o.Meta}};
}

// Both "a" and "A" give "KeyA" (97 - 32 = 65, the code of 'A') and "7" gives "Digit7". Longer
// names such as "Enter", and other single characters, come back unchanged.
std::string CodeOf(std::string_view key) {
    if (key.size() == 1) {
        char c = key[0];
        if (c >= 'a' && c <= 'z') return std::string("Key") + static_cast<char>(c - 32);
        if (c >= 'A' && c <= 'Z') return std::string("Key") + c;
        if (c >= '0' && c <= '9') return std::string("Digit") + c;
        if (c == ' ') return "Space";
    }
    return std::string(key);
}
}  // namespace

// ---- Element

std::optional<std::string> Element::Attribute(std::string_view name) const {
    if (const std::string* v = node_->Attribute(name)) return *v;
    return std::nullopt;
}

bool Element::HasClass(std::string_view name) const {
    const std::string* cls = node_->Attribute("class");
    if (!cls || name.empty()) return false;
    std::string_view s = *cls;
    // Compares whole names: "btn" matches in "btn wide" but not in "btn-wide". For the last name
    // end is npos, and substr then takes all that remains.
    while (!s.empty()) {
        std::size_t start = s.find_first_not_of(" \t\n\r\f");
        if (start == std::string_view::npos) break;
        s.remove_prefix(start);
        std::size_t end = s.find_first_of(" \t\n\r\f");
        if (s.substr(0, end) == name) return true;
        if (end == std::string_view::npos) break;
        s.remove_prefix(end);
    }
    return false;
}

std::string Element::Value() const {
    if (node_->Tag == "textarea") return node_->TextContent();
    if (node_->Tag == "select") {
        std::vector<const HtmlNode*> options;
        Collect(*node_, [](const HtmlNode& n) { return n.Tag == "option"; }, options);
        // Without a selected attribute the first option counts; with several, the last one does. A
        // select with no options reads as empty.
        const HtmlNode* chosen = options.empty() ? nullptr : options.front();
        for (const HtmlNode* o : options)
            if (o->HasAttribute("selected")) chosen = o;
        if (!chosen) return {};
        if (const std::string* v = chosen->Attribute("value")) return *v;
        return chosen->TextContent();
    }
    return Attribute("value").value_or("");
}

bool Element::Handles(std::string_view event) const {
    std::string attr = "data-ke-" + std::string(event);
    // The same walk as in Raise. The "-sp" mark is looked at after the element's own handler, so
    // an element that stops propagation can still handle the event itself, and the mark counts on
    // a disabled element too.
    for (const HtmlNode* n = node_; n && n->IsElement(); n = n->Parent) {
        if (n->HasAttribute(attr) && !IsDisabled(*n)) return true;
        if (n->HasAttribute(attr + "-sp")) break;
    }
    return false;
}

std::optional<Element> Element::FindById(std::string_view id) const {
    if (const HtmlNode* n = First(*node_, WithAttribute("id", id))) return Element(*owner_, document_, n);
    return std::nullopt;
}

std::optional<Element> Element::FindByTestId(std::string_view testId) const {
    if (const HtmlNode* n = First(*node_, WithAttribute("data-testid", testId))) return Element(*owner_, document_, n);
    return std::nullopt;
}

Element Element::ById(std::string_view id) const {
    if (auto e = FindById(id)) return *e;
    // The HTML in the message is composed at the time of the throw, so it can be newer than the
    // snapshot that was searched.
    throw std::runtime_error("No element with id \"" + std::string(id) + "\" in: " + owner_->Html());
}

Element Element::ByTestId(std::string_view testId) const {
    if (auto e = FindByTestId(testId)) return *e;
    throw std::runtime_error("No element with data-testid \"" + std::string(testId) + "\" in: " + owner_->Html());
}

std::vector<Element> Element::All(const std::function<bool(const HtmlNode&)>& match) const {
    std::vector<const HtmlNode*> nodes;
    Collect(*node_, match, nodes);
    std::vector<Element> out;
    out.reserve(nodes.size());
    for (const HtmlNode* n : nodes) out.emplace_back(*owner_, document_, n);
    return out;
}

std::vector<Element> Element::AllByTestId(std::string_view testId) const { return All(WithAttribute("data-testid", testId)); }

std::vector<Element> Element::AllByTag(std::string_view tag) const {
    return All([tag = std::string(tag)](const HtmlNode& n) { return n.Tag == tag; });
}

std::vector<Element> Element::ChildElements() const {
    std::vector<Element> out;
    for (const auto& c : node_->Children)
        if (c->IsElement()) out.emplace_back(*owner_, document_, c.get());
    return out;
}

void Element::Raise(std::string_view event, const Json& args) {
    // Bubbling as the page does it: every handler from here up, until one stops propagation.
    std::string attr = "data-ke-" + std::string(event);
    // The ids are all gathered from this element's snapshot and queued before anything runs, so a
    // render caused by the first handler cannot change which ancestors get the event.
    std::vector<std::string> handlers;
    for (const HtmlNode* n = node_; n && n->IsElement(); n = n->Parent) {
        const std::string* h = n->Attribute(attr);
        if (h && !IsDisabled(*n)) handlers.push_back(*h);
        if (n->HasAttribute(attr + "-sp")) break;
    }
    for (const auto& h : handlers) owner_->SendEvent(h, event, args);
    owner_->Settle();
}

void Element::Click(const MouseOptions& o) { Raise("click", MouseJson("click", o)); }
void Element::DoubleClick(const MouseOptions& o) {
    MouseOptions d = o;
    // Overrides any click count the caller set.
    d.Detail = 2;
    Raise("dblclick", MouseJson("dblclick", d));
}
void Element::ContextMenu(const MouseOptions& o) {
    MouseOptions d = o;
    d.Button = 2;
    Raise("contextmenu", MouseJson("contextmenu", d));
}
void Element::Mouse(std::string_view event, const MouseOptions& o) { Raise(event, MouseJson(event, o)); }

void Element::Pointer(std::string_view event, const PointerOptions& o) {
    Json a = MouseJson(event, o);
    a["pointerId"] = o.PointerId;
    a["width"] = 1;
    a["height"] = 1;
    a["pressure"] = o.Pressure;
    a["tiltX"] = 0;
    a["tiltY"] = 0;
    a["pointerType"] = o.PointerType;
    a["isPrimary"] = o.IsPrimary;
    Raise(event, a);
}

void Element::Wheel(double deltaY, double deltaX, const MouseOptions& o) {
    Json a = MouseJson("wheel", o);
    a["deltaX"] = deltaX;
    a["deltaY"] = deltaY;
    a["deltaZ"] = 0;
    a["deltaMode"] = 0;
    Raise("wheel", a);
}

void Element::KeyDown(std::string_view key, const KeyOptions& o) {
    Raise("keydown", {{"type", "keydown"}, {"key", key}, {"code", o.Code.empty() ? CodeOf(key) : o.Code}, {"location", 0},
                      {"repeat", o.Repeat}, {"ctrlKey", o.Ctrl}, {"shiftKey", o.Shift}, {"altKey", o.Alt}, {"metaKey", o.Meta}});
}

// Only sends the message. The found node is not altered, so Value() on this element still gives
// the old value.
void Element::Change(std::string_view value) { Raise("change", {{"type", "change"}, {"value", value}}); }
// The value goes out as a JSON boolean, not as text.
void Element::Check(bool checked) { Raise("change", {{"type", "change"}, {"value", checked}}); }
void Element::Input(std::string_view value) { Raise("input", {{"type", "input"}, {"value", value}}); }

// ---- TestRenderer

TestRenderer::TestRenderer()
    : clock_(std::make_shared<Platform::ManualClock>()), dispatcher_(clock_),
      bridge_(std::make_shared<Platform::ScriptBridge>(dispatcher_)), renderer_(dispatcher_, services_), hub_(renderer_, *bridge_),
      page_(dispatcher_, [this](std::string text) { Deliver(std::move(text)); }) {
    services_.Add(bridge_);
    // Set before ConnectPage, which already runs dispatcher work, so that errors from connecting
    // are recorded as well.
    dispatcher_.SetErrorHook([this](const Platform::ErrorInfo& e) { errors_.push_back(e); });
    ConnectPage();
}

TestRenderer::~TestRenderer() {
    // Disposal comes first, so that work it queues is run here while the members are still alive.
    renderer_.DisposeRoot();
    dispatcher_.RunPending();
}

void TestRenderer::Deliver(std::string text) { hub_.OnMessage(text); }

void TestRenderer::OnUi(std::function<void()> fn) {
    // Settle runs fn before this returns, which is why Render can let its lambda capture locals by
    // reference.
    dispatcher_.Post(std::move(fn));
    Settle();
}

void TestRenderer::Settle() {
    // An acknowledgement may queue new work, so the loop ends only after a round that ran nothing
    // and took no batch: an event that renders once needs at least two rounds. While renders are
    // held, batches stay with the page unacknowledged and only the queue decides. The cap turns an
    // endless loop into a failure.
    for (int round = 0; round < 10000; ++round) {
        std::size_t ran = dispatcher_.RunPending();
        auto batches = holdRenders_ ? std::vector<std::uint64_t>{} : page_.TakeRenderBatches();
        for (auto b : batches) hub_.OnMessage(Json{{"t", "ack"}, {"b", b}}.dump());
        if (ran == 0 && batches.empty()) return;
    }
    throw std::runtime_error("The renderer did not settle: something renders or posts without end.");
}

void TestRenderer::ApplyRenders() {
    holdRenders_ = false;
    Settle();
}

void TestRenderer::Advance(std::chrono::milliseconds d) {
    // Work already queued runs first, so a delay it starts is counted from the time before the
    // move.
    Settle();
    dispatcher_.Post([this, d] { clock_->Advance(d); });
    Settle();
}

bool TestRenderer::SettleUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    // Real time, not the test clock, because worker threads do not follow the manual one. The
    // condition is checked before the deadline, so it is tested at least once even with a zero
    // timeout.
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Settle();
        if (pred()) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        // Waits in short slices, since the next Settle is what acknowledges renders that arrive
        // meanwhile.
        dispatcher_.RunUntil([&] { return pred(); }, std::chrono::milliseconds(10));
    }
}

std::shared_ptr<const HtmlNode> TestRenderer::Document() {
    std::string html = Html();
    // Parses again only when the HTML has changed. The old tree is replaced, not modified, so
    // elements found earlier keep theirs. The HTML comes from the renderer, so a search made while
    // renders are held does not show the page's older tree.
    if (!document_ || html != documentHtml_) {
        document_ = ParseHtml(html);
        documentHtml_ = std::move(html);
    }
    return document_;
}

Element TestRenderer::Root() {
    auto doc = Document();
    // Read before doc is moved from. This is the document node, which has no tag, so an event
    // raised on it finds no handler.
    const HtmlNode* node = doc.get();
    return Element(*this, std::move(doc), node);
}

void TestRenderer::SendEvent(std::string_view handler, std::string_view event, const Json& args) {
    Json msg = {{"t", "ev"}, {"s", ++eventSeq_}, {"h", handler}, {"n", event}, {"a", args}};
    // Only queues the message; it is handled when the dispatcher next runs. The text is built now,
    // so args need not outlive the call.
    dispatcher_.Post([this, text = msg.dump()] { hub_.OnMessage(text); });
}

Json TestRenderer::InvokeMethod(const Json& reference, std::string_view method, const Json& args) {
    std::uint64_t id = nextInvoke_++;
    Json msg = {{"t", "invoke"}, {"id", id}, {"ref", reference.value("__kelObj", std::string())}, {"m", method}, {"a", args}};
    // Drops answers left from earlier calls, so a late answer to one of those is lost once another
    // call is made.
    page_.TakeReturns();
    OnUi([this, text = msg.dump()] { hub_.OnMessage(text); });
    // Settling can bring answers to other calls too, so the id picks out this one.
    for (auto& r : page_.TakeReturns())
        if (r.value("id", std::uint64_t{0}) == id) return r;
    return nullptr;  // still running: it waits for something the test has not given yet
}

void TestRenderer::DisconnectPage() {
    // The fake page object itself lives on, and ConnectPage hands the same one back to the hub.
    OnUi([this] { hub_.OnDisconnected(); });
}

void TestRenderer::ConnectPage() {
    // Both steps share one posted function, so no other queued work runs between attaching the
    // page and its ready message.
    OnUi([this] {
        hub_.OnConnected(&page_);
        hub_.OnMessage(R"({"t":"ready"})");
    });
}

}  // namespace Kelmora::Testing
