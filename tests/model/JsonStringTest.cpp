#include "model/JsonString.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using Kelmora::AppendJsonString;

TEST(JsonString, EscapesAndReplacesBrokenUtf8ByteByByte) {
    struct Case { std::string in; std::string out; };
    const std::string mark = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"q\"b\\", "\"q\\\"b\\\\\""},
        {"\n\r\t\b\f\x01\x1f\x7f", "\"\\n\\r\\t\\b\\f\\u0001\\u001f\x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\xBA", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\xBA\""},  // kept as it is
        {"\xE2\x82", "\"" + mark + mark + "\""},           // a cut sequence: one mark per byte
        {"\xC0\xAF", "\"" + mark + mark + "\""},           // overlong
        {"\xED\xA0\x80", "\"" + mark + mark + mark + "\""},  // a surrogate
        {"\xF4\x90\x80\x80", "\"" + mark + mark + mark + mark + "\""},  // past U+10FFFF
        // Lead bytes F5..FF begin no sequence; they were taken for three-byte ones.
        {"\xF5\x80\x80", "\"" + mark + mark + mark + "\""},
        {"\xFF", "\"" + mark + "\""},
    };
    for (const auto& c : cases) {
        std::string out;
        AppendJsonString(out, c.in);
        EXPECT_EQ(out, c.out);
        EXPECT_FALSE(nlohmann::json::parse(out, nullptr, false).is_discarded()) << out;
    }
}
