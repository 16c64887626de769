// One table of typed texts through every way a field takes a number from the page: each text has
// one answer, whichever row it is typed into.
#include "editors/CrossSectionEditor.h"
#include "editors/MultiObjectLayerEditor.h"
#include "editors/ProfileEditor.h"
#include "workflow/SettingsCommands.h"
#include "model/TypedNumber.h"
#include "platform/RenderTreeBuilder.h"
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

struct Typed {
    std::string Text;
    std::optional<double> Number;       // in a number row
    std::optional<std::int64_t> Whole;  // in a whole-number row
};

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

template <class T>
std::optional<double> Bound(const std::string& text) {
    T v{};
    if (!Platform::ConvertBoundValue(Change(text), v)) return std::nullopt;
    return static_cast<double>(v);
}

TEST(TypedTextTable, EveryNumberRowGivesTheSameAnswer) {
    const Services::NumberLimits wide{-1e300, 1e300, 1};
    using Reader = std::function<std::optional<double>(const std::string&)>;
    const std::vector<std::pair<const char*, Reader>> rows = {
        {"the one reading", [](const std::string& t) { return ParseTypedNumber(t); }},
        {"a bound number (height, diameter, scales, rendering)", Bound<double>},
        {"a texture or effect number", [&](const std::string& t) { return Services::ConvertNumberInput(t, wide); }},
        {"the loft smoothness", [](const std::string& t) { return Services::LoftCommands::ParseInvariantNumber(t); }},
        {"a settings number", [](const std::string& t) { return Services::SettingsCommands::ParseNumber(t); }},
        {"a profile editor point",
         [](const std::string& t) { return Components::ProfileEditor::ParseDouble(Change(t)); }},
    };
    for (const auto& [row, read] : rows)
        for (const Typed& c : Table()) EXPECT_EQ(read(c.Text), c.Number) << row << ": \"" << c.Text << "\"";
}

TEST(TypedTextTable, EveryWholeNumberRowGivesTheSameAnswer) {
    using Reader = std::function<std::optional<double>(const std::string&)>;
    auto asDouble = [](auto v) -> std::optional<double> {
        if (!v) return std::nullopt;
        return static_cast<double>(*v);
    };
    const std::vector<std::pair<const char*, Reader>> rows = {
        {"the one reading", [&](const std::string& t) { return asDouble(ParseTypedWhole(t)); }},
        {"a bound whole number", Bound<std::int32_t>},
        {"a loft layer height or size", [&](const std::string& t) { return asDouble(Services::LoftCommands::ParseWholeNumber(t)); }},
        {"a rotation angle", [&](const std::string& t) { return asDouble(Services::ViewCommands::ParseAngle(t)); }},
        {"a cross-section count", [&](const std::string& t) { return asDouble(Components::CrossSectionEditor::ParseInt(Change(t))); }},
        {"a layer editor count",
         [&](const std::string& t) { return asDouble(Components::MultiObjectLayerEditor::ParseInt(Change(t))); }},
    };
    for (const auto& [row, read] : rows)
        for (const Typed& c : Table()) {
            const std::optional<double> expected = c.Whole ? std::optional<double>(static_cast<double>(*c.Whole)) : std::nullopt;
            EXPECT_EQ(read(c.Text), expected) << row << ": \"" << c.Text << "\"";
        }
}

TEST(TypedTextTable, RowsWithLimitsBringANumberToThemAndRefuseTheRest) {
    const Services::NumberLimits layers{0, 1000, 1, true};
    for (const Typed& c : Table()) {
        const std::optional<double> band = Services::ParseBandValue(c.Text);
        const std::optional<double> count = Services::ConvertNumberInput(c.Text, layers);
        if (!c.Number) {
            EXPECT_FALSE(band) << c.Text;
            EXPECT_FALSE(count) << c.Text;
            continue;
        }
        EXPECT_EQ(band, std::clamp(*c.Number, 0.0, 1.0)) << c.Text;
        if (c.Whole)
            EXPECT_EQ(count, std::clamp(static_cast<double>(*c.Whole), 0.0, 1000.0)) << c.Text;
        else
            EXPECT_FALSE(count) << c.Text << ": a whole-number row takes digits only";
    }
    EXPECT_EQ(ParseTypedWhole("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(ParseTypedWhole("-9223372036854775808"), INT64_MIN);
    EXPECT_FALSE(ParseTypedWhole("9223372036854775808"));
    EXPECT_FALSE(ParseTypedInt32("2147483648"));
}

}  // namespace
}  // namespace Kelmora
