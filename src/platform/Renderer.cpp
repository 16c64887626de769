/*
 * Runs the component tree on the server side of a page: it keeps a state for each component,
 * renders queued ones to HTML and sends the results in numbered batches. A change request queues a
 * component, a posted flush renders until the queue is empty, and each render starts the lifecycle
 * of new or changed children, which queues them in turn. When the page reports a batch as applied,
 * old handler tables are pruned and after-render hooks run. Events come back with a handler id,
 * which is looked up in the table the page was showing.
 */
#include "platform/Renderer.h"
#include "platform/ScriptBridge.h"

#include <algorithm>
#include <charconv>
#include <unordered_set>

namespace Kelmora::Platform {

namespace detail {
// Returns a reference so that a caller can swap in its own sink and restore the previous one
// afterwards, as AddComponent does around a parameter setter.
ParameterSink*& CurrentParameterSink() {
    thread_local ParameterSink* sink = nullptr;
    return sink;
}

namespace {
// Catches whatever the task throws, so that done is set and onDone runs on success and failure
// alike. The error is null on success. Only an exception from onDone itself reaches the completion
// handler of co_spawn.
Task<void> Tracked(Task<void> t, std::shared_ptr<bool> done, std::function<void(std::exception_ptr)> onDone) {
    std::exception_ptr error;
    try {
        co_await std::move(t);
    } catch (...) {
        error = std::current_exception();
    }
    *done = true;
    if (onDone) onDone(error);
}
} // namespace

// Starts the task on the dispatcher's context. The shared flag tells whether it had already
// finished when co_spawn returned; if not, onSuspended runs once, which lets the caller show an
// interim state. A task that finished by then runs onDone only.
void StartTask(Dispatcher& d, Task<void> t, std::function<void()> onSuspended, std::function<void(std::exception_ptr)> onDone) {
    auto done = std::make_shared<bool>(false);
    asio::co_spawn(d.Context(), Tracked(std::move(t), done, std::move(onDone)), [&d](std::exception_ptr e) {
        if (e) d.ReportError(e, "a task");
    });
    if (!*done && onSuspended) onSuspended();
}
} // namespace detail

// ---- Component

Component::Component() : alive_(std::make_shared<int>(0)), aliveWeak_(alive_) {}
Component::~Component() = default;

// Does nothing before attachment and after disposal, since Dispose clears state_. Task callbacks
// that outlive the component's place in the tree rely on this.
void Component::StateHasChanged() {
    if (state_ && renderer_) renderer_->QueueRender(*state_);
}

Dispatcher& Component::GetDispatcher() const {
    if (!renderer_) throw std::logic_error("The component is not attached to a renderer.");
    return renderer_->GetDispatcher();
}

const ServiceProvider& Component::Services() const {
    if (!renderer_) throw std::logic_error("The component is not attached to a renderer.");
    return renderer_->Services();
}

// Throws like Services() when the component is not attached.
ScriptBridge& Component::Js() const { return Services().Get<ScriptBridge>(); }

// ---- Renderer

Renderer::Renderer(Dispatcher& dispatcher, ServiceProvider& services) : dispatcher_(dispatcher), services_(services) {}

Renderer::~Renderer() { DisposeRoot(); }

Component* Renderer::Root() const {
    auto it = states_.find(rootId_);
    return it == states_.end() ? nullptr : it->second->Comp.get();
}

const ComponentState* Renderer::State(std::uint64_t id) const {
    auto it = states_.find(id);
    return it == states_.end() ? nullptr : it->second.get();
}

// Registers the component and links it to this renderer. The map owns the state through a
// unique_ptr, so the raw pointer stays valid until Dispose erases the entry. The state is not
// added to parent->Children here; Render does that once the parent's render has succeeded.
ComponentState* Renderer::CreateState(std::shared_ptr<Component> comp, ComponentState* parent, bool svgHost) {
    auto s = std::make_unique<ComponentState>();
    s->Id = nextId_++;
    s->Comp = std::move(comp);
    s->Parent = parent;
    // The root has depth 0, its children 1, their children 2.
    s->Depth = parent ? parent->Depth + 1 : 0;
    s->SvgHost = svgHost;
    s->Comp->renderer_ = this;
    s->Comp->state_ = s.get();
    s->Comp->id_ = s->Id;
    ComponentState* raw = s.get();
    states_.emplace(raw->Id, std::move(s));
    return raw;
}

void Renderer::DisposeRoot() {
    auto it = states_.find(rootId_);
    if (it != states_.end()) Dispose(it->second.get());
    rootId_ = 0;
}

// Disposes a component before its descendants. The parent's Children map is not touched, so a
// caller that is not dropping the whole parent must have taken the entry out already.
void Renderer::Dispose(ComponentState* s) {
    // Keeps the component alive after its state is erased below.
    auto comp = s->Comp;
    try {
        // state_ is still set here, so this call may queue a render; the queue entry is removed
        // further down.
        comp->Dispose();
    } catch (...) {
        dispatcher_.ReportError(std::current_exception(), "Dispose");
    }
    comp->disposed_ = true;
    comp->state_ = nullptr;
    comp->alive_.reset();
    auto children = std::move(s->Children);
    for (auto& [slot, child] : children) Dispose(child);
    queue_.erase({s->Depth, s->Id});
    // Must come last, because it destroys s.
    states_.erase(s->Id);
}

// A new component gets its initialization hooks and then the parameter hooks; an existing one gets
// only the parameter hooks. A failing initialization is reported and does not stop the parameter
// hooks from running.
void Renderer::StartLifecycle(ComponentState& s, bool first) {
    // Holds the component through hooks and callbacks that may run after it was disposed.
    std::shared_ptr<Component> c = s.Comp;
    if (!first) {
        ContinueParametersSet(c);
        return;
    }
    try {
        c->OnInitialized();
    } catch (...) {
        dispatcher_.ReportError(std::current_exception(), "OnInitialized");
    }
    if (c->IsDisposed()) return;
    Task<void> init;
    try {
        init = c->OnInitializedAsync();
    } catch (...) {
        dispatcher_.ReportError(std::current_exception(), "OnInitializedAsync");
        ContinueParametersSet(c);
        return;
    }
    // If initialization suspends, the component is rendered at once in its interim state, and the
    // parameter hooks wait until the task ends.
    detail::StartTask(
        dispatcher_, std::move(init), [c] { c->StateHasChanged(); },
        [this, c](std::exception_ptr e) {
            if (e) dispatcher_.ReportError(e, "OnInitializedAsync");
            if (!c->IsDisposed()) ContinueParametersSet(c);
        });
}

// Unless the component is disposed, every path ends in StateHasChanged. That is what queues the
// first render of a new child, so an error in a hook must not skip it.
void Renderer::ContinueParametersSet(std::shared_ptr<Component> c) {
    try {
        c->OnParametersSet();
    } catch (...) {
        ReportRenderError(c->ComponentId(), "OnParametersSet");
    }
    if (c->IsDisposed()) return;
    Task<void> task;
    try {
        task = c->OnParametersSetAsync();
    } catch (...) {
        ReportRenderError(c->ComponentId(), "OnParametersSetAsync");
        c->StateHasChanged();
        return;
    }
    detail::StartTask(
        dispatcher_, std::move(task), [c] { c->StateHasChanged(); },
        [this, c](std::exception_ptr e) {
            if (e) dispatcher_.ReportError(e, "OnParametersSetAsync");
            c->StateHasChanged();
        });
}

// A component already queued is not asked again. ShouldRender is consulted only after a first
// successful render, and if it throws, the render goes ahead.
void Renderer::QueueRender(ComponentState& s) {
    if (s.Queued) return;
    if (s.Rendered) {
        bool should = true;
        try {
            should = s.Comp->ShouldRender();
        } catch (...) {
            ReportRenderError(s.Id, "ShouldRender");
        }
        if (!should) return;
    }
    s.Queued = true;
    // Dispose removes the entry by this same pair, so Depth and Id must not change while queued.
    // With depth first, an ordered set hands out parents before their children.
    queue_.insert({s.Depth, s.Id});
    EnsureFlush();
}

// Many requests share one posted flush. During a flush nothing is posted, because its loop picks
// up new entries itself.
void Renderer::EnsureFlush() {
    if (flushPosted_ || flushing_) return;
    flushPosted_ = true;
    asio::post(dispatcher_.Context(), [this] { Flush(); });
}

void Renderer::Flush() {
    flushPosted_ = false;
    if (flushing_) return;
    flushing_ = true;
    while (!queue_.empty()) {
        auto [depth, id] = *queue_.begin();
        queue_.erase(queue_.begin());
        auto it = states_.find(id);
        // The component was disposed after it was queued.
        if (it == states_.end()) continue;
        ComponentState& s = *it->second;
        // Cleared before rendering, so that a request made during the render queues the component
        // again.
        s.Queued = false;
        Render(s);
    }
    flushing_ = false;
    reportedInFlush_.clear();
    if (rootChanged_ && PageReady()) {
        SendFull();
        return;
    }
    // An empty batch is still sent when an event awaits its acknowledgement: with lastEventSeq_ 7
    // and lastAckSent_ 5, a message without components carries ack 7.
    if (batch_.empty() && lastEventSeq_ <= lastAckSent_) return;
    // While the sink is behind, the ids stay in batch_ and OnPageCaughtUp starts the flush that
    // sends them. The HTML is read only at sending, so intermediate renders are skipped.
    if (sink_ && ready_ && sink_->Backlogged()) return CompactBatch();
    SendBatch();
}

// Keeps the first occurrence of each id, so that a long backlog cannot grow batch_ with repeats:
// 3, 5, 3 becomes 3, 5. Short lists are left to SendBatch, which removes repeats anyway.
void Renderer::CompactBatch() {
    if (batch_.size() < 64) return;
    std::unordered_set<std::uint64_t> seen;
    std::erase_if(batch_, [&](std::uint64_t id) { return !seen.insert(id).second; });
}

void Renderer::OnPageCaughtUp() {
    if (PageReady() && (!batch_.empty() || lastEventSeq_ > lastAckSent_)) EnsureFlush();
}

// The builder takes reused children out of s.Children as it goes. What is left there after a
// successful render was not rendered again and is disposed.
void Renderer::Render(ComponentState& s) {
    RenderTreeBuilder b(*this, s, s.SvgHost);
    try {
        s.Comp->BuildRenderTree(b);
        b.Finish();
    } catch (...) {
        // Keep the last good render; give back the children this render took, drop those it made.
        for (auto& c : b.Children()) {
            if (c.IsNew) Dispose(c.State);
            else s.Children.emplace(c.Slot, c.State);
        }
        ReportRenderError(s.Id, "BuildRenderTree");
        return;
    }
    // Must run before the new table is assigned, as it moves the old one into Retired.
    RetireHandlers(s);
    s.Handlers = std::move(b.Handlers());
    // Zero marks a table that has not been sent; SendBatch or SendFull sets the number.
    s.HandlersBatch = 0;
    auto left = std::move(s.Children);
    s.Children.clear();
    for (auto& c : b.Children()) s.Children.emplace(c.Slot, c.State);
    for (auto& [slot, child] : left) Dispose(child);
    s.Html = b.TakeHtml();
    s.Rendered = true;
    batch_.push_back(s.Id);
    // The lifecycle hooks started below can dispose this component and destroy s, so the loop
    // checks by a copied id.
    std::uint64_t id = s.Id;
    auto children = std::move(b.Children());
    for (auto& c : children) {
        if (states_.find(id) == states_.end()) return;
        if (c.IsNew) StartLifecycle(*c.State, true);
        else if (c.Changed) StartLifecycle(*c.State, false);
    }
}

void Renderer::SendBatch() {
    std::vector<std::uint64_t> ids;
    ids.swap(batch_);
    // A component rendered twice in one batch is sent once, with its last HTML.
    std::vector<std::uint64_t> unique;
    unique.reserve(ids.size());
    std::unordered_set<std::uint64_t> seen;
    for (auto id : ids)
        if (seen.insert(id).second) unique.push_back(id);
    // Without a ready page the HTML simply stays in the states, and the full send delivers it
    // later.
    if (!PageReady()) {
        unsentAfterRender_.insert(unsentAfterRender_.end(), unique.begin(), unique.end());
        return;
    }
    std::uint64_t b = nextBatch_++;
    auto msg = std::make_shared<std::string>();
    msg->reserve(64);
    *msg += "{\"t\":\"render\",\"b\":";
    *msg += std::to_string(b);
    *msg += ",\"ack\":";
    *msg += std::to_string(lastEventSeq_);
    *msg += ",\"c\":[";
    bool first = true;
    for (auto id : unique) {
        auto it = states_.find(id);
        // Disposed since it was rendered.
        if (it == states_.end()) continue;
        if (!first) *msg += ',';
        first = false;
        // Ties the current handler table to this batch, so that events can be matched to what the
        // page has applied.
        it->second->HandlersBatch = b;
        *msg += '[';
        *msg += std::to_string(id);
        *msg += ',';
        AppendJsonString(*msg, it->second->Html);
        *msg += it->second->SvgHost ? ",1]" : ",0]";
    }
    *msg += "]}";
    lastAckSent_ = lastEventSeq_;
    sentAfterRender_[b] = std::move(unique);
    sink_->SendText(std::move(msg));
}

// Nothing is sent until OnPageReady. The batch counter is not reset, so batch numbers stored with
// handler tables stay comparable across pages.
void Renderer::AttachPage(PageSink* sink) {
    sink_ = sink;
    ready_ = false;
    // Each page numbers its events from 1.
    lastEventSeq_ = 0;
    lastAckSent_ = 0;
}

void Renderer::DetachPage() {
    sink_ = nullptr;
    ready_ = false;
    // Renders the page never applied get their after-render once a page has them.
    for (auto& [b, ids] : sentAfterRender_) unsentAfterRender_.insert(unsentAfterRender_.end(), ids.begin(), ids.end());
    sentAfterRender_.clear();
}

// Lists a parent before its descendants.
void Renderer::CollectTree(ComponentState& s, std::vector<ComponentState*>& out) {
    out.push_back(&s);
    for (auto& [slot, child] : s.Children) CollectTree(*child, out);
}

void Renderer::OnPageReady() {
    if (!sink_) return;
    ready_ = true;
    // A new page gets the whole tree, with the renders still queued.
    rootChanged_ = true;
    // Flush renders what is queued and then sends the full tree, because rootChanged_ is set.
    if (!queue_.empty()) Flush();
    else SendFull();
}

void Renderer::SendFull() {
    rootChanged_ = false;
    for (auto id : batch_) unsentAfterRender_.push_back(id);
    auto it = states_.find(rootId_);
    std::vector<ComponentState*> tree;
    if (it != states_.end()) CollectTree(*it->second, tree);
    std::uint64_t b = nextBatch_++;
    auto msg = std::make_shared<std::string>();
    *msg += "{\"t\":\"render\",\"full\":true,\"root\":";
    *msg += std::to_string(rootId_);
    *msg += ",\"b\":";
    *msg += std::to_string(b);
    *msg += ",\"ack\":";
    *msg += std::to_string(lastEventSeq_);
    *msg += ",\"c\":[";
    bool first = true;
    for (auto* s : tree) {
        // A component with no render yet has no HTML; it follows in a later batch.
        if (!s->Rendered) continue;
        if (!first) *msg += ',';
        first = false;
        // The page builds its tree afresh from this batch: older tables are of no page.
        s->HandlersBatch = b;
        s->Retired.clear();
        *msg += '[';
        *msg += std::to_string(s->Id);
        *msg += ',';
        AppendJsonString(*msg, s->Html);
        *msg += s->SvgHost ? ",1]" : ",0]";
    }
    *msg += "]}";
    lastAckSent_ = lastEventSeq_;
    batch_.clear();
    unsentAfterRender_.clear();
    // The page starts afresh: every component gets a first after-render again, so that what it set up
    // in the page (viewer, key handling, references) is set up once more.
    std::vector<std::uint64_t> ids;
    for (auto* s : tree) {
        if (!s->Rendered) continue;
        s->AfterRenderCalled = false;
        ids.push_back(s->Id);
    }
    sentAfterRender_[b] = std::move(ids);
    sink_->SendText(std::move(msg));
}

// An acknowledgement covers all earlier batches too: with 3, 4 and 6 outstanding, batchId 5
// completes 3 and 4 and leaves 6.
void Renderer::OnBatchApplied(std::uint64_t batchId) {
    lastAppliedBatch_ = std::max(lastAppliedBatch_, batchId);
    std::vector<std::uint64_t> ids;
    while (!sentAfterRender_.empty() && sentAfterRender_.begin()->first <= batchId) {
        auto& v = sentAfterRender_.begin()->second;
        ids.insert(ids.end(), v.begin(), v.end());
        sentAfterRender_.erase(sentAfterRender_.begin());
    }
    for (auto id : ids)
        if (auto it = states_.find(id); it != states_.end()) PruneHandlers(*it->second);
    RunAfterRender(ids);
}

// Call only from a catch block, as it reads the current exception. Repeats are silenced per
// component and hook, and only during a flush.
void Renderer::ReportRenderError(std::uint64_t id, const char* where) {
    // The hook may render (it shows the error); the render that fails again in this flush keeps its
    // last good output quietly. The next flush (a real change) tries, and reports, once more.
    if (flushing_ && !reportedInFlush_.insert({id, where}).second) return;
    dispatcher_.ReportError(std::current_exception(), where);
}

void Renderer::RetireHandlers(ComponentState& s) {
    // A table that never reached the page is of no event.
    if (s.HandlersBatch == 0) return;
    s.Retired.push_back({s.HandlersBatch, std::move(s.Handlers)});
    // A page that stops applying renders must not make us keep every table.
    constexpr std::size_t kMaxRetired = 32;
    // The oldest table is at the front, so the 33rd entry pushes it out.
    if (s.Retired.size() > kMaxRetired) s.Retired.erase(s.Retired.begin());
}

// Once the current table is applied, no older one is needed. Otherwise, with retired batches 3, 5,
// 8 and 6 applied, 3 is dropped; 5 stays because the page still shows it, and 8 because it is yet
// to be applied.
void Renderer::PruneHandlers(ComponentState& s) const {
    if (s.HandlersBatch != 0 && s.HandlersBatch <= lastAppliedBatch_) {
        s.Retired.clear();
        return;
    }
    // Keep the newest table the page has applied and those it has not applied yet.
    std::size_t keepFrom = 0;
    for (std::size_t i = 0; i < s.Retired.size(); ++i)
        if (s.Retired[i].Batch <= lastAppliedBatch_) keepFrom = i;
    s.Retired.erase(s.Retired.begin(), s.Retired.begin() + static_cast<std::ptrdiff_t>(keepFrom));
}

// Searches from the newest table back: with the current table in batch 9, retired ones in 3 and 5,
// and 6 applied, the table of 5 is returned. Null means that no retired table matches, and the
// event is dropped.
const std::vector<detail::HandlerEntry>* Renderer::HandlersShownOnPage(const ComponentState& s) const {
    // The page acknowledges a batch before it sends events from the tree it built, and both come
    // over one ordered connection: an event was sent from the tree of the last acknowledged batch.
    if (s.HandlersBatch != 0 && s.HandlersBatch <= lastAppliedBatch_) return &s.Handlers;
    for (auto it = s.Retired.rbegin(); it != s.Retired.rend(); ++it)
        if (it->Batch <= lastAppliedBatch_) return &it->Handlers;
    // No page has shown an older table of this component than the current one.
    return s.Retired.empty() ? &s.Handlers : nullptr;
}

void Renderer::RunAfterRender(const std::vector<std::uint64_t>& ids) {
    std::vector<std::uint64_t> done;
    for (auto id : ids) {
        // An id can occur in several batches acknowledged together; its hooks run once.
        if (std::find(done.begin(), done.end(), id) != done.end()) continue;
        done.push_back(id);
        auto it = states_.find(id);
        if (it == states_.end()) continue;
        ComponentState& s = *it->second;
        bool first = !s.AfterRenderCalled;
        // Set before the hook, so that a hook that throws is not given first again.
        s.AfterRenderCalled = true;
        std::shared_ptr<Component> c = s.Comp;
        try {
            c->OnAfterRender(first);
        } catch (...) {
            dispatcher_.ReportError(std::current_exception(), "OnAfterRender");
        }
        if (c->IsDisposed()) continue;
        Task<void> t;
        try {
            t = c->OnAfterRenderAsync(first);
        } catch (...) {
            dispatcher_.ReportError(std::current_exception(), "OnAfterRenderAsync");
            continue;
        }
        // No render is requested when this task suspends or ends; a hook that changes state must
        // call StateHasChanged itself.
        detail::StartTask(dispatcher_, std::move(t), nullptr, [this, c](std::exception_ptr e) {
            if (e) dispatcher_.ReportError(e, "OnAfterRenderAsync");
        });
    }
}

namespace {
// Takes both by value: the coroutine keeps its own copies, so the handler may replace its table by
// a render and the caller's args may go away while it is suspended.
Task<void> RunHandler(std::function<Task<void>(const Json&)> fn, Json args) { co_await fn(args); }
} // namespace

// The handler id is the component id and the index in its table: "12.3" is entry 3 of component
// 12. An id that does not parse or no longer matches is dropped silently.
void Renderer::DispatchEvent(std::string_view handlerId, std::string_view eventName, const Json& args, std::uint64_t seq) {
    // Recorded before the checks, so that a dropped event is acknowledged as well; the flush
    // requested next sends the acknowledgement.
    lastEventSeq_ = std::max(lastEventSeq_, seq);
    EnsureFlush();
    auto dot = handlerId.find('.');
    if (dot == std::string_view::npos) return;
    std::uint64_t cid = 0, index = 0;
    auto r1 = std::from_chars(handlerId.data(), handlerId.data() + dot, cid);
    auto r2 = std::from_chars(handlerId.data() + dot + 1, handlerId.data() + handlerId.size(), index);
    if (r1.ec != std::errc() || r2.ec != std::errc() || r2.ptr != handlerId.data() + handlerId.size()) return;
    auto it = states_.find(cid);
    if (it == states_.end()) return;
    ComponentState& s = *it->second;
    const std::vector<detail::HandlerEntry>* table = HandlersShownOnPage(s);
    if (!table || index >= table->size()) return;
    const detail::HandlerEntry& h = (*table)[index];
    // The name must match too, which stops an index from reaching a handler for a different event.
    if (h.Event != eventName || h.Disabled) return;
    std::shared_ptr<Component> owner = s.Comp;
    Task<void> task = RunHandler(h.Fn, args);
    detail::StartTask(
        dispatcher_, std::move(task), [owner] { owner->StateHasChanged(); },
        [this, owner](std::exception_ptr e) {
            if (e) {
                try {
                    std::rethrow_exception(e);
                } catch (const OperationCanceled&) {
                } catch (...) {
                    dispatcher_.ReportError(e, "an event handler");
                }
            }
            owner->StateHasChanged();
        });
}

// Copies the HTML up to the end of each child host's start tag, inserts the child's own composed
// HTML there, and goes on with the rest. An id with no state leaves its host empty.
void Renderer::Compose(const ComponentState& s, std::string& out) const {
    const std::string& h = s.Html;
    std::size_t pos = 0;
    for (;;) {
        std::size_t at = h.find(" data-kc=\"", pos);
        if (at == std::string::npos) break;
        // 10 is the length of the marker searched for, including the leading space and the opening
        // quote.
        std::size_t idStart = at + 10;
        std::size_t idEnd = h.find('"', idStart);
        std::size_t close = h.find('>', idEnd);
        out.append(h, pos, close + 1 - pos);
        std::uint64_t id = 0;
        std::from_chars(h.data() + idStart, h.data() + idEnd, id);
        if (auto* c = State(id)) Compose(*c, out);
        pos = close + 1;
    }
    out.append(h, pos, std::string::npos);
}

// Joins the stored HTML without rendering anything; empty when there is no root.
std::string Renderer::ComposedHtml() const {
    std::string out;
    if (auto* r = State(rootId_)) Compose(*r, out);
    return out;
}

} // namespace Kelmora::Platform
