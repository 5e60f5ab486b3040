/*
 * Checks that stored preferences survive the trip through their JSON file, that damaged files are
 * set aside or read as far as possible, and that a save replaces the file as a whole. Each test
 * points the static store at a file in a folder of its own. Set and delete calls change memory
 * only, Save writes the file, and Reload drops memory and reads the file again, which is how the
 * tests tell the two states apart. The last test lets a forked process write until it is killed.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/log.h"
#include "engine/prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {
struct Prefs : ::testing::Test {
    fs::path dir;
    std::string file;
    void SetUp() override {
        // The process id and the test name keep test runs that go on side by side out of each
        // other's folders.
        dir = fs::path(::testing::TempDir()) / ("sicbo-prefs-" + std::to_string(getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids come round again, so a folder left by an earlier run may still be there.
        fs::remove_all(dir);
        // Neither folder exists yet, so the first Save has to create both.
        file = (dir / "nested" / "prefs.json").string();
        PlayerPrefs::SetStoragePath(file);
    }
    void TearDown() override {
        // The store is static and outlives the fixture, so it is moved off the test's file before
        // the folder is deleted.
        PlayerPrefs::SetStoragePath((dir / "unused.json").string());
        fs::remove_all(dir);
    }
};
}  // namespace

TEST_F(Prefs, RoundTripOfEveryTypeThroughTheFile) {
    PlayerPrefs::SetString("_name", "Guest 4711 ünïcødé \"quoted\"");
    // The largest signed 64-bit number, kept as text: read as a double it would lose its last
    // digits.
    PlayerPrefs::SetString("_balance", "9223372036854775807");
    PlayerPrefs::SetInt("_avatar", -1);
    PlayerPrefs::SetInt("max", INT32_MAX);
    PlayerPrefs::SetFloat("lastMysteryAddTime", 12.375f);
    // 12.375 is exact in binary but 1.0e-30 is not, so the exact comparison below holds only if
    // enough digits are written.
    PlayerPrefs::SetFloat("tiny", 1.0e-30f);
    ASSERT_TRUE(PlayerPrefs::Save());
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());

    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("_name"), "Guest 4711 ünïcødé \"quoted\"");
    EXPECT_EQ(PlayerPrefs::GetString("_balance"), "9223372036854775807");
    EXPECT_EQ(PlayerPrefs::GetInt("_avatar"), -1);
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT32_MAX);
    EXPECT_EQ(PlayerPrefs::GetFloat("lastMysteryAddTime"), 12.375f);
    EXPECT_EQ(PlayerPrefs::GetFloat("tiny"), 1.0e-30f);
}

TEST_F(Prefs, DefaultsForMissingKeysAndForKeysOfAnotherType) {
    EXPECT_EQ(PlayerPrefs::GetString("_level", "1"), "1");
    EXPECT_EQ(PlayerPrefs::GetInt("sounds", 1), 1);
    EXPECT_EQ(PlayerPrefs::GetFloat("f", 2.5f), 2.5f);
    PlayerPrefs::SetString("n", "5");
    // A value of another type counts as missing; the text "5" is not converted to a number. HasKey
    // still reports the key.
    EXPECT_EQ(PlayerPrefs::GetInt("n", 9), 9);
    EXPECT_EQ(PlayerPrefs::GetFloat("n", 9.0f), 9.0f);
    EXPECT_TRUE(PlayerPrefs::HasKey("n"));
    EXPECT_FALSE(PlayerPrefs::HasKey("m"));
}

TEST_F(Prefs, DeleteKeyAndDeleteAllReachTheFileAtSave) {
    PlayerPrefs::SetString("a", "1");
    PlayerPrefs::SetString("b", "2");
    PlayerPrefs::Save();
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::Reload();  // not saved: the file still has it
    EXPECT_TRUE(PlayerPrefs::HasKey("a"));
    // Reload brought the key back, so it has to be deleted again before the save.
    PlayerPrefs::DeleteKey("a");
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_TRUE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(Prefs, CorruptFileLoadsEmptyLogsAndIsKeptAside) {
    fs::create_directories(fs::path(file).parent_path());
    // The three cases are JSON cut off in the middle, binary bytes and valid JSON that is not an
    // object. The second needs its length of 9, because the leading zero byte would otherwise end
    // the string at once.
    for (std::string junk : {std::string("{\"format\":\"sicbo-prefs\",\"entries\":{\"a\":{\"s\":\"x\""),
                             std::string("\x00\x01garbage", 9), std::string("[1,2,3]")}) {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before Reload reads it.
        std::ofstream(file, std::ios::binary) << junk;
        LogCapture logs;
        PlayerPrefs::Reload();
        // In the cut-off text the entry "a" could still be made out, but a file that does not
        // parse yields no entries at all.
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(logs.Contains("does not parse"));
        std::ifstream kept(file + ".corrupt", std::ios::binary);
        std::string keptText((std::istreambuf_iterator<char>(kept)), {});
        // The file kept aside must match byte for byte, and each round's junk has to replace that
        // of the round before.
        EXPECT_EQ(keptText, junk);
    }
    // A file with one bad entry keeps the good ones.
    std::ofstream(file)
        << R"({"format":"sicbo-prefs","version":1,"entries":{"good":{"i":3},"bad":{"i":"x"},"big":{"i":99999999999}}})";
    LogCapture logs;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("good"), 3);
    EXPECT_FALSE(PlayerPrefs::HasKey("bad"));
    // 99999999999 does not fit a 32-bit int; the entry is skipped rather than cut down to fit.
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_TRUE(logs.Contains("bad"));
}

TEST_F(Prefs, DeepHugeAndOutOfRangeFilesAreRefusedOrSkipped) {
    fs::create_directories(fs::path(file).parent_path());
    // Nested far deeper than any profile: refused as a whole, like broken text.
    const std::string deep = R"({"format":"sicbo-prefs","version":1,"entries":{"a":{"s":"x"},"b":{"s":)" +
                             std::string(100000, '[') + std::string(100000, ']') + "}}}";
    {
        std::ofstream(file, std::ios::binary) << deep;
        LogCapture logs;
        PlayerPrefs::Reload();
        // "a" stands before the deep part and is well formed, yet it must not be loaded either.
        EXPECT_FALSE(PlayerPrefs::HasKey("a"));
        EXPECT_TRUE(logs.Contains("does not parse"));
        EXPECT_TRUE(fs::exists(file + ".corrupt"));
    }
    // Floats beyond the float range are malformed entries; the others load.
    {
        // The largest float is about 3.4e38, so 1e300 is far outside and -4e38 only just. Both are
        // ordinary doubles, so the file itself still parses.
        std::ofstream(file)
            << R"({"format":"sicbo-prefs","version":1,"entries":{"ok":{"f":2.5},"huge":{"f":1e300},"low":{"f":-4e38}}})";
        LogCapture logs;
        PlayerPrefs::Reload();
        EXPECT_EQ(PlayerPrefs::GetFloat("ok"), 2.5f);
        EXPECT_FALSE(PlayerPrefs::HasKey("huge"));
        EXPECT_FALSE(PlayerPrefs::HasKey("low"));
        EXPECT_TRUE(logs.Contains("malformed entry \"huge\""));
    }
    // A file of 100,000 entries (4 MB) loads whole.
    std::string many = R"({"format":"sicbo-prefs","version":1,"entries":{)";
    for (int i = 0; i < 100000; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + R"(":{"i":)" + std::to_string(i) + "}";
    std::ofstream(file) << many << "}}";
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("k99999"), 99999);
    // The default of -1 tells a loaded 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt("k0", -1), 0);
}

TEST_F(Prefs, FailedSaveReportsAndLeavesThePreviousFile) {
    PlayerPrefs::SetString("k", "old");
    ASSERT_TRUE(PlayerPrefs::Save());
    // Make the folder unwritable by putting a directory where the temp file must go.
    fs::create_directories(file + ".tmp." + std::to_string(getpid()) + "/blocker");
    PlayerPrefs::SetString("k", "new");
    LogCapture logs;
    // A directory with something in it now has the temp file's name, so the file can be neither
    // opened nor put in its place by a simple delete. The save must fail with prefs.json
    // untouched.
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(logs.Contains("save failed"));
    // The change still counts as unsaved, so the caller can tell that it has not reached the file.
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());
    fs::remove_all(file + ".tmp." + std::to_string(getpid()));
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "old");
}

TEST_F(Prefs, NonFiniteFloatsSurvive) {
    // JSON numbers cannot express infinity or NaN, so these values need a form of their own in the
    // file.
    PlayerPrefs::SetFloat("inf", INFINITY);
    PlayerPrefs::SetFloat("nan", NAN);
    PlayerPrefs::Save();
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetFloat("inf"), INFINITY);
    // NaN is not equal to itself, so an equality check would fail even on a correct result.
    EXPECT_TRUE(std::isnan(PlayerPrefs::GetFloat("nan")));
}

// A writer killed at random moments leaves one whole saved version, never a mix or a torn file.
TEST_F(Prefs, KilledWriterAlwaysLeavesAWholeVersion) {
    // Seeding with the process id varies the moments of the kills from run to run.
    std::mt19937 rng(static_cast<unsigned>(getpid()));
    int lastVersion = 0;
    LogCapture logs;
    for (int round = 0; round < 8; ++round) {
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(pipeFd[0]);
            PlayerPrefs::Reload();
            // Carries on from the version the last killed writer left, so the numbers keep rising
            // from round to round.
            int start = PlayerPrefs::GetInt("version", 0) + 1;
            // The count is high so that the writer is still busy when the kill comes.
            for (int v = start; v < start + 100000; ++v) {
                // Each version writes every key from the same number, with a size that varies.
                PlayerPrefs::SetInt("version", v);
                // Every value follows from v, so a mix of two saves would show. For v = 7: "7",
                // 3.5 and 90000 times the letter h.
                PlayerPrefs::SetString("check", std::to_string(v));
                PlayerPrefs::SetFloat("half", static_cast<float>(v) * 0.5f);
                PlayerPrefs::SetString("payload",
                                       std::string(50000 + (v % 5) * 20000, static_cast<char>('a' + v % 26)));
                // _exit leaves the child without running the exit handlers and static destructors
                // it inherited from the test process.
                if (!PlayerPrefs::Save()) _exit(3);
                // One byte after the first save tells the parent that a version newer than the
                // last one is in the file. Killing only after that is what makes the strict
                // ASSERT_GT below valid.
                if (v == start && write(pipeFd[1], "x", 1) != 1) _exit(4);
            }
            _exit(0);
        }
        // With the parent's write end closed, a child that dies early ends the pipe, and the read
        // below gets 0 bytes instead of blocking.
        close(pipeFd[1]);
        pollfd pfd{pipeFd[0], POLLIN, 0};
        ASSERT_EQ(poll(&pfd, 1, 20000), 1) << "the writer never saved";
        char c;
        ASSERT_EQ(read(pipeFd[0], &c, 1), 1);
        close(pipeFd[0]);
        // Up to 30 ms of further writing, so that the kill lands at different points of a save.
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, 30000)(rng)));
        // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A writer that exited with 0, 3 or 4 was not interrupted, and the round would prove
        // nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << status;

        PlayerPrefs::Reload();
        int v = PlayerPrefs::GetInt("version", -1);
        ASSERT_GT(v, lastVersion) << "round " << round;
        EXPECT_EQ(PlayerPrefs::GetString("check"), std::to_string(v));
        EXPECT_EQ(PlayerPrefs::GetFloat("half"), static_cast<float>(v) * 0.5f);
        EXPECT_EQ(PlayerPrefs::GetString("payload"),
                  std::string(50000 + (v % 5) * 20000, static_cast<char>('a' + v % 26)));
        lastVersion = v;
    }
    // The capture spans all rounds, so this covers each Reload made in the parent.
    EXPECT_FALSE(logs.Contains("does not parse"));
    EXPECT_FALSE(fs::exists(file + ".corrupt"));
    // Temp files of the killed writers are cleaned up on the next load.
    int temps = 0;
    for (auto& e : fs::directory_iterator(fs::path(file).parent_path()))
        if (e.path().filename().string().find(".tmp.") != std::string::npos) ++temps;
    // The last Reload came after the last kill, so not even that writer's temp file may be left.
    EXPECT_EQ(temps, 0);
}
