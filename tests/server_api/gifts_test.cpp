// Gifts between friends on each store backend: only the amounts of the gift buttons, never to
// the sender, only to a friend the social network confirms, at most giftsPerDay a day; a gift
// collected once, by its receiver only, with one ledger entry on each side.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "api_fixture.h"
#include "webapi/gift_amounts.h"

namespace sicbo::testing {
namespace {

// Sends gifts through the web API, and in the last test straight to the store, and checks who may
// give, how often, and what a collected gift leaves in both ledgers. The fixture registers three
// players with social ids 111, 222 and 333, and only the first two are friends, so carl serves as
// the stranger. Refusals are checked by comparing Snapshot() from before and after them, so a
// request that fails but still writes something is caught. The daily limit is tested twice: over
// HTTP with the fixture's clock, and with threads racing on one store.
class Gifts : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be checked here before anything uses the server.
        if (IsSkipped() || HasFatalFailure()) return;
        ann = Register();
        bob = Register();
        carl = Register();
        LinkSocial(ann, "111");
        LinkSocial(bob, "222");
        LinkSocial(carl, "333");
        // Befriend stores the pair both ways round, so bob can send to ann as well. Carl is left
        // out on purpose: gifts to 333 must be refused.
        social->Befriend("111", "222");
    }
    // The open gifts to a social id, as its owner reads them.
    std::vector<webapi::GiftsPayload> OpenTo(const Player& owner, const std::string& socialId) {
        // The key belongs to the reader and the id stands in the path. A body that does not parse
        // fails the test below and gives an empty list, so callers never dereference a missing
        // one.
        auto list =
            json::FromJson<webapi::ReceivedGiftsHeader>(Call("GET", "/sendgift/7/" + socialId, "", owner.key).body);
        EXPECT_TRUE(list && list->success);
        return list ? list->payload : std::vector<webapi::GiftsPayload>{};
    }
    std::vector<store::LedgerEntry> GiftEntries(const Player& p) {
        std::vector<store::LedgerEntry> out;
        // Filters the ledger down to the two gift kinds and keeps its order, so uploads and
        // registration entries do not disturb the size checks.
        for (const auto& e : server().store().LedgerOf(p.id, store::Page{1000, 0}))
            if (e.kind == store::ledger_kind::kGiftSent || e.kind == store::ledger_kind::kGiftReceived)
                out.push_back(e);
        return out;
    }
    // The amount travels as text. The 0 near the end marks chips; the requests in these tests
    // carry amount "0" and 3 in that place.
    static webapi::Gift Chips(const std::string& amount, const std::string& to = "222") {
        return webapi::Gift{amount, "Ann", "111", to, 0, "7"};
    }

    Player ann, bob, carl;
};

