/*
 * Runs a script of one-line commands against the live game and answers each with a JSON object
 * that holds the outcome and what is on screen. Run reads the lines and passes them to Execute,
 * which picks the handler (Tap, Touch, Until, RunFor or one of the host's callbacks) and then
 * merges in DriveState. Input is injected into the engine and takes effect when host_.frame()
 * runs, so a command that acts steps at least one frame before the state is read. Tap and
 * DriveState share the helpers that find open panels and reachable buttons, so a script can tap by
 * the names it was shown. The first failed command sets failed_, which ends the run.
 */
#include "scenes/driver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/camera.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/ui.h"
#include "home/home_scene_lobby.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "player/csharp_extensions.h"
#include "player/local_player.h"
#include "shell/screen_panel.h"
#include "tablegui/table_gui.h"

namespace sicbo::scenes {
namespace {

// A static inside a function exists from its first use, whatever order other statics are built in.
// While it is empty, DriveState falls back to MultiplayerRoom.
std::function<json::Json()>& RoomReporter() {
    static std::function<json::Json()> reporter;
    return reporter;
}

// Accepts null, and tests alive() before asking about the hierarchy, so a destroyed object counts
// as hidden.
bool Shown(const engine::GameObject* go) { return go && go->alive() && go->activeInHierarchy(); }

// The front-most first order of what is drawn: the index of an object's first graphic in the
// draw order of every canvas (higher is in front).
struct DrawRanks {
    // A snapshot of plain pointers taken when the struct is built. It is good only until the next
    // frame, which may destroy objects or change the draw order.
    std::vector<const engine::GameObject*> order;
    DrawRanks() {
        for (engine::Canvas* canvas : engine::UI::CanvasesInDrawOrder())
            for (engine::Graphic* g : engine::UI::DrawOrder(canvas)) order.push_back(g->gameObject());
    }
    // The rank of the front-most graphic at or under go; -1 when nothing of it is drawn.
    int Rank(const engine::GameObject* go) const {
        // Goes from the front backwards and climbs from each graphic to its root, so the first
        // match is the highest rank. With the order background, label, toast and a panel that
        // holds only the label, the panel's rank is 1.
        for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i)
            for (const engine::GameObject* o = order[static_cast<size_t>(i)]; o;
                 o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
                if (o == go) return i;
        return -1;
    }
};

// Null for a root object, which ends the upward walks; go itself must not be null.
const engine::GameObject* Parent(const engine::GameObject* go) {
    auto* p = go->transform()->parent();
    return p ? p->gameObject() : nullptr;
}

// An object counts as under itself, so a panel that is its own button is found too.
bool Under(const engine::GameObject* go, const engine::GameObject* root) {
    for (; go; go = Parent(go))
        if (go == root) return true;
    return false;
}

// The open panels and dialogs, front-most first.
std::vector<const engine::GameObject*> OpenPanels(const DrawRanks& ranks) {
    struct Open {
        int rank, depth;
        const engine::GameObject* go;
    };
    std::vector<Open> open;
    auto add = [&](const engine::GameObject* go) {
        int depth = 0;
        // Depth is the number of ancestors, 0 for a root object; it breaks ties between nested
        // panels.
        for (const engine::GameObject* p = Parent(go); p; p = Parent(p)) ++depth;
        open.push_back({ranks.Rank(go), depth, go});
    };
    for (ScreenPanel* p : engine::FindObjectsOfType<ScreenPanel>())
        if (Shown(p->gameObject())) add(p->gameObject());
    for (engine::Modal* m : engine::FindObjectsOfType<engine::Modal>())
        if (Shown(m->gameObject()) && m->enabled()) add(m->gameObject());
    // A panel inside another (a pop-up of the lobby) shares its front-most graphic: it is the
    // one in front.
    std::stable_sort(open.begin(), open.end(), [](const Open& a, const Open& b) {
        return a.rank != b.rank ? a.rank > b.rank : a.depth > b.depth;
    });
    std::vector<const engine::GameObject*> out;
    for (const Open& o : open) out.push_back(o.go);
    return out;
}

// Removes the prefix only at the start of the name: "GeneralFX.Shop" becomes "Shop". Scripts use
// this short form in "panel/button" targets.
std::string PanelName(const engine::GameObject* go) {
    std::string name = go->name;
    const std::string prefix = "GeneralFX.";
    if (name.rfind(prefix, 0) == 0) name.erase(0, prefix.size());
    return name;
}

// The buttons a tap can reach now: active and interactable, inside the front-most dialog when
// one is open.
std::vector<engine::Button*> ReachableButtons() {
    // Null when no dialog is open, and then no button is ruled out by it. Whether something covers
    // a button is not tested here; Tap does that with a raycast.
    const engine::Modal* modal = engine::Modal::front();
    std::vector<engine::Button*> out;
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        if (!Shown(b->gameObject()) || !b->enabled() || !b->IsInteractable()) continue;
        if (modal && !Under(b->gameObject(), modal->gameObject())) continue;
        out.push_back(b);
    }
    return out;
}

// What a tap can reach: the buttons, then the text fields (a tap on one gives it the focus).
std::vector<engine::Selectable*> Tappable() {
    // Buttons come before fields on purpose: Tap keeps the first of two equally placed matches, so
    // a button wins over a text field of the same name.
    std::vector<engine::Selectable*> out;
    for (engine::Button* b : ReachableButtons()) out.push_back(b);
    const engine::Modal* modal = engine::Modal::front();
    for (engine::InputField* f : engine::FindObjectsOfType<engine::InputField>()) {
        if (!Shown(f->gameObject()) || !f->enabled() || !f->IsInteractable()) continue;
        if (modal && !Under(f->gameObject(), modal->gameObject())) continue;
        out.push_back(f);
    }
    return out;
}

// Leaves out empty and fully transparent texts, such as a label that has faded out. Position and
// covering are not considered, so a text behind a panel still counts as visible to Until.
std::vector<std::string> VisibleTexts() {
    std::vector<std::string> texts;
    for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
        if (Shown(t->gameObject()) && t->enabled() && t->color.a > 0.0f && !t->text.empty()) texts.push_back(t->text);
    return texts;
}

// The text of the shown pop-up whose name holds `popName` (a toast, a reward banner), or null.
json::Json PopText(std::string_view popName) {
    // Only the text's direct parent is compared, and the first shown match is returned; a text
    // nested deeper in the pop-up is not found.
    for (engine::Text* t : engine::FindObjectsOfType<engine::Text>()) {
        const engine::GameObject* parent = Parent(t->gameObject());
        if (parent && parent->name.find(popName) != std::string::npos && Shown(t->gameObject())) return t->text;
    }
    return nullptr;
}

// Accepts a number from 0 up to and including most, and writes *seconds only on success.
bool ParseSeconds(const std::string& text, double* seconds, double most = kMaxDriveSeconds) {
    try {
        size_t used = 0;
        const double v = std::stod(text, &used);
        // stod stops at the first character it cannot use, so "5x" gives 5 with one character used
        // and is refused by the size test. It also reads "inf" and "nan", which isfinite refuses.
        // Text without a number, or out of range, throws and is caught below.
        if (used != text.size() || !std::isfinite(v) || v < 0.0 || v > most) return false;
        *seconds = v;
        return true;
    } catch (...) {
        return false;
    }
}

// The multiplayer table's room: the room joined, the private code, the taken seats.
json::Json MultiplayerRoom() {
    // Gives null when the manager is missing or hidden, and DriveState then leaves the room out. A
    // private code of 1234 is reported as the name "room1234" along with the code.
    const MultiplayerSceneManager3D* manager = MultiplayerSceneManager3D::instance;
    if (!manager || !Shown(manager->gameObject())) return nullptr;
    json::Json room = json::Json::object();
    room["name"] = manager->isPrivateRoom ? "room" + manager->PrivateRoomName : home_join::joinedRoomName;
    if (manager->isPrivateRoom) room["code"] = manager->PrivateRoomName;
    json::Json seats = json::Json::array();
    for (const MultiplayerScenePlayer3D* seat : manager->roomPlayers) {
        // Empty seats are skipped, so an entry's index in the list is not its place at the table.
        if (!seat || !seat->occupied()) continue;
        json::Json s = json::Json::object();
        s["name"] = seat->playerName;
        s["balance"] = seat->playerBalance;
        seats.push_back(s);
    }
    room["seats"] = seats;
    return room;
}

}  // namespace

