#include "Fixture.h"
#include "model/Base64.h"

namespace Kelmora::Platform::Testing {
namespace {

struct Point {
    double x = 0;
    double y = 0;
};
// The names listed here are the ones the JSON uses, in this order when written.
KELMORA_BRIDGE_RECORD(Point, x, y)

struct PickResult {
    // Capitalised and lower-case names are mixed so that the answers can spell them differently
    // and still have to match.
    bool Ok = false;
    bool Cancelled = false;
    std::string Name;
    std::int64_t Size = 0;
    std::vector<Point> points;
};
KELMORA_BRIDGE_RECORD(PickResult, Ok, Cancelled, Name, Size, points)

// Declared out of alphabetical order on purpose: the JSON keeps this order.
struct Payload {
    // The defaults make Payload{} a complete test value: the label without a value must be written
    // as null, not left out, and the anatomy holds one nested record.
    bool visible = true;
    std::string unit = "mm";
    double widthMm = 1.5;
    std::optional<std::string> label;
    std::vector<Point> anatomy = {{1, 2}};
};
KELMORA_BRIDGE_RECORD(Payload, visible, unit, widthMm, label, anatomy)

struct BridgeTest : RuntimeFixture {
    // Answers the next call the page got.
    Json NextCall() {
        // Exactly one call is expected, which also shows that a coroutine does not send its next
        // call before the last one is answered.
        auto calls = page.Take("call");
        EXPECT_EQ(calls.size(), 1u);
        // An empty value lets a failed test run on instead of indexing into an empty list.
        return calls.empty() ? Json() : calls[0];
    }
    // The id is copied from the call, since it is what pairs the answer with the waiting
    // coroutine.
    void Answer(const Json& call, const Json& value) { Send({{"t", "ret"}, {"id", call["id"]}, {"ok", true}, {"v", value}}); }
    // A failed answer carries the error's type and message under "e" in place of a value under
    // "v".
    void Fail(const Json& call, const std::string& type, const std::string& message) {
        Send({{"t", "ret"}, {"id", call["id"]}, {"ok", false}, {"e", {{"type", type}, {"message", message}}}});
    }
};

TEST_F(BridgeTest, ArgumentsAreEncodedInOrderWithRecordsInDeclaredOrderAndBytesAsBase64) {
    Connect();
    // Drops what connecting sent, so that Sent[0] is the call made below.
    page.Sent.clear();
    OnUi([&] {
        Bytes bytes = {0, 1, 2, 250};
        std::vector<float> floats = {0.5f, 1.25f};
        std::optional<std::string> none;
        // One argument of each kind, at positions 0 to 10. The shifted integer, 1099511627776,
        // does not fit in 32 bits, and both floats are exact in binary, so they compare equal
        // after widening to double.
        bridge->InvokeFireAndForget("viewer.test", "text", true, 3, std::int64_t(1) << 40, 0.1, floats, bytes, none, Payload{},
                                    std::vector<bool>{true, false}, nullptr);
    });
    ASSERT_EQ(page.Sent.size(), 1u);
    // Re-dump the raw message text to check the member order.
    std::string args = page.Sent[0]["a"].dump();
    EXPECT_EQ(page.Sent[0]["id"], 0) << "fire-and-forget asks for no answer";
    EXPECT_EQ(page.Sent[0]["f"], "viewer.test");
    auto& a = page.Sent[0]["a"];
    EXPECT_EQ(a[0], "text");
    EXPECT_EQ(a[1], true);
    EXPECT_EQ(a[2], 3);
    EXPECT_EQ(a[3], std::int64_t(1) << 40);
    EXPECT_EQ(a[4], 0.1);
    EXPECT_EQ(a[5], Json::array({0.5, 1.25}));
    // Bytes 0, 1, 2 give AAEC; the lone 250 gives "+g" and two padding signs, so the case covers
    // both the padding and a character outside letters and digits.
    EXPECT_EQ(a[6], "AAEC+g==");
    EXPECT_TRUE(a[7].is_null());
    EXPECT_EQ(a[9], Json::array({true, false}));
    EXPECT_TRUE(a[10].is_null());
    // Compared as text, because member order shows only there and not when parsed values are
    // compared.
    EXPECT_EQ(ToJsonText(Payload{}), R"({"visible":true,"unit":"mm","widthMm":1.5,"label":null,"anatomy":[{"x":1,"y":2}]})");
}

TEST_F(BridgeTest, TypedResultsAreConvertedWithRecordsMatchedIgnoringCase) {
    Connect();
    page.Sent.clear();
    PickResult pick;
    std::vector<double> rect;
    std::string text;
    Json loose;
    // One coroutine makes all four calls in turn. It stops at each co_await, and the answer to one
    // call lets it send the next, which is why each NextCall below finds a single call.
    dispatcher.Launch([&]() -> Task<void> {
        pick = co_await bridge->InvokeAsync<PickResult>("page.pick", "a");
        rect = co_await bridge->InvokeAsync<std::vector<double>>("page.getElementRect");
        text = co_await bridge->InvokeAsync<std::string>("page.text");
        loose = co_await bridge->InvokeAsync<Json>("page.loose");
    });
    dispatcher.RunPending();
    // Members differ in case from the record's, also in the nested point; Cancelled is missing and
    // "extra" has no member to go to, and neither is an error.
    Answer(NextCall(), {{"ok", true}, {"NAME", "pot.kelmora"}, {"size", 12}, {"Points", {{{"X", 1}, {"y", 2}}}}, {"extra", 1}});
    Answer(NextCall(), {1, 2.5, 3, 4});
    // A null answer read as a string becomes the empty string rather than a failure.
    Answer(NextCall(), nullptr);
    // Asking for Json hands the answer over as it came, with no record to match.
    Answer(NextCall(), {{"ok", false}, {"dataUrl", "data:,"}});
    EXPECT_TRUE(pick.Ok);
    EXPECT_FALSE(pick.Cancelled) << "a missing member keeps its default";
    EXPECT_EQ(pick.Name, "pot.kelmora");
    EXPECT_EQ(pick.Size, 12);
    ASSERT_EQ(pick.points.size(), 1u);
    EXPECT_EQ(pick.points[0].x, 1);
    EXPECT_EQ(rect, std::vector<double>({1, 2.5, 3, 4}));
    EXPECT_EQ(text, "");
    EXPECT_EQ(loose["dataUrl"], "data:,");
}

TEST_F(BridgeTest, LargeTextAnswersArriveWhole) {
    Connect();
    page.Sent.clear();
    std::vector<std::string> got;
    dispatcher.Launch([&]() -> Task<void> {
        // The next request leaves only after the previous answer has been stored, so the order of
        // got follows the order of the answers.
        for (int i = 0; i < 3; ++i) got.push_back(co_await bridge->InvokeAsync<std::string>("page.pickFileAsBase64"));
    });
    dispatcher.RunPending();
    std::string big(100000, 'A');
    // The page writes its answers with JSON.stringify: members in this order.
    std::vector<std::string> answers = {big, big + "\\n" + big, "\u00e9" + big};
    // What the texts mean once unescaped: the second holds a real line break, 200,001 characters
    // in all, and the third starts with the two bytes of é.
    std::vector<std::string> expect = {big, big + "\n" + big, "\xc3\xa9" + big};
    for (auto& a : answers) {
        auto call = NextCall();
        // Built by hand and given straight to the hub, so that the member order and the escapes
        // reach it exactly as written here.
        std::string raw = R"({"t":"ret","id":)" + call["id"].dump() + R"(,"ok":true,"v":")" + a + "\"}";
        OnUi([&] { hub.OnMessage(raw); });
    }
    EXPECT_EQ(got, expect);
}

TEST_F(BridgeTest, FailuresSurfaceWithATypeNameAndMessage) {
    struct Case {
        std::string name;
        std::function<void(BridgeTest&, const Json&)> answer;
        std::string typeName, message;
    };
    // The disconnecting case has to stay last: the part after the loop relies on it having left
    // the program without a page.
    std::vector<Case> cases = {
        {"throws", [](BridgeTest& t, const Json& c) { t.Fail(c, "TypeError", "x is undefined"); }, "ScriptException", "x is undefined"},
        {"wrong type", [](BridgeTest& t, const Json& c) { t.Answer(c, "yes"); }, "ScriptResultException",
         "page.confirm: The page answered string where a boolean was expected."},
        {"disconnects", [](BridgeTest& t, const Json&) { t.OnUi([&t] { t.hub.OnDisconnected(); }); }, "ScriptDisconnectedException",
         "The page went away before it answered."},
    };
    for (auto& c : cases) {
        // Connects anew for each case, so that no case depends on the state the one before it left
        // behind.
        Connect();
        page.Sent.clear();
        ErrorInfo got;
        std::string pageError;
        dispatcher.Launch([&]() -> Task<void> {
            try {
                co_await bridge->InvokeAsync<bool>("page.confirm", "Reset?");
            } catch (const ScriptException& e) {
                // The page's own error name is kept apart from the program's type name: a
                // TypeError in the page surfaces as a ScriptException whose PageErrorName is
                // "TypeError".
                pageError = e.PageErrorName();
                got = DescribeError(std::current_exception());
            }
        });
        dispatcher.RunPending();
        // Runs the case's reaction while the coroutine is suspended; got is filled by the time it
        // returns.
        c.answer(*this, NextCall());
        EXPECT_EQ(got.TypeName, c.typeName) << c.name;
        EXPECT_EQ(got.Message, c.message) << c.name;
        if (c.name == "throws") {
            EXPECT_EQ(pageError, "TypeError");
        }
    }
    // Without a page the call fails at once.
    std::string noPage;
    dispatcher.Launch([&]() -> Task<void> {
        try {
            co_await bridge->InvokeVoidAsync("viewer.init", "x");
        } catch (const ScriptDisconnectedException& e) {
            noPage = e.what();
        }
    });
    dispatcher.RunPending();
    // Only part of the text is compared, so the rest of the message may change freely.
    EXPECT_NE(noPage.find("No page is connected"), std::string::npos);
}

// Answers the program cannot use end the call that waits for them, as a failed answer does.
TEST_F(BridgeTest, AnAnswerThatIsRefusedOrUnusableFailsItsCall) {
    // Takes the id and value as raw text, which allows ids too large for a number and values that
    // are not valid JSON.
    auto withId = [](const std::string& id, const std::string& value) {
        return R"({"t":"ret","id":)" + id + R"(,"ok":true,"v":)" + value + "}";
    };
    std::string many = "[0";
    // Together with the leading 0 this makes MaxMessageValues + 1 values, the smallest count past
    // the limit.
    for (std::size_t i = 1; i <= PageHub::MaxMessageValues; ++i) many += ",0";
    many += "]";
    std::string empties = "[{}";
    // A million objects in only 3,000,001 characters: the refusal has to come from the memory the
    // parsed values would take, not from the length of the text.
    for (int i = 1; i < 1'000'000; ++i) empties += ",{}";
    empties += "]";
    const std::string big(5000, 'A');
    struct Case {
        std::string name;
        std::function<std::string(const std::string& id)> answer;
        std::string reason;
    };
    // The two long ids differ in size: 98765432109876543210 is above the largest unsigned 64-bit
    // number, 18446744073709551615, while 12345678901234567890 is below it. The first cannot be
    // read as a call number; the second can, but matches no call. Even then the one waiting call
    // must end, or its coroutine would wait forever.
    std::vector<Case> cases = {
        {"nested too deeply", [&](auto& id) { return withId(id, std::string(100, '[') + std::string(100, ']')); }, "nested too deeply"},
        {"over a million values", [&](auto& id) { return withId(id, many); }, "too many values"},
        {"a million empty objects", [&](auto& id) { return withId(id, empties); }, "too much memory"},
        {"malformed after its id", [&](auto& id) { return withId(id, "[1,2"); }, "not well-formed"},
        {"an id of 20 digits", [&](auto&) { return withId("98765432109876543210", "\"" + big + "\""); }, "no usable call number"},
        {"an id of 20 digits, small", [&](auto&) { return withId("12345678901234567890", "1"); }, "belongs to no call"},
        {"no id", [&](auto&) { return std::string(R"({"t":"ret","ok":true,"v":1})"); }, "no usable call number"},
        {"an id never given", [&](auto&) { return withId("424242", "1"); }, "belongs to no call"},
        {"no id, too deep", [&](auto&) { return R"({"t":"ret","v":)" + std::string(100, '[') + std::string(100, ']') + "}"; },
         "nested too deeply"},
    };
    for (auto& c : cases) {
        Connect();
        page.Sent.clear();
        // Left in place if the coroutine never resumes, so a hanging call shows up in the failure
        // text.
        std::string failure = "(still waiting)";
        dispatcher.Launch([&]() -> Task<void> {
            try {
                co_await bridge->InvokeAsync<std::string>("help.load", "a.md");
                failure = "(answered)";
            } catch (const ScriptException& e) {
                failure = e.what();
            }
        });
        dispatcher.RunPending();
        auto call = NextCall();
        // Most cases answer with the real id; the ones that ignore it check what happens when the
        // answer cannot be paired.
        std::string text = c.answer(call["id"].dump());
        OnUi([&] { hub.OnMessage(text); });
        // The message names the function called, so the failure can be traced even when the answer
        // itself was unreadable.
        EXPECT_NE(failure.find("help.load"), std::string::npos) << c.name << ": " << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << c.name << ": " << failure;
        // A bad answer costs one call, not the connection.
        EXPECT_TRUE(hub.Connected()) << c.name;
    }
}

TEST_F(BridgeTest, ARefusedAnswerEndsOnlyItsOwnCallAndALateSecondAnswerIsIgnored) {
    Connect();
    page.Sent.clear();
    // Sized in advance because each coroutine writes its own slot, whichever is answered first.
    std::vector<std::string> got(2, "(waiting)");
    for (int i = 0; i < 2; ++i)
        dispatcher.Launch([&, i]() -> Task<void> {
            try {
                got[i] = co_await bridge->InvokeAsync<std::string>("help.load", "a.md");
            } catch (const ScriptException& e) {
                got[i] = "failed";
            }
        });
    dispatcher.RunPending();
    auto calls = page.Take("call");
    ASSERT_EQ(calls.size(), 2u);
    // The nesting is refused, but the id in front of it is readable and points to the first call
    // alone.
    std::string deep = R"({"t":"ret","id":)" + calls[0]["id"].dump() + R"(,"ok":true,"v":)" + std::string(100, '[') +
                       std::string(100, ']') + "}";
    OnUi([&] { hub.OnMessage(deep); });
    EXPECT_EQ(got, (std::vector<std::string>{"failed", "(waiting)"}));
    // A second answer to the ended call changes nothing; the other call is answered as usual.
    Answer(calls[0], "late");
    // Call 0 has already ended, so its late answer must not be passed on to the call that still
    // waits.
    Answer(calls[1], "text");
    EXPECT_EQ(got, (std::vector<std::string>{"failed", "text"}));
}

TEST_F(BridgeTest, ARefusedCallFromThePageIsAnsweredWithAnError) {
    Connect();
    page.Sent.clear();
    // The id comes before the part that is too deep, so the refusal can still be sent back under
    // it. Without that answer the page would go on waiting for call 7.
    std::string deep = R"({"t":"invoke","id":7,"ref":"x","m":"Go","a":)" + std::string(100, '[') + std::string(100, ']') + "}";
    OnUi([&] { hub.OnMessage(deep); });
    auto rets = page.Take("ret");
    ASSERT_EQ(rets.size(), 1u);
    EXPECT_EQ(rets[0]["id"], 7);
    EXPECT_EQ(rets[0]["ok"], false);
    EXPECT_EQ(rets[0]["e"]["type"], "RefusedMessage");
}

TEST_F(BridgeTest, CallsKeepTheirOrder) {
    Connect();
    page.Sent.clear();
    OnUi([&] {
        for (int i = 0; i < 5; ++i) {
            // Odd numbers go out without waiting, even ones through a spawned task. If spawned
            // calls were held back until the block had ended, the page would see 1, 3, 0, 2, 4.
            if (i % 2) bridge->InvokeFireAndForget("f", i);
            else dispatcher.Spawn(bridge->InvokeVoidAsync("f", i));
        }
    });
    ASSERT_EQ(page.Sent.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(page.Sent[i]["a"][0], i);
}

// A component with two methods the test offers to the page and one, Secret, that is public in C++
// but never offered, to show that being public is not enough.
class Editor : public Component {
public:
    int Undos = 0;
    void Undo() { ++Undos; }
    Task<double> Scale(double f, std::string unit) {
        // Yields once so that the result comes from a resumed coroutine, not from within the
        // incoming message.
        co_await Dispatcher::YieldOnce();
        co_return unit == "cm" ? f * 10 : f;
    }
    void Secret() {}

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override { b.AddContent("editor"); }
};

TEST_F(BridgeTest, ObjectReferencesCallAllowedMethodsAndAreRefusedAfterRelease) {
    Connect();
    Editor* editor = nullptr;
    OnUi([&] { editor = &renderer.SetRoot<Editor>(); });
    // Only the methods listed here can be invoked, under the names given as text.
    ObjectReferencePtr ref = bridge->CreateReference(*editor, {Method("Undo", &Editor::Undo), Method("Scale", &Editor::Scale)});
    page.Sent.clear();
    OnUi([&] {
        // Passed as an argument, the reference is written as an object whose "__kelObj" member
        // holds its token.
        bridge->InvokeFireAndForget("page.attach", ref);
        bridge->InvokeFireAndForget("page.attach", ref);
    });
    auto calls = page.Take("call");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0]["a"][0], calls[1]["a"][0]) << "the same reference keeps its token";
    std::string token = calls[0]["a"][0]["__kelObj"];

