// The chip ledger's invariants over a random mix of registrations (some with a social
// account's welcome), uploads (some flagging their account, some flags cleared), shared-table
// rounds and gifts, on each store backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "server/store/store.h"
#include "test_backends.h"

namespace sicbo::testing {
namespace {

// Drives the store directly, without the web API, and checks that each account's ledger, balance,
// seat balance and flag agree. The first test applies random operations while keeping its own
// small model of accounts and flags, and at intervals compares the store with it. This function
// turns an entry into one string, so a later check can tell whether anything in an entry already
// seen has changed. The second test follows a single round and the upload after it with fixed
// numbers.
std::string Text(const store::LedgerEntry& e) {
    return std::to_string(e.id) + "|" + std::to_string(e.accountId) + "|" + std::to_string(e.amount) + "|" +
           std::to_string(e.balanceAfter) + "|" + e.kind + "|" + e.reference + "|" + std::to_string(e.at) + "|" +
           (e.movesBalance ? "m" : "e") + "|" + std::to_string(e.unexplained);
}

class LedgerStore : public BackendTest {};

TEST_P(LedgerStore, EntriesAddUpToTheBalanceExplainEachUploadAndNeverChange) {
    auto s = store::OpenStore(config());
    // The fixed seed repeats the same sequence on every run and both backends, so a failure can be
    // reproduced.
    std::mt19937_64 rng(20261226);
    // Gives 0 to n - 1. n must be above zero, because the remainder by zero is undefined.
    auto below = [&](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint64_t>(n)); };
    int64_t now = 1000;
    std::vector<int64_t> ids;
    // An ASSERT inside a lambda leaves only the lambda, so an account whose linking failed never
    // enters `ids`.
    auto add = [&] {
        const int64_t id = s->CreateAccount("p", "key-" + std::to_string(ids.size()), ++now);
        // Every other account comes with the welcome of a new social account.
        if (ids.size() % 2 == 0) {
            ASSERT_TRUE(
                s->LinkIdentityWithWelcome(id, store::Identity::Social, "fb" + std::to_string(id), 100000, now));
        } else {
            ASSERT_TRUE(s->LinkIdentity(id, store::Identity::Social, "fb" + std::to_string(id)));
        }
        ids.push_back(id);
    };
    // The loop draws from `ids`, which must not be empty; four accounts also give two with the
    // welcome and two without.
    for (int i = 0; i < 4; ++i) add();
    std::map<int64_t, std::vector<std::string>> written;  // entries seen so far, per account
    std::map<int64_t, bool> flagged;                      // what the uploads and clears so far leave
    int rounds = 0;

    auto check = [&] {
        for (int64_t id : ids) {
            SCOPED_TRACE("account " + std::to_string(id));
            const auto entries = s->LedgerOf(id, store::Page{100000, 0});
            const auto account = s->GetAccount(id);
            ASSERT_TRUE(account);
            // `moved` rebuilds the balance from the entries that move it. The other two sum what
            // has only been recorded since the last such entry: everything that explains a gain,
            // and table rounds alone.
            int64_t moved = 0, explainedSinceMove = 0, roundsSinceMove = 0;
            for (const auto& e : entries) {
                if (e.movesBalance) {
                    if (e.kind == store::ledger_kind::kUpload) {
                        // An upload's gain less what was recorded since the balance last moved: a
                        // gain of 2500 after a round that won 2000 leaves 500.
                        EXPECT_EQ(e.unexplained, e.amount - explainedSinceMove) << Text(e);
                    }
                    moved += e.amount;
                    EXPECT_EQ(e.balanceAfter, moved) << Text(e);
                    // Any entry that moves the balance starts both sums afresh, so one record
                    // cannot explain two uploads.
                    explainedSinceMove = roundsSinceMove = 0;
                } else {
                    explainedSinceMove += e.amount;
                    if (e.kind == store::ledger_kind::kTableRound) roundsSinceMove += e.amount;
                }
            }
            EXPECT_EQ(moved, account->balance);
            EXPECT_EQ(account->flagged, flagged[id]);
            // Rounds not yet taken into the balance count at the table, while gifts waiting for an
            // upload do not. The result never falls below zero.
            EXPECT_EQ(s->SeatBalance(id), std::max<int64_t>(0, account->balance + roundsSinceMove));
            // What was written before is still there, unchanged, in the same order.
            auto& seen = written[id];
            // Has to stop here if entries went missing, or the loop below would read past the end.
            ASSERT_GE(entries.size(), seen.size());
            for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(Text(entries[i]), seen[i]);
            seen.clear();
            for (const auto& e : entries) seen.push_back(Text(e));
        }
        // The boards hold exactly the accounts not flagged, and the flag list the others.
        std::vector<int64_t> onBoards, listed, expectOn, expectListed;
        for (const auto& e : s->BoardEntries()) onBoards.push_back(e.id);
        for (const auto& f : s->FlaggedAccounts(store::Page{100000, 0})) listed.push_back(f.accountId);
        for (int64_t id : ids) (flagged[id] ? expectListed : expectOn).push_back(id);
        // Only the boards are sorted before comparing. The flag list must already come in the
        // order the accounts were created.
        std::sort(onBoards.begin(), onBoards.end());
        EXPECT_EQ(onBoards, expectOn);
        EXPECT_EQ(listed, expectListed);
    };