TEST_P(Gifts, RefusedGiftsSayWhyAndChangeNothing) {
    const std::string before = Snapshot();
    struct Case {
        const char* name;
        webapi::Gift gift;
        std::string token;  // the X-Social-Token sent
        int status;
        const char* says;
    };
    // Each case breaks one rule and keeps the others, so the message shows which rule answered.
    // `says` is only a fragment to look for in it.
    const Case cases[] = {
        {"an amount no button gives", Chips("100"), "token-111", 400, "a gift carries 500, 1000, 2500, 5000 or 10000"},
        {"the largest 32-bit amount", Chips("2147483647"), "token-111", 400, "a gift carries"},
        {"chips to the sender", Chips("500", "111"), "token-111", 400, "cannot go to its sender"},
        {"a request to the sender", webapi::Gift{"0", "Ann", "111", "111", 3, "7"}, "token-111", 400,
         "cannot go to its sender"},
        {"chips to a stranger", Chips("500", "333"), "token-111", 400, "not one"},
        {"a request to a stranger", webapi::Gift{"0", "Ann", "111", "333", 3, "7"}, "token-111", 400, "not one"},
        {"no social token", Chips("500"), "", 401, "could not be verified"},
        {"another player's token", Chips("500"), "token-333", 401, "could not be verified"},
    };
    for (const auto& c : cases) {
        // Every case is sent with ann's own key, so the 401s come from the social token: token-333
        // proves 333, not the sender id 111.
        auto r = Call("POST", "/creategift", json::ToJson(c.gift), ann.key, {{"X-Social-Token", c.token}});
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body;
        auto error = json::Parse(r.body);
        // Stops here if the body is no JSON object, because the lines below index into it.
        ASSERT_TRUE(error && error->is_object()) << c.name;
        EXPECT_EQ((*error)["success"], false) << c.name;
        EXPECT_NE((*error)["message"].get<std::string>().find(c.says), std::string::npos) << c.name << ": " << r.body;
    }
    // The network silent: nothing is sent on a guess.
    social->Silence(true);
    // The fake still confirms the token and only leaves the friendship unanswered, so this is a
    // 503 and neither the 401 of a bad token nor the 400 of a stranger.
    EXPECT_EQ(SendGift(ann, Chips("500")).status, 503);
    social->Silence(false);
    // One comparison covers all the refusals above, the silent network included.
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(GiftEntries(ann).empty());

    // Every amount of the buttons, and a request, go to a friend.
    for (int32_t amount : webapi::kGiftAmounts) EXPECT_EQ(SendGift(ann, Chips(std::to_string(amount))).status, 200);
    EXPECT_EQ(SendGift(ann, webapi::Gift{"0", "Ann", "111", "222", 3, "7"}).status, 200);
    EXPECT_EQ(OpenTo(bob, "222").size(), webapi::kGiftAmounts.size() + 1);
}

TEST_P(Gifts, ASenderSendsAtMostTheDailyNumberAndAgainADayLater) {
    giftsPerDay = 3;
    // The limit is set before the restart so that the new server runs with it.
    RestartServer();
    EXPECT_EQ(SendGift(ann, Chips("500")).status, 200);
    EXPECT_EQ(SendGift(ann, webapi::Gift{"0", "Ann", "111", "222", 3, "7"}).status, 200) << "requests count too";
    now += 3600;
    EXPECT_EQ(SendGift(ann, Chips("1000")).status, 200);
    const std::string before = Snapshot();
    // Two gifts at the start and one an hour later make three, so the fourth is refused, and the
    // refusal must not use up a place itself.
    auto over = SendGift(ann, Chips("500"));
    EXPECT_EQ(over.status, 400);
    EXPECT_NE(over.body.find("at most 3 gifts a day"), std::string::npos) << over.body;
    EXPECT_EQ(Snapshot(), before);
    // Another sender has a count of its own.
    social->Befriend("222", "111");
    EXPECT_EQ(SendGift(bob, webapi::Gift{"500", "Bob", "222", "111", 0, "7"}).status, 200);
    // A second before the first two are a day old they still count; a day after, they do not.
    now += 86400 - 3600 - 1;
    EXPECT_EQ(SendGift(ann, Chips("500")).status, 400);
    now += 1;
    // Exactly a day after the start the first two gifts drop out and only the one from the second
    // hour counts, which leaves room for two: this one and the 5000.
    EXPECT_EQ(SendGift(ann, Chips("500")).status, 200);
    EXPECT_EQ(SendGift(ann, Chips("5000")).status, 200);
    EXPECT_EQ(SendGift(ann, Chips("500")).status, 400) << "the gift of the second hour still counts";
}

