/*
 * Checks that trimming and the blank test share one idea of white space.
 */
#include "model/WhiteSpace.h"

#include <gtest/gtest.h>

namespace Kelmora {
namespace {
using namespace std::string_view_literals;

TEST(WhiteSpace, TrimAndBlankAgreeOnTheSixWhiteCharacters) {
    struct Case {
        std::string_view text, trimmed;
    };
    // The sv suffix counts the NUL, giving two characters; a plain literal would end at x.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\v\f", ""},
        {"\v12 ", "12"},
        {" a b ", "a b"},
        {"\xC2\xA0x", "\xC2\xA0x"},  // a no-break space is a character, not white space
        {"x\0"sv, "x\0"sv},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrimWhite(c.text), c.trimmed) << c.text;
        EXPECT_EQ(IsBlank(c.text), c.trimmed.empty()) << c.text;
    }
    // An optional without a value is blank, like one holding only white space.
    EXPECT_TRUE(IsBlank(std::optional<std::string>()));
    EXPECT_TRUE(IsBlank(std::optional<std::string>("\n")));
    EXPECT_FALSE(IsBlank(std::optional<std::string>(".")));
}

}  // namespace
}  // namespace Kelmora
