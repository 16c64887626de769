#pragma once
// Renders changed components to HTML and sends them to the page in batches; routes the page's
// events to their handlers; calls after-render once the page has applied a batch.
#include "platform/CallAttachments.h"
#include "platform/Component.h"
#include "platform/RenderTreeBuilder.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace Kelmora::Platform {

// Where the renderer and the script bridge send their messages (the page's connection, or a fake in tests).
class PageSink {
public:
    virtual ~PageSink() = default;
    virtual void SendText(std::shared_ptr<const std::string> message) = 0;
    // A sink that takes binary frames gets large call arrays as frames after the call's text
    // (see CallAttachments); one that does not gets them as Base64 in the text.
    virtual bool TakesBinary() const { return false; }
    virtual void SendBinary(BinaryFrame) {}
    // Whether the page is far behind in reading what it was sent. Renders then wait, and the
    // newer render of a component replaces the older, until the page has caught up.
    virtual bool Backlogged() const { return false; }
};

struct ComponentState {
    std::uint64_t Id = 0;
    std::shared_ptr<Component> Comp;
    ComponentState* Parent = nullptr;
    int Depth = 0;
    bool SvgHost = false;
    bool Queued = false;
    bool Rendered = false;
    bool AfterRenderCalled = false;
    std::string Html;
    std::vector<detail::HandlerEntry> Handlers;
    // Handler ids are positions in one render's table, so the page's events must meet the table
    // of the render the page showed when it sent them. HandlersBatch is the batch that took the
    // current table to the page (0: not sent yet); Retired keeps older tables the page may still
    // show (oldest first) until it has applied a newer one.
    struct HandlerTable {
        std::uint64_t Batch = 0;
        std::vector<detail::HandlerEntry> Handlers;
    };
    std::uint64_t HandlersBatch = 0;
    std::vector<HandlerTable> Retired;
    std::map<std::string, ComponentState*, std::less<>> Children;
};

class Renderer {
public:
    Renderer(Dispatcher& dispatcher, ServiceProvider& services);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    Dispatcher& GetDispatcher() { return dispatcher_; }
    ServiceProvider& Services() { return services_; }

    // Creates the root component (replacing any earlier one) and starts its lifecycle.
    template <class T, class F = std::nullptr_t>
    T& SetRoot(F setParameters = nullptr) {
        DisposeRoot();
        auto comp = std::make_shared<T>();
        ComponentState* s = CreateState(comp, nullptr, false);
        if constexpr (!std::is_same_v<F, std::nullptr_t>) setParameters(*comp);
        rootId_ = s->Id;
        rootChanged_ = true;
        StartLifecycle(*s, true);
        return *comp;
    }
    Component* Root() const;
    // Disposes every component (the program is ending or the root is replaced).
    void DisposeRoot();

    // The page's side.
    void AttachPage(PageSink* sink);
    void DetachPage();
    bool PageReady() const { return sink_ != nullptr && ready_; }
    // The page has loaded and wants the whole tree.
    void OnPageReady();
    // The page has applied every batch up to batchId.
    void OnBatchApplied(std::uint64_t batchId);
    // The page has read what held renders back: they go now.
    void OnPageCaughtUp();
    // Tests: renders waiting for a backlogged page.
    bool HoldsRenders() const { return !batch_.empty() && PageReady() && !flushing_ && !flushPosted_; }
    // An event from the page; dropped when its element is gone or disabled.
    void DispatchEvent(std::string_view handlerId, std::string_view eventName, const Json& args, std::uint64_t seq);

    // Internals used by components and the builder.
    void QueueRender(ComponentState& s);
    ComponentState* CreateState(std::shared_ptr<Component> comp, ComponentState* parent, bool svgHost);
    void Flush();

    // Tests: the tree's HTML with every child put in its host, and the HTML of one component.
    std::string ComposedHtml() const;
    const ComponentState* State(std::uint64_t id) const;
    std::size_t ComponentCount() const { return states_.size(); }

private:
    void StartLifecycle(ComponentState& s, bool first);
    void ContinueParametersSet(std::shared_ptr<Component> c);
    void Render(ComponentState& s);
    void Dispose(ComponentState* s);
    void EnsureFlush();
    void SendBatch();
    // Keeps one entry per component in batch_ while renders wait for the page.
    void CompactBatch();
    void SendFull();
    void RunAfterRender(const std::vector<std::uint64_t>& ids);
    void Compose(const ComponentState& s, std::string& out) const;
    void CollectTree(ComponentState& s, std::vector<ComponentState*>& out);
    void ReportRenderError(std::uint64_t id, const char* where);
    void RetireHandlers(ComponentState& s);
    void PruneHandlers(ComponentState& s) const;
    const std::vector<detail::HandlerEntry>* HandlersShownOnPage(const ComponentState& s) const;

    Dispatcher& dispatcher_;
    ServiceProvider& services_;
    std::unordered_map<std::uint64_t, std::unique_ptr<ComponentState>> states_;
    std::set<std::pair<int, std::uint64_t>> queue_;
    std::uint64_t nextId_ = 1;
    std::uint64_t rootId_ = 0;
    bool flushPosted_ = false;
    bool flushing_ = false;
    bool rootChanged_ = false;  // a new root goes to the page as a whole tree
    // Render errors reported in this flush: an error hook that renders (a status text) must not
    // bring the same failure back without end.
    std::set<std::pair<std::uint64_t, std::string_view>> reportedInFlush_;

    PageSink* sink_ = nullptr;
    bool ready_ = false;
    std::uint64_t nextBatch_ = 1;
    std::uint64_t lastAppliedBatch_ = 0;  // the page's events come from the tree as of this batch
    std::vector<std::uint64_t> batch_;                        // rendered since the last send
    std::vector<std::uint64_t> unsentAfterRender_;            // rendered while no page was there
    std::map<std::uint64_t, std::vector<std::uint64_t>> sentAfterRender_;  // batch id -> components
    std::uint64_t lastEventSeq_ = 0;
    std::uint64_t lastAckSent_ = 0;
};

} // namespace Kelmora::Platform
