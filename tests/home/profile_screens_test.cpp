// The player's own screens of the home scene, driven as a player taps them (the scripted
// driver on the game's frames): the statistics with the profile editor and its name check,
// the settings' switches and what reads them (effects, music, reminders), the rules page
// against the settlement, the name pop-up, and the feedback chat against the real web API.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/audio.h"
#include "engine/clock.h"
#include "home/home_scene_rules.h"
#include "home/home_scene_settings.h"
#include "home/home_scene_ui_handler.h"
#include "home/home_screen_feedback.h"
#include "home/home_screen_statistcs.h"
#include "player/player_name.h"
#include "rules/roll_table.h"
#include "server/api/http_fetch.h"
#include "shell/general_fx.h"
#include "shell/local_notifications.h"
#include "shell/name_edit_pop.h"
#include "shell/notification_manager.h"
#include "tests/home/home_fixture.h"

namespace sicbo::testing {
namespace {

using P = LocalPlayer;

// Finds the first text whose object has this name and is active together with all its parents. A
// label that exists on a closed panel therefore counts as missing, and the result is nullptr.
engine::Text* Label(const std::string& name) {
    for (engine::Text* t : engine::FindObjectsOfType<engine::Text>())
        if (t->gameObject()->name == name && t->gameObject()->activeInHierarchy()) return t;
    return nullptr;
}

// Stands in a fixed text for a label that is hidden or missing, so tests can compare for absence
// as they compare for words, without a null check.
std::string LabelText(const std::string& name) {
    engine::Text* t = Label(name);
    return t ? t->text : "<not shown>";
}

// The rate is a whole percentage rounded down, so 1 won on 3 bet gives 33. A bet of zero gives 0
// instead of a division by zero, and winning more than was bet goes past 100. The INT64_MAX pair
// matters because multiplying the win by 100 first would overflow 64 bits.
TEST(ProfileFigures, WinRateAndUnlockCounters) {
    struct Case {
        int64_t bet, win, rate;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{0, 500, 0}, Case{200, 150, 75}, Case{3, 1, 33}, Case{100, 250, 250},
                          Case{INT64_MAX, INT64_MAX, 100}})
        EXPECT_EQ(statistics::WinRate(c.bet, c.win), c.rate) << c.bet << " " << c.win;
    // Each limit counts as reached at its exact value: 9,999 opens nothing, while 10,000 opens the
    // first tournament.
    EXPECT_EQ(statistics::UnlockedTournaments(9999), 0);
    EXPECT_EQ(statistics::UnlockedTournaments(10000), 1);
    EXPECT_EQ(statistics::UnlockedTournaments(10000000), 2);
    EXPECT_EQ(statistics::UnlockedTournaments(1000000000), 3);
    EXPECT_EQ(statistics::UnlockedTables(1), 1);  // table 0 is open from the start
    EXPECT_EQ(statistics::UnlockedTables(5), 3);  // 0, 3 and 5
}

// Twelve characters pass and thirteen do not. Blanks, line breaks, tabs, letters outside ASCII and
// markup are refused wherever they stand in the name.
TEST(ProfileFigures, TheNameCheck) {
    struct Case {
        const char* name;
        bool ok;
    };
    for (const Case& c : {Case{"Ace7", true}, Case{"Abc1234", true}, Case{"Abcdefghijkl", true}, Case{"", false},
                          Case{"Abcdefghijklm", false}, Case{"Bad Name", false}, Case{"Line\nBreak", false},
                          Case{"Tab\t", false}, Case{"N\xc3\xa9o", false}, Case{"<b>x</b>", false}})
        EXPECT_EQ(IsValidPlayerName(c.name), c.ok) << c.name;
}

// Each row's pay is what the settlement pays on every roll the bet wins.
TEST(RulesPage, EveryRowPaysWhatTheSettlementPays) {
    const auto rows = RulesPageRows();
    ASSERT_EQ(rows.size(), 14u);
    // Works out a bet's pay from the settlement itself: it goes through every outcome of the dice,
    // leaves out those where the bet wins nothing, and keeps each different factor once, in rising
    // order.
    auto factorsOf = [](rules::BetKey key) {
        std::vector<int> seen;
        for (int i = 0; i < rules::kOutcomeCount; ++i) {
            const int f = rules::FactorOf(rules::OutcomeDice(i), key);
            if (f > 0 && std::find(seen.begin(), seen.end(), f) == seen.end()) seen.push_back(f);
        }
        std::sort(seen.begin(), seen.end());
        return seen;
    };
    // Writes the factors the way the page does: 1, 2 and 3 become "1/2/3 to 1", and a single
    // factor 5 becomes "5 to 1". A bet that never won would give " to 1" and match no row.
    auto pays = [](std::vector<int> f) {
        std::string out;
        for (int x : f) out += (out.empty() ? "" : "/") + std::to_string(x);
        return out + " to 1";
    };
    using rules::BetKey;
    // Every key of a row pays the same (all doubles alike, a total and its mirror alike).
    std::vector<std::vector<BetKey>> keys = {{BetKey::small}, {BetKey::big}, {}, {BetKey::trible}, {}};
    // The comma keeps both additions inside the loop. Places 2 and 4 were left empty above for the
    // six doubles and the six single-number triples; the order of this list has to follow the
    // order of the page's rows.
    for (int n = 1; n <= 6; ++n) keys[2].push_back(rules::DoubleKey(n)), keys[4].push_back(rules::TribleKey(n));
    // Totals mirror around 21: 4 goes with 17, and 10 with 11. These seven rows, the five before
    // and the two after make the 14 asserted above.
    for (int t = 4; t <= 10; ++t) keys.push_back({rules::TotalKey(t), rules::TotalKey(21 - t)});
    keys.push_back({});
    // Starting b above a takes each pair of different numbers once, 15 in all.
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b) keys.back().push_back(rules::CombKey(a, b));
    keys.push_back({});
    for (int n = 1; n <= 6; ++n) keys.back().push_back(rules::SingleKey(n));
    // The index runs over the page's rows and is used on the keys too, so a row added to the page
    // needs its entry in the list at the same place.
    for (size_t i = 0; i < rows.size(); ++i)
        for (BetKey k : keys[i]) EXPECT_EQ(rows[i].pays, pays(factorsOf(k))) << rows[i].bet << " " << rules::KeyName(k);
}

