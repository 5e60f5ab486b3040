/*
 * Moves the player's profile between the static fields of LocalPlayer and the texts of the web
 * API, in both directions. SessionFromProfile formats the current fields into a UserSession and
 * has no way to report an error. ApplyServerProfile works in two phases: a Reader first parses the
 * account's numbers and flags into locals, and the LocalPlayer fields are assigned only if none of
 * them failed. Both directions go through the same stored:: text helpers, so a field's key, type
 * and width have to agree between the two functions.
 */
#include "webapi/session_form.h"

#include <algorithm>
#include <climits>
#include <limits>

#include "player/game_var.h"
#include "player/local_player.h"
#include "player/stored_forms.h"

namespace sicbo::webapi {
namespace {

// Int and Flag write the forms that Reader parses back, so a format changed here alone could make
// a returned account fail to parse.
std::string Int(int64_t v) { return stored::Int64Text(v); }
std::string Flag(bool v) { return stored::BoolText(v); }

// Reads the account's texts, remembering the first one that does not parse.
class Reader {
public:
    // A bad text records its key and yields 0, which lets the caller go on reading without a check
    // after each value. That 0 must not reach the profile, so failure() has to be asked first.
    int64_t Int64(const std::string& key, const std::string& text) {
        auto v = stored::ParseInt64(text);
        if (!v) Fail(key);
        return v.value_or(0);
    }
    // Parses as 64 bits and then checks the range, so "3000000000" is a failure rather than a
    // wrapped number. A text that does not parse at all has already been recorded by Int64, and
    // its 0 passes the range check.
    int32_t Int32(const std::string& key, const std::string& text) {
        int64_t v = Int64(key, text);
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) Fail(key);
        return static_cast<int32_t>(v);
    }
    // A bad flag also reads as false; only failure() tells it from a real False.
    bool Bool(const std::string& key, const std::string& text) {
        auto v = stored::ParseBool(text);
        if (!v) Fail(key);
        return v.value_or(false);
    }
    // Holds no value while everything read so far has parsed, so it is conclusive only after the
    // last read.
    const std::optional<std::string>& failure() const { return failure_; }

private:
    // Keeps the first failure and ignores later ones: if balance and level are both bad, the
    // message names balance, which is read first.
    void Fail(const std::string& key) {
        if (!failure_) failure_ = "the account's '" + key + "' does not parse";
    }
    std::optional<std::string> failure_;
};

}  // namespace

// Builds a fresh snapshot on each call and changes nothing in LocalPlayer.
UserSession SessionFromProfile() {
    using P = LocalPlayer;
    UserSession s;
    s.username = P::name;
    s.email = P::emailid;
    // bettoserver travels as wincount and betfromserver as losecount. ApplyServerProfile reverses
    // exactly this pairing, so swapping it on one side only would exchange the two totals on a
    // round trip.
    s.wincount = Int(P::bettoserver);
    s.losecount = Int(P::betfromserver);
    s.balance = Int(P::balance);
    s.appid = kAppId;
    s.platform = GameVar::Platform;
    s.gameplayedOffline = Int(P::gameplayedoffline);
    s.gameplayedonline = Int(P::gameplayedonline);
    s.gameplayedpractice = "";
    s.level = Int(P::level);
    s.deviceid = "";
    s.levelprogress = stored::FloatText(P::levelProgres);
    s.login_count = Int(P::logincount);
    // A social id that is not a whole 64-bit number is sent as 0, the same as having none, so it
    // never stops the upload.
    s.userid = P::facebookID.empty() ? 0 : stored::ParseInt64(P::facebookID).value_or(0);
    s.avatar_id = Int(P::avatarindex);
    // The key multibalance carries tournmentwin, and ApplyServerProfile reads it back into the
    // same field.
    s.multibalance = Int(P::tournmentwin);
    s._rewardprevious = P::rewardprevious;
    s._rewardsatus = P::rewardsatus;
    s._rewarddata = P::rewarddata;
    s.userstats = P::playerstats;
    s._dailybettask1 = Int(P::dailybettask1);
    s._dailywintask1 = Int(P::dailywintask1);
    s._dailyroundtask2 = Flag(P::dailyroundtask2);
    s._dailybetspottask3 = Flag(P::dailybetspottask3);
    s._dailybetunlocktask4 = Flag(P::dailybetunlocktask4);
    s._task1completed = Flag(P::task1completed);
    s._task2completed = Flag(P::task2completed);
    s._task3completed = Flag(P::task3completed);
    s._task4completed = Flag(P::task4completed);
    s._collectedtask1 = Flag(P::collectedtask1);
    s._collectedtask2 = Flag(P::collectedtask2);
    s._collectedtask3 = Flag(P::collectedtask3);
    s._collectedtask4 = Flag(P::collectedtask4);
    s._language = Int(P::language);
    s._activetask1 = Int(P::activetask1);
    s._activetask2 = Int(P::activetask2);
    s._activetask3 = Int(P::activetask3);
    s._activetask4 = Int(P::activetask4);
    s._previoustask4number = Int(P::previoustask4number);
    s._dailytaskreward1 = Int(P::dailytaskreward1);
    s._dailytaskreward2 = Int(P::dailytaskreward2);
    s._dailytaskreward3 = Int(P::dailytaskreward3);
    s._dailytaskreward4 = Int(P::dailytaskreward4);
    s._previoustask4complete = Flag(P::previoustask4complete);
    s._dailytasklevel = Int(P::dailytasklevel);
    return s;
}

