#pragma once
// `sicbo --headless --drive FILE`: the game run by a script of commands (scenes/driver.h), one
// JSON line of its state per command on out. Frames keep pace with real time, so the game's
// servers answer as they would a player; the wall clock is the game's own and moves with the
// frames (and with `advance`). With offscreen, `shot NAME` saves NAME.png into shotDir.
#include <iosfwd>
#include <string>

namespace sicbo::app {

struct DriveOptions {
    std::string file;  // "-": standard input
    bool offscreen = false;
    int width = 1280, height = 720;
    std::string shotDir = ".";
};

// 0 when every command was carried out; 1 when one failed; 2 when the script cannot be read.
int RunDrive(const DriveOptions& options, std::ostream& out);

}  // namespace sicbo::app