// Adds to the home fixture a slower frame pace and a view of the sounds played, which the null
// audio backend records instead of sounding them.
class ProfileScreens : public HomeTest {
public:
    // The web requests of these screens answer in real time: frames leave them room.
    void SetUp() override {
        HomeTest::SetUp();
        pauseMicros_ = 2000;
    }
    engine::NullAudioBackend& audio() { return *engine::Audio::nullBackend(); }
    // Tells effects from music by the clip's name alone: a clip with "music" in its name is left
    // out. The list reaches back to the last ClearRecords, so tests clear the records just before
    // the stretch they judge.
    std::vector<std::string> EffectsPlayed() {
        std::vector<std::string> out;
        for (const std::string& clip : audio().played())
            if (clip.find("music") == std::string::npos) out.push_back(clip);
        return out;
    }
};

TEST_F(ProfileScreens, StatisticsShowTheProfilesFiguresAndTheEditorKeepsOnlyACheckedName) {
    // The balance of 10,000,000 serves two figures below: the "$10M" label and the two tournaments
    // unlocked.
    Start(true, 10000000);
    PlayerStatistics s;
    s.TRoundNo = 1500;
    s.TBetAmt = 200;
    s.TwinAmt = 150;
    s.MaxBetNo = 5000;
    s.MaxWinNo = 2500;
    // The profile holds its statistics as JSON text, so the figures are set on the structure and
    // written out before the screen opens and reads them.
    P::playerstats = json::ToJson(s);
    P::tournmentwin = 42000;
    P::avatarindex = 1;
    Drive("tap StatisticsButton");
    json::Json line = Drive("wait 0.3");
    EXPECT_TRUE(Opens(line, "StatisticsPanel")) << line.dump();
    EXPECT_EQ(LabelText("StatsWinRate"), "75%");
    EXPECT_EQ(LabelText("StatsRounds"), "1.5K");
    EXPECT_EQ(LabelText("StatsTotalBets"), "$200");
    EXPECT_EQ(LabelText("StatsTotalWins"), "$150");
    EXPECT_EQ(LabelText("StatsMaxBet"), "$5K");
    EXPECT_EQ(LabelText("StatsBalance"), "$10M");
    EXPECT_EQ(LabelText("StatsTournamentWins"), "$42K");
    EXPECT_EQ(LabelText("StatsTournaments"), "2");  // 10,000 and 10,000,000 reached
    EXPECT_EQ(LabelText("StatsLevel"), "3");
    EXPECT_EQ(LabelText("StatsName"), "Mara");
    json::Json stored;
    // Opening the screen also writes the win rate back into the stored statistics, as text and
    // without the percent sign. Should the text not parse, the empty value takes its place and the
    // comparison fails.
    EXPECT_EQ(json::Parse(P::playerstats).value_or(stored)["Winrate"], "75");

    // The social picture without a social sign-in: the prompt, and the choice stays.
    Drive("tap EditProfile");
    Drive("tap AvatarCellSocial");
    EXPECT_EQ(DialogText(), "To use this feature you need to login with Facebook.");
    Drive("tap Ok");
    EXPECT_EQ(HomeScreenStatistcs::instance->AvatarIndex, 1);

    // Refused names get the toast and change nothing; a good one is kept with the new avatar.
    struct Case {
        const char* typed;
        bool kept;
    };
    // The refused names come first because a successful save closes the editor. Avatar 3 is picked
    // in every pass, so a refusal also has to show that the picked avatar was not kept on its own.
    for (const Case& c : {Case{"Bad Name", false}, Case{"Abcdefghijklm", false}, Case{"Ace7", true}}) {
        Drive("tap AvatarCell3");
        Drive("tap RenameButton");
        Drive(std::string("type ") + c.typed);
        line = Drive("tap SaveProfile");
        if (c.kept) {
            EXPECT_EQ(P::name, c.typed);
            EXPECT_EQ(P::avatarindex, 3);
            EXPECT_EQ(line["header"]["name"], c.typed);
            EXPECT_EQ(LabelText("StatsName"), c.typed);
            EXPECT_EQ(LabelText("EditName"), "<not shown>");  // the editor closed
        } else {
            EXPECT_EQ(line["toast"], kInvalidNameToast) << c.typed;
            EXPECT_EQ(P::name, "Mara");
            EXPECT_EQ(P::avatarindex, 1);
            Drive("wait 1.6");  // the toast goes after 1.5 s
            // Leaving the editor and opening it again drops the refused name and the picked
            // avatar, so the next case starts from the stored profile.
            Drive("tap CancelProfile");
            Drive("tap EditProfile");
        }
    }
    // Closing waits for the session upload, then hides the screen.
    Drive("tap Close");
    line = DriveUntil([](const json::Json& l) { return !Opens(l, "StatisticsPanel"); }, 5.0);
    EXPECT_FALSE(Opens(line, "StatisticsPanel"));
}

