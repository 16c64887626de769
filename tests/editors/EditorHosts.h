/*
 * Lets a test act as both the parent and the page of an editor. A host passes its own model to the
 * editor on each render and counts the callbacks, while the fixture turns a test id into the
 * handler in the current HTML and sends the event to it. After each event Pump applies renders,
 * records the editor's page calls and answers them until nothing more happens. A test mounts a
 * host first; to study late answers it empties rect or fills holdCalls before the event and calls
 * AnswerHeld afterwards.
 */
#pragma once
// Parents that place one shape editor each, and a fixture whose fake page answers the editors'
// page calls (the canvas bounds as the test sets them, or held back until the test answers).
#include "editors/CrossSectionEditor.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "WidgetHosts.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Kelmora::Components::Testing {

// The editor gets a pointer to one of the host's lists and edits it in place. A changed useSecond
// takes effect at the next render, so a test must also call StateHasChanged.
struct ProfileHost : Component {
    std::vector<Models::ProfilePoint> first, second;
    bool useSecond = false;
    int changes = 0;
    // Null until the first render has run the setup below.
    ProfileEditor* editor = nullptr;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<ProfileEditor>([this](ProfileEditor& e) {
            editor = &e;
            e.Points = useSecond ? &second : &first;
            e.OnChanged = EventCallback<>(this, [this] { ++changes; });
        });
    }
};

struct CrossHost : Component {
    Models::DrawnCrossSection layer;
    int changes = 0;
    // The growth factors the editor asked for, in order; the host records them without applying
    // them.
    std::vector<double> requests;
    CrossSectionEditor* editor = nullptr;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.AddComponent<CrossSectionEditor>([this](CrossSectionEditor& e) {
            editor = &e;
            e.Layer = &layer;
            e.OnChanged = EventCallback<>(this, [this] { ++changes; });
            e.OnRequestPhysicalScale = EventCallback<double>(this, [this](double f) { requests.push_back(f); });
        });
    }
};

struct PrimitiveHost : Component {
    Models::DrawnCrossSection a, b;
    bool useB = false;
    int changes = 0;
    MultiObjectLayerEditor* editor = nullptr;

protected:
    // A parameter named b would hide the layer b, and the choice below needs that layer.
    void BuildRenderTree(RenderTreeBuilder& builder) override {
        builder.AddComponent<MultiObjectLayerEditor>([this](MultiObjectLayerEditor& e) {
            editor = &e;
            e.Layer = useB ? &b : &a;
            e.OnChanged = EventCallback<>(this, [this] { ++changes; });
        });
    }
};

struct EditorFixture : RuntimeFixture {
    // The canvas bounds the page reports; nothing holds the answer back.
    std::optional<std::vector<double>> rect = std::vector<double>{0, 0, 360, 360};
    std::vector<Json> calls;  // every page call, in order
    // Ids of bounds requests that came while rect was empty. They are kept apart from the other
    // held calls because their answer is a rectangle, not null.
    std::vector<std::uint64_t> held;
    std::set<std::string> holdCalls;  // page functions whose answer waits for AnswerHeld
    std::vector<std::uint64_t> heldOther;
    // Raised before each event, so no two events of a test carry the same number.
    std::uint64_t seq = 100;

    // Answers the page calls sent so far (and those their answers cause).
    void Pump() {
        // An answer can cause a render and a render can cause new calls, hence the rounds. A round
        // with neither ends the loop, and the limit of 20 keeps an editor that never settles from
        // hanging the test.
        for (int round = 0; round < 20; ++round) {
            auto renders = ApplyRenders();
            auto sent = page.Take("call");
            if (sent.empty() && renders.empty()) return;
            for (Json& c : sent) {
                // Recorded before the call is answered, so Count also sees calls that are held
                // back or want no answer.
                calls.push_back(c);
                // A call with no id, or with id 0, expects no answer.
                if (!c.contains("id") || c["id"].get<std::uint64_t>() == 0) continue;
                std::uint64_t id = c["id"];
                if (c["f"] == "page.getElementRect") {
                    if (!rect) {
                        held.push_back(id);
                        continue;
                    }
                    Send({{"t", "ret"}, {"id", id}, {"ok", true}, {"v", *rect}});
                } else if (holdCalls.count(c["f"].get<std::string>())) {
                    heldOther.push_back(id);
                } else {
                    Send({{"t", "ret"}, {"id", id}, {"ok", true}, {"v", nullptr}});
                }
            }
        }
    }
    void AnswerHeld() {
        // The ids are moved out first, as the pump at the end may put new ones into the same
        // lists. Bounds go out before the other answers, which the tests of an early release rely
        // on. rect and holdCalls stay as they are, so later calls of those kinds are held again.
        auto ids = std::move(held);
        for (auto id : ids) Send({{"t", "ret"}, {"id", id}, {"ok", true}, {"v", std::vector<double>{0, 0, 360, 360}}});
        auto others = std::move(heldOther);
        for (auto id : others) Send({{"t", "ret"}, {"id", id}, {"ok", true}, {"v", nullptr}});
        Pump();
    }
    std::string Html() { return renderer.ComposedHtml(); }
    // Looks the handler up in the present HTML each time, since a render may have changed it. An
    // element without that event fails the test here, with its name in the message.
    std::string Handler(const std::string& testId, const std::string& event) {
        std::string h = Platform::Testing::HandlerOf(Html(), "data-testid=\"" + testId + "\"", event);
        EXPECT_FALSE(h.empty()) << testId << " " << event;
        return h;
    }
    // A pointer event at client (x, y) on the element of testId (or, for moves and releases, the canvas).
    void Pointer(const std::string& testId, const std::string& event, double x, double y, int pointerId = 1) {
        // Client and offset positions are the same, which fits a canvas whose corner is at 0, 0.
        Send({{"t", "ev"}, {"s", ++seq}, {"h", Handler(testId, event)}, {"n", event},
              {"a", {{"clientX", x}, {"clientY", y}, {"offsetX", x}, {"offsetY", y}, {"pointerId", pointerId}}}});
        Pump();
    }
    void ClickId(const std::string& testId) {
        Click(Handler(testId, "click"), ++seq);
        Pump();
    }
    void Type(const std::string& testId, const std::string& text, const std::string& event = "change") {
        Change(Handler(testId, event), text, ++seq, event);
        Pump();
    }
    std::vector<std::string> CallNames() const {
        std::vector<std::string> out;
        for (const Json& c : calls) out.push_back(c["f"]);
        return out;
    }
    // Counts from the mounting on, not from the last event, so a test that repeats an action sees
    // the sum.
    std::size_t Count(const std::string& name) const {
        std::size_t n = 0;
        for (const Json& c : calls) n += c["f"] == name;
        return n;
    }
    // Connects, makes Host the root on the UI thread and pumps, so the host's editor pointer is
    // set on return. The optional init fills the host's model; without one F is nullptr_t and the
    // call is compiled out.
    template <class Host, class F = std::nullptr_t>
    Host& Mount(F init = nullptr) {
        Connect();
        Host* host = nullptr;
        OnUi([&] {
            host = &renderer.SetRoot<Host>([&](Host& h) {
                if constexpr (!std::is_same_v<F, std::nullptr_t>) init(h);
            });
        });
        Pump();
        return *host;
    }
};

}  // namespace Kelmora::Components::Testing
