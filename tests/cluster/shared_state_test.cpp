// What web API servers on one PostgreSQL database share: account ids, pacing buckets, and the
// feed of changed accounts, each seen through two servers' own connections.
#include <libpq-fe.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "server/store/shared_state.h"
#include "server/store/store.h"

namespace sicbo::store {
namespace {

class SharedStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* url = std::getenv("SICBO_TEST_PG_URL");
        if (!url || !*url) GTEST_SKIP() << "SICBO_TEST_PG_URL is not set: start one with scripts/services.sh";
        static std::atomic<int> counter{0};
        config.url = url;
        config.schema = "shared_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
        config.poolSize = 4;
    }
    void TearDown() override {
        if (!config.url.empty())
            Sql("SET client_min_messages TO warning; DROP SCHEMA IF EXISTS " + config.schema + " CASCADE");
    }

    // One statement on a connection of the test's own; "" when it went through.
    std::string Sql(const std::string& statement, PGconn* on = nullptr) {
        PGconn* c = on ? on : PQconnectdb(config.url.c_str());
        std::string error;
        PGresult* r = PQexec(c, statement.c_str());
        auto status = PQresultStatus(r);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) error = PQresultErrorMessage(r);
        PQclear(r);
        if (!on) PQfinish(c);
        return error;
    }

    static BoardEntry* Find(std::vector<BoardEntry>& entries, int64_t id) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const BoardEntry& e) { return e.id == id; });
        return it == entries.end() ? nullptr : &*it;
    }

    StoreConfig config;
};

SessionWrite Session(int64_t balance) { return SessionWrite{"Guest", balance, 0, "", 1000}; }

TEST_F(SharedStateTest, AccountIdsStayDenseAcrossServersAndFailedRegistrations) {
    auto first = OpenStore(config);
    auto second = OpenStore(config);
    const int64_t a = first->CreateAccount("a", "key-a", 1);
    // A registration that fails inside its transaction (a key already taken) gives its id back.
    EXPECT_THROW(second->CreateAccount("b", "key-a", 1), StoreError);
    EXPECT_EQ(second->CreateAccount("c", "key-c", 1), a + 1);

    std::vector<std::thread> threads;
    std::vector<std::vector<int64_t>> ids(6);
    for (size_t t = 0; t < ids.size(); ++t) {
        threads.emplace_back([&, t] {
            Store& s = t % 2 ? *first : *second;
            for (int i = 0; i < 10; ++i) {
                ids[t].push_back(s.CreateAccount("p", "key-" + std::to_string(t) + "-" + std::to_string(i), 1));
            }
        });
    }
    for (auto& t : threads) t.join();
    std::vector<int64_t> all;
    for (const auto& v : ids) all.insert(all.end(), v.begin(), v.end());
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), 60u);
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i], a + 2 + static_cast<int64_t>(i));
}

TEST_F(SharedStateTest, PacingBucketsAreTheSameForEveryServer) {
    auto store = OpenStore(config);
    auto one = OpenSharedState(config);
    auto two = OpenSharedState(config);
    ASSERT_TRUE(one && two);
    int64_t wait = 0;
    // A bucket of three requests refilling one every ten seconds, taken from by either server.
    const std::string bucket = "posts 10.0.0.1";
    EXPECT_TRUE(one->TakeToken(bucket, 3, 6, 100, &wait));
    EXPECT_TRUE(two->TakeToken(bucket, 3, 6, 100, &wait));
    EXPECT_TRUE(one->TakeToken(bucket, 3, 6, 100, &wait));
    EXPECT_FALSE(two->TakeToken(bucket, 3, 6, 100, &wait));
    EXPECT_EQ(wait, 10);
    EXPECT_FALSE(one->TakeToken(bucket, 3, 6, 105, &wait));
    EXPECT_EQ(wait, 5);
    // Another address, or another limit, has a bucket of its own.
    EXPECT_TRUE(two->TakeToken("posts 10.0.0.2", 3, 6, 105, &wait));
    EXPECT_TRUE(two->TakeToken("new accounts 10.0.0.1", 3, 6, 105, &wait));
    EXPECT_TRUE(two->TakeToken(bucket, 3, 6, 110, &wait));
    EXPECT_FALSE(one->TakeToken(bucket, 3, 6, 110, &wait));
    // A limit of 0 is no limit.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(one->TakeToken("open 10.0.0.1", 0, 1, 160, &wait));
}

TEST_F(SharedStateTest, PacingHoldsUnderRequestsFromBothServersAtOnce) {
    auto store = OpenStore(config);
    auto one = OpenSharedState(config);
    auto two = OpenSharedState(config);
    std::atomic<int> granted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            SharedState& s = t % 2 ? *one : *two;
            for (int i = 0; i < 10; ++i) {
                if (s.TakeToken("new accounts 10.0.0.9", 20, 0.001, 500, nullptr)) ++granted;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(granted.load(), 20);
}

TEST_F(SharedStateTest, TheFeedBringsEveryCommittedChangeOfAnotherServer) {
    auto writer = OpenStore(config);
    auto reader = OpenSharedState(config);
    ASSERT_TRUE(reader);
    const int64_t early = writer->CreateAccount("early", "key-early", 1);
    reader->RestartBoardFeed();
    const int64_t id = writer->CreateAccount("p", "key-p", 1);
    ASSERT_TRUE(writer->PutSession(id, Session(500)));
    auto changes = reader->BoardChanges();
    ASSERT_NE(Find(changes, id), nullptr);
    EXPECT_EQ(Find(changes, id)->balance, 500);

    // A write still on its way while the feed is read comes with a later read, although
    // reads that saw nothing of it happened in between. The feed may bring a row again (a
    // transaction of another test on the same database holds the mark back), but never a
    // write that has not committed.
    PGconn* c = PQconnectdb(config.url.c_str());
    ASSERT_EQ(Sql("SET search_path TO " + config.schema, c), "");
    ASSERT_EQ(Sql("BEGIN", c), "");
    ASSERT_EQ(Sql("UPDATE accounts SET balance = 777 WHERE id = " + std::to_string(early), c), "");
    changes = reader->BoardChanges();
    if (const BoardEntry* seen = Find(changes, early)) {
        EXPECT_NE(seen->balance, 777);
    }
    ASSERT_TRUE(writer->PutSession(id, Session(900)));
    changes = reader->BoardChanges();
    ASSERT_NE(Find(changes, id), nullptr);
    EXPECT_EQ(Find(changes, id)->balance, 900);
    ASSERT_EQ(Sql("COMMIT", c), "");
    PQfinish(c);
    changes = reader->BoardChanges();
    ASSERT_NE(Find(changes, early), nullptr);
    EXPECT_EQ(Find(changes, early)->balance, 777);
}

TEST(SharedStateOnSqlite, IsNone) {
    StoreConfig sqlite;
    sqlite.url = "sqlite:/nonexistent/api.sqlite3";
    EXPECT_EQ(OpenSharedState(sqlite), nullptr);
}

}  // namespace
}  // namespace sicbo::store