    // Plays the page's side: sends an invoke for the current token and returns the one answer.
    // Since the answer is read right after Send, Send has to run the work queue far enough for
    // Scale to finish after its yield.
    auto invoke = [&](int id, const std::string& method, const Json& args) {
        Send({{"t", "invoke"}, {"id", id}, {"ref", token}, {"m", method}, {"a", args}});
        auto rets = page.Take("ret");
        EXPECT_EQ(rets.size(), 1u);
        return rets.empty() ? Json() : rets[0];
    };
    auto r1 = invoke(1, "Undo", Json::array());
    EXPECT_EQ(r1["ok"], true);
    EXPECT_EQ(editor->Undos, 1);
    auto r2 = invoke(2, "Scale", {1.5, "cm"});
    // 1.5 in "cm" is multiplied by 10, so both arguments arrived in order and with their types.
    EXPECT_EQ(r2["v"], 15.0);
    auto r3 = invoke(3, "Secret", Json::array());
    EXPECT_EQ(r3["ok"], false) << "not on the allow list";
    EXPECT_EQ(r3["e"]["type"], "MethodNotAllowed");
    // Gives text where a number belongs and no unit; the call is refused with an error instead of
    // running with defaults.
    auto r4 = invoke(4, "Scale", {"no"});
    EXPECT_EQ(r4["ok"], false) << "wrong arguments";
    ref->Release();
    auto r5 = invoke(5, "Undo", Json::array());
    EXPECT_EQ(r5["ok"], false);
    EXPECT_EQ(r5["e"]["type"], "ObjectReferenceReleased");
    // Still 1 from the first invoke: the call after the release never reached the method.
    EXPECT_EQ(editor->Undos, 1);