// Only fields the account supplies are replaced. Level progress and the avatar, for instance, are
// not in the payload and keep the device's values.
std::optional<std::string> ApplyServerProfile(const RegisterUserPayload& a) {
    Reader r;
    const int64_t balance = r.Int64("balance", a.balance);
    // Also serves as the draw's level when _dailytasklevel is empty, limited to 1 through
    // INT32_MAX so that the narrowing cast is exact: level 0 gives 1, and 3000000000 gives
    // 2147483647.
    const int64_t level = r.Int64("level", a.level);
    // In these arrays index 0 belongs to task 1 and index 3 to task 4. Braced initialisers run
    // left to right, so the first failure reported follows the written order.
    const int32_t active[4] = {r.Int32("_activetask1", a._activetask1), r.Int32("_activetask2", a._activetask2),
                               r.Int32("_activetask3", a._activetask3), r.Int32("_activetask4", a._activetask4)};
    const bool collected[4] = {
        r.Bool("_collectedtask1", a._collectedtask1), r.Bool("_collectedtask2", a._collectedtask2),
        r.Bool("_collectedtask3", a._collectedtask3), r.Bool("_collectedtask4", a._collectedtask4)};
    const bool completed[4] = {
        r.Bool("_task1completed", a._task1completed), r.Bool("_task2completed", a._task2completed),
        r.Bool("_task3completed", a._task3completed), r.Bool("_task4completed", a._task4completed)};
    const int64_t reward[4] = {
        r.Int64("_dailytaskreward1", a._dailytaskreward1), r.Int64("_dailytaskreward2", a._dailytaskreward2),
        r.Int64("_dailytaskreward3", a._dailytaskreward3), r.Int64("_dailytaskreward4", a._dailytaskreward4)};
    const int64_t dailybet = r.Int64("_dailybettask1", a._dailybettask1);
    const int64_t dailywin = r.Int64("_dailywintask1", a._dailywintask1);
    const bool unlock4 = r.Bool("_dailybetunlocktask4", a._dailybetunlocktask4);
    const bool round2 = r.Bool("_dailyroundtask2", a._dailyroundtask2);
    const bool spot3 = r.Bool("_dailybetspottask3", a._dailybetspottask3);
    const bool previousDone = r.Bool("_previoustask4complete", a._previoustask4complete);
    const int32_t previousNumber = r.Int32("_previoustask4number", a._previoustask4number);
    const int32_t language = r.Int32("_language", a._language);
    const int32_t offline = r.Int32("gameplayedOffline", a.gameplayedOffline);
    const int32_t online = r.Int32("gameplayedonline", a.gameplayedonline);
    const int64_t lose = r.Int64("losecount", a.losecount);
    const int64_t win = r.Int64("wincount", a.wincount);
    const int64_t tournament = r.Int64("multibalance", a.multibalance);
    // An account last uploaded without the draw's level: its tasks count from the level it has.
    const int32_t drawLevel = a._dailytasklevel.empty() ? static_cast<int32_t>(std::clamp<int64_t>(level, 1, INT32_MAX))
                                                        : r.Int32("_dailytasklevel", a._dailytasklevel);
    // The one gate between reading and writing. A new parsed field must be read above it, or a bad
    // text could leave the profile half replaced.
    if (r.failure()) return r.failure();

    using P = LocalPlayer;
    // From here on there is no early return, and the numbers and flags come from locals that have
    // already parsed.
    P::balance = balance;
    P::level = level;
    // The id arrives as a JSON number, so it needs no Reader and is only turned into text.
    P::serverID = std::to_string(a.id);
    P::activetask1 = active[0], P::activetask2 = active[1], P::activetask3 = active[2], P::activetask4 = active[3];
    P::collectedtask1 = collected[0], P::collectedtask2 = collected[1];
    P::collectedtask3 = collected[2], P::collectedtask4 = collected[3];
    P::task1completed = completed[0], P::task2completed = completed[1];
    P::task3completed = completed[2], P::task4completed = completed[3];
    P::dailytaskreward1 = reward[0], P::dailytaskreward2 = reward[1];
    P::dailytaskreward3 = reward[2], P::dailytaskreward4 = reward[3];
    P::dailybettask1 = dailybet;
    P::dailywintask1 = dailywin;
    P::dailybetunlocktask4 = unlock4;
    P::dailyroundtask2 = round2;
    P::dailybetspottask3 = spot3;
    P::previoustask4complete = previousDone;
    P::previoustask4number = previousNumber;
    P::dailytasklevel = drawLevel;
    P::language = language;
    P::gameplayedoffline = offline;
    P::gameplayedonline = online;
    P::betfromserver = lose;
    P::bettoserver = win;
    // These texts are copied unparsed, so their content cannot make the call fail.
    P::rewarddata = a._rewarddata;
    P::rewardprevious = a._rewardprevious;
    P::rewardsatus = a._rewardsatus;
    P::playerstats = a.userstats;
    P::tournmentwin = tournament;
    return std::nullopt;
}

}  // namespace sicbo::webapi
