// What a friend's invitation to a private room becomes before anything shows it: the game
// server's message is outside text, made plain and bounded, refused without a usable code.
#include <gtest/gtest.h>

#include <string>

#include "common/json_record.h"
#include "home/room_invitations.h"

namespace sicbo::testing {
namespace {

// Both fields are taken as JSON values rather than strings, so that a refused case can put the
// number 419144 where the rules want text.
std::string Message(const json::Json& name, const json::Json& code) {
    return json::Json{{"type", "invite_private_room"}, {"friend_name", name}, {"room_name", code}}.dump();
}

// The fill constructor of std::string repeats a single byte, so a letter of two bytes has to be
// repeated as a piece.
std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST(InvitationRules, NamesAndCodesAreShownPlainAndBounded) {
    struct Case {
        const char* what;
        std::string name, code;
        std::string sender, room;
    };
    // The cut names follow from a limit of 24 characters, dots included: 100 letters become 21 and
    // three dots. With 20 letters, two spaces and six more letters the cut falls just after a
    // space, which is dropped, so 20 letters and the dots remain.
    const Case cases[] = {
        {"as sent", "Ann Lee", "419144", "Ann Lee", "419144"},
        {"markup the drawer reads", "<b>Ann</b><color=#ff0000>", "<i>419144</i>", "Ann", "419144"},
        {"unknown tags too", "<blink>Ann</blink>", "<x=1>4191</x>44", "Ann", "419144"},
        {"lone brackets", "a<b", "41>9144", "ab", "419144"},
        {"line breaks and controls", "Ann\n\tLee\x01\x7f", " 419144\r\n", "Ann Lee", "419144"},
        {"a long name is cut", std::string(100, 'x'), "419144", std::string(21, 'x') + "...", "419144"},
        {"by characters, not bytes", Repeat("\xc3\xa9", 30), "419144", Repeat("\xc3\xa9", 21) + "...", "419144"},
        {"a cut ends on no space", std::string(20, 'x') + "  yyyyyy", "419144", std::string(20, 'x') + "...", "419144"},
        {"no name", "", "419144", "", "419144"},
        {"the longest code", "Ann", std::string(room_invitation::kMaxCodeChars, '7'), "Ann",
         std::string(room_invitation::kMaxCodeChars, '7')},
    };
    for (const Case& c : cases) {
        std::string why;
        auto invitation = room_invitation::Read(Message(c.name, c.code), &why);
        // A refusal ends the test here, before the empty result is dereferenced below, and prints
        // the reason Read gave.
        ASSERT_TRUE(invitation) << c.what << ": " << why;
        EXPECT_EQ(invitation->sender, c.sender) << c.what;
        EXPECT_EQ(invitation->code, c.room) << c.what;
    }
    // Bytes that are not UTF-8 never reach a label (a message holding them does not even read).
    EXPECT_EQ(room_invitation::Plain("Ann\xff\xfe Lee\xc3", 24), "Ann Lee");
    // The first two bytes of a three-byte character, without its last, leave nothing at all.
    EXPECT_EQ(room_invitation::Plain("\xe2\x82", 24), "");
}

TEST(InvitationRules, AnInvitationWithoutAUsableCodeIsRefused) {
    const std::string refused[] = {
        Message("Ann", ""),
        Message("Ann", "   "),
        Message("Ann", "<b></b>"),
        Message("Ann", "\n\t"),
        Message("Ann", std::string(room_invitation::kMaxCodeChars + 1, '7')),  // never cut to another room's
        Message("Ann", std::string(5000, '7')),
        Message("Ann", 419144),  // not text
        R"({"type":"invite_private_room","friend_name":"Ann"})",
        "[1,2,3]",
        "{\"type\":\"invite_private_room\",\"friend_name\":\"Ann\",\"room_name\":\"41\xff\"}",
        "not json",
    };
    for (const std::string& raw : refused) {
        // Declared inside the loop, so a reason found below was written by this very Read and not
        // left over from the entry before.
        std::string why;
        EXPECT_FALSE(room_invitation::Read(raw, &why)) << raw;
        EXPECT_FALSE(why.empty()) << raw;
    }
}

}  // namespace
}  // namespace sicbo::testing