void SetDriveRoomReporter(std::function<json::Json()> reporter) { RoomReporter() = std::move(reporter); }

// Only reads and steps no frame, so it describes the moment right after the command. "header" and
// "room" are left out when there is nothing to report, while "toast" and "reward" are present and
// null.
json::Json DriveState() {
    json::Json state = json::Json::object();
    state["scene"] = engine::SceneManager::GetActiveScene().name;
    // Built once and used for all panels, since it walks the graphics of every canvas.
    const DrawRanks ranks;
    json::Json panels = json::Json::array();
    for (const engine::GameObject* p : OpenPanels(ranks)) panels.push_back(PanelName(p));
    state["panels"] = panels;
    state["toast"] = PopText("popToast");
    state["reward"] = PopText("RewardPop");
    for (ScreenHeader* h : engine::FindObjectsOfType<ScreenHeader>()) {
        if (!Shown(h->gameObject())) continue;
        json::Json header = json::Json::object();
        header["name"] = LocalPlayer::name;
        header["balance"] = LocalPlayer::balance.value();
        // The text as drawn stands beside the stored balance, so a script can compare the two.
        header["balance_text"] = h->balanceText ? h->balanceText->text : std::string();
        header["level"] = LocalPlayer::level.value();
        state["header"] = header;
        break;
    }
    json::Json buttons = json::Json::array();
    std::vector<std::string> seen;
    for (engine::Button* b : ReachableButtons()) {
        // Several buttons may share a name; it is listed once. A "panel/name" target tells them
        // apart in Tap.
        if (std::find(seen.begin(), seen.end(), b->name()) != seen.end()) continue;
        seen.push_back(b->name());
        buttons.push_back(b->name());
    }
    state["buttons"] = buttons;
    json::Json room = RoomReporter() ? RoomReporter()() : MultiplayerRoom();
    if (!room.is_null()) state["room"] = room;
    return state;
}

