// The storage contract, the same on every backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "server/store/sql_connection.h"
#include "test_backends.h"

namespace sicbo::testing {
namespace {

using store::Identity;

// Pins down what callers may rely on from a store: accounts and their keys, identities, gifts,
// feedback, paging and the ledger. Each test opens a store from the fixture's config; some race
// threads on one store, and others close and reopen it to show that the data was really kept. The
// grouped registration tests run on SQLite alone, because they hold its write lock from a second
// connection. The last test covers settings that must fail on opening.
class StoreTest : public BackendTest {};

TEST_P(StoreTest, AccountsKeepTheirKeysAndProfiles) {
    auto s = store::OpenStore(config());
    int64_t a = s->CreateAccount("Guest", "hash-a", 100);
    int64_t b = s->CreateAccount("Guest", "hash-b", 101);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);  // later accounts get larger ids (ties on the boards rely on it)
    EXPECT_TRUE(s->KeyMatches(a, "hash-a"));
    EXPECT_FALSE(s->KeyMatches(a, "hash-b"));
    EXPECT_EQ(s->AccountOfKey("hash-b"), b);
    EXPECT_FALSE(s->AccountOfKey("nobody").has_value());
    EXPECT_TRUE(s->AddKey(a, "hash-a2"));
    EXPECT_TRUE(s->KeyMatches(a, "hash-a2"));
    // An unknown account is reported as false, not thrown; PutSession and LinkIdentity do the
    // same.
    EXPECT_FALSE(s->AddKey(999999, "hash-x"));

    ASSERT_TRUE(s->PutSession(a, {"Ann", 5000, 70, R"({"username":"Ann"})", 200}));
    EXPECT_FALSE(s->PutSession(999999, {"Nobody", 1, 1, "{}", 200}));
    auto got = s->GetAccount(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->username, "Ann");
    EXPECT_EQ(got->balance, 5000);
    EXPECT_EQ(got->multibalance, 70);
    EXPECT_EQ(got->profile, R"({"username":"Ann"})");
    EXPECT_EQ(got->createdAt, 100);
    // The session's time moves updatedAt only; createdAt stays at the 100 given on registration.
    EXPECT_EQ(got->updatedAt, 200);

    // An id without an account is left out of the result, so callers can't pair results with the
    // requested ids by position.
    auto both = s->GetAccounts({b, a, 424242});
    ASSERT_EQ(both.size(), 2u);
    auto entries = s->BoardEntries();
    // Account b never uploaded a session, yet it has a board entry.
    ASSERT_EQ(entries.size(), 2u);
}

TEST_P(StoreTest, ABatchOfAccountsLandsWholeOrNotAtAll) {
    auto s = store::OpenStore(config());
    // The ids come back in the order of the input: ids[1] belongs to "Two", with its balance of
    // 20.
    auto ids = s->CreateAccounts({{"k1", {"One", 10, 1, "{}", 50}}, {"k2", {"Two", 20, 2, "{}", 60}}});
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(s->GetAccount(ids[1])->balance, 20);
    EXPECT_TRUE(s->KeyMatches(ids[0], "k1"));
    // A repeated key fails the whole batch: nothing of it stays.
    EXPECT_THROW(s->CreateAccounts({{"k3", {"Three", 30, 0, "{}", 70}}, {"k1", {"Dup", 40, 0, "{}", 70}}}),
                 store::StoreError);
    // k3 stood before the repeated k1 in the batch, so its row must be undone as well: the count
    // stays at 2 and k3 finds no account.
    EXPECT_EQ(s->BoardEntries().size(), 2u);
    EXPECT_FALSE(s->AccountOfKey("k3").has_value());
}

TEST_P(StoreTest, AnIdentityBelongsToOneAccount) {
    auto s = store::OpenStore(config());
    int64_t a = s->CreateAccount("A", "ka", 1);
    int64_t b = s->CreateAccount("B", "kb", 1);
    EXPECT_TRUE(s->LinkIdentity(a, Identity::Social, "10001"));
    EXPECT_FALSE(s->LinkIdentity(b, Identity::Social, "10001"));
    EXPECT_TRUE(s->LinkIdentity(b, Identity::Email, "b@example.org"));
    EXPECT_FALSE(s->LinkIdentity(777777, Identity::Social, "10002"));
    EXPECT_EQ(s->FindByIdentity(Identity::Social, "10001")->id, a);
    EXPECT_EQ(s->FindByIdentity(Identity::Email, "b@example.org")->id, b);
    // The kind is part of the lookup, so an e-mail's text is not found as a social id.
    EXPECT_FALSE(s->FindByIdentity(Identity::Social, "b@example.org").has_value());
    // Three ids asked, one account back: the repeat adds no second row and the unknown id is
    // skipped.
    auto found = s->FindBySocialIds({"10001", "nope", "10001"});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].id, a);
    EXPECT_TRUE(s->FindBySocialIds({}).empty());
}

