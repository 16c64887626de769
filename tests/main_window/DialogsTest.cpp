/*
 * Checks the dialogs through the HTML they render and the events raised on it. DialogHost renders
 * them against one DialogState, and its Dialogs object changes that state when a question opens or
 * is answered. Ask launches a coroutine that awaits the answer and writes it into a variable of
 * the test, so an Answer still holding monostate means the question is open. The tests then click,
 * type or call a Resolve method, and look at the answer, the markup and the errors the renderer
 * collected.
 */
#include "main_window/dialogs/DialogIds.h"
#include "main_window/dialogs/DialogViews.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <variant>

namespace Kelmora::Components::Layout {
namespace {

using namespace Platform;
using Kelmora::Testing::TestRenderer;
namespace Ids = DialogIds;

// Places the four dialogs the way the main window does and counts menu closings.
struct DialogHost : Component {
    DialogState state;
    int menuCloses = 0;
    std::unique_ptr<Dialogs> dialogs;

    void OnInitialized() override {
        // Runs before the first BuildRenderTree, which dereferences dialogs. The first callback
        // renders the host again when the state changes, so the tests see a dialog appear or go;
        // the second counts the requests to close the menus.
        dialogs = std::make_unique<Dialogs>(GetDispatcher(), state, [this] { StateHasChanged(); }, [this] { ++menuCloses; });
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("main");
        RenderInfoDialog(b, state, *dialogs, MarkupString("<b>extra</b>"));
        RenderConfirmDialog(b, state, *dialogs);
        RenderTriDialog(b, state, *dialogs);
        RenderPromptDialog(b, state, *dialogs);
        b.CloseElement();
    }
};

using Answer = std::variant<std::monostate, bool, TriResult, std::optional<std::string>>;

struct DialogsTest : ::testing::Test {
    TestRenderer ui;
    DialogHost* host = &ui.Render<DialogHost>();

    std::string Html() { return ui.Html(); }
    bool Shows(std::string_view id) { return ui.FindById(id).has_value(); }
    const std::vector<ErrorInfo>& errors() { return ui.Errors(); }

