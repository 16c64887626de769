// Exit's three answers with a dirty and a clean design, and a save that fails.
#include "main_window/menu/ExitCommand.h"
#include "model/CeramicModel.h"
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace Kelmora::Components::Layout {
namespace {

// Stands in for the dialogs: gives the preset Answer to a three-way question and keeps its texts.
// Confirm and prompt refuse, so an exit that asked through them would leave Asked at 0 and fail
// the rows that expect a question.
struct AnsweringDialogs final : Services::DialogsPort {
    Services::TriResult Answer = Services::TriResult::Cancel;
    int Asked = 0;
    std::string Title, Message, First, Second, Cancel;
    void OpenInfoModal(std::string, std::string, bool) override {}
    Platform::Task<bool> ConfirmAsync(std::string, std::string, std::string, std::string) override { co_return false; }
    Platform::Task<Services::TriResult> ConfirmThreeAsync(std::string title, std::string message, std::string first,
                                                          std::string second, std::string cancel) override {
        ++Asked;
        Title = title, Message = message, First = first, Second = second, Cancel = cancel;
        co_return Answer;
    }
    Platform::Task<std::optional<std::string>> PromptAsync(std::string, std::string, std::string, std::string,
                                                           std::string) override {
        co_return std::nullopt;
    }
};

// Counts its quits, or fails to quit.
struct QuittingHost final : Platform::Host {
    int Quits = 0;
    bool Fails = false;
    Platform::HostKind Kind() const override { return Platform::HostKind::Browser; }
    int Run(const std::string&, Platform::Dispatcher&, std::function<void()>) override { return 0; }
    void Quit() override {
        if (Fails) throw std::runtime_error("no application");
        ++Quits;
    }
};

// How the save step ends: with success and a clean design, with an error, with
// ErrorKind::Cancelled, or with success while the design stays dirty.
enum class SaveDoes { Cleans, Fails, Cancelled, LeavesDirty };

// One row: the state and the choices going in, then what must follow. reported means that the
// status text got a message.
struct Case {
    bool dirty;
    Services::TriResult answer;
    SaveDoes save;
    bool asked, saved, quit, dirtyAfter, reported;
};

// The quit depends on the dirty flag after the save, not on its Status alone: in the LeavesDirty
// row the save succeeds and the application still stays. A cancelled save stays as well but
// reports nothing, while "disk full" has to reach the status text.
TEST(ExitCommandTest, QuitsOnlyWhenNothingWouldBeLost) {
    using enum Services::TriResult;
    const Case cases[] = {
        {false, Cancel, SaveDoes::Cleans, false, false, true, false, false},  // clean: no question
        {true, Cancel, SaveDoes::Cleans, true, false, false, true, false},
        {true, SecondChoice, SaveDoes::Cleans, true, false, true, true, false},  // discard
        {true, FirstChoice, SaveDoes::Cleans, true, true, true, false, false},
        {true, FirstChoice, SaveDoes::Fails, true, true, false, true, true},
        {true, FirstChoice, SaveDoes::Cancelled, true, true, false, true, false},  // file dialog cancelled
        {true, FirstChoice, SaveDoes::LeavesDirty, true, true, false, true, false},
    };
    for (const auto& c : cases) {
        Testing::TestRenderer ui;
        AnsweringDialogs dialogs;
        dialogs.Answer = c.answer;
        // ExitSteps holds pointers to these locals, so the save step can clear dirty and ExitApp
        // sees the new value when it reads the flag again.
        bool dirty = c.dirty, saved = false;
        QuittingHost host;
        std::string report;
        const std::string name = "Tall vase";
        ExitSteps steps;
        steps.Dialogs = &dialogs;
        steps.Dirty = &dirty;
        steps.DesignName = &name;
        steps.Save = [&]() -> Platform::Task<Status> {
            saved = true;
            switch (c.save) {
                case SaveDoes::Cleans: dirty = false; co_return Status();
                case SaveDoes::Fails: co_return Fail(ErrorKind::IoFailure, "disk full");
                case SaveDoes::Cancelled: co_return Fail(ErrorKind::Cancelled, "cancelled");
                case SaveDoes::LeavesDirty: co_return Status();
            }
            co_return Status();
        };
        steps.Host = &host;
        steps.StatusText = &report;
        // The stub marks a translated key with a bar, so the expected message shows which parts
        // went through T and that the design name did not.
        steps.T = [](std::string_view k) { return std::string(k) + "|"; };
        std::optional<ExitOutcome> outcome;
        // outcome stays empty until ExitApp has returned, so ASSERT_TRUE below also proves that
        // the coroutine came to its end in Settle.
        ui.GetDispatcher().Launch([&]() -> Platform::Task<void> { outcome = co_await ExitApp(steps); });
        ui.Settle();
        const std::string label = "dirty " + std::to_string(c.dirty) + " answer " + std::to_string(static_cast<int>(c.answer)) +
                                  " save " + std::to_string(static_cast<int>(c.save));
        ASSERT_TRUE(outcome) << label;
        EXPECT_EQ(dialogs.Asked, c.asked ? 1 : 0) << label;
        EXPECT_EQ(saved, c.saved) << label;
        EXPECT_EQ(host.Quits, c.quit ? 1 : 0) << label;
        EXPECT_EQ(*outcome, c.quit ? ExitOutcome::Quit : ExitOutcome::Stayed) << label;
        EXPECT_EQ(dirty, c.dirtyAfter) << label;
        EXPECT_EQ(!report.empty(), c.reported) << label;
        if (c.asked) {
            EXPECT_EQ(dialogs.Message, "exit.messageStart|Tall vaseexit.messageEnd|");
            EXPECT_EQ(dialogs.First, "exit.save|");
            EXPECT_EQ(dialogs.Second, "exit.discard|");
            EXPECT_EQ(dialogs.Cancel, "exit.cancel|");
        }
    }
}

// Blank means empty or white space only; another name is used as it is, with the spaces in " Bowl
// " kept.
TEST(ExitCommandTest, ABlankNameIsAskedAboutUnderTheDefaultName) {
    EXPECT_EQ(ExitDesignName("   "), std::string(Models::DefaultModelName));
    EXPECT_EQ(ExitDesignName(""), std::string(Models::DefaultModelName));
    EXPECT_EQ(ExitDesignName(" Bowl "), " Bowl ");
}

// A clean design goes to Quit without a question or a save, so Save, StatusText and T can stay
// unset here. Quit throws, and the exception must neither reach the renderer's errors nor stop the
// coroutine before ended is set.
TEST(ExitCommandTest, AFailingQuitIsIgnored) {
    Testing::TestRenderer ui;
    AnsweringDialogs dialogs;
    QuittingHost host;
    host.Fails = true;
    const bool dirty = false;
    const std::string name;
    ExitSteps steps;
    steps.Dialogs = &dialogs;
    steps.Dirty = &dirty;
    steps.DesignName = &name;
    steps.Host = &host;
    bool ended = false;
    ui.GetDispatcher().Launch([&]() -> Platform::Task<void> {
        co_await ExitApp(steps);
        ended = true;
    });
    ui.Settle();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ui.Errors().empty());
}

}  // namespace
}  // namespace Kelmora::Components::Layout