TEST_F(ProfileScreens, SettingsSwitchesReachTheSoundsTheMusicAndTheReminders) {
    Start();
    P::sounds = true;
    P::musicenabled = true;
    P::notifications = true;
    engine::Application::version = "1.2.3";
    Drive("tap SettingsButton");
    json::Json line = Drive("wait 0.2");
    EXPECT_TRUE(Opens(line, "SettingsPanel"));
    EXPECT_EQ(LabelText("VersionNo"), "V.1.2.3");
    // The version is global to the process; it is set back so that the value made up for this
    // label does not reach later tests.
    engine::Application::version = "1.0.0";

    // Music: off stops the lobby music at once, on starts it again.
    audio().ClearRecords();
    Drive("tap MusicSwitch");
    EXPECT_FALSE(P::musicenabled);
    auto playing = audio().playingNow();
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "lobbymusic"), 0);
    EXPECT_GE(audio().StopCount("lobbymusic"), 1);
    Drive("tap MusicSwitch");
    playing = audio().playingNow();
    // Exactly one: a second copy of the music started over the first would fail here.
    EXPECT_EQ(std::count(playing.begin(), playing.end(), "lobbymusic"), 1);

    // Reminders: off cancels everything and keeps the daily-task draw from scheduling one;
    // on again schedules one daily reminder for the next 19:10.
    struct Recording : LocalNotifications {
        std::vector<std::pair<std::string, LocalNotification>> sent;
        int cancels = 0;
        void DeleteNotificationChannel(const std::string&) override {}
        void RegisterNotificationChannel(const NotificationChannel&) override {}
        void SendNotification(const LocalNotification& n, const std::string& channel) override {
            sent.emplace_back(channel, n);
        }
        void CancelAllScheduledNotifications() override { ++cancels; }
        void CancelAllDisplayedNotifications() override {}
        void CancelAllNotifications() override {}
    } package;
    NotificationManager* reminders = NotificationManager::Instance;
    ASSERT_NE(reminders, nullptr);
    LocalNotifications* before = reminders->package;
    // The manager keeps a bare pointer to this local object, so the former one has to be put back
    // before the test ends.
    reminders->package = &package;
    Drive("tap ReminderSwitch");
    EXPECT_FALSE(P::notifications);
    EXPECT_GE(package.cancels, 1);
    // Asks for a reminder directly, as the daily-task draw would, to show that the switch is
    // honoured at sending and not just by the cancel above.
    reminders->SendTaskReminder();
    EXPECT_TRUE(package.sent.empty());
    Drive("tap ReminderSwitch");
    EXPECT_TRUE(P::notifications);
    ASSERT_EQ(package.sent.size(), 1u);
    EXPECT_EQ(package.sent[0].first, NotificationManager::kDailyChannel);
    EXPECT_EQ(package.sent[0].second.fireTime, NotificationManager::FireTime(engine::Clock::now(), 19, 10));
    reminders->package = before;

    // Sound: a round with effects on plays clips; switched off, a round plays none.
    Drive("tap Close");
    scenes::ScriptedPlayer player(*harness_, 5, kFps);
    ASSERT_TRUE(player.EnterTable(0)) << player.lastError();
    // Cleared after the table is entered, so only the clips of the round itself count.
    audio().ClearRecords();
    ASSERT_TRUE(player.PlayRound(1)) << player.lastError();
    EXPECT_FALSE(EffectsPlayed().empty());
    ASSERT_TRUE(player.Leave()) << player.lastError();
    // Leaving the table loads the home scene again; its handler must exist before the driver can
    // tap the settings.
    ASSERT_TRUE(Until([] { return HomeSceneUIHandler::instance != nullptr; }, 10.0));
    Drive("wait 0.5");
    Drive("tap SettingsButton");
    line = Drive("tap SoundSwitch");
    EXPECT_FALSE(P::sounds);
    EXPECT_EQ(LabelText("SoundSwitchText"), "<not shown>");
    Drive("tap Close");
    ASSERT_TRUE(player.EnterTable(0)) << player.lastError();
    audio().ClearRecords();
    ASSERT_TRUE(player.PlayRound(2)) << player.lastError();
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // names of the clips that were played.
    EXPECT_EQ(EffectsPlayed(), std::vector<std::string>{});
}