// Rounds up to whole frames and runs at least one, even for 0 seconds. The small subtraction
// absorbs rounding in the division: a quotient of 3.0000000000004 gives 3 frames and not 4, while
// 2.5 still gives 3.
void ScriptDriver::RunFor(double seconds) {
    const int frames = std::max(1, static_cast<int>(std::ceil(seconds / host_.frameSeconds - 1e-9)));
    for (int i = 0; i < frames; ++i) host_.frame();
}

// Looks for the target by object name, prefers the match in the front-most panel, checks that
// nothing covers it, then presses and releases at its centre. The optional panel is what stands
// before the first slash. On failure *why is written, so it must not be null.
bool ScriptDriver::Tap(const std::string& target, std::string* why) {
    std::string panel, name = target;
    if (auto slash = target.find('/'); slash != std::string::npos) {
        panel = target.substr(0, slash);
        name = target.substr(slash + 1);
    }
    const DrawRanks ranks;
    const std::vector<const engine::GameObject*> open = OpenPanels(ranks);
    engine::Selectable* best = nullptr;
    // One more than the index used for "not inside a panel", so that even such a button beats
    // having no match.
    size_t bestPanel = open.size() + 1;  // the index of its panel among the open ones (front first)
    for (engine::Selectable* b : Tappable()) {
        if (b->gameObject()->name != name) continue;
        size_t at = open.size();  // not inside a panel: behind every panel
        // The panels are ordered front first, so the first one that holds the button is the
        // front-most of its nested panels.
        for (size_t i = 0; i < open.size(); ++i)
            if (Under(b->gameObject(), open[i])) {
                at = i;
                break;
            }
        // A named panel has to be that front-most one: a button in a lobby's pop-up answers to the
        // pop-up's name, not the lobby's, and a button outside all panels does not match.
        if (!panel.empty() && (at == open.size() || PanelName(open[at]) != panel)) continue;
        // The strict comparison keeps the earlier candidate when two lie in the same panel.
        if (at < bestPanel) {
            best = b;
            bestPanel = at;
        }
    }
    if (!best) {
        *why = "no button \"" + target + "\" on screen";
        return false;
    }
    const glm::vec2 point = best->gameObject()->rectTransform()->ScreenCenter();
    // What lies over the button's centre (another panel, a loading bar) would take the tap.
    const engine::UIHit hit = engine::UI::Raycast(point);
    if (hit.selectable != best) {
        *why = "the button \"" + target + "\" is covered by \"" +
               (hit.graphic ? hit.graphic->gameObject()->name : std::string("?")) + "\"";
        return false;
    }
    engine::Input::InjectPointerMove(point);
    engine::Input::InjectPointerDown(point);
    engine::Input::InjectPointerUp(point);
    host_.frame();
    return true;
}

