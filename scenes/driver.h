#pragma once
// The scripted driver: one command a line, one JSON line of the game's state after each.
//
//   tap NAME          press and release the button of that name on screen (front-most panel first)
//                     (a button something else covers is not tapped: the command fails)
//   tap PANEL/NAME    the button NAME inside the open panel PANEL
//   touch SPOT        a touch on the table's bet spot SPOT (a bet key: big, total8...) where the
//                     camera shows it
//   type TEXT         typed into the focused input field
//   key back          the back key (Escape)
//   wait S            S seconds of game time, frames running
//   until TEXT S      frames until TEXT shows in a visible label or toast; fails after S seconds
//   advance S         the wall clock S seconds on (the daily timers)
//   shot NAME         a picture NAME.png (only where the host can draw)
//   browser signin|create PASSWORD NAME
//                     the browser: the login page the game opened last, its form filled in
//                     with NAME and PASSWORD and sent, and its redirect followed
//
// Lines that are empty or start with '#' are skipped. A command that cannot be carried out
// prints ok false with the reason, and the run stops there with a failure.
#include <functional>
#include <iosfwd>
#include <string>

#include <glm/glm.hpp>

#include "common/json_record.h"

namespace sicbo::scenes {

// What runs the game under the driver: frames, the wall clock, pictures.
struct DriveHost {
    std::function<void()> frame;                       // one frame of the game's loop
    double frameSeconds = 1.0 / 40.0;                  // game time per frame
    std::function<void(double seconds)> advanceClock;  // the wall clock only
    // Saves NAME.png; false with the reason when it cannot.
    std::function<bool(const std::string& name, std::string* why)> shot;
    // Acts as the browser on the login page the game opened last; false with the reason.
    std::function<bool(const std::string& action, const std::string& password, const std::string& name,
                       std::string* why)>
        browse;
};

// Longest command line and longest wait the driver accepts.
inline constexpr size_t kMaxDriveLine = 4096;
inline constexpr double kMaxDriveSeconds = 3600.0;
// Longest jump of the wall clock (`advance`): frames do not run through it, so days cost nothing.
inline constexpr double kMaxDriveAdvance = 366.0 * 86400.0;

// The state line fields (scene, panels, toast, reward, header, buttons, room) as they are now.
json::Json DriveState();
// A hook for table scenes: their room (`name`, `code` when private, `seats`), or null. Unset,
// the multiplayer table reports its own.
void SetDriveRoomReporter(std::function<json::Json()> reporter);

class ScriptDriver {
public:
    explicit ScriptDriver(DriveHost host) : host_(std::move(host)) {}
    // Carries out one line; the JSON line of it (null for a skipped line).
    json::Json Execute(const std::string& line);
    // Every line of in, each answer a line on out; 0 when every command was carried out.
    int Run(std::istream& in, std::ostream& out);
    bool failed() const { return failed_; }

private:
    bool Tap(const std::string& target, std::string* why);
    bool Touch(const std::string& key, std::string* why);
    bool Until(const std::string& text, double seconds, std::string* why);
    void RunFor(double seconds);
    DriveHost host_;
    int step_ = 0;
    bool failed_ = false;
};

}  // namespace sicbo::scenes
