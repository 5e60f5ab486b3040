// What the game-server nodes read from Redis, which is outside input: replies over the
// limits, malformed protocol, and other nodes' records that are not what a node writes.
#include <gtest/gtest.h>

#include <string>

#include "server/game/node_registry.h"
#include "server/game/redis_client.h"

namespace sicbo::server::game {
namespace {

using Type = RedisReply::Type;

// Limits low enough that a few short lines of protocol can pass any one of them.
RedisLimits Small() {
    RedisLimits l;
    l.maxReplyBytes = 4096;
    l.maxStringBytes = 64;
    l.maxElements = 8;
    l.maxValues = 20;
    return l;
}

TEST(RedisReplies, WellFormedRepliesAreReadWhole) {
    // Six replies back to back in one buffer. The $-1 is a nil string, and the last reply holds an
    // array inside an array.
    auto parsed =
        ParseRedisReplies("+OK\r\n:42\r\n$5\r\nhello\r\n$-1\r\n-ERR no\r\n*2\r\n$1\r\na\r\n*1\r\n:7\r\n", Small());
    // Asserted before the replies are indexed, as a parse error would leave fewer of them than the
    // lines below read.
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.replies.size(), 6u);
    EXPECT_TRUE(parsed.replies[0].IsOk());
    EXPECT_EQ(parsed.replies[1].type, Type::Integer);
    EXPECT_EQ(parsed.replies[1].integer, 42);
    EXPECT_EQ(parsed.replies[2].type, Type::String);
    EXPECT_EQ(parsed.replies[2].text, "hello");
    EXPECT_EQ(parsed.replies[3].type, Type::Nil);
    EXPECT_EQ(parsed.replies[4].type, Type::Error);
    EXPECT_EQ(parsed.replies[4].text, "ERR no");
    const auto& array = parsed.replies[5];
    ASSERT_EQ(array.type, Type::Array);
    ASSERT_EQ(array.elements.size(), 2u);
    EXPECT_EQ(array.elements[0].text, "a");
    ASSERT_EQ(array.elements[1].elements.size(), 1u);
    EXPECT_EQ(array.elements[1].elements[0].integer, 7);
}

TEST(RedisReplies, HostileRepliesAreRefusedWithoutGrowing) {
    // Nine arrays of one element around an integer make ten values, within the element and value
    // limits, so depth alone can get this refused.
    const std::string nested = "*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n*1\r\n:1\r\n";
    std::string manyValues = "*8\r\n";
    // No array here is longer than the allowed 8, but the total is 1 outer array, 8 inner ones and
    // 64 integers: 73 values against a limit of 20.
    for (int i = 0; i < 8; ++i) manyValues += "*8\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n";
    // The string never completes, so the refusal has to come from the bytes received so far: 5000
    // is past 4096 and far short of the announced length.
    const std::string endlessBulk = "$100000000\r\n" + std::string(5000, 'x');
    struct Case {
        const char* what;
        std::string bytes;
        const char* error;  // a part of the error expected
    };
    const Case cases[] = {
        {"an array longer than allowed", "*9\r\n", "array of 9"},
        // hiredis itself refuses these lengths before they reach our values.
        {"a negative array length", "*-5\r\n", "out of range"},
        {"an array length past 31 bits", "*2147483648\r\n", "out of range"},
        {"a string longer than allowed", "$65\r\n" + std::string(65, 'a') + "\r\n", "string of 65"},
        {"more values than allowed in one reply", manyValues, "more than 20 values"},
        {"nesting deeper than the reader holds", nested, "unreadable"},
        {"a type byte Redis never sends", "?what\r\n", "unreadable"},
        {"a bulk announced huge and sent on and on", endlessBulk, "more than 4096 bytes"},
        {"a status line that never ends", "+" + std::string(5000, 'a'), "more than 4096 bytes"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseRedisReplies(c.bytes, Small());
        // Matching a part of the error makes sure the intended limit did the refusing, not another
        // one that the same bytes might also trip.
        EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.what << ": " << parsed.error;
        EXPECT_TRUE(parsed.replies.empty()) << c.what;
    }
    // Strings each within their limit that together pass the reply's.
    RedisLimits tight = Small();
    // Eight strings of 60 take 8 * 67 + 4 = 540 bytes on the wire. Each string is under 64 and the
    // array holds 8 elements, which leaves the lowered byte limit as the one passed.
    tight.maxReplyBytes = 256;
    std::string strings = "*8\r\n";
    for (int i = 0; i < 8; ++i) strings += "$60\r\n" + std::string(60, 's') + "\r\n";
    EXPECT_NE(ParseRedisReplies(strings, tight).error.find("more than 256 bytes"), std::string::npos);
    // A reply cut off is not a reply yet, and not an error either.
    auto cut = ParseRedisReplies("*2\r\n:1\r\n", Small());
    // Two elements were announced and one came. An empty error with no replies is how a caller
    // tells unfinished input from refused input.
    EXPECT_EQ(cut.error, "");
    EXPECT_TRUE(cut.replies.empty());
    // The values are counted per reply: several replies may together hold more.
    std::string several;
    // Each reply counts 9 values, the array and its 8 integers. The five together make 45, which a
    // count carried over between replies would refuse at the third.
    for (int i = 0; i < 5; ++i) several += "*8\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n:1\r\n";
    auto ok = ParseRedisReplies(several, Small());
    EXPECT_EQ(ok.error, "");
    EXPECT_EQ(ok.replies.size(), 5u);
}

TEST(NodeRecords, WhatANodeWritesIsReadBack) {
    // The fields run name, lowest bet, highest bet, players, code, tournament. The three rooms are
    // a public table, a tournament and a private room whose code is also its name.
    std::vector<ListedRoom> rooms{{"Table 1", 10, 1000, 3, "", false},
                                  {"tournment_1", 100, 10000, 4, "", true},
                                  {"123456", 1000, 1000000000, 1, "123456", false}};
    auto back = ReadNodeRecord(NodeRecordText(rooms));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    EXPECT_EQ((*back)[0].name, "Table 1");
    EXPECT_EQ((*back)[0].players, 3);
    EXPECT_TRUE((*back)[0].isPublic());
    EXPECT_TRUE((*back)[1].tournament);
    EXPECT_EQ((*back)[2].code, "123456");
    EXPECT_EQ((*back)[2].maxBet, 1000000000);
}

// Faults are handled at two levels: a record of the wrong shape or size yields no value at all,
// while a faulty room inside a sound record is dropped and its neighbours are kept.
TEST(NodeRecords, AnotherNodesRecordIsCheckedFieldByField) {
    // Records refused whole.
    for (const std::string& text : {std::string("not json"), std::string("[]"), std::string(R"({"rooms":{}})"),
                                    std::string(R"({"other":[]})"), std::string(kMaxRecordBytes + 1, ' ')}) {
        EXPECT_FALSE(ReadNodeRecord(text)) << text.substr(0, 40);
    }
    // Rooms left out, each beside one good room.
    const std::string good = R"({"name":"Table 2","min_bet":1,"max_bet":5,"players":1})";
    // Besides missing, mistyped and empty fields, these cover a control character in a name, a
    // lowest bet above the highest (9 over 5), a bet past the signed 64-bit range, five players, a
    // code with a letter in it, and a tournament that also has a code.
    const char* bad[] = {
        R"({"min_bet":1,"max_bet":5,"players":1})",
        R"({"name":"","min_bet":1,"max_bet":5,"players":1})",
        R"({"name":"T\u0001","min_bet":1,"max_bet":5,"players":1})",
        R"({"name":"Table 3","min_bet":-1,"max_bet":5,"players":1})",
        R"({"name":"Table 3","min_bet":9,"max_bet":5,"players":1})",
        R"({"name":"Table 3","min_bet":1,"max_bet":18446744073709551615,"players":1})",
        R"({"name":"Table 3","min_bet":1,"max_bet":5,"players":5})",
        R"({"name":"Table 3","min_bet":1,"max_bet":5,"players":"2"})",
        R"({"name":"Table 3","min_bet":1,"max_bet":5,"players":1,"code":"12a456"})",
        R"({"name":"Table 3","min_bet":1,"max_bet":5,"players":1,"code":"123456","tournament":true})",
        R"({"name":"Table 3","min_bet":1,"max_bet":5,"players":1,"tournament":"yes"})",
        R"("Table 3")",
    };
    for (const char* room : bad) {
        // The bad room goes first, so the good one is found only if reading carries on after the
        // fault.
        auto rooms = ReadNodeRecord(std::string(R"({"rooms":[)") + room + "," + good + "]}");
        ASSERT_TRUE(rooms) << room;
        ASSERT_EQ(rooms->size(), 1u) << room;
        EXPECT_EQ((*rooms)[0].name, "Table 2");
    }
    // One room with a name of 65 characters. The record still reads as valid, and the result is an
    // empty list rather than no value.
    const std::string longName(65, 'n');
    auto rooms = ReadNodeRecord(R"({"rooms":[{"name":")" + longName + R"(","min_bet":1,"max_bet":5,"players":1}]})");
    ASSERT_TRUE(rooms);
    EXPECT_TRUE(rooms->empty());
    // A record with more rooms than any node holds lists only the first of them.
    std::string many = R"({"rooms":[)";
    // The rooms all carry the same name, so this also shows that repeated names are not merged
    // before the cap is applied.
    for (size_t i = 0; i < kMaxListedRooms + 5; ++i) many += (i ? "," : "") + good;
    auto capped = ReadNodeRecord(many + "]}");
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->size(), kMaxListedRooms);
}

TEST(NodeRecords, NamesAndAddresses) {
    EXPECT_TRUE(ValidNodeName("game-1_b"));
    // The refused names hold a space, a colon or a non-ASCII letter, or are empty; the last one is
    // 33 characters long.
    for (const char* name : {"", "a b", "a:b", "sicbo:node", "\xc3\xa9", "123456789012345678901234567890123"})
        EXPECT_FALSE(ValidNodeName(name)) << name;
    auto a = ParseRedisAddress("127.0.0.1:6379");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, "127.0.0.1");
    EXPECT_EQ(a->port, 6379);
    // An IPv6 host needs brackets to set its colons apart from the one before the port, which is
    // why the bare ::1:6379 below is refused. The brackets are not part of the host returned.
    auto v6 = ParseRedisAddress("[::1]:7000");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    // The ports tried sit just outside the valid range, 0 and 65536, and 12x checks that digits
    // followed by other text do not pass as 12.
    for (const char* text : {"", "redis", ":6379", "host:", "host:0", "host:65536", "host:12x", "::1:6379", "a b:1"})
        EXPECT_FALSE(ParseRedisAddress(text)) << text;
}

}  // namespace
}  // namespace sicbo::server::game
