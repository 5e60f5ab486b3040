#pragma once
// The game's own start-up to the home screen with the real game server on loopback, a manual
// wall clock, the scripted driver, and a restart that keeps the profile file.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/json_record.h"
#include "engine/engine_loop.h"
#include "server/game/game_server.h"

namespace sicbo::testing {

class RewardsHomeTest : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A fresh profile (balance, level), then the start-up to the home screen.
    void Start(int64_t balance = 10000, int64_t level = 1);
    // The game ends through its quit (profile saved) and starts again from the same file,
    // the wall clock where it was.
    void Restart();
    void Frame();
    bool Until(const std::function<bool()>& pred, double seconds);
    // Runs a driver script; one JSON object per command. Fails the test on a failed command.
    std::vector<json::Json> Drive(const std::string& script);
    static bool Shows(const std::string& text);
    // Whether a driver line's list (its "panels" or "buttons") holds name.
    static bool Lists(const json::Json& line, const char* list, const std::string& name);
    engine::ManualClock& clock() { return harness_->clock(); }

    std::filesystem::path folder_;
    std::unique_ptr<engine::Harness> harness_;
    std::unique_ptr<server::game::GameServer> server_;

private:
    void Boot();
};

}  // namespace sicbo::testing
