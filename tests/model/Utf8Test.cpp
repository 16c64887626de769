/*
 * Reads a table of good and broken byte sequences, then writes code points and reads them back.
 * Length 0 from DecodeUtf8 means a broken sequence.
 */
#include "model/Utf8.h"

#include <gtest/gtest.h>

using namespace Kelmora;

TEST(Utf8, ReadsWholeSequencesAndRefusesBrokenOnes) {
    struct Case { std::string in; std::size_t length; std::uint32_t cp; };
    const Case cases[] = {
        {"a", 1, 'a'},
        {"\xC3\xA9", 2, 0xE9},
        {"\xE2\x82\xAC", 3, 0x20AC},
        {"\xF0\x9F\x8F\xBA", 4, 0x1F3FA},
        {"\xE2\x82", 0, 0},          // cut short
        {"\xC3\x41", 0, 0},          // no continuation byte
        {"\xC0\xAF", 0, 0},          // overlong
        {"\xED\xA0\x80", 0, 0},      // a surrogate
        {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
        {"\xFF", 0, 0},
        {"\x80", 0, 0},              // a lone continuation byte
    };
    for (const auto& c : cases) {
        std::uint32_t cp = 0;
        EXPECT_EQ(DecodeUtf8(c.in, 0, cp), c.length) << c.in;
        if (c.length) {
            EXPECT_EQ(cp, c.cp) << c.in;
        }

        std::size_t i = 0;
        // NextCodePoint steps one byte past a broken sequence, so a loop over text still advances:
        // E2 82 gives U+FFFD and leaves i at 1.
        EXPECT_EQ(NextCodePoint(c.in, i), c.length ? c.cp : 0xFFFDu) << c.in;
        EXPECT_EQ(i, c.length ? c.length : 1u) << c.in;
    }
}

TEST(Utf8, WritesWhatItReadsAndReplacesWhatIsNoCharacter) {
    // The first and last values of the one- to four-byte lengths, such as 7F and 80.
    for (std::uint32_t cp : {0x0u, 0x41u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
        std::string out;
        AppendUtf8(out, cp);
        // Starts at 1 so that reading back 0 proves the variable was written.
        std::uint32_t back = 1;
        ASSERT_EQ(DecodeUtf8(out, 0, back), out.size()) << cp;
        EXPECT_EQ(back, cp);
    }
    for (std::uint32_t cp : {0xD800u, 0xDFFFu, 0x110000u}) {
        std::string out;
        AppendUtf8(out, cp);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << cp;
    }
}
