// The multiplayer demo as a player would start it (`sicbo --demo DIR --online`), offscreen on
// Mesa, with a game server of its own: the pictures are drawn (not one colour), the home screen's
// three on the felt, the betting one shows four seats holding chips, and the felt fills the
// middle of the betting view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "picture_checks.h"
#include "render/image.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using render::Image;

using sicbo::e2e::ReadPng;

TEST(OnlineDemo, FourPicturesOfARoundAtAFullTable) {
    const fs::path dir = fs::temp_directory_path() / ("sicbo-e2e-online-demo-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string command = std::string("LP_NUM_THREADS=${LP_NUM_THREADS:-2} SDL_AUDIODRIVER=dummy \"") +
                                SICBO_BIN + "\" --demo \"" + dir.string() + "\" --online --seed 5 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::map<std::string, json> shots;
    std::string output, line;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        output += buffer;
        line += buffer;
        if (line.back() != '\n') continue;
        if (line.front() == '{') {
            json j = json::parse(line, nullptr, false);
            if (j.contains("shot")) shots[j["shot"]] = j;
        }
        line.clear();
    }
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;

    for (const char* stage : {"mp-betting", "mp-dice", "mp-payout", "mp-panel"}) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(shots.count(stage)) << output;
        EXPECT_EQ(shots[stage]["scene"], "MultiplayerScene3D");
        const Image img = ReadPng(shots[stage]["file"]);
        ASSERT_EQ(img.width(), 1280);
        ASSERT_EQ(img.height(), 720);
        const sicbo::e2e::PictureSpread look = sicbo::e2e::SpreadOf(img);
        EXPECT_GE(look.colours, 8u);
        EXPECT_GT(look.spread, 0.04);
    }
    // On the way in: the home screen online, the tournaments and the lobby, on the home's felt.
    for (const char* stage : {"mp-home", "mp-tournaments", "mp-lobby"}) {
        SCOPED_TRACE(stage);
        ASSERT_TRUE(shots.count(stage)) << output;
        EXPECT_EQ(shots[stage]["scene"], "HomeScene");
        const Image img = ReadPng(shots[stage]["file"]);
        const sicbo::e2e::PictureSpread look = sicbo::e2e::SpreadOf(img);
        EXPECT_GE(look.colours, 8u);
        EXPECT_GT(sicbo::e2e::FeltGreenShare(img), 0.15) << "no felt on the home screen";
    }
    const json& betting = shots["mp-betting"];
    EXPECT_EQ(betting["view"], "betting");
    ASSERT_EQ(betting["seats"].size(), 4u) << betting.dump();
    for (const json& seat : betting["seats"]) EXPECT_GT(seat["bets"].get<int64_t>(), 0) << betting.dump();
    EXPECT_GT(sicbo::e2e::FeltGreenShare(ReadPng(betting["file"])), 0.4);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
