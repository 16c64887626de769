// A render that throws is reported once, even when the error hook renders (a status text that
// shows it), and the next real change renders again.
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

using namespace Kelmora::Platform;
using namespace Kelmora::Testing;

namespace {

struct Breakage {
    bool Render = false, Parameters = false;
};

class Fragile : public Component {
public:
    const Breakage* Broken = nullptr;
    int Shown = 0;

protected:
    void OnParametersSet() override {
        if (Broken->Parameters) throw std::runtime_error("parameters broke");
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (Broken->Render) throw std::runtime_error("render broke");
        b.OpenElement("p");
        b.AddAttribute("id", "fragile");
        b.AddContent(Shown);
        b.CloseElement();
    }
};

// Shows every escaped error in its status line, as the main window does.
class Shell : public Component {
public:
    Breakage Broken;
    bool BreakSelf = false;
    std::string Status;
    int Count = 0;

protected:
    void OnInitialized() override {
        ErrorHook previous = GetDispatcher().GetErrorHook();
        GetDispatcher().SetErrorHook([this, previous](const ErrorInfo& e) {
            if (previous) previous(e);
            Status = e.Message;
            StateHasChanged();
        });
    }
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (BreakSelf) throw std::runtime_error("shell broke");
        b.OpenElement("button");
        b.AddAttribute("id", "more");
        b.OnClick([this] { ++Count; });
        b.CloseElement();
        b.AddComponent<Fragile>([this](Fragile& f) {
            f.Broken = &Broken;
            f.Shown = Count;
        });
        b.OpenElement("span");
        b.AddAttribute("id", "status");
        b.AddContent(Status);
        b.CloseElement();
    }
};

}  // namespace

TEST(RenderErrors, AFailedRenderIsShownOnceAndTheNextChangeRendersAgain) {
    struct Case {
        const char* name;
        std::function<void(Shell&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {"a child's render", [](Shell& s) { s.Broken.Render = true; }, "render broke"},
        {"a child's parameters", [](Shell& s) { s.Broken.Parameters = true; }, "parameters broke"},
        {"the component with the hook", [](Shell& s) { s.BreakSelf = true; }, "shell broke"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestRenderer ui;
        auto& shell = ui.Render<Shell>();
        // Settles (does not render without end) and reports the error once.
        ASSERT_NO_THROW(ui.OnUi([&] {
            c.breakIt(shell);
            shell.StateHasChanged();
        }));
        ASSERT_EQ(ui.Errors().size(), 1u);
        EXPECT_EQ(ui.Errors()[0].Message, c.message);
        EXPECT_EQ(shell.Status, c.message);
        if (!shell.BreakSelf) EXPECT_EQ(ui.ById("status").Text(), c.message);

        // A real change while still broken: one more try, one more report.
        ASSERT_NO_THROW(ui.OnUi([&] { shell.StateHasChanged(); }));
        EXPECT_EQ(ui.Errors().size(), 2u);

        // Mended: the next change renders.
        ui.OnUi([&] {
            shell.Broken = {};
            shell.BreakSelf = false;
            shell.StateHasChanged();
        });
        ui.ById("more").Click();
        EXPECT_EQ(ui.ById("fragile").Text(), "1");
        EXPECT_EQ(ui.ById("status").Text(), c.message);
        EXPECT_EQ(ui.Errors().size(), 2u);
    }
}