    for (int step = 0; step < 240; ++step) {
        const int64_t a = ids[static_cast<size_t>(below(static_cast<int64_t>(ids.size())))];
        ++now;
        switch (below(5)) {
            case 0: add(); break;
            case 1: {
                store::SessionWrite w{"p", below(1000000), 0, "{}", now};
                // About one upload in three gets a limit from 0 to 499999; with INT64_MAX the
                // others can never flag.
                w.gainLimit = below(3) == 0 ? below(500000) : INT64_MAX;
                ASSERT_TRUE(s->PutSession(a, w));
                const auto entries = s->LedgerOf(a, store::Page{100000, 0});
                // Only a gain above the limit flags, not one equal to it. A later modest upload
                // leaves the flag standing; only ClearFlag lowers it.
                if (entries.back().unexplained > w.gainLimit) flagged[a] = true;
                if (below(4) == 0) {
                    // ClearFlag tells whether there was a flag to clear, so the model is compared
                    // first and reset after.
                    EXPECT_EQ(s->ClearFlag(a), flagged[a]);
                    flagged[a] = false;
                }
                break;
            }
            case 2: {
                const int64_t before = *s->SeatBalance(a);
                // The + 1 makes the whole balance a possible stake, up to 10000. With 8000 at the
                // seat and a stake of 3000, a win leaves 11000 and a loss 5000.
                const int64_t stake = before > 0 ? below(std::min<int64_t>(before, 10000) + 1) : 0;
                const int64_t credit = below(3) == 0 ? stake * 2 : 0;
                store::RoundRecord r{
                    a,  "run/1/Table 2:" + std::to_string(++rounds), stake, credit, before, before - stake + credit,
                    now};
                EXPECT_EQ(s->RecordRound(r), store::RecordOutcome::Recorded);
                r.credit += 5;  // a replay with other figures changes nothing either
                r.balanceAfter += 5;
                EXPECT_EQ(s->RecordRound(r), store::RecordOutcome::AlreadyRecorded);
                break;
            }
            case 3: {
                const int64_t b = ids[static_cast<size_t>(below(static_cast<int64_t>(ids.size())))];
                store::GiftRecord g;
                g.appid = "7";
                g.giftfrom = "fb" + std::to_string(a);
                g.giftto = "fb" + std::to_string(b);
                // Amounts run from 1 to 5000 and b may be a itself, which is wider than the web
                // API allows.
                g.giftname = std::to_string(1 + below(5000));
                g.gifttype = 0;
                g.senderId = a;
                g.createdAt = now;
                const int64_t gift = s->AddGift(g);
                if (below(2) == 0) {
                    EXPECT_TRUE(s->ConsumeGift(gift, now));
                }
                break;
            }
            default:
                // An account that was never created must be refused by its outcome.
                EXPECT_EQ(s->RecordRound(store::RoundRecord{999999, "run/1/x:1", 0, 0, 0, 0, now}),
                          store::RecordOutcome::NoAccount);
                break;
        }
        // Runs after steps 39, 79 and so on to 239, the last step, so nothing is left unchecked.
        if (step % 40 == 39) check();
    }
    // Every kind turned up.
    std::map<std::string, int> kinds;
    for (int64_t id : ids)
        for (const auto& e : s->LedgerOf(id, store::Page{100000, 0})) kinds[e.kind]++;
    for (const char* kind :
         {store::ledger_kind::kRegistration, store::ledger_kind::kUpload, store::ledger_kind::kSocialWelcome,
          store::ledger_kind::kTableRound, store::ledger_kind::kGiftSent, store::ledger_kind::kGiftReceived}) {
        // Guards against a mix that passes because some operation never happened; a missing kind
        // counts as 0.
        EXPECT_GT(kinds[kind], 0) << kind;
    }
}

TEST_P(LedgerStore, AnUploadSaysHowMuchOfItsGainNoRecordExplains) {
    auto s = store::OpenStore(config());
    const int64_t id = s->CreateAccount("p", "key", 1);
    ASSERT_TRUE(s->PutSession(id, store::SessionWrite{"p", 10000, 0, "{}", 2}));
    // A stake of 1000 and a credit of 3000 win 2000. This entry explains a gain without moving the
    // stored balance, which stays at 10000.
    ASSERT_EQ(s->RecordRound(store::RoundRecord{id, "r:1", 1000, 3000, 10000, 12000, 3}),
              store::RecordOutcome::Recorded);
    EXPECT_EQ(s->SeatBalance(id), 12000) << "the stored balance and the round recorded after it";
    // The client reports the round's 2000 and 500 more it cannot account for.
    ASSERT_TRUE(s->PutSession(id, store::SessionWrite{"p", 12500, 0, "{}", 4}));
    const auto entries = s->LedgerOf(id, store::Page{100, 0});
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].kind, store::ledger_kind::kRegistration);
    // No record stands behind the first upload, so all of its 10000 is unexplained.
    EXPECT_EQ(entries[1].unexplained, 10000);
    // The gain is measured from the stored 10000, not from the seat's 12000: 12500 - 10000 = 2500,
    // of which the round explains 2000.
    EXPECT_EQ(entries[3].amount, 2500);
    EXPECT_EQ(entries[3].unexplained, 500);
    // Not 14500: once an upload has moved the balance, the earlier round is no longer added on
    // top.
    EXPECT_EQ(s->SeatBalance(id), 12500) << "the upload took the round in";
}

INSTANTIATE_TEST_SUITE_P(Backends, LedgerStore, ::testing::Values(std::string("sqlite"), std::string("postgresql")),
                         BackendName);

}  // namespace
}  // namespace sicbo::testing