// The first table shown decides: a spot it cannot project fails at once, without trying another
// table. True means that the touch was delivered; whether a bet was taken has to be read from the
// state. Without a main camera the answer is that there is no table.
bool ScriptDriver::Touch(const std::string& key, std::string* why) {
    const engine::Camera* camera = engine::Camera::main();
    for (Zarnix::Scripts::TableGUI* table : engine::FindObjectsOfType<Zarnix::Scripts::TableGUI>()) {
        if (!Shown(table->gameObject()) || !camera) continue;
        const auto point = table->ScreenPointOfSpot(key, *camera);
        if (!point) {
            *why = "no spot \"" + key + "\" on the table";
            return false;
        }
        // Unlike the scripted player, this does not wait for a toast to pass; the script has to
        // wait and try again.
        if (engine::UI::IsPointerOverUI(*point)) {
            *why = "the spot \"" + key + "\" is covered";
            return false;
        }
        engine::Input::InjectPointerMove(*point);
        engine::Input::InjectPointerDown(*point);
        engine::Input::InjectPointerUp(*point);
        host_.frame();
        return true;
    }
    *why = "no table on screen";
    return false;
}

// Matches any part of a visible text, with case. The text is checked before each frame, so one
// already on screen succeeds without stepping, and 0 seconds means a single look. At 0.025 s a
// frame, 1 second allows 40 frames and 41 looks.
bool ScriptDriver::Until(const std::string& text, double seconds, std::string* why) {
    const int frames = static_cast<int>(std::ceil(seconds / host_.frameSeconds));
    auto seen = [&] {
        for (const std::string& t : VisibleTexts())
            if (t.find(text) != std::string::npos) return true;
        return false;
    };
    for (int i = 0; !seen(); ++i) {
        if (i >= frames) {
            *why = "\"" + text + "\" did not appear within " + std::to_string(seconds) + " s";
            return false;
        }
        host_.frame();
    }
    return true;
}

