/*
 * Checks the stepper's arithmetic and reporting by driving a rendered widget through its buttons,
 * slider, number field and wheel. Start renders a fresh host, the helpers send one page event, and
 * the test then reads the host's value and log, which the widget changes only through its
 * callbacks. Start has to come before the helpers, because until then host is null and no widget
 * is rendered. One test calls the static functions directly, and another uses a slow parent of its
 * own.
 */
#include "WidgetHosts.h"

#include <cmath>

namespace Kelmora::Components::Testing {
namespace {

struct StepperTest : ::testing::Test {
    std::unique_ptr<TestRenderer> ui = std::make_unique<TestRenderer>();
    StepperHost* host = nullptr;

    void Start(double value, double min, double max, double step, bool after = true) {
        // A new renderer per call gives each table row an empty log and no earlier errors. It
        // replaces the old one, so host has to be set again from the new render.
        ui = std::make_unique<TestRenderer>();
        host = &ui->Render<StepperHost>([&](StepperHost& h) {
            h.value = value;
            h.min = min;
            h.max = max;
            h.step = step;
            h.bindAfter = after;
        });
    }
    std::string Html() { return ui->Html(); }
    void Press(const std::string& suffix) { ui->ById("st" + suffix).Click(); }
    void Input(const std::string& suffix, const std::string& event, const std::string& text) {
        if (event == "input") ui->ById("st" + suffix).Input(text);
        else ui->ById("st" + suffix).Change(text);
    }
    void Wheel(double dy) { ui->ById("st-slider").Wheel(dy); }
};

struct Case {
    const char* name;
    double value, min, max, step;
    std::string action;  // inc, dec, slide:<text>, type:<text>, wheel+ / wheel-
    double expected;
    bool raised;  // both callbacks raised, or none
};

TEST_F(StepperTest, ActionsGiveTheirValueAndRaiseBothCallbacksOrNone) {
    // An increase adds the step, rounds to a multiple of it and then applies only the maximum; a
    // decrease applies only the minimum. So 2.5 with step 1 goes through 3.5 to 4 upwards and
    // through 1.5 to 2 downwards, and 5 above a maximum of 1 steps down to 4.9, not to 1.
    const Case cases[] = {
        {"defaults, increase", 0, 0, 1, 0.01, "inc", 0.01, true},
        {"defaults, decrease at the floor", 0, 0, 1, 0.01, "dec", 0, false},
        {"at max, increase", 1, 0, 1, 0.01, "inc", 1, false},
        {"half-way rounds to even up", 2.5, 0, 10, 1, "inc", 4, true},
        {"half-way rounds to even down", 2.5, 0, 10, 1, "dec", 2, true},
        {"min not on the grid is reached exactly", 0.1, 0.05, 1, 0.1, "dec", 0.05, true},
        {"from an off-grid min the grid is anchored at zero", 0.05, 0.05, 1, 0.1, "inc", 0.2, true},
        {"above max: increase pulls it down to max", 5, 0, 1, 0.1, "inc", 1, true},
        {"above max: decrease moves one step on the grid", 5, 0, 1, 0.1, "dec", 4.9, true},
        {"zero step: nothing inside the limits", 0.5, 0, 1, 0, "inc", 0.5, false},
        {"zero step: outside the limits the matching limit wins", 2, 0, 1, 0, "inc", 1, true},
        {"negative step acts like zero", 0.5, 0, 1, -1, "dec", 0.5, false},
        {"slide takes any number unchanged", 0.5, 0, 1, 0.1, "slide:7.25", 7.25, true},
        {"slide of the same value still reports", 0.5, 0, 1, 0.1, "slide:0.5", 0.5, true},
        {"slide off the grid is not snapped", 0.5, 0, 1, 0.1, "slide:0.123", 0.123, true},
        {"slide of a bad text is ignored", 0.5, 0, 1, 0.1, "slide:abc", 0.5, false},
        {"slide of a non-finite text is ignored", 0.5, 0, 1, 0.1, "slide:Infinity", 0.5, false},
        {"typed number is taken", 0.5, 0, 1, 0.1, "type: 0.75 ", 0.75, true},
        {"typed number is kept inside the limits", 0.5, 0, 1, 0.1, "type:3", 1, true},
        {"typed comma decimal is ignored", 0.5, 0, 1, 0.1, "type:0,7", 0.5, false},
        {"typed empty text is ignored", 0.5, 0, 1, 0.1, "type:", 0.5, false},
        {"wheel up increases", 0.5, 0, 1, 0.1, "wheel+", 0.6, true},
        {"wheel down decreases", 0.5, 0, 1, 0.1, "wheel-", 0.4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.value, c.min, c.max, c.step);
        // The prefixes are cut off by length, six for slide: and five for type:, so the spaces
        // around the typed 0.75 reach the widget.
        if (c.action == "inc") Press("-inc");
        else if (c.action == "dec") Press("-dec");
        else if (c.action.rfind("slide:", 0) == 0) Input("-slider", "input", c.action.substr(6));
        else if (c.action.rfind("type:", 0) == 0) Input("-number", "change", c.action.substr(5));
        else if (c.action == "wheel+") Wheel(-100);
        else if (c.action == "wheel-") Wheel(100);
        // 0.5 plus 0.1 snaps to 6 * 0.1, which is 0.6000000000000001 in doubles, so the table's
        // 0.6 needs a tolerance.
        EXPECT_NEAR(host->value, c.expected, 1e-12);
        std::vector<std::string> want;
        // The text is formatted from the host's value because that may differ from the table's in
        // the last digits.
        if (c.raised) want = {"changed " + FormatNumber(host->value), "after"};
        EXPECT_EQ(host->log, want);
        EXPECT_TRUE(ui->Errors().empty());
    }
}

TEST_F(StepperTest, DecreaseToAZeroMinimumGivesPositiveZero) {
    // 0.5 - 1 is -0.5, which rounds to -0, and the minimum of +0 has to win over it.
    Start(0.5, 0, 10, 1);
    Press("-dec");
    EXPECT_EQ(host->value, 0.0);
    // -0 compares equal to 0, so only the sign bit tells them apart.
    EXPECT_FALSE(std::signbit(host->value));
    EXPECT_NE(Html().find("value=\"0\""), std::string::npos);
}

TEST_F(StepperTest, SnappingIsThePlainProductNotADecimalRounding) {
    // The quotient rounds to 3 and 3 * 0.1 is 0.30000000000000004, not the double nearest 0.3, so
    // the comparison is exact.
    EXPECT_EQ(RangeStepper::Snap(0.30000000000000004, 0.1), 3 * 0.1);
    EXPECT_EQ(RangeStepper::Snap(-0.4, 1), 0.0);
    EXPECT_TRUE(std::signbit(RangeStepper::Snap(-0.4, 1)));
    EXPECT_EQ(RangeStepper::Increased(-0.0, -0.0, 1), -0.0);
    EXPECT_TRUE(std::signbit(RangeStepper::Increased(-0.5, -0.0, 1)));  // -0 is the smaller zero
}

TEST_F(StepperTest, UnboundAfterChangeRaisesOnlyValueChanged) {
    Start(0.2, 0, 1, 0.1, false);
    Press("-inc");
    EXPECT_NEAR(host->value, 0.3, 1e-12);
    EXPECT_EQ(host->log, std::vector<std::string>{"changed " + FormatNumber(host->value)});
}

TEST_F(StepperTest, MarkupCarriesLimitsStepTooltipsAndNoTitleWhenUnset) {
    Start(0.25, 0, 2, 0.05);
    std::string html = Html();
    for (auto want : {"min=\"0\"", "max=\"2\"", "step=\"0.05\"", "value=\"0.25\"", "Increase by 0.05", "Decrease by 0.05"})
        EXPECT_NE(html.find(want), std::string::npos) << want;
    auto outer = html.find("class=\"range-stepper\"");
    ASSERT_NE(outer, std::string::npos);
    // Only the rest of the outer opening tag is searched, so a title on an inner element does not
    // count.
    EXPECT_EQ(html.substr(outer, html.find('>', outer) - outer).find("title="), std::string::npos);
    // A bad typed number leaves the stored value in the field.
    Input("-number", "change", "abc");
    EXPECT_NE(Html().find("value=\"0.25\""), std::string::npos);
}

TEST_F(StepperTest, ASecondPressWhileTheParentIsBusyBuildsOnTheFirst) {
    CompletionSource<> gate(ui->GetDispatcher());
    struct SlowHost : Component {
        double value = 0;
        CompletionSource<>* gate = nullptr;
        std::vector<double> seen;
        void BuildRenderTree(RenderTreeBuilder& b) override {
            b.AddComponent<RangeStepper>([this](RangeStepper& s) {
                s.Id = "st";
                s.Value = value;
                s.Max = 10;
                s.Step = 1;
                s.ValueChanged = EventCallback<double>(this, [this](double v) -> Task<void> {
                    seen.push_back(v);
                    // Suspending before the write keeps value at 0 during both clicks. The second
                    // click can report 2 only if the widget counts from what it last reported, not
                    // from its parent's value.
                    co_await gate->Wait();
                    value = v;
                });
            });
        }
    };
    SlowHost* h = &ui->Render<SlowHost>([&](SlowHost& s) { s.gate = &gate; });
    ui->ById("st-inc").Click();
    ui->ById("st-inc").Click();
    EXPECT_EQ(h->seen, (std::vector<double>{1, 2}));
    // Both waiting handlers resume from this one result, and the value ends at 2 only if the
    // second writes last.
    ui->OnUi([&] { gate.TrySetResult(); });
    EXPECT_EQ(h->value, 2);
}

}  // namespace
}  // namespace Kelmora::Components::Testing
