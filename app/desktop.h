#pragma once
// The game on the desktop: the real frame loop in a window (or into the offscreen
// framebuffer), and the demo that lets the scripted player play a few rounds offscreen and
// keeps a screenshot of every stage. SDL and GL stay behind render/; this header names
// neither.
#include <cstdint>
#include <iosfwd>
#include <string>

namespace sicbo::app {

struct DesktopOptions {
    bool offscreen = false;
    int width = 1280;
    int height = 720;
    // Where F12 (or a programmatic request) writes its PNG; empty: the current folder.
    std::string screenshotDir;
    // Real seconds to run (0: until the game quits or the window closes).
    double seconds = 0.0;
    // Also a screenshot every so many real seconds (0: only when asked).
    double screenshotEvery = 0.0;
    // Draw every frame. Off: a frame that would show what the last one showed is not drawn
    // (the screen keeps it), and the loop still runs the game at its frame rate.
    bool alwaysRedraw = false;
};

// Exit codes of RunDesktop besides the game's own 0.
inline constexpr int kNoDisplay = 3;

// Runs the game: splash, home, lobby, tables; pointer, keys, resizing and text through the
// window, sound through the mixer. Returns kNoDisplay (and writes nothing) when no window can
// be opened in windowed mode.
int RunDesktop(const DesktopOptions& options, std::ostream& log);

// True when a display is named in the environment (DISPLAY or WAYLAND_DISPLAY).
bool DisplayAvailable();

struct DemoOptions {
    std::string dir;      // screenshots and the profile of the visit
    std::string docsDir;  // small copies (docsWidth wide), one per stage; empty: none
    int docsWidth = 640;
    int rounds = 3;
    int table = 0;
    uint64_t seed = 1;
    int width = 1280;
    int height = 720;
    // A stage ("home", "lobby" or "betting", the first round's) where the scripted player stops
    // while the game runs on in real time until it is closed (SIGTERM, SIGINT); empty: none.
    std::string holdAt;
    // The multiplayer demo's game server (ws://HOST:PORT); empty: one of its own on loopback.
    std::string server;
};

// The demo: offscreen, the scripted player goes from the splash through home and the lobby to
// the table and plays options.rounds rounds. Writes <dir>/<stage>.png for the first round's
// stages and <stage>-<round>.png for later ones, and one JSON line per screenshot and per
// round to out (see README). 0 when every round was played.
int RunDemo(const DemoOptions& options, std::ostream& out);

// The multiplayer demo (`--demo DIR --online`): offscreen, the scripted player joins room 0
// of the game server (options.server, or a `sicbo-server game` of its own on a free loopback
// port) with bots in the other seats and plays a round. Writes mp-betting.png (four seats with
// chips), mp-dice.png, mp-payout.png and mp-panel.png (a seated bot's profile open) with a JSON line
// each, then a summary line. 0 when all four were taken and the room was left.
int RunOnlineDemo(const DemoOptions& options, std::ostream& out);

// The default demo folder: "demo" in the profile's data folder (client.dataDir or --data, else
// $XDG_DATA_HOME/sicbo or ~/.local/share/sicbo).
std::string DefaultDemoDir();

}  // namespace sicbo::app