// Returns null for blank lines and lines starting with '#', which do not count as steps. Anything
// else gives a result object, also when the command fails. A trailing '\r' is cut off, so scripts
// with Windows line ends work.
json::Json ScriptDriver::Execute(const std::string& raw) {
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return nullptr;
    line.erase(0, start);

    std::string why;
    bool ok = true;
    if (line.size() > kMaxDriveLine) {
        ok = false;
        why = "line longer than " + std::to_string(kMaxDriveLine) + " characters";
        // Only the start of an overlong line is echoed back in "command".
        line.resize(64);
    } else {
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        // Everything after the first space stays in one piece, so "tap Table 2" looks for a button
        // named "Table 2".
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        // ParseSeconds stands inside the branch conditions below: a bad number makes the branch
        // fail, and "wait abc" ends in the last else with the bad argument message.
        double seconds = 0.0;
        if (verb == "tap" && !rest.empty()) {
            ok = Tap(rest, &why);
        } else if (verb == "touch" && !rest.empty()) {
            ok = Touch(rest, &why);
        } else if (verb == "type") {
            // The focus has to be gained first, by tapping the field; without it there is no field
            // to receive the text.
            if (engine::UI::focusedInputField()) {
                engine::Input::InjectText(rest);
                host_.frame();
            } else {
                ok = false;
                why = "no input field has the focus";
            }
        } else if (verb == "key" && rest == "back") {
            // Press and release fall in separate frames, so the game sees the key held for one
            // whole frame.
            engine::Input::InjectKeyDown(engine::KeyCode::Escape);
            host_.frame();
            engine::Input::InjectKeyUp(engine::KeyCode::Escape);
            host_.frame();
        } else if (verb == "wait" && ParseSeconds(rest, &seconds)) {
            RunFor(seconds);
        } else if (verb == "until" && rest.rfind(' ') != std::string::npos &&
                   ParseSeconds(rest.substr(rest.rfind(' ') + 1), &seconds)) {
            // Split at the last space, so the text may hold spaces: "until Place your bets 5"
            // waits up to 5 seconds for "Place your bets".
            ok = Until(rest.substr(0, rest.rfind(' ')), seconds, &why);
        } else if (verb == "advance" && ParseSeconds(rest, &seconds, kMaxDriveAdvance)) {
            // A host without a movable clock still runs the frame, and the command succeeds.
            if (host_.advanceClock) host_.advanceClock(seconds);
            host_.frame();
        } else if (verb == "browser") {
            // "browser signin|create PASSWORD NAME...": the login page the game opened, filled in.
            const size_t a = rest.find(' '), b = a == std::string::npos ? a : rest.find(' ', a + 1);
            // a and b are the first two spaces, and the name takes all that follows them: in
            // "signin pw Ann Lee" a is 6 and b is 9, giving the password "pw" and the name "Ann
            // Lee".
            const std::string action = rest.substr(0, a);
            if (b == std::string::npos || (action != "signin" && action != "create")) {
                ok = false;
                why = "browser signin|create PASSWORD NAME";
            } else if (!host_.browse) {
                ok = false;
                why = "no browser in this host";
            } else {
                ok = host_.browse(action, rest.substr(a + 1, b - a - 1), rest.substr(b + 1), &why);
            }
        } else if (verb == "shot" && !rest.empty()) {
            // Dots and slashes are refused, so the name cannot lead into another folder. The
            // lambda takes unsigned char because isalnum is undefined for negative values.
            const bool safeName = rest.size() <= 64 && std::all_of(rest.begin(), rest.end(), [](unsigned char c) {
                                      return std::isalnum(c) || c == '-' || c == '_';
                                  });
            if (!safeName) {
                ok = false;
                why = "a picture's name is up to 64 letters, digits, '-' or '_'";
            } else if (!host_.shot) {
                ok = false;
                why = "no pictures without --offscreen";
            } else {
                ok = host_.shot(rest, &why);
            }
        } else {
            ok = false;
            why = "unknown command or bad argument: " + line;
        }
    }
    json::Json out = json::Json::object();
    // Failed commands are counted too, so the step number tells which command of the script
    // stopped it.
    out["step"] = ++step_;
    out["command"] = line;
    out["ok"] = ok;
    if (!ok) {
        out["error"] = why;
        failed_ = true;
    }
    // The state is read after the command, also after a failed one, and merged at the top level. A
    // key added to DriveState must not be called step, command, ok or error, or it would overwrite
    // the result.
    const json::Json state = DriveState();
    for (auto it = state.begin(); it != state.end(); ++it) out[it.key()] = *it;
    return out;
}

// The failing command's result is still printed before the loop ends, and the rest of the input
// stays unread. std::endl flushes, so a program at the other end of a pipe can read each answer
// before it sends the next command.
int ScriptDriver::Run(std::istream& in, std::ostream& out) {
    std::string line;
    while (!failed_ && std::getline(in, line)) {
        const json::Json result = Execute(line);
        if (result.is_null()) continue;
        out << result.dump() << std::endl;
    }
    return failed_ ? 1 : 0;
}

}  // namespace sicbo::scenes
