// Events the page sends from a tree it has not yet replaced (the change after an input, the click
// after a pointerup) reach the handlers of that tree, or are dropped when their component is gone.
#include "support/TestRenderer.h"

#include <gtest/gtest.h>

using namespace Kelmora::Platform;
using namespace Kelmora::Testing;

namespace {

// Typing into the field shows a unit field above it, so the field's handlers move down the table.
class Form : public Component {
public:
    std::string Typed, Committed, Unit = "mm";
    int Handles = 0;
    int Released = 0, Clicked = 0, HandleClicks = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (!Typed.empty()) {
            b.OpenElement("input");
            b.AddAttribute("id", "unit");
            b.OnInput([this](const ChangeEventArgs& e) { Unit = "typed " + *e.Text(); });
            b.OnChange([this](const ChangeEventArgs& e) { Unit = *e.Text(); });
            b.CloseElement();
        }
        b.OpenElement("input");
        b.AddAttribute("id", "height");
        b.OnInput([this](const ChangeEventArgs& e) { Typed = *e.Text(); });
        b.OnChange([this](const ChangeEventArgs& e) { Committed = *e.Text(); });
        b.CloseElement();

        // Releasing the button shows a handle before it; the click follows on the same button.
        for (int i = 0; i < Handles; ++i) {
            b.OpenElement("span");
            b.AddAttribute("id", "handle");
            b.OnClick([this] { ++HandleClicks; });
            b.CloseElement();
        }
        b.OpenElement("button");
        b.AddAttribute("id", "add");
        b.OnPointerUp([this] {
            ++Released;
            ++Handles;
        });
        b.OnClick([this] { ++Clicked; });
        b.CloseElement();
    }
};

class Removable : public Component {
public:
    EventCallback<> OnGone;
    int* Clicks = nullptr;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        b.OpenElement("button");
        b.AddAttribute("id", "remove");
        b.OnPointerUp([this]() -> Task<void> { co_await OnGone.InvokeAsync(); });
        b.OnClick([this] { ++*Clicks; });
        b.CloseElement();
    }
};

class Host : public Component {
public:
    bool Shown = true;
    int ChildClicks = 0, OwnClicks = 0;

protected:
    void BuildRenderTree(RenderTreeBuilder& b) override {
        if (Shown)
            b.AddComponent<Removable>([this](Removable& r) {
                r.Clicks = &ChildClicks;
                r.OnGone = EventCallback<>(this, [this] { Shown = false; });
            });
        b.OpenElement("button");
        b.AddAttribute("id", "own");
        b.OnClick([this] { ++OwnClicks; });
        b.CloseElement();
    }
};

}  // namespace

TEST(EventRouting, TheSecondEventOfOneActionReachesTheHandlerOfTheTreeItCameFrom) {
    TestRenderer ui;
    auto& form = ui.Render<Form>();
    Element height = ui.ById("height");

    // The page is busy while the program renders the input: the change still comes from the old tree.
    ui.HoldRenders();
    height.Input("80");
    height.Change("80");
    ui.ApplyRenders();
    EXPECT_EQ(form.Typed, "80");
    EXPECT_EQ(form.Committed, "80");
    EXPECT_EQ(form.Unit, "mm") << "the unit field, new in the newer render, got the height's change";

    Element add = ui.ById("add");
    ui.HoldRenders();
    add.Pointer("pointerup");
    add.Click();
    ui.ApplyRenders();
    EXPECT_EQ(form.Released, 1);
    EXPECT_EQ(form.Clicked, 1);
    EXPECT_EQ(form.HandleClicks, 0);

    // Once the page shows the newer tree, its events use that tree's handlers.
    ui.ById("handle").Click();
    ui.ById("add").Click();
    ui.ById("unit").Change("cm");
    EXPECT_EQ(form.HandleClicks, 1);
    EXPECT_EQ(form.Clicked, 2);
    EXPECT_EQ(form.Unit, "cm");

    // Several renders behind: still the tree the page shows.
    Element stale = ui.ById("add");
    ui.HoldRenders();
    stale.Pointer("pointerup");
    stale.Pointer("pointerup");
    stale.Click();
    ui.ApplyRenders();
    EXPECT_EQ(form.Handles, 3);
    EXPECT_EQ(form.Clicked, 3);
    EXPECT_EQ(form.HandleClicks, 1);
    EXPECT_TRUE(ui.Errors().empty());
}

TEST(EventRouting, AnEventForAComponentThatIsGoneIsDropped) {
    TestRenderer ui;
    auto& host = ui.Render<Host>();
    Element remove = ui.ById("remove");
    ui.HoldRenders();
    remove.Pointer("pointerup");
    remove.Click();
    ui.ApplyRenders();
    EXPECT_FALSE(host.Shown);
    EXPECT_FALSE(ui.FindById("remove").has_value());
    EXPECT_EQ(host.ChildClicks, 0);
    EXPECT_EQ(host.OwnClicks, 0);
    EXPECT_TRUE(ui.Errors().empty());
}
