/*
 * Drives the dropdown through a rendered host component, using mouse and key events and then
 * reading the resulting HTML. A test starts a host with a value and rows, sends events to elements
 * by id, and checks the label, the list's presence and the values the host recorded. The
 * component's open state is seen only through the markup, while the chosen value is read from the
 * host. Starting again replaces the renderer, so a host pointer from an earlier start must not be
 * used afterwards.
 */
#include "WidgetHosts.h"

namespace Kelmora::Components::Testing {
namespace {

using Models::SurfaceEffectType;

// The rows hold two traps for matching by value: the heading carries the same value as the first
// row, and two rows share HexLattice. A row's position is the number in its test id, so reordering
// the rows breaks the tests that press them.
DropdownItems<SurfaceEffectType> EffectRows() {
    return MakeItems<SurfaceEffectType>({{"None", SurfaceEffectType::None},
                                         {"Strips", SurfaceEffectType::Strip},
                                         {"Tessellations", SurfaceEffectType::None, true},
                                         {"Hex", SurfaceEffectType::HexLattice},
                                         {"Hex again", SurfaceEffectType::HexLattice}});
}

struct DropdownTest : ::testing::Test {
    std::unique_ptr<TestRenderer> ui = std::make_unique<TestRenderer>();

    // The renderer owns the returned host. With bound set to false the dropdown has no change
    // handler.
    template <class T>
    DropdownHost<T>* Start(T value, DropdownItems<T> items, bool disabled = false, bool bound = true) {
        ui = std::make_unique<TestRenderer>();
        return &ui->Render<DropdownHost<T>>([&](DropdownHost<T>& d) {
            d.value = value;
            d.items = items;
            d.disabled = disabled;
            d.bound = bound;
        });
    }
    std::string Html() { return ui->Html(); }
    // Gives a question mark when no label is rendered, so a missing label fails a comparison
    // instead of reading from an empty list.
    std::string Label() {
        auto labels = ui->Root().All([](const Kelmora::Testing::HtmlNode& n) {
            const std::string* c = n.Attribute("class");
            return c && *c == "dropdown-label";
        });
        return labels.empty() ? "?" : labels[0].Text();
    }
    void Down(const std::string& id) { Find(*ui, id).Mouse("mousedown"); }
    void Key(const std::string& id, const std::string& key) { Find(*ui, id).KeyDown(key); }
    // The list element exists only while it is shown, so its presence in the tree stands for the
    // open state.
    bool Open() { return ui->FindById("dd-list").has_value(); }
};

TEST_F(DropdownTest, TriggerLabelFollowsTheFirstSelectableMatchOrTheValuesOwnText) {
    struct LabelCase {
        SurfaceEffectType value;
        std::string label;
    };
    // None finds row 0, not the heading with the same value, and HexLattice takes the first of its
    // two rows. Gyroid has no row and shows its own name, while 77 has no name either and shows as
    // a number.
    for (const LabelCase& c : {LabelCase{SurfaceEffectType::None, "None"}, LabelCase{SurfaceEffectType::HexLattice, "Hex"},
                               LabelCase{SurfaceEffectType::Gyroid, "Gyroid"},
                               LabelCase{static_cast<SurfaceEffectType>(77), "77"}}) {
        Start(c.value, EffectRows());
        EXPECT_EQ(Label(), c.label);
    }
    Start(std::string("raw"), MakeItems<std::string>({{"A", "a"}}));
    EXPECT_EQ(Label(), "raw");
}

TEST_F(DropdownTest, AMissingItemListIsEmpty) {
    auto* h = Start(std::string("x"), DropdownItems<std::string>{});
    EXPECT_EQ(Label(), "x");
    Down("dd");
    // An empty list still opens; it just has no options, and pressing the trigger raises no error.
    EXPECT_TRUE(Open());
    EXPECT_EQ(Html().find("dropdown-option"), std::string::npos);
    EXPECT_TRUE(h->picked.empty());
    EXPECT_TRUE(ui->Errors().empty());
}

TEST_F(DropdownTest, ChoosingClosesTheListAndReportsEvenTheCurrentValue) {
    auto* h = Start(SurfaceEffectType::HexLattice, EffectRows());
    EXPECT_FALSE(Open());
    EXPECT_NE(Html().find("aria-expanded=\"false\""), std::string::npos);
    EXPECT_NE(Html().find("class=\"dropdown-trigger extra\""), std::string::npos);
    Down("dd");
    ASSERT_TRUE(Open());
    std::string html = Html();
    EXPECT_NE(html.find("aria-expanded=\"true\""), std::string::npos);
    // The heading is shown but not selectable or selected; both rows of the current value are selected.
    EXPECT_NE(html.find("class=\"dropdown-header\" role=\"presentation\">Tessellations<"), std::string::npos);
    EXPECT_FALSE(ui->FindByTestId("dd-opt-2"));  // the heading has no row id: it cannot be picked
    // Looks for a heading that carries a mouse handler. The count must be zero, which converts to
    // false.
    EXPECT_FALSE(ui->Root().All([](const Kelmora::Testing::HtmlNode& n) {
        const std::string* c = n.Attribute("class");
        return c && *c == "dropdown-header" && n.HasAttribute("data-ke-mousedown");
    }).size());
    EXPECT_NE(html.find("data-testid=\"dd-opt-3\" aria-selected=\"true\""), std::string::npos);
    EXPECT_NE(html.find("data-testid=\"dd-opt-4\" aria-selected=\"true\""), std::string::npos);
    EXPECT_NE(html.find("data-testid=\"dd-opt-0\" aria-selected=\"false\""), std::string::npos);
    Down("dd-opt-3");
    EXPECT_FALSE(Open());
    // Row 3 was already the current value, yet the host still gets one report, so handlers must
    // cope with an unchanged value.
    EXPECT_EQ(h->picked, std::vector<SurfaceEffectType>{SurfaceEffectType::HexLattice});
    Down("dd");
    Down("dd-opt-1");
    EXPECT_EQ(h->value, SurfaceEffectType::Strip);
    EXPECT_EQ(Label(), "Strips");
}

TEST_F(DropdownTest, BackdropClosesWithoutChoosingAndTheTriggerTogglesAgain) {
    auto* h = Start(SurfaceEffectType::None, EffectRows());
    Down("dd");
    // The backdrop closes the open list without reporting a value; the two presses that follow
    // open it and close it again through the trigger.
    Down("dd-backdrop");
    EXPECT_FALSE(Open());
    Down("dd");
    Down("dd");
    EXPECT_FALSE(Open());
    EXPECT_TRUE(h->picked.empty());
}

TEST_F(DropdownTest, DisabledHidesTheListAndIgnoresTheTrigger) {
    auto* h = Start(SurfaceEffectType::None, EffectRows());
    Down("dd");
    ASSERT_TRUE(Open());
    // The host's field is changed on the UI side and needs an explicit StateHasChanged, since no
    // event of the dropdown triggers a render here.
    ui->OnUi([&] {
        h->disabled = true;
        h->StateHasChanged();
    });
    // Disabling only hides the list; the open flag is kept, which is why the list returns further
    // down without another press.
    EXPECT_FALSE(Open());
    EXPECT_NE(Html().find(" disabled"), std::string::npos);
    // Enabled again, the list that was left open shows again.
    ui->OnUi([&] {
        h->disabled = false;
        h->StateHasChanged();
    });
    EXPECT_TRUE(Open());
}

TEST_F(DropdownTest, WithoutAHandlerAChoiceOnlyCloses) {
    auto* h = Start(SurfaceEffectType::None, EffectRows(), false, false);
    Down("dd");
    Down("dd-opt-1");
    EXPECT_FALSE(Open());
    // The value belongs to the host, so without a handler the choice goes nowhere and the label
    // stays.
    EXPECT_EQ(Label(), "None");
    EXPECT_TRUE(h->picked.empty());
}

TEST_F(DropdownTest, KeyboardOpensStepsOverHeadingsAndPicks) {
    auto* h = Start(SurfaceEffectType::Strip, EffectRows());
    // The arrows change the value while the list is closed: from row 1 past the heading at row 2
    // to row 3.
    Key("dd", "ArrowDown");  // skips the heading
    EXPECT_EQ(h->value, SurfaceEffectType::HexLattice);
    // The step starts from the first row with the current value. Counting from row 4 would land on
    // row 3 and leave the value at HexLattice.
    Key("dd", "ArrowUp");
    EXPECT_EQ(h->value, SurfaceEffectType::Strip);
    Key("dd", "Enter");
    ASSERT_TRUE(Open());
    // Enter depends on the element that has it: on the trigger it opened the list, on a row it
    // picks that row and closes.
    Key("dd-opt-0", "Enter");
    EXPECT_FALSE(Open());
    EXPECT_EQ(h->value, SurfaceEffectType::None);
    Key("dd", " ");
    Key("dd", "Escape");
    EXPECT_FALSE(Open());
}

}  // namespace
}  // namespace Kelmora::Components::Testing
