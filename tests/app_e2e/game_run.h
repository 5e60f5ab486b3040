#pragma once
// The game run in this process the way the desktop loop runs it: an offscreen front end,
// the first scene with the general manager and the services that live across scenes, and
// before every frame the loop's own turn (app::KeepRunning: the window's events, a quit
// signal). Real SDL events go into SDL's queue and reach the game through that turn. The
// profile lives in a folder of its own and is read back from its file.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/engine_loop.h"
#include "render/front_end.h"
#include "scenes/autoplay.h"

namespace sicbo {
class Settings;
}

namespace sicbo::testing {

class GameRun : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the game: a fresh profile able to sit at table 0, the web API at webApiBase
    // ("": an address where nothing answers), then the first scene. `profile` may change the
    // fresh profile before the game reads it; `size` is the window's. `moreSettings`, when set,
    // changes the settings last (other services' addresses).
    void StartGame(const std::string& webApiBase = "", const std::function<void()>& profile = nullptr,
                   glm::ivec2 size = {640, 360});
    std::function<void(Settings&)> moreSettings;
    // The loop's turn and one frame; false when the loop ends instead (the game is ending).
    bool Frame();
    // Frames (with a short real pause each, for the network) until pred holds; false when the
    // loop ended or realSeconds passed first.
    bool FramesUntil(const std::function<bool()>& pred, double realSeconds);
    // What the desktop loop does once it stops: the engine ends.
    void EndLoop();

    // From the home screen to table 0, open for bets.
    void EnterTable();
    // Stakes of the low chip on the spots, through the scripted player; waits until they land.
    void Stake(std::initializer_list<const char*> spots);
    // The back key and the exit dialog's "yes", as real SDL events, until the home scene is back.
    void LeaveByBackKey();

    // Real SDL events.
    static void PushQuit();
    static void PushWindowClose();
    static void PushKey(SDL_Keycode key);
    // A left click (press and release) at a window point (origin top left).
    static void PushClick(glm::vec2 windowPoint);
    // The window point of the middle of an active button (or text field) named `name`; nullopt
    // when none.
    static std::optional<glm::vec2> ButtonWindowPoint(const std::string& name);

    // The profile file as saved (its entries), and one entry's text.
    nlohmann::json SavedEntries() const;
    std::string Saved(const std::string& key) const;
    int64_t SavedBalance() const;

    std::filesystem::path folder;
    std::unique_ptr<engine::Harness> harness;
    std::unique_ptr<render::FrontEnd> fe;
    std::unique_ptr<scenes::ScriptedPlayer> player;
    bool ended = false;
};

}  // namespace sicbo::testing
