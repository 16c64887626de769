// One table of typed texts through every way a field takes a number from the page: each text has
// one answer, whichever row it is typed into, and every kind of row of the field module takes it
// in the same way.
#include "editors/FieldRows.h"
#include "editors/WidgetIds.h"
#include "editors/MultiObjectLayerEditor.h"
#include "workflow/SettingsCommands.h"
#include "model/TypedNumber.h"
#include "platform/RenderTreeBuilder.h"
#include "support/TestRenderer.h"
#include "viewer_bridge/ViewCommands.h"
#include "workflow/LoftCommands.h"
#include "workflow/PanelNumbers.h"
#include "workflow/TextureCommands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Kelmora {
namespace {

// One typed text with its two expected answers; an empty optional means the row must refuse the
// text. The answers differ for texts such as "2e1", which is 20 in a number row but refused in a
// whole-number row.
struct Typed {
    std::string Text;
    std::optional<double> Number;       // in a number row
    std::optional<std::int64_t> Whole;  // in a whole-number row
};

// Built once on first use and shared by the tests. Spaces, tabs and line ends around a number are
// dropped, while a vertical tab or form feed makes the text invalid. Too small a number becomes 0
// ("1e-999"), but too large a one is refused ("1e999").
const std::vector<Typed>& Table() {
    static const std::vector<Typed> t = {
        {"12", 12, 12},
        {" 12 ", 12, 12},
        {"\t12\r\n", 12, 12},
        {"-5", -5, -5},
        {"+5", 5, 5},
        {"0.25", 0.25, std::nullopt},
        {"2e1", 20, std::nullopt},
        {"1e-999", 0, std::nullopt},
        {"+-5", std::nullopt, std::nullopt},
        {"--5", std::nullopt, std::nullopt},
        {"\v12", std::nullopt, std::nullopt},
        {"12\f", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"12,5", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {".", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {" ", std::nullopt, std::nullopt},
    };
    return t;
}

Platform::ChangeEventArgs Change(const std::string& text) { return Platform::ChangeEventArgs{"change", text}; }

// Reads the text through the platform's own binding conversion for T and widens the result to
// double, so that double and int32 bindings can be held against the same table.
template <class T>
std::optional<double> Bound(const std::string& text) {
    T v{};
    if (!Platform::ConvertBoundValue(Change(text), v)) return std::nullopt;
    return static_cast<double>(v);
}

TEST(TypedTextTable, EveryNumberRowGivesTheSameAnswer) {
    // Far wider than any number in the table, so the limits cannot alter an answer and the rows
    // differ by their reading alone.
    const NumberLimits wide{-1e300, 1e300, 1};
    using Reader = std::function<std::optional<double>(const std::string&)>;
    const std::vector<std::pair<const char*, Reader>> rows = {
        {"the one reading", [](const std::string& t) { return ParseTypedNumber(t); }},
        {"a bound number (height, diameter, scales, rendering)", Bound<double>},
        {"a texture or effect number", [&](const std::string& t) { return ConvertNumberInput(t, wide); }},
        {"the loft smoothness", [](const std::string& t) { return Services::LoftCommands::ParseInvariantNumber(t); }},
        {"a settings number", [](const std::string& t) { return Services::SettingsCommands::ParseNumber(t); }},
    };
    for (const auto& [row, read] : rows)
        for (const Typed& c : Table()) EXPECT_EQ(read(c.Text), c.Number) << row << ": \"" << c.Text << "\"";
}

TEST(TypedTextTable, EveryWholeNumberRowGivesTheSameAnswer) {
    using Reader = std::function<std::optional<double>(const std::string&)>;
    // Generic because the readers need not share one integer type; an empty result stays empty
    // instead of turning into 0.
    auto asDouble = [](auto v) -> std::optional<double> {
        if (!v) return std::nullopt;
        return static_cast<double>(*v);
    };
    const std::vector<std::pair<const char*, Reader>> rows = {
        {"the one reading", [&](const std::string& t) { return asDouble(ParseTypedWhole(t)); }},
        {"a bound whole number", Bound<std::int32_t>},
        {"a loft layer height or size", [&](const std::string& t) { return asDouble(Services::LoftCommands::ParseWholeNumber(t)); }},
        {"a rotation angle", [&](const std::string& t) { return asDouble(Services::ViewCommands::ParseAngle(t)); }},
    };
    for (const auto& [row, read] : rows)
        for (const Typed& c : Table()) {
            // The widening to double is exact for the small whole numbers in the table, so
            // comparing with == is sound.
            const std::optional<double> expected = c.Whole ? std::optional<double>(static_cast<double>(*c.Whole)) : std::nullopt;
            EXPECT_EQ(read(c.Text), expected) << row << ": \"" << c.Text << "\"";
        }
}

TEST(TypedTextTable, RowsWithLimitsBringANumberToThemAndRefuseTheRest) {
    // The last field asks for whole numbers. "-5" is brought up to 0 and "12" stays 12, while
    // "0.25" is refused and not rounded.
    const NumberLimits layers{0, 1000, 1, true};
    for (const Typed& c : Table()) {
        const std::optional<double> band = Services::ParseBandValue(c.Text);
        const std::optional<double> count = ConvertNumberInput(c.Text, layers);
        // A refused text must not be mistaken for a limit: "1e999" gives no value, not the
        // maximum. Leaving the loop step here also keeps the dereference below from meeting an
        // empty optional.
        if (!c.Number) {
            EXPECT_FALSE(band) << c.Text;
            EXPECT_FALSE(count) << c.Text;
            continue;
        }
        // Band values run from 0 to 1, so "12" gives 1, "-5" gives 0 and "0.25" is kept as it is.
        EXPECT_EQ(band, std::clamp(*c.Number, 0.0, 1.0)) << c.Text;
        if (c.Whole)
            EXPECT_EQ(count, std::clamp(static_cast<double>(*c.Whole), 0.0, 1000.0)) << c.Text;
        else
            EXPECT_FALSE(count) << c.Text << ": a whole-number row takes digits only";
    }
    // Both ends of the 64-bit range are still read exactly; one past the top is refused instead of
    // wrapping, and so is one past the top of 32 bits.
    EXPECT_EQ(ParseTypedWhole("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseTypedWhole("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(ParseTypedWhole("9223372036854775808"));
    EXPECT_FALSE(ParseTypedInt32("2147483648"));
}

// Every kind of row the field module declares, each storing what it is given.
struct FieldHost : Platform::Component {
    // No text in the table leads to 7, not even by way of the turn row, so finding 7 afterwards
    // proves that nothing was stored.
    static constexpr double Untouched = 7;
    double number = Untouched, whole = Untouched, turn = Untouched, stepped = Untouched;
    // said holds the last notice a row sent through the context.
    std::string text = "before", said;
    bool on = false;
    int choice = 0, afters = 0;
    NumberLimits limits{-1e300, 1e300, 1};

    // Leaves limits alone on purpose: Type calls this before each entry, and a test that narrows
    // the limits once needs them to last over all its cases.
    void Reset() {
        number = whole = turn = stepped = Untouched;
        text = "before";
        on = false;
        said.clear();
        afters = 0;
    }
    void BuildRenderTree(Platform::RenderTreeBuilder& b) override {
        using namespace Components::Fields;
        // The context ties the rows to this component and gives them the place to report a value
        // that was kept at a limit.
        const Context c{this, [this](std::string t) { said = std::move(t); }};
        auto after = [this] { ++afters; };
        // Commit stores the value and, through the comma operator, returns true to say that it was
        // accepted. After then counts one completed entry.
        Number(b, c, {.Id = "number", .Label = "Number", .Unit = "mm", .Limits = limits, .Value = number,
                      .Commit = [this](double v) { return number = v, true; }, .After = after});
        // Same limits as the number row, with the whole-number flag set. It has no unit, so its
        // notices end without "mm".
        Number(b, c, {.Id = "whole", .Label = "Whole", .Limits = {limits.Min, limits.Max, 1, true}, .Value = whole,
                      .Commit = [this](double v) { return whole = v, true; }, .After = after});
        // Whole degrees round the turn, as the layer editor's rotation.
        Number(b, c, {.Id = "turn", .Label = "Turn", .Limits = Components::MultiObjectLayerEditor::RotationLimits,
                      .Value = turn, .Commit = [this](double v) { return turn = v, true; }, .After = after});
        Stepper(b, c, {"stepper", "Stepper", "", limits.Min, limits.Max, 1, "", "mm"}, stepped,
                [this](double v) { stepped = v; }, after);
        Text(b, c, {.Id = "text", .Label = "Text", .Value = text, .Commit = [this](std::string v) { return text = v, true; },
                    .After = after});
        Toggle(b, {.Id = "toggle", .Label = "Toggle", .Value = on, .Commit = [this](bool v) { return on = v, true; },
                   .After = after});
        // The starting choice 0 matches neither item, so a later 2 can only come from picking
        // "Two".
        Choice<int>(b, c, {.Id = "choice", .Label = "Choice", .Value = choice, .Items = Components::MakeItems<int>({{"One", 1, false}, {"Two", 2, false}}),
                           .Commit = [this](int v) { return choice = v, true; }, .After = after});
    }
};

struct FieldRowsTest : ::testing::Test {
    Testing::TestRenderer ui;
    // The renderer creates the component and hands back a reference; ui has to be declared first,
    // as this initializer uses it.
    FieldHost* host = &ui.Render<FieldHost>();
    // Clears what the last entry left before typing, so each check speaks of one entry alone. The
    // reset runs through OnUi, as the component belongs to the renderer.
    void Type(std::string_view id, const std::string& text) {
        ui.OnUi([&] { host->Reset(); });
        ui.ById(id).Change(text);
    }
    // The stepper's text field has an id of its own, made from the row id and a suffix.
    static std::string StepperNumber() { return std::string("stepper") + std::string(Components::WidgetIds::StepperNumber); }
};

TEST_F(FieldRowsTest, EveryKindOfRowTakesEachTypedTextOneWay) {
    for (const Typed& c : Table()) {
        SCOPED_TRACE("\"" + c.Text + "\"");
        const double kept = FieldHost::Untouched;
        Type("number", c.Text);
        EXPECT_EQ(host->number, c.Number.value_or(kept));
        EXPECT_EQ(host->afters, c.Number ? 1 : 0) << "a text that is no number runs nothing after";
        Type("whole", c.Text);
        EXPECT_EQ(host->whole, c.Whole ? static_cast<double>(*c.Whole) : kept);
        Type("turn", c.Text);
        // The remainder keeps the sign in C++, so 360 is added before the second one: -5 % 360 is
        // -5, plus 360 is 355, and 355 % 360 stays 355.
        EXPECT_EQ(host->turn, c.Whole ? static_cast<double>((*c.Whole % 360 + 360) % 360) : kept);
        EXPECT_EQ(host->said, "") << "a value brought round the turn says nothing";
        Type(StepperNumber(), c.Text);
        EXPECT_EQ(host->stepped, c.Number.value_or(kept));
        // A text row keeps the text as typed; a check box takes no text at all.
        Type("text", c.Text);
        EXPECT_EQ(host->text, c.Text);
        Type("toggle", c.Text);
        EXPECT_FALSE(host->on);
        EXPECT_EQ(host->afters, 0);
        EXPECT_EQ(host->said, "") << "nothing was kept in range (an empty notice for a value taken)";
    }
    // The check box does work when it is really checked, so the refusals above come from the text
    // and not from a dead row.
    ui.ById("toggle").Check(true);
    EXPECT_TRUE(host->on);
    // The list opens and an option is taken on mousedown, not on click. Option ids count from 0,
    // so suffix 1 is "Two" with value 2.
    ui.ById("choice").Mouse("mousedown");
    ui.ByTestId(std::string("choice") + std::string(Components::WidgetIds::DropdownOption) + "1").Mouse("mousedown");
    EXPECT_EQ(host->choice, 2);
    EXPECT_TRUE(ui.Errors().empty());
}

TEST_F(FieldRowsTest, ANumberPastALimitIsKeptAtItAndTheStatusTextSaysToWhatAndWhy) {
    // The rows take their limits while the tree is built, so the host must draw again before any
    // typing.
    ui.OnUi([&] {
        host->limits = {0.5, 50, 0.5};
        host->StateHasChanged();
    });
    struct Case {
        std::string_view row;
        std::string typed;
        double stored;
        std::string said;
    };
    // The whole row stores 0.5 for "0": a limit is stored as it stands, even where the row itself
    // takes only whole numbers.
    const Case cases[] = {
        {"number", "-5", 0.5, "Number kept at 0.5 mm: the smallest is 0.5 mm"},
        {"number", "9999", 50, "Number kept at 50 mm: the largest is 50 mm"},
        {"number", "12", 12, ""},
        {"whole", "0", 0.5, "Whole kept at 0.5: the smallest is 0.5"},
        {"whole", "51", 50, "Whole kept at 50: the largest is 50"},
        {"stepper", "1e9", 50, "Stepper kept at 50 mm: the largest is 50 mm"},
        {"stepper", "0.25", 0.5, "Stepper kept at 0.5 mm: the smallest is 0.5 mm"},
        {"stepper", "3", 3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.typed);
        const bool stepper = c.row == "stepper";
        Type(stepper ? StepperNumber() : std::string(c.row), c.typed);
        EXPECT_EQ(stepper ? host->stepped : c.row == "whole" ? host->whole : host->number, c.stored);
        EXPECT_EQ(host->said, c.said);
        // A number moved to a limit still counts as accepted, so the step after it runs once, just
        // as for a number within range.
        EXPECT_EQ(host->afters, 1);
    }
}

}  // namespace
}  // namespace Kelmora