TEST_F(ProfileScreens, TheSettingsOpenTheRulesAndTheLoginChoiceOnlyOnline) {
    Start(false);
    // The toast expected below depends on the game knowing that it is offline, which takes some
    // time after the start.
    ASSERT_TRUE(Until([] { return !GameVar::isConneccted; }, 10.0));
    Drive("tap SettingsButton");
    json::Json line = Drive("tap SignInButton");
    EXPECT_EQ(line["toast"], HomeSceneSettings::kOffline);
    line = Drive("tap SettingsRules");
    ASSERT_TRUE(Opens(line, "RulesPanel")) << line.dump();
    EXPECT_EQ(line["panels"][0], "RulesPanel");  // in front of the settings
    EXPECT_TRUE(HomeShows("Total 4 or 17"));
    EXPECT_TRUE(HomeShows("150 to 1"));
}

TEST_F(ProfileScreens, TheNamePopUpOffersNoSocialCellAndKeepsOnlyACheckedName) {
    Start();
    P::avatarindex = 0;
    GeneralFX::instance->ShowNameEditPop();
    json::Json line = Drive("wait 0.2");
    auto* pop = engine::FindObjectOfType<NameEditPop>();
    ASSERT_NE(pop, nullptr);
    Drive("tap EditImage");
    line = Drive("wait 0.1");
    auto buttons = line["buttons"];
    // Avatar5 has to be there as well: without that check, a picker that never opened would pass
    // the test for the absent Avatar6.
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), "Avatar5"), buttons.end());
    EXPECT_EQ(std::find(buttons.begin(), buttons.end(), "Avatar6"), buttons.end()) << "no social cell signed out";
    Drive("tap Avatar2");
    // Nothing has been submitted yet. Unlike the profile editor, which holds the picked avatar
    // until the save, the pop-up writes it to the profile on the tap.
    EXPECT_EQ(P::avatarindex, 2);  // the avatar changes at once
    Drive("tap NameInput");
    Drive("type 2");  // "Mara2"
    Drive("tap Submit");
    EXPECT_EQ(P::name, "Mara2");
    line = Drive("wait 0.1");
    EXPECT_EQ(engine::FindObjectOfType<NameEditPop>(), nullptr);
    EXPECT_EQ(line["header"]["name"], "Mara2");

    GeneralFX::instance->ShowNameEditPop();
    Drive("wait 0.1");
    Drive("tap NameInput");
    // The first blank separates the command from its text and the second is typed, so the field
    // holds a name with a blank inside.
    Drive("type  x");  // "Mara2 x": a blank
    line = Drive("tap Submit");
    EXPECT_EQ(line["toast"], kInvalidNameToast);
    EXPECT_EQ(P::name, "Mara2");
    // A refused name leaves the pop-up open for another try, while Ignore closes it and keeps the
    // old name.
    EXPECT_NE(engine::FindObjectOfType<NameEditPop>(), nullptr);
    Drive("tap Ignore");
    Drive("wait 0.1");
    EXPECT_EQ(engine::FindObjectOfType<NameEditPop>(), nullptr);
}

