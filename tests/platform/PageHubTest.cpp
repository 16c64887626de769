/*
 * Checks what the hub does with text from a page: the shape check judges raw text, a message over
 * the bounds is refused with a reason on std::cerr while the page stays connected, and log lines
 * are filtered and cut before they are printed. The memory tests compare the process's peak size
 * before and after one message, so the flood text has to exist before the first reading.
 */
#include "Fixture.h"

#include <sys/resource.h>

#include <iostream>
#include <sstream>

namespace Kelmora::Platform::Testing {
namespace {

// Nested(3) gives "[[[]]]".
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// FlatArray(3) gives "[0,0,0]", 2 * count + 1 characters; a count of 0 still gives one element.
std::string FlatArray(std::size_t count) {
    std::string s = "[0";
    s.reserve(count * 2 + 2);
    for (std::size_t i = 1; i < count; ++i) s += ",0";
    return s + "]";
}

// Empties(3) gives "[{},{},{}]", 3 * count + 1 characters.
std::string Empties(std::size_t count) {
    std::string s = "[{}";
    s.reserve(count * 3 + 2);
    for (std::size_t i = 1; i < count; ++i) s += ",{}";
    return s + "]";
}

TEST(PageHubShape, MessagesAreBoundedBeforeTheyAreBuilt) {
    using V = PageHub::Verdict;
    // The outer object counts as a level too: MaxMessageDepth - 1 arrays inside it just fit, one
    // more is too deep.
    struct Case {
        std::string text;
        V verdict;
    } cases[] = {
        {R"({"t":"ev","h":"h1","n":"click","a":{}})", V::Fine},
        {"{\"t\":\"ev\",\"a\":" + Nested(PageHub::MaxMessageDepth - 1) + "}", V::Fine},
        {"{\"t\":\"ev\",\"a\":" + Nested(PageHub::MaxMessageDepth) + "}", V::TooDeep},
        {Nested(1'000'000), V::TooDeep},
        {FlatArray(PageHub::MaxMessageValues - 1), V::Fine},
        {FlatArray(PageHub::MaxMessageValues + 1), V::TooMany},
        // Within the count, but dozens of times its text once built.
        {"{\"t\":\"ev\",\"a\":" + Empties(PageHub::MaxMessageValues - 10) + "}", V::TooCostly},
        {"{\"t\":\"ev\",\"a\":" + Empties(10'000) + "}", V::Fine},
        {R"({"t":"ev",)", V::Malformed},
        {"", V::Malformed},
    };
    // Some texts run to megabytes, so a failure prints only the first 60 characters.
    for (auto& c : cases) EXPECT_EQ(PageHub::CheckShape(c.text), c.verdict) << c.text.substr(0, 60);
}

struct PageHubTest : RuntimeFixture {
    // Runs fn with the standard error stream captured.
    template <class F>
    std::string CaptureErr(F fn) {
        std::ostringstream err;
        // Swaps the buffer of std::cerr only; output written straight to the descriptor is not
        // captured.
        auto* old = std::cerr.rdbuf(err.rdbuf());
        fn();
        std::cerr.rdbuf(old);
        return err.str();
    }
};

TEST_F(PageHubTest, AHugeMessageOfTinyValuesIsRefusedWithoutTakingMemory) {
    Connect();
    std::string flood = FlatArray(8'000'000); // 16 MB of text, several hundred MB as built values
    // ru_maxrss is a high-water mark that never falls, so the difference shows only what handling
    // the message added on top of the flood text.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string log = CaptureErr([&] { OnUi([&] { hub.OnMessage(flood); }); });
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_NE(log.find("too many values"), std::string::npos) << log;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kilobytes of peak memory";
    EXPECT_TRUE(hub.Connected());
}

TEST_F(PageHubTest, AMillionEmptyObjectsAreRefusedBeforeTheyAreBuilt) {
    Connect();
    // Few enough values to pass the count, so the refusal has to come from the estimated memory.
    std::string flood = R"({"t":"ev","h":"1.0","n":"click","a":)" + Empties(999'000) + "}";  // 3 MB of text
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    std::string log = CaptureErr([&] { OnUi([&] { hub.OnMessage(flood); }); });
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_NE(log.find("too much memory"), std::string::npos) << log;
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kilobytes of peak memory";
    EXPECT_TRUE(hub.Connected());
}

TEST_F(PageHubTest, PageLogLinesReachTheTerminalWithoutControlCharacters) {
    Connect();
    Json msg = {{"t", "log"}, {"m", "red \x1b[31mtext\x07\r\nnext\x7f line \xc2\x9b end \xc3\xa9"}};
    std::string log = CaptureErr([&] { Send(msg); });
    // ESC, BEL, CR, LF, DEL and U+009B (C2 9B) are dropped, while "[31m" stays as plain text. The
    // é (C3 A9) survives, so bytes above 7F are not simply stripped.
    EXPECT_EQ(log, "page: red [31mtextnext line  end \xc3\xa9\n");

    std::string longLine = CaptureErr([&] { Send({{"t", "log"}, {"m", std::string(100000, 'a')}}); });
    // The limit covers the page's text alone; the prefix and the newline come on top.
    EXPECT_EQ(longLine.size(), std::string("page: \n").size() + PageHub::MaxLogBytes);
}

} // namespace
} // namespace Kelmora::Platform::Testing
