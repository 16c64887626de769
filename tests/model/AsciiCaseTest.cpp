#include "model/AsciiCase.h"

#include <gtest/gtest.h>

using namespace Kelmora;

// Only A-Z fold: other bytes (UTF-8 letters among them) must match exactly.
static_assert(EqualsIgnoreCase("Solid", "sOLID"));
static_assert(!EqualsIgnoreCase("solid", "solids"));
static_assert(!EqualsIgnoreCase("\xC3\x89", "\xC3\xA9"));  // É is not é here
static_assert(!EqualsIgnoreCase("[", "{"));                 // neighbours of the letters stay apart
static_assert(StartsWithIgnoreCase("OnClick", "on"));
static_assert(!StartsWithIgnoreCase("o", "on"));
static_assert(EndsWithIgnoreCase("Vase.KEL", ".kel"));
static_assert(!EndsWithIgnoreCase("kel", ".kel"));
static_assert(StartsWithIgnoreCase("", "") && EndsWithIgnoreCase("x", ""));

TEST(AsciiCase, LowersOnlyAsciiLetters) {
    for (int c = 0; c < 256; ++c) {
        const char ch = static_cast<char>(c);
        const char want = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
        EXPECT_EQ(AsciiLower(ch), want) << c;
    }
}