TEST_P(StoreTest, AGiftIsConsumedOnce) {
    auto s = store::OpenStore(config());
    // The leading 0 is a placeholder for the id; AddGift returns the one the store assigned. The
    // record itself keeps its 0, which is why it can be changed and added again below as a second
    // gift.
    store::GiftRecord g{0, "7", "Ann", "111", "222", "2500", 0, 1, false, 5};
    int64_t first = s->AddGift(g);
    g.giftname = "0";
    g.gifttype = 3;
    int64_t second = s->AddGift(g);
    auto open = s->OpenGiftsTo("222");
    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0].id, first);
    EXPECT_EQ(open[0].giftname, "2500");
    EXPECT_EQ(open[1].gifttype, 3);
    EXPECT_TRUE(s->OpenGiftsTo("111").empty());

    // Many consumers at once: exactly one wins.
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    // ConsumeGift returns true only to the call that consumed the gift. A store that read the flag
    // and set it in two separate steps could let several of the eight threads win, and the gift
    // would be paid more than once.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { wins += s->ConsumeGift(first, 1) ? 1 : 0; });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wins.load(), 1);
    EXPECT_TRUE(s->GetGift(first)->consumed);
    ASSERT_EQ(s->OpenGiftsTo("222").size(), 1u);
    EXPECT_EQ(s->OpenGiftsTo("222")[0].id, second);
    EXPECT_FALSE(s->ConsumeGift(424242, 1));
}

TEST_P(StoreTest, FeedbackComesBackOldestFirstPerAccount) {
    auto s = store::OpenStore(config());
    int64_t a = s->CreateAccount("A", "ka", 1);
    int64_t b = s->CreateAccount("B", "kb", 1);
    s->AddFeedback({0, a, "7", std::to_string(a), "A", "first", "", "Android", "1", 10});
    s->AddFeedback({0, b, "7", std::to_string(b), "B", "other player", "", "Android", "1", 11});
    // The answer is stored under the player's account id, whatever name it shows, and so lands in
    // that player's history. The message of b at time 11, between the two, must stay out.
    s->AddFeedback({0, a, "7", std::to_string(a), "Admin", "answer", "", "", "2", 12});
    auto history = s->FeedbackOf(a);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].message, "first");
    EXPECT_EQ(history[1].message, "answer");
    EXPECT_EQ(history[1].messagetype, "2");
}

TEST_P(StoreTest, ListsComeInPages) {
    auto s = store::OpenStore(config());
    int64_t a = s->CreateAccount("A", "ka", 1);
    for (int i = 0; i < 5; ++i) {
        s->AddFeedback({0, a, "7", std::to_string(a), "A", "m" + std::to_string(i), "", "Android", "1", 10 + i});
        // All five gifts carry the same time, so their order in the pages can't come from it; they
        // are expected in the order they were added.
        s->AddGift({0, "7", "Ann", "111", "222", std::to_string(100 + i), 0, 1, false, 5});
    }
    auto messages = [](const std::vector<store::FeedbackRecord>& list) {
        std::vector<std::string> out;
        for (const auto& f : list) out.push_back(f.message);
        return out;
    };
    auto amounts = [](const std::vector<store::GiftRecord>& list) {
        std::vector<std::string> out;
        for (const auto& g : list) out.push_back(g.giftname);
        return out;
    };
    // Feedback pages count from the newest, each oldest first.
    using Texts = std::vector<std::string>;
    // A page is a size and a count of entries to skip. {2, 0} picks the two newest, m4 and m3, and
    // returns them as m3, m4; {2, 4} skips four and has only m0 left.
    EXPECT_EQ(messages(s->FeedbackOf(a, {2, 0})), (Texts{"m3", "m4"}));
    EXPECT_EQ(messages(s->FeedbackOf(a, {2, 2})), (Texts{"m1", "m2"}));
    EXPECT_EQ(messages(s->FeedbackOf(a, {2, 4})), (Texts{"m0"}));
    EXPECT_TRUE(s->FeedbackOf(a, {2, 6}).empty());
    // Gift pages count from the oldest.
    EXPECT_EQ(amounts(s->OpenGiftsTo("222", {2, 0})), (Texts{"100", "101"}));
    EXPECT_EQ(amounts(s->OpenGiftsTo("222", {2, 4})), (Texts{"104"}));
    // Consuming a gift moves the later ones up: 101 now stands first. A caller that consumes while
    // it pages must therefore start again from 0, or it skips gifts.
    ASSERT_TRUE(s->ConsumeGift(s->OpenGiftsTo("222", {1, 0})[0].id, 1));
    EXPECT_EQ(amounts(s->OpenGiftsTo("222", {2, 0})), (Texts{"101", "102"}));
}

