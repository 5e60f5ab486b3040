#pragma once
// A fresh profile for every test: its own preference file, the legacy root in a temporary
// folder, a manual clock and a seeded random source.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/clock.h"

namespace sicbo::testing {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes <legacy root>/<package>/shared_prefs/<file>.xml.
    void WriteLegacyFile(const std::string& xml, const std::string& package = "com.quorvin.sicbo",
                         const std::string& file = "pref");
    // Forgets the in-memory profile, as a new run of the program would.
    void Restart();

    std::filesystem::path dir_;
    std::filesystem::path legacyRoot_;
    std::unique_ptr<engine::ManualClock> clock_;
};

}  // namespace sicbo::testing
