#pragma once
// The store suites run once per backend: SQLite in a fresh temp folder, and PostgreSQL in a
// fresh schema of the cluster named by SICBO_TEST_PG_URL (scripts/services.sh starts one).
// Without that variable the PostgreSQL cases skip with a message; with it, a cluster that
// cannot be reached fails them.
#include <gtest/gtest.h>

#include <string>

#include "server/store/store.h"

namespace sicbo::testing {

class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override;
    void TearDown() override;
    // A configuration naming an empty store of this backend (the same one for every call).
    const store::StoreConfig& config() const { return config_; }

private:
    store::StoreConfig config_;
    std::string tempDir_;
};

std::string BackendName(const ::testing::TestParamInfo<std::string>& info);

}  // namespace sicbo::testing