TEST_P(StoreTest, DataSurvivesReopeningAndTextIsKeptByteForByte) {
    // Quotes, a backslash, a statement end, a comment mark and a multi-byte UTF-8 character would
    // each show up if text were pasted into SQL or converted on the way.
    const std::string odd = "quote \" backslash \\ semicolon ; -- ' drop table accounts; \xE2\x82\xAC";
    int64_t id;
    {
        // The inner scope destroys this store before the next one opens, so the text below can't
        // come from its memory.
        auto s = store::OpenStore(config());
        id = s->CreateAccount(odd, "k", 1);
        ASSERT_TRUE(s->LinkIdentity(id, Identity::Email, odd));
    }
    auto s = store::OpenStore(config());
    auto a = s->GetAccount(id);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->username, odd);
    EXPECT_EQ(s->FindByIdentity(Identity::Email, odd)->id, id);
}

TEST_P(StoreTest, ConcurrentWritersAllLand) {
    auto s = store::OpenStore(config());
    std::vector<int64_t> ids;
    for (int i = 0; i < 16; ++i) ids.push_back(s->CreateAccount("P", "k" + std::to_string(i), 1));
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 10; ++round) {
                // Thread t writes accounts t and t + 8 only, thread 3 for instance 3 and 11, so no
                // two threads write the same account and its last value is certain.
                for (size_t i = static_cast<size_t>(t); i < ids.size(); i += 8) {
                    s->PutSession(ids[i], {"P", round * 100 + static_cast<int64_t>(i), 0, "{}", 2});
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    // The last round is 9, so account 11 must end at 9 * 100 + 11 = 911. A lower figure means a
    // lost or reordered write.
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(s->GetAccount(ids[i])->balance, 900 + static_cast<int64_t>(i));
}

TEST_P(StoreTest, ConcurrentRegistrationsGetDistinctDenseIdsThatSurviveReopening) {
    constexpr int kThreads = 8, kEach = 25;
    // Sized in advance so that each thread fills its own elements without a lock; growing the
    // vector from several threads would be a data race.
    std::vector<int64_t> ids(kThreads * kEach);
    {
        auto s = store::OpenStore(config());
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < kEach; ++i) {
                    // A distinct number from 0 to 199 for each registration, 3 * 25 + 4 = 79 for
                    // example. It sets the slot, the key and the creation time, so every id can be
                    // checked against its own data afterwards.
                    const int n = t * kEach + i;
                    ids[static_cast<size_t>(n)] = s->CreateAccount("Guest", "key-" + std::to_string(n), 100 + n);
                }
            });
        }
        for (auto& t : threads) t.join();
    }
    auto s = store::OpenStore(config());
    for (int n = 0; n < kThreads * kEach; ++n) {
        const int64_t id = ids[static_cast<size_t>(n)];
        EXPECT_EQ(s->AccountOfKey("key-" + std::to_string(n)), id);
        auto a = s->GetAccount(id);
        ASSERT_TRUE(a);
        EXPECT_EQ(a->createdAt, 100 + n);
        auto ledger = s->LedgerOf(id, {});
        // Registration writes its own ledger entry, and exactly one.
        ASSERT_EQ(ledger.size(), 1u);
        EXPECT_EQ(ledger[0].kind, store::ledger_kind::kRegistration);
    }
    // Sorting breaks the link between slot and key, so it has to come after the loop above.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "two registrations share an id";
    // 200 distinct ids whose ends lie 199 apart leave no room for a gap; the check needs the one
    // for duplicates before it.
    EXPECT_EQ(ids.back() - ids.front(), static_cast<int64_t>(ids.size()) - 1) << "the ids have a gap";
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

// SQLite commits registrations that wait for its one writer in one transaction.
class GroupedRegistrations : public BackendTest {};