    // A reference to a component ends with the component.
    ObjectReferencePtr second = bridge->CreateReference(*editor, {Method("Undo", &Editor::Undo)});
    // The helper holds token by reference, so from here on it invokes through the second
    // reference.
    token = second->Token();
    // This reference is never released by hand; disposing the component alone has to end it.
    OnUi([&] { renderer.DisposeRoot(); });
    auto r6 = invoke(6, "Undo", Json::array());
    EXPECT_EQ(r6["ok"], false);
}

// Large arrays of a call follow its text as binary frames; the text keeps its form with a marker
// where each array goes and lists the frames.
TEST_F(BridgeTest, LargeArraysTravelAsBinaryFramesThatNameTheirCall) {
    page.Binary = true;
    Connect();
    // The two sizes on either side of the limit: MinBytes is the smallest array sent as a frame.
    const std::size_t big = CallAttachments::MinBytes, small = CallAttachments::MinBytes - 1;
    OnUi([&] { bridge->InvokeFireAndForget("page.f", PatternBytes{big}, PatternBytes{small}, 7, PatternBytes{big + 5}); });
    OnUi([&] { bridge->InvokeFireAndForget("page.g", PatternBytes{big}); });
    OnUi([&] { bridge->InvokeFireAndForget("page.h", PatternBytes{small}); });
    auto calls = page.Take("call");
    ASSERT_EQ(calls.size(), 3u);
    const Json& f = calls[0];
    EXPECT_EQ(f["a"][0], Json({{"__kelBin", 0}}));
    EXPECT_TRUE(f["a"][1].is_string()) << "a small array stays Base64 text";
    EXPECT_EQ(DecodeBase64(f["a"][1].get<std::string>())->size(), small);
    EXPECT_EQ(f["a"][2], 7);
    // The marker counts frames, not arguments: the fourth argument is the second large array, so
    // it gets 1.
    EXPECT_EQ(f["a"][3], Json({{"__kelBin", 1}}));
    // The sizes are listed in frame order, so the page knows how many frames to expect and how
    // long each one is.
    EXPECT_EQ(f["bin"]["n"], Json::array({big, big + 5}));
    EXPECT_EQ(calls[1]["a"][0], Json({{"__kelBin", 0}}));
    EXPECT_EQ(calls[1]["bin"]["s"], f["bin"]["s"].get<std::uint64_t>() + 1) << "each call has its own sequence";
    EXPECT_FALSE(calls[2].contains("bin"));

    ASSERT_EQ(page.Frames.size(), 3u);
    // Reads one 32-bit header word, lowest byte first: bytes 01 02 00 00 give 513. Each byte is
    // widened before the shift, as moving it up by 24 bits could overflow a signed int.
    auto header = [](const BinaryFrame& fr, int word) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::to_integer<std::uint8_t>(fr.Bytes[word * 4 + i])) << (8 * i);
        return v;
    };
    const std::uint32_t seq = f["bin"]["s"].get<std::uint32_t>();
    // Each frame's sequence, its index within the call and its payload size. The index starts
    // again at 0 for the second call.
    const std::vector<std::tuple<std::uint32_t, std::uint32_t, std::size_t>> expected = {
        {seq, 0, big}, {seq, 1, big + 5}, {seq + 1, 0, big}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [s, k, n] = expected[i];
        const BinaryFrame& fr = page.Frames[i];
        ASSERT_EQ(fr.Size, CallAttachments::HeaderBytes + n) << i;
        EXPECT_EQ(header(fr, 0), s) << i;
        EXPECT_EQ(header(fr, 1), k) << i;
        EXPECT_TRUE(PatternBytes::Matches(fr.View().subspan(CallAttachments::HeaderBytes))) << i;
    }
}

