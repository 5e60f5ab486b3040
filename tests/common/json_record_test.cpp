/*
 * Exercises the JSON layer through small record types: text written from a record, text read over
 * one, and the parser underneath. The records carry non-zero defaults, so a field left alone can
 * be told from one overwritten with zero. Reading refuses at two levels: text that is malformed,
 * too deeply nested or not an object fails the whole call and leaves the record as it was, while a
 * single field of the wrong type or range is skipped and the others are still taken.
 */
#include "common/json_record.h"

#include <gtest/gtest.h>

namespace demo {
struct Seat {
    std::string name = "none";
    int64_t balance = 5;
    bool admin = false;
};
SICBO_JSON_RECORD(Seat, name, balance, admin)
}  // namespace demo

TEST(JsonRecord, WritesEveryFieldInDeclaredOrder) {
    demo::Seat s{"ann", 42, true};
    EXPECT_EQ(sicbo::json::ToJson(s), R"({"name":"ann","balance":42,"admin":true})");
}

TEST(JsonRecord, ReadingIgnoresUnknownAndKeepsMissingOrMistyped) {
    demo::Seat s{"keep", 7, true};
    // The string given for balance is skipped without ending the read: admin comes after it and is
    // still taken, and the call still reports success.
    ASSERT_TRUE(sicbo::json::FromJsonOverwrite(R"({"balance":"x","extra":1,"admin":false})", s));
    EXPECT_EQ(s.name, "keep");
    EXPECT_EQ(s.balance, 7);
    EXPECT_FALSE(s.admin);
}

TEST(JsonRecord, MalformedTextLeavesRecordUnchanged) {
    demo::Seat s{"keep", 7, true};
    EXPECT_FALSE(sicbo::json::FromJsonOverwrite("{\"name\":", s));
    // This text is valid JSON, but a record can only be filled from an object, so an array counts
    // as failure and not as an object with no known fields.
    EXPECT_FALSE(sicbo::json::FromJsonOverwrite("[1,2]", s));
    EXPECT_EQ(s.name, "keep");
    EXPECT_FALSE(sicbo::json::FromJson<demo::Seat>("nope").has_value());
}

TEST(JsonRecord, NestingIsBoundedBeforeParsing) {
    struct Case {
        std::string text;
        int limit;
        bool accepted;
    };
    const std::string deep(100000, '[');
    // The limit is compared with the number of arrays and objects open at once, both kinds counted
    // alike. [[[1]]] reaches 3, so limit 3 takes it and 2 does not; {"a":{"b":[{}]}} reaches 4
    // through object, object, array, object.
    const std::vector<Case> cases = {
        {"[[[1]]]", 3, true},
        {"[[[1]]]", 2, false},
        {R"({"a":{"b":[{}]}})", 4, true},
        {R"({"a":{"b":[{}]}})", 3, false},
        {R"(["[[[[[[", "{{{{"])", 1, true},  // brackets inside strings do not count
        {R"(["\"[[[[", 1])", 1, true},       // nor after an escaped quote
        {deep + std::string(100000, ']'), sicbo::json::kMaxJsonDepth, false},
        {deep, sicbo::json::kMaxJsonDepth, false},  // unterminated, still refused at once
    };
    for (const auto& c : cases) {
        auto parsed = sicbo::json::Parse(c.text, c.limit);
        EXPECT_EQ(parsed.has_value(), c.accepted) << c.text.substr(0, 40) << " limit " << c.limit;
    }
    demo::Seat s{"keep", 7, true};
    EXPECT_FALSE(sicbo::json::FromJsonOverwrite(deep + "]", s));
    EXPECT_EQ(s.name, "keep");
}

TEST(JsonRecord, ParseKeepsKeyOrderAndTheLastOfRepeatedKeys) {
    struct Case {
        const char* text;
        const char* dumped;
    };
    // A repeated key replaces the earlier value whole: in the third case the second "a" does not
    // merge with the first, so x is gone. 18446744073709551615 is 2^64 - 1 and must come back
    // digit for digit, which a double could not do.
    const Case cases[] = {
        {R"({"b":1,"a":2,"c":3})", R"({"b":1,"a":2,"c":3})"},
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},  // first place, last value
        {R"({"a":{"x":1,"x":[2]},"a":{"y":1}})", R"({"a":{"y":1}})"},
        {R"([{"k":1,"k":2},{"k":3}])", R"([{"k":2},{"k":3}])"},
        {R"({"":0,"":1})", R"({"":1})"},
        {R"("plain")", R"("plain")"},
        {R"([1,-2,18446744073709551615,0.5,true,null,"s"])", R"([1,-2,18446744073709551615,0.5,true,null,"s"])"},
    };
    for (const auto& c : cases) {
        auto parsed = sicbo::json::Parse(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(parsed->dump(), c.dumped) << c.text;
        // The same as the library's own builder.
        EXPECT_EQ(*parsed, sicbo::json::Json::parse(c.text)) << c.text;
    }
    // In order: a trailing comma, text after a complete value, a missing colon, no text at all, a
    // number too large for a double, and an object left open.
    for (const char* bad : {"{\"a\":1,}", "[1] x", "{\"a\" 1}", "", "1e999", "{\"a\":1"})
        EXPECT_FALSE(sicbo::json::Parse(bad).has_value()) << bad;
}

TEST(JsonRecord, AnObjectOfManyKeysParsesWhole) {
    // 200,000 keys: the library's ordered builder needs 2 * 10^10 key comparisons for this
    // (minutes); the game's parse takes one pass.
    std::string text = "{";
    for (int i = 0; i < 200000; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    // Repeating k7 at the very end checks that the one-pass parse still finds early keys: the size
    // stays 200,000, the value becomes -1 and k0 remains first.
    text += ",\"k7\":-1}";
    auto parsed = sicbo::json::Parse(text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->size(), 200000u);
    EXPECT_EQ((*parsed)["k7"], -1);
    EXPECT_EQ(parsed->begin().key(), "k0");
    EXPECT_EQ((*parsed)["k199999"], 199999);
}

namespace demo {
struct Numbers {
    int64_t wide = 5;
    int32_t narrow = 6;
    uint32_t count = 7;
    float ratio = 0.5f;
    std::vector<int32_t> list{1};
};
SICBO_JSON_RECORD(Numbers, wide, narrow, count, ratio, list)
}  // namespace demo

TEST(JsonRecord, NumbersOutOfTheFieldsRangeAreRefused) {
    struct Case {
        const char* text;
        const char* after;  // the record written after reading text over the defaults
    };
    const std::string defaults = R"({"wide":5,"narrow":6,"count":7,"ratio":0.5,"list":[1]})";
    // A null second entry means that the record must come out with its defaults. One bad element
    // refuses the whole list, so [1,2,1e30] leaves [1] and not [1,2]. A fraction is no range
    // error: 12.75 is cut to 12. 3e38 still fits a float, and is written as the nearest float
    // widened to a double.
    const Case cases[] = {
        {R"({"wide":-9.2e25})", nullptr},              // a double far below int64
        {R"({"wide":9223372036854775808})", nullptr},  // 2^63, one past the top
        {R"({"wide":9.3e18})", nullptr},
        {R"({"narrow":4294967301})", nullptr},  // would wrap to 5
        {R"({"narrow":-2147483649})", nullptr},
        {R"({"count":-1})", nullptr},
        {R"({"count":1e10})", nullptr},
        {R"({"ratio":1e300})", nullptr},  // beyond float
        {R"({"list":[1,2,1e30]})", nullptr},
        {R"({"list":[5000000000]})", nullptr},
        {R"({"wide":-9223372036854775808})",
         R"({"wide":-9223372036854775808,"narrow":6,"count":7,"ratio":0.5,"list":[1]})"},
        {R"({"wide":9223372036854775807})",
         R"({"wide":9223372036854775807,"narrow":6,"count":7,"ratio":0.5,"list":[1]})"},
        {R"({"narrow":-2147483648,"count":4294967295})",
         R"({"wide":5,"narrow":-2147483648,"count":4294967295,"ratio":0.5,"list":[1]})"},
        {R"({"wide":12.75,"ratio":3e38})",
         R"({"wide":12,"narrow":6,"count":7,"ratio":3.0000000054977558e+38,"list":[1]})"},
        {R"({"list":[2,-3]})", R"({"wide":5,"narrow":6,"count":7,"ratio":0.5,"list":[2,-3]})"},
    };
    for (const auto& c : cases) {
        auto r = sicbo::json::FromJson<demo::Numbers>(c.text);
        // A refused number does not fail the read; a record is returned in each case, and only its
        // contents show the refusal.
        ASSERT_TRUE(r.has_value()) << c.text;
        EXPECT_EQ(sicbo::json::ToJson(*r), c.after ? std::string(c.after) : defaults) << c.text;
    }
}