    // Starts a command that asks and keeps its answer in out.
    void Ask(const std::string& kind, Answer& out, const std::string& tag = "") {
        Dialogs* d = host->dialogs.get();
        // kind and tag are copied because the coroutine is still suspended in its question after
        // Ask returns. out is only referenced, so the caller's variable must outlive the question.
        ui.OnUi([&, d, kind, tag] {
            ui.GetDispatcher().Launch([&, d, kind, tag]() -> Task<void> {
                if (kind == "confirm") out = co_await d->ConfirmAsync("Remove" + tag, "Really?", "Remove", "Cancel");
                else if (kind == "tri") out = co_await d->ConfirmThreeAsync("Save" + tag, "Changes", "Save", "Discard", "Cancel");
                else out = co_await d->PromptAsync("Name" + tag, "New name", "draft", "OK", "Cancel");
            });
        });
    }
    void ClickId(std::string_view id) { ui.ById(id).Click(); }
    void Backdrop(std::string_view dialog) { ui.ByTestId(std::string(dialog) + "-backdrop").Click(); }
    void KeyOn(std::optional<Kelmora::Testing::Element> el, const std::string& key, bool composing = false) {
        ASSERT_TRUE(el.has_value());
        el->Raise("keydown", {{"type", "keydown"}, {"key", key}, {"isComposing", composing}});
    }
    void KeyPrompt(const std::string& key, bool composing = false) { KeyOn(ui.FindById(Ids::PromptInput), key, composing); }
    void KeyFrame(std::string_view dialog, const std::string& key) {
        KeyOn(ui.FindByTestId(std::string(dialog) + "-backdrop"), key);
    }
};

struct AnswerCase {
    std::string kind;    // confirm, tri, prompt
    std::string source;  // button:<id>, backdrop, close, key:<key>
    Answer expected;
};

// Each row opens a question, answers it one way and expects the value given by that way. Refusals
// share one answer per kind: false, TriResult::Cancel or an empty optional. "draft" is the
// prompt's initial text from Ask, so an untouched prompt gives it back on OK or Enter.
TEST_F(DialogsTest, EachAnswerSourceGivesItsAnswerAndHidesTheDialog) {
    const std::optional<std::string> none;
    const AnswerCase cases[] = {
        {"confirm", "button:confirm-ok", true},
        {"confirm", "button:confirm-cancel", false},
        {"confirm", "backdrop", false},
        {"confirm", "close", false},
        {"confirm", "key:Escape", false},
        {"tri", "button:tri-first", TriResult::FirstChoice},
        {"tri", "button:tri-second", TriResult::SecondChoice},
        {"tri", "button:tri-cancel", TriResult::Cancel},
        {"tri", "backdrop", TriResult::Cancel},
        {"tri", "close", TriResult::Cancel},
        {"tri", "key:Escape", TriResult::Cancel},
        {"prompt", "button:prompt-ok", std::optional<std::string>("draft")},
        {"prompt", "button:prompt-cancel", none},
        {"prompt", "backdrop", none},
        {"prompt", "close", none},
        {"prompt", "key:Enter", std::optional<std::string>("draft")},
        {"prompt", "key:Escape", none},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.source);
        std::string dialog = c.kind + "-dialog";
        Answer got;
        Ask(c.kind, got);
        ASSERT_TRUE(Shows(dialog));
        // The prefix tells the action: "button:tri-first" loses 7 characters and clicks tri-first,
        // "key:Escape" loses 4 and raises Escape.
        if (c.source.rfind("button:", 0) == 0) ClickId(c.source.substr(7));
        else if (c.source == "backdrop") Backdrop(dialog);
        else if (c.source == "close") ClickId(dialog + "-close");
        else if (c.kind == "prompt") KeyPrompt(c.source.substr(4));  // keys go to the prompt's field
        else KeyFrame(dialog, c.source.substr(4));                    // and to the frame elsewhere
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(Shows(dialog));
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(DialogsTest, InfoNoticeClosesMenusShowsPlainTextAndItsExtraBlockOnlyWhenAsked) {
    for (const char* source : {"info-ok", "close", "backdrop", "key"}) {
        SCOPED_TRACE(source);
        // Just the OK round asks for the extra block, so the other three rounds prove that it
        // stays out even though the host passes it each time.
        bool extra = std::string(source) == "info-ok";
        ui.OnUi([&] { host->dialogs->OpenInfoModal("About", "<script>x</script> & more", extra); });
        std::string html = Html();
        // The text must appear escaped; a script element from a message would otherwise become
        // live markup. The extra block is a MarkupString and comes out as it is.
        EXPECT_NE(html.find("&lt;script&gt;x&lt;/script&gt; &amp; more"), std::string::npos);
        EXPECT_EQ(html.find("<b>extra</b>") != std::string::npos, extra);
        std::string s = source;
        if (s == "info-ok") ClickId(Ids::InfoOk);
        else if (s == "close") ClickId("info-dialog-close");
        else if (s == "backdrop") Backdrop(Ids::Info);
        else KeyFrame(Ids::Info, "Escape");
        EXPECT_FALSE(Shows(Ids::Info));
    }
    EXPECT_EQ(host->menuCloses, 4);
}

// A click on the box or its title must not reach the backdrop around it, where it would count as a
// refusal and answer false.
TEST_F(DialogsTest, ClicksInsideTheBoxStopThereAndAnswerNothing) {
    Answer got;
    Ask("confirm", got);
    ui.ById(Ids::Confirm).Click();
    ui.ById("confirm-dialog-title").Click();
    EXPECT_TRUE(std::holds_alternative<std::monostate>(got));
    EXPECT_TRUE(Shows(Ids::Confirm));
}

// Two commands ask at once. The first one's question is open when Ask starts the second, which
// settles the first with its refusal value; the first coroutine then goes on and records whether
// the markup already holds the second title.
TEST_F(DialogsTest, ANewerQuestionRefusesTheOlderWhichResumesWithTheNewOneShown) {
    for (std::string kind : {"confirm", "tri", "prompt"}) {
        SCOPED_TRACE(kind);
        Answer first, second;
        bool newShownWhenFirstResumed = false;
        Dialogs* d = host->dialogs.get();
        ui.OnUi([&, d, kind] {
            ui.GetDispatcher().Launch([&, d, kind]() -> Task<void> {
                if (kind == "confirm") first = co_await d->ConfirmAsync("First", "m", "OK", "Cancel");
                else if (kind == "tri") first = co_await d->ConfirmThreeAsync("First", "m", "A", "B", "Cancel");
                else first = co_await d->PromptAsync("First", "m", "x", "OK", "Cancel");
                // The second question is on screen before this command goes on.
                newShownWhenFirstResumed = ui.Html().find("Second") != std::string::npos;
            });
        });
        Ask(kind, second, "Second");
        // (Ask titles the question "Remove/Save/Name" + tag; the tag makes it findable.)
        if (kind == "confirm") EXPECT_EQ(first, Answer(false));
        else if (kind == "tri") EXPECT_EQ(first, Answer(TriResult::Cancel));
        else EXPECT_EQ(first, Answer(std::optional<std::string>()));
        EXPECT_TRUE(newShownWhenFirstResumed);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(second));
        ASSERT_TRUE(Shows(kind + "-dialog"));
        EXPECT_NE(Html().find("Second"), std::string::npos);
        Backdrop(kind + "-dialog");
        EXPECT_FALSE(std::holds_alternative<std::monostate>(second));
    }
}

// The answer is read twice: inside the UI callback right after ResolveConfirm, where it must still
// be monostate, and after OnUi, when the asker has resumed. inline_ starts as true so that a
// callback that did not run fails the test.
TEST_F(DialogsTest, ResolvingNeverResumesTheAskerInline) {
    Answer got;
    Ask("confirm", got);
    bool inline_ = true;
    ui.OnUi([&] {
        host->dialogs->ResolveConfirm(true);
        inline_ = !std::holds_alternative<std::monostate>(got);
    });
    EXPECT_FALSE(inline_);
    EXPECT_EQ(got, Answer(true));
}

TEST_F(DialogsTest, AnswerWithoutAQuestionOnlyHides) {
    ui.OnUi([&] {
        host->dialogs->ResolveConfirm(true);
        host->dialogs->ResolveTri(TriResult::FirstChoice);
        host->dialogs->ResolvePrompt("x");
    });
    EXPECT_FALSE(host->state.confirmVisible);
    EXPECT_FALSE(host->state.confirmPromise.has_value());
    EXPECT_TRUE(errors().empty());
}

// Input stores the text unchanged in promptValue, and Enter decides. Text of nothing but white
// space gives an empty optional, the same as a cancel, while "  pot  " comes back with its spaces.
TEST_F(DialogsTest, PromptKeepsEveryKeystrokeAndTurnsBlankIntoNoAnswer) {
    struct Typed {
        std::string text;
        std::optional<std::string> expected;
    };
    for (const Typed& t : {Typed{"", std::nullopt}, Typed{" \t\n", std::nullopt}, Typed{"  pot  ", "  pot  "},
                           Typed{"vase", "vase"}}) {
        SCOPED_TRACE("[" + t.text + "]");
        Answer got;
        Ask("prompt", got);
        ui.ById(Ids::PromptInput).Input(t.text);
        EXPECT_EQ(host->state.promptValue, t.text);
        KeyPrompt("Enter");
        EXPECT_EQ(got, Answer(t.expected));
    }
}

// Key names are compared exactly, so "enter" does nothing. Enter or Escape with isComposing set
// belongs to an input method that is still building a character, and must neither send nor drop
// the prompt.
TEST_F(DialogsTest, PromptIgnoresOtherKeysLetterCaseAndComposition) {
    Answer got;
    Ask("prompt", got);
    for (auto [key, composing] : {std::pair{"a", false}, {"enter", false}, {"ESCAPE", false}, {"Enter", true}, {"Escape", true}})
        KeyPrompt(key, composing);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(got));
    EXPECT_TRUE(Shows(Ids::Prompt));
    // The field's keys stop at the field, so Escape is answered once, by the prompt.
    std::string html = Html();
    EXPECT_NE(html.find("data-ke-keydown-sp"), std::string::npos);
}

TEST_F(DialogsTest, DialogsAreIndependentAndStackInOrder) {
    Answer got;
    ui.OnUi([&] { host->dialogs->OpenInfoModal("Notice", "text", false); });
    Ask("tri", got);
    std::string html = Html();
    EXPECT_LT(html.find("id=\"info-dialog\""), html.find("id=\"tri-dialog\""));
    // Closing the notice leaves the question open and unanswered, since the two have separate
    // state.
    ClickId(Ids::InfoOk);
    EXPECT_TRUE(Shows(Ids::Tri));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(got));
    // Footer order of the three-way question: cancel, second, first (primary).
    html = Html();
    auto c = html.find("id=\"tri-cancel\""), s = html.find("id=\"tri-second\""), f = html.find("id=\"tri-first\"");
    EXPECT_LT(c, s);
    EXPECT_LT(s, f);
    EXPECT_NE(html.find("class=\"primary-button\" id=\"tri-first\""), std::string::npos);
}

}  // namespace
}  // namespace Kelmora::Components::Layout