TEST_F(BridgeTest, APageThatTakesNoFramesGetsLargeArraysAsBase64) {
    Connect();
    // Twice the limit, so the size alone would call for a frame and only the page's missing
    // support decides for text.
    const std::size_t big = CallAttachments::MinBytes * 2;
    OnUi([&] { bridge->InvokeFireAndForget("page.f", PatternBytes{big}); });
    Json call = NextCall();
    ASSERT_TRUE(call["a"][0].is_string());
    EXPECT_EQ(DecodeBase64(call["a"][0].get<std::string>())->size(), big);
    EXPECT_FALSE(call.contains("bin"));
    EXPECT_TRUE(page.Frames.empty());
}

// Plain byte arrays (downloads, saved files) take the same way: a frame when large, text otherwise.
TEST_F(BridgeTest, PlainByteArraysTravelAsFramesWhenLarge) {
    const std::size_t big = CallAttachments::MinBytes;
    struct Case {
        bool pageTakesFrames;
        std::size_t size;
        bool framed;
    } cases[] = {{true, big, true}, {true, big - 1, false}, {false, big, false}};
    page.Binary = true;
    Connect();
    for (const auto& c : cases) {
        // Set again for each call, after connecting, so the choice between frame and text has to
        // follow the page's present setting.
        page.Binary = c.pageTakesFrames;
        Bytes bytes(c.size);
        // Keeps the low eight bits: index 37 gives 259, stored as 3. Neighbouring bytes differ, so
        // shifted or swapped data would be noticed.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        OnUi([&] { bridge->InvokeFireAndForget("page.download", std::string("a.stl"), bytes); });
        Json call = NextCall();
        SCOPED_TRACE(std::to_string(c.size) + (c.pageTakesFrames ? " frames" : " text"));
        EXPECT_EQ(call["a"][0], "a.stl");
        if (c.framed) {
            EXPECT_EQ(call["a"][1], Json({{"__kelBin", 0}}));
            ASSERT_EQ(page.Frames.size(), 1u);
            const auto got = page.Frames[0].View().subspan(CallAttachments::HeaderBytes);
            // With both ends given for each range, a difference in length fails as well as a
            // difference in content.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin(), bytes.end(),
                                   [](std::byte a, std::uint8_t b) { return std::to_integer<std::uint8_t>(a) == b; }));
        } else {
            ASSERT_TRUE(call["a"][1].is_string());
            EXPECT_EQ(DecodeBase64(call["a"][1].get<std::string>()), bytes);
            EXPECT_TRUE(page.Frames.empty());
        }
        // The next case counts frames from zero.
        page.Frames.clear();
    }
}

TEST_F(BridgeTest, ACallPastTheFrameBoundsIsRefusedAndNothingIsSent) {
    page.Binary = true;
    Connect();
    const std::size_t big = CallAttachments::MinBytes;
    // One frame too many, all inside a single vector argument, so the count has to include arrays
    // nested in other values.
    std::vector<PatternBytes> tooMany(CallAttachments::MaxFrames + 1, PatternBytes{big});
    struct Case {
        std::string name;
        std::function<Task<void>()> call;
    };
    const std::vector<Case> cases = {
        {"too many frames", [&] { return bridge->InvokeVoidAsync("page.f", tooMany); }},
        {"too many bytes", [&] { return bridge->InvokeVoidAsync("page.f", PatternBytes{big}, PatternBytes{CallAttachments::MaxTotalBytes}); }},
    };
    // The text announces the frames that follow it, so both bounds must be checked before anything
    // is sent; otherwise the page could hold a call whose arrays never come.
    for (const auto& c : cases) {
        std::string error;
        OnUi([&] {
            dispatcher.Launch([&]() -> Task<void> {
                try {
                    co_await c.call();
                } catch (const ScriptException& e) {
                    // Joins the error's name and message, so that one string shows both the kind
                    // of refusal and the function it concerns.
                    error = std::string(e.PageErrorName()) + ": " + e.what();
                }
            });
        });
        EXPECT_TRUE(error.starts_with("TooLarge: ")) << c.name << ": " << error;
        EXPECT_NE(error.find("page.f"), std::string::npos) << c.name;
        EXPECT_TRUE(page.Take("call").empty()) << c.name;
        EXPECT_TRUE(page.Frames.empty()) << c.name;
    }
    // The bridge goes on: the next call is sent with its frames.
    OnUi([&] { bridge->InvokeFireAndForget("page.g", PatternBytes{big}); });
    // The marker starts at 0 again, with nothing left over from the refused calls.
    EXPECT_EQ(NextCall()["a"][0], Json({{"__kelBin", 0}}));
    EXPECT_EQ(page.Frames.size(), 1u);
}

TEST(JsonTest, TextIsEscapedAndBrokenUtf8Replaced) {
    std::string out;
    // The length of 10 takes in everything up to the cut-off E2 82.
    AppendJsonString(out, std::string("a\"\\\n\x01\xc3\xa9\xff\xe2\x82", 10));
    // The valid é passes unchanged, while FF, E2 and 82 each become one U+FFFD. The control
    // character 01 is written as an escape.
    EXPECT_EQ(out, "\"a\\\"\\\\\\n\\u0001\xc3\xa9\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\"");
    EXPECT_FALSE(Json::parse(out, nullptr, false).is_discarded());
    std::string num;
    // JSON has no way to write NaN, so null stands in for it and the text stays parseable.
    AppendJsonNumber(num, std::nan(""));
    EXPECT_EQ(num, "null");
}

TEST(JsonTest, IntegersOutOfRangeAreRefused) {
    // 3.0 is accepted because it is whole, though stored as floating point; 3.5 would lose its
    // fraction.
    EXPECT_EQ(FromJson<int>(Json(3.0)), 3);
    EXPECT_THROW(FromJson<int>(Json(3.5)), ScriptResultException);
    EXPECT_THROW(FromJson<int>(Json(std::int64_t(1) << 40)), ScriptResultException);
    // A plain conversion would wrap -1 round to 4294967295, so the sign has to be checked first.
    EXPECT_THROW(FromJson<std::uint32_t>(Json(-1)), ScriptResultException);
    EXPECT_EQ(FromJson<std::int64_t>(Json(std::int64_t(1) << 40)), std::int64_t(1) << 40);
}

} // namespace
} // namespace Kelmora::Platform::Testing