TEST_F(ProfileScreens, FeedbackIsCheckedSentAndShownWithTheOperatorsAnswerAsPlainText) {
    Setup setup;
    setup.webApi = true;
    setup.registerAccount = true;
    pauseMicros_ = 6250;  // four times real time
    Start(setup);
    ASSERT_TRUE(Until([] { return GameVar::isConneccted; }, 10.0));
    Drive("tap FeedbackButton");
    Drive("tap FeedbackInput");
    struct Case {
        std::string text;
        const char* toast;  // nullptr: sent
    };
    // These sit on the edges of the allowed length: 10 characters are refused, 11 are sent, and 54
    // with one more are refused again.
    const std::string ten = "0123456789", eleven = "The dice ok", max(54, 'm');
    for (const Case& c : {Case{"", HomeScreenFeedback::kEmpty}, Case{ten, HomeScreenFeedback::kLength},
                          Case{max + "m", HomeScreenFeedback::kLength}, Case{eleven, nullptr}}) {
        HomeScreenFeedback::instance->feedbackText->SetText(c.text);
        json::Json line = Drive("tap SendFeedback");
        if (c.toast) {
            EXPECT_EQ(line["toast"], c.toast) << c.text;
            // Leaves the toast time to go. Two cases in a row expect the same words about the
            // length, and a toast still standing from the first would pass for the second.
            Drive("wait 2.1");
        } else {
            line = DriveUntil([](const json::Json& l) { return l["toast"] == HomeScreenFeedback::kSubmitted; }, 20.0);
            EXPECT_EQ(line["toast"], HomeScreenFeedback::kSubmitted);
        }
    }
    Drive("wait 1.2");
    // The box is emptied once a message has been sent; the refused send at the end shows the
    // opposite.
    EXPECT_EQ(HomeScreenFeedback::instance->feedbackText->text(), "");
    const std::string markup = "<b>bold</b> <color=red>x</color>";
    HomeScreenFeedback::instance->feedbackText->SetText(markup);
    Drive("tap SendFeedback");
    DriveUntil([](const json::Json& l) { return l["toast"] == HomeScreenFeedback::kSubmitted; }, 20.0);
    // The operator answers; the next opening shows the three messages, newest first.
    ASSERT_TRUE(server::StoreOperatorAnswer(api_->store(), std::stoll(P::serverID), "Thanks, <i>we</i> look", 1));
    Drive("tap Close");
    Drive("tap FeedbackButton");
    Drive("wait 6");
    std::vector<std::string> rows;
    // The container also has children without any text, which are passed over. With rich text off,
    // the tags in a message appear as typed characters instead of styling the label.
    for (engine::Transform* child : HomeScreenFeedback::instance->RoomContainer->transform()->children()) {
        auto* text = child->gameObject()->GetComponentInChildren<engine::Text>();
        if (text) {
            rows.push_back(text->text);
            EXPECT_FALSE(text->richText) << text->text;
        }
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"Admin: Thanks, <i>we</i> look", P::name + ": " + markup,
                                              P::name + ": " + eleven}));
    // Opened again: each message once.
    Drive("tap Close");
    Drive("tap FeedbackButton");
    Drive("wait 6");
    // Three messages take six children of the container. An opening that added to the old list
    // instead of replacing it would leave more.
    EXPECT_EQ(HomeScreenFeedback::instance->RoomContainer->transform()->childCount(), 6);

    // A message the server refuses stays in the box.
    api_->Stop();
    // At 17 characters the text passes the length check, so it is the stopped server and not the
    // screen that turns it away.
    HomeScreenFeedback::instance->feedbackText->SetText(eleven + " again");
    Drive("tap SendFeedback");
    json::Json line = DriveUntil([](const json::Json& l) { return l["toast"] == HomeScreenFeedback::kNotSent; }, 35.0);
    EXPECT_EQ(line["toast"], HomeScreenFeedback::kNotSent);
    EXPECT_EQ(HomeScreenFeedback::instance->feedbackText->text(), eleven + " again");
}

}  // namespace
}  // namespace sicbo::testing
