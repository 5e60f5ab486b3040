/*
 * Gives a store test an empty store of its own and removes it afterwards. SetUp reads the test
 * parameter and fills config_ with either a newly created PostgreSQL schema or a new temporary
 * folder. TearDown goes by which of the two was recorded, so a skipped test leaves it nothing to
 * do.
 */
#include "test_backends.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

namespace sicbo::testing {
namespace {

std::string RunPg(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
    } else {
        // libpq prints notices to stderr by default, and DROP SCHEMA with CASCADE raises them for
        // the objects it takes along.
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(c, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
        PQclear(r);
    }
    PQfinish(c);
    return error;
}

// The process id separates test processes running side by side, and the counter separates calls
// within one process.
std::string UniqueName(const char* prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
           std::to_string(std::rand() % 100000);
}

}  // namespace

void BackendTest::SetUp() {
    if (GetParam() == "postgresql") {
        const char* url = std::getenv("SICBO_TEST_PG_URL");
        if (!url || !*url) {
            GTEST_SKIP()
                << "SICBO_TEST_PG_URL is not set: start a cluster with `eval \"$(scripts/services.sh start)\"`";
        }
        config_.url = url;
        // Recorded before the CREATE, since TearDown also runs after a failed SetUp. The letter in
        // front matters: the name goes into the SQL unquoted.
        config_.schema = UniqueName("t");
        auto error = RunPg(url, "CREATE SCHEMA " + config_.schema);
        ASSERT_TRUE(error.empty()) << "PostgreSQL at SICBO_TEST_PG_URL is not usable: " << error;
        config_.poolSize = 4;
    } else {
        tempDir_ = (std::filesystem::temp_directory_path() / UniqueName("sicbo_store_")).string();
        std::filesystem::create_directories(tempDir_);
        config_.dataDir = tempDir_;
    }
}

void BackendTest::TearDown() {
    if (!config_.schema.empty()) RunPg(config_.url, "DROP SCHEMA IF EXISTS " + config_.schema + " CASCADE");
    if (!tempDir_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(tempDir_, ec);
    }
}

std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace sicbo::testing