TEST_P(GroupedRegistrations, OneThatFailsLeavesTheOthersOfItsGroupCommittedAndAnswered) {
    auto s = store::OpenStore(config());
    const int64_t first = s->CreateAccount("Owner", "taken", 1);

    // Another connection holds the file's write lock: the next registration waits for it
    // with its group already taken, and those behind it gather into the following group,
    // the one with a repeated key among them.
    auto blocker =
        store::SqliteBackend((std::filesystem::path(config().dataDir) / "api.sqlite3").string(), 5000, 1).connect();
    // IMMEDIATE takes the write lock at once; a plain BEGIN would take none until the first write
    // and so would hold nobody up.
    blocker->Execute("BEGIN IMMEDIATE");
    constexpr int kOthers = 12, kRepeat = 5;
    std::vector<int64_t> ids(kOthers + 1, 0);
    std::vector<std::string> errors(kOthers + 1);
    auto registerOne = [&](int n) {
        // An exception that left the thread's function would end the whole program, so each thread
        // keeps its error in its own slot.
        try {
            ids[static_cast<size_t>(n)] =
                s->CreateAccount("Guest", n == kRepeat ? std::string("taken") : "key-" + std::to_string(n), 2);
        } catch (const store::StoreError& e) {
            errors[static_cast<size_t>(n)] = e.what();
        }
    };
    std::vector<std::thread> threads;
    threads.emplace_back(registerOne, 0);
    // Gives registration 0 time to reach the lock alone. The longer sleep below lets the other
    // twelve queue up behind it before the lock is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (int n = 1; n <= kOthers; ++n) threads.emplace_back(registerOne, n);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    blocker->Execute("COMMIT");
    for (auto& t : threads) t.join();

    // The slot keeps its initial 0, as CreateAccount threw instead of returning an id.
    EXPECT_EQ(ids[kRepeat], 0);
    EXPECT_NE(errors[kRepeat].find("UNIQUE"), std::string::npos) << errors[kRepeat];
    std::vector<int64_t> answered;
    for (int n = 0; n <= kOthers; ++n) {
        if (n == kRepeat) continue;
        EXPECT_EQ(errors[static_cast<size_t>(n)], "") << n;
        answered.push_back(ids[static_cast<size_t>(n)]);
    }
    std::sort(answered.begin(), answered.end());
    // The failed one took its id back with it.
    EXPECT_EQ(answered.front(), first + 1);
    // Thirteen calls with one failure leave twelve ids: if first is 1, they run from 2 to 13 with
    // no number lost to the failed one.
    EXPECT_EQ(answered.back(), first + kOthers);
    EXPECT_EQ(std::adjacent_find(answered.begin(), answered.end()), answered.end());

    // Needed before the assignment, which would otherwise open the new store while the old one was
    // still open.
    s.reset();
    s = store::OpenStore(config());
    EXPECT_EQ(s->AccountOfKey("taken"), first);
    // Still one entry: the failed registration with the owner's key left no trace on the owner's
    // account.
    EXPECT_EQ(s->LedgerOf(first, {}).size(), 1u);
    for (int n = 0; n <= kOthers; ++n) {
        if (n == kRepeat) continue;
        const int64_t id = ids[static_cast<size_t>(n)];
        EXPECT_EQ(s->AccountOfKey("key-" + std::to_string(n)), id);
        EXPECT_EQ(s->LedgerOf(id, {}).size(), 1u) << id;
    }
    // Twelve new accounts and the owner make 13.
    EXPECT_EQ(s->BoardEntries().size(), static_cast<size_t>(kOthers + 1));
}

INSTANTIATE_TEST_SUITE_P(Sqlite, GroupedRegistrations, ::testing::Values(std::string("sqlite")), BackendName);

// Each bad setting has to fail in OpenStore itself, as a StoreError, so that a caller never
// receives a store that breaks on first use. A missing directory in a SQLite path counts as such
// an error.
TEST(StoreOpen, RejectsUnknownUrlsAndBadSchemaNames) {
    EXPECT_THROW(store::OpenStore({"mysql://x", "", 100, 1, ""}), store::StoreError);
    EXPECT_THROW(store::OpenStore({"postgresql://127.0.0.1:1/x", "", 100, 1, "bad;name"}), store::StoreError);
    EXPECT_THROW(store::OpenStore({"sqlite:/nonexistent-dir/sub/x.sqlite3", "", 100, 1, ""}), store::StoreError);
}

}  // namespace
}  // namespace sicbo::testing
