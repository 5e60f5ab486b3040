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
    ASSERT_TRUE(sicbo::json::FromJsonOverwrite(R"({"balance":"x","extra":1,"admin":false})", s));
    EXPECT_EQ(s.name, "keep");
    EXPECT_EQ(s.balance, 7);
    EXPECT_FALSE(s.admin);
}

TEST(JsonRecord, MalformedTextLeavesRecordUnchanged) {
    demo::Seat s{"keep", 7, true};
    EXPECT_FALSE(sicbo::json::FromJsonOverwrite("{\"name\":", s));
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
    const std::vector<Case> cases = {
        {"[[[1]]]", 3, true},
        {"[[[1]]]", 2, false},
        {R"({"a":{"b":[{}]}})", 4, true},
        {R"({"a":{"b":[{}]}})", 3, false},
        {R"(["[[[[[[", "{{{{"])", 1, true},        // brackets inside strings do not count
        {R"(["\"[[[[", 1])", 1, true},              // nor after an escaped quote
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
