/*
 * Checks how GeneralFX plays sound clips and music by name or index. Set-up gives it four clips,
 * and every clip gets a player at the same index, which is how tests read the state of a
 * particular sound. Effects and music each obey their own switch in LocalPlayer, so both are
 * turned on before every test and a test turns off the one it needs.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "player/local_player.h"
#include "shell/general_fx.h"
#include "tests/shell/shell_fixture.h"

namespace sicbo {
namespace {

class GeneralFXSoundTest : public testing::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        LocalPlayer::sounds = true;
        LocalPlayer::musicenabled = true;
        // The order matters: tests use index 2 for the dice sound and 3 for the music, and 4 as
        // the first index out of range.
        fx = MakeFX({"buttonclick", "popup", "dice_shake_sound", "lobbymusic"});
    }
    GeneralFX* fx = nullptr;
};

TEST_F(GeneralFXSoundTest, OnePlayerPerClipInOrder) {
    ASSERT_EQ(fx->sourceList.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(fx->sourceList[i]->clip, fx->audioClips[i]);
    EXPECT_EQ(GeneralFX::instance, fx);
}

TEST_F(GeneralFXSoundTest, ClipNamesMatchInAnyCase) {
    engine::LogCapture log;
    fx->PlayClip("Popup");
    fx->PlayClip("DICE_SHAKE_SOUND");
    EXPECT_EQ(audio().played(), (std::vector<std::string>{"popup", "dice_shake_sound"}));
    // The log has the name as the caller wrote it, not the clip's own spelling.
    EXPECT_TRUE(log.Contains("sound: Popup"));
}

TEST_F(GeneralFXSoundTest, UnknownNamesAndIndexesAreIgnored) {
    fx->PlayClip("no such clip");
    // One past the end of the four clips; -1 covers the other side.
    fx->PlayClip(4);
    fx->PlayClip(-1);
    fx->StopClip("no such clip");
    fx->StopClip(17);
    EXPECT_TRUE(audio().played().empty());
    fx->PlayClip(0);
    EXPECT_EQ(audio().PlayCount("buttonclick"), 1);
}

TEST_F(GeneralFXSoundTest, PlayingAgainRestartsTheClip) {
    fx->PlayClip("buttonclick");
    harness_->RunFor(0.5);
    fx->PlayClip("buttonclick");
    EXPECT_EQ(audio().PlayCount("buttonclick"), 2);
}

TEST_F(GeneralFXSoundTest, SoundsOffSilencesEffectsButStoppingStillWorks) {
    // Started while sounds are on, so that there is something left to stop after the switch goes
    // off.
    fx->PlayLoopSound("dice_shake_sound");
    ASSERT_TRUE(fx->sourceList[2]->isPlaying());
    LocalPlayer::sounds = false;
    engine::LogCapture log;
    fx->PlayClip("popup");
    // A looping effect obeys the sound switch just as a single one does.
    fx->PlayLoopSound("buttonclick");
    EXPECT_EQ(audio().PlayCount("popup"), 0);
    EXPECT_EQ(audio().PlayCount("buttonclick"), 0);
    EXPECT_TRUE(log.Contains("sound: popup"));  // still logged

    fx->StopClip("dice_shake_sound");
    EXPECT_FALSE(fx->sourceList[2]->isPlaying());
}

TEST_F(GeneralFXSoundTest, MusicLoopsAndIsNotRestarted) {
    fx->Playmusic("lobbymusic");
    harness_->RunFor(3.0);  // past the clip's length: it loops
    EXPECT_TRUE(fx->sourceList[3]->isPlaying());
    // The other spelling still finds the same clip, which is already playing, so the count stays
    // 1. Calling Playmusic again is therefore harmless, unlike PlayClip, which starts the clip
    // over.
    fx->Playmusic("LobbyMusic");
    EXPECT_EQ(audio().PlayCount("lobbymusic"), 1);
}

TEST_F(GeneralFXSoundTest, MusicFollowsTheMusicSwitchNotTheSoundSwitch) {
    LocalPlayer::musicenabled = false;
    fx->Playmusic("lobbymusic");
    EXPECT_EQ(audio().PlayCount("lobbymusic"), 0);
    LocalPlayer::musicenabled = true;
    LocalPlayer::sounds = false;
    fx->Playmusic("lobbymusic");
    EXPECT_EQ(audio().PlayCount("lobbymusic"), 1);
}

TEST_F(GeneralFXSoundTest, WithoutClipsNothingHappens) {
    // Only the clips are removed; the players made at set-up are not touched.
    fx->audioClips.clear();
    fx->PlayClip("popup");
    fx->Playmusic("lobbymusic");
    EXPECT_TRUE(audio().played().empty());
}

TEST_F(GeneralFXSoundTest, TheLastOneCreatedIsTheInstance) {
    // Set-up has already made one, so this is the second.
    GeneralFX* second = MakeFX({"popup"});
    EXPECT_EQ(GeneralFX::instance, second);
    engine::Destroy(second->gameObject());
    harness_->Frame();
    // The instance becomes null when its owner goes; it does not fall back to the first one,
    // though that still exists.
    EXPECT_EQ(GeneralFX::instance, nullptr);
}

}  // namespace
}  // namespace sicbo