TEST_P(Gifts, AGiftIsCollectedOnceByItsReceiverWithOneLedgerEntryASide) {
    Upload(ann, Session("Ann", 10000));
    Upload(bob, Session("Bob", 700));
    ASSERT_EQ(SendGift(ann, Chips("2500")).status, 200);
    auto open = OpenTo(bob, "222");
    ASSERT_EQ(open.size(), 1u);
    const std::string path = "/giftpatch/" + std::to_string(open[0].giftid);

    const std::string before = Snapshot();
    auto other = Call("PATCH", path, "", carl.key);
    EXPECT_EQ(other.status, 400);
    EXPECT_NE(other.body.find("addressed to another player"), std::string::npos) << other.body;
    // Being a party to the gift is not enough: only the player it is addressed to may collect it.
    EXPECT_EQ(Call("PATCH", path, "", ann.key).status, 400) << "not even its sender";
    EXPECT_EQ(Snapshot(), before);

    EXPECT_EQ(Call("PATCH", path, "", bob.key).status, 200);
    const std::string collected = Snapshot();
    auto again = Call("PATCH", path, "", bob.key);
    EXPECT_EQ(again.status, 400);
    EXPECT_NE(again.body.find("already consumed"), std::string::npos) << again.body;
    // The second collection must not pay again, so the state has to equal the one right after the
    // first.
    EXPECT_EQ(Snapshot(), collected);
    EXPECT_TRUE(OpenTo(bob, "222").empty());

    const auto sent = GiftEntries(ann), received = GiftEntries(bob);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, store::ledger_kind::kGiftSent);
    // The two sides mirror each other: -2500 for the sender, 2500 for the receiver, whose entry
    // refers to the gift's id.
    EXPECT_EQ(sent[0].amount, -2500);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].kind, store::ledger_kind::kGiftReceived);
    EXPECT_EQ(received[0].amount, 2500);
    EXPECT_EQ(received[0].reference, std::to_string(open[0].giftid));
    // The receiver's next upload carries the chips: all of it explained by the gift.
    Upload(bob, Session("Bob", 3200));
    const auto ledger = server().store().LedgerOf(bob.id, store::Page{1000, 0});
    ASSERT_FALSE(ledger.empty());
    EXPECT_EQ(ledger.back().kind, store::ledger_kind::kUpload);
    EXPECT_EQ(ledger.back().amount, 2500);
    // Bob goes from 700 to 3200, a gain of 2500, and the collected gift explains 2500 of it, so 0
    // is left.
    EXPECT_EQ(ledger.back().unexplained, 0);
}

// Twelve threads try to add the same gift under a limit of 5. Counting and inserting must act as
// one step: otherwise two threads could both count 4 and both add.
TEST_P(Gifts, SendersAtOnceCannotPassTheDailyNumberTogether) {
    auto s = store::OpenStore(config());
    const int64_t sender = s->CreateAccount("Ann", "k-ann", 1);
    store::GiftRecord g{0, "7", "Ann", "111", "222", "500", 0, sender, false, 1000};
    std::atomic<int> added{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 12; ++i)
        threads.emplace_back([&] { added += s->AddGiftWithin(g, 0, 5).outcome == store::GiftOutcome::Added; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(added.load(), 5);
    EXPECT_EQ(s->OpenGiftsTo("222", store::Page{100, 0}).size(), 5u);
    // The gifts carry time 1000 and only later ones count, so with `since` at 1000 the count is 0
    // and a sixth gift fits.
    EXPECT_EQ(s->AddGiftWithin(g, 1000, 5).outcome, store::GiftOutcome::Added) << "only gifts after `since` count";
    EXPECT_EQ(s->AddGiftWithin(g, 0, 5).outcome, store::GiftOutcome::OverLimit);
    // A limit of 0 lets nothing through.
    EXPECT_EQ(s->AddGiftWithin(g, 0, 0).outcome, store::GiftOutcome::OverLimit);
    // Changed only after the threads have joined, since they all share `g` by reference.
    g.senderId = 424242;
    EXPECT_EQ(s->AddGiftWithin(g, 0, 5).outcome, store::GiftOutcome::NoSender);
}

INSTANTIATE_TEST_SUITE_P(Backends, Gifts, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing
