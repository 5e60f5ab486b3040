/*
 * Checks how the first start of the program takes over balance and level from an XML preferences
 * file in the legacy folder. Each test writes such a file or leaves it out, runs LoadLocalPlayer
 * and looks at the static fields of LocalPlayer. The stored "_firstTime" entry decides whether the
 * import runs, so tests that need a second start call Restart, and the table test clears the store
 * between cases. The last tests cover the package and file names, which may come from the settings
 * and must not lead out of their folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "player/local_player.h"
#include "tests/player/player_fixture.h"

namespace sicbo {
namespace {

using LegacyImportTest = testing::PlayerTest;

// The tests expect 250000 and 7 from this file, both far from the defaults 10000 and 1, so a
// skipped import shows at once.
const char* kLegacyXml = R"(<?xml version='1.0' encoding='utf-8' standalone='yes' ?>
<map>
    <string name="PLAYERNAME">Someone</string>
    <long name="BALANCE" value="250000" />
    <int name="currentlevel" value="7" />
    <boolean name="sound" value="true" />
</map>
)";

TEST_F(LegacyImportTest, FirstStartCarriesBalanceAndLevelOver) {
    WriteLegacyFile(kLegacyXml);
    engine::LogCapture log;
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 250000);
    EXPECT_EQ(LocalPlayer::level, 7);
    EXPECT_TRUE(log.Contains("BALANCE IS PULLING NOW"));
    EXPECT_TRUE(log.Contains("BALANCE is 250000"));
    EXPECT_TRUE(log.Contains("currentlevel is 7"));
    EXPECT_TRUE(log.Contains("SETTING TO: 7"));
}

TEST_F(LegacyImportTest, OnlyTheFirstStartImports) {
    WriteLegacyFile(kLegacyXml);
    LocalPlayer::LoadLocalPlayer();
    // 1200 is neither the default nor the legacy balance, so the second load shows whether it read
    // the saved profile or imported again.
    LocalPlayer::balance = 1200;
    LocalPlayer::SaveLocalPlayer();

    Restart();
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 1200);
    EXPECT_FALSE(LocalPlayer::firstTime);
}

TEST_F(LegacyImportTest, TheFirstStartIsRecordedEvenWithoutSaving) {
    WriteLegacyFile(kLegacyXml);
    // The load itself stores the first-start mark, but the imported values stay in memory until a
    // save. That is why the next start finds neither and falls back to 10000 and level 1.
    LocalPlayer::LoadLocalPlayer();  // the program dies before it saves the profile

    Restart();
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 10000);  // not imported a second time
    EXPECT_EQ(LocalPlayer::level, 1);
}

// Numbers count only in the value attribute of an element that also has a name; the last element
// has a value but no name.
TEST_F(LegacyImportTest, ValuesHeldAsElementTextAreIgnored) {
    WriteLegacyFile(R"(<map>
    <long name="BALANCE">250000</long>
    <int name="currentlevel">7</int>
    <long value="999" />
</map>)");
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 10000);
    EXPECT_EQ(LocalPlayer::level, 1);
}

TEST_F(LegacyImportTest, BrokenFilesAndValuesImportNothingAndDoNotStopTheLoad) {
    struct Case {
        const char* xml;
        int64_t balance;
        int64_t level;
    };
    // Each value is judged on its own: in the first row "lots" leaves the balance at 10000 while
    // level 4 is still imported. The last two rows sit on both sides of the 32-bit limit,
    // 2147483647 being the largest level accepted.
    const Case cases[] = {
        {"<map><long name=\"BALANCE\" value=\"lots\" /><int name=\"currentlevel\" value=\"4\" /></map>", 10000, 4},
        {"<map><long name=\"BALANCE\" value=\"1e999\" /></map>", 10000, 1},
        {"<map><long name=\"BALANCE\" value=\"-50\" /></map>", 0, 1},  // the balance rule holds
        {"<map><long name=\"BALANCE\" value=\"300\"", 10000, 1},       // cut-off XML
        {"not xml at all", 10000, 1},
        {"", 10000, 1},
        // The earlier edition's level was a 32-bit <int>: larger ones are not imported.
        {"<map><int name=\"currentlevel\" value=\"9223372036854775807\" /></map>", 10000, 1},
        {"<map><int name=\"currentlevel\" value=\"2147483648\" /><long name=\"BALANCE\" value=\"7\" /></map>", 7, 1},
        {"<map><int name=\"currentlevel\" value=\"2147483647\" /></map>", 10000, 2147483647},
    };
    for (const auto& c : cases) {
        // Deleting the store removes the first-start mark, without which the later cases would not
        // import. Reset then clears the fields in memory, so no value carries over from the case
        // before.
        engine::PlayerPrefs::DeleteAll();
        LocalPlayer::Reset();
        WriteLegacyFile(c.xml);
        LocalPlayer::LoadLocalPlayer();
        EXPECT_EQ(LocalPlayer::balance, c.balance) << c.xml;
        EXPECT_EQ(LocalPlayer::level, c.level) << c.xml;
        EXPECT_TRUE(LocalPlayer::isInitialized);
    }
}

TEST_F(LegacyImportTest, AMissingFileIsSkippedSilently) {
    EXPECT_FALSE(LocalPlayer::ReadAndroidSharedPreferences("com.quorvin.sicbo", "pref"));
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 10000);
    // Even with nothing to import the first start is recorded, so a legacy file that turns up
    // later is not read.
    EXPECT_EQ(engine::PlayerPrefs::GetString("_firstTime", ""), "False");
}

TEST_F(LegacyImportTest, NamesThatLeaveTheirFolderAreRefused) {
    // A file that "../" would reach from the legacy root.
    const auto outside = dir_ / "shared_prefs";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "pref.xml") << kLegacyXml;
    WriteLegacyFile(kLegacyXml, "com.quorvin.sicbo", "pref");

    // 10 is neither the default nor the legacy balance, so any change by a refused call would
    // show.
    LocalPlayer::balance = 10;
    struct Case {
        const char* package;
        const char* file;
    };
    for (const Case c : {Case{"..", "pref"}, Case{"com.quorvin.sicbo", "../../shared_prefs/pref"},
                         Case{"com.quorvin.sicbo/..", "pref"}, Case{"a/b", "pref"}, Case{"", "pref"},
                         Case{"com.quorvin.sicbo", ""}, Case{".", "pref"}, Case{"com.quorvin.sicbo", "sub\\pref"}}) {
        // A new capture for each case makes every refusal log its own line.
        engine::LogCapture log;
        EXPECT_FALSE(LocalPlayer::ReadAndroidSharedPreferences(c.package, c.file)) << c.package << " / " << c.file;
        EXPECT_TRUE(log.Contains("refused")) << c.package << " / " << c.file;
        EXPECT_EQ(LocalPlayer::balance, 10);
    }
    // With plain names the same call succeeds, which shows that the refusals came from the names
    // and not from an absent file.
    EXPECT_TRUE(LocalPlayer::ReadAndroidSharedPreferences("com.quorvin.sicbo", "pref"));
    EXPECT_EQ(LocalPlayer::balance, 250000);
}

TEST_F(LegacyImportTest, APackageSettingWithDotsDotsIsRefusedAtLoad) {
    const auto outside = dir_ / "shared_prefs";
    std::filesystem::create_directories(outside);
    std::ofstream(outside / "pref.xml") << kLegacyXml;
    // The setting has to be in place before the load, which builds the path from it; ".." would
    // otherwise lead to the file written above.
    Settings::Global().Set("client.legacyPackage", "..");
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 10000);
}

TEST_F(LegacyImportTest, TheRootAndPackageComeFromTheSettings) {
    Settings::Global().Set("client.legacyPackage", "org.example.other");
    Settings::Global().Set("client.legacyPrefsRoot", legacyRoot_.string());  // no trailing "/"
    // The file is written under the package named in the settings, so 250000 arrives only if the
    // load follows them.
    WriteLegacyFile(kLegacyXml, "org.example.other");
    LocalPlayer::LoadLocalPlayer();
    EXPECT_EQ(LocalPlayer::balance, 250000);
}

}  // namespace
}  // namespace sicbo
