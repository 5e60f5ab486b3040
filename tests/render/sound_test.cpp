// The synthesised clips and their WAV cache.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio.h"
#include "engine/log.h"
#include "render/sound_synth.h"

namespace render {
namespace {

namespace fs = std::filesystem;

// Checks the way from a clip's name to its samples, to WAV bytes and to a file in a cache folder.
// SynthesiseClip makes the samples, EncodeWav and DecodeWav are tested as a pair, and
// LoadGameClips reads the folder's files and makes the clips it can't read there. The cache tests
// tell reading from making by the log lines and by the files' write times. When the folder can't
// be used, the clips must still come back with samples.
TEST(SoundSynth, EveryClipOfTheGameSounds) {
    ASSERT_EQ(GameClipNames().size(), 22u);
    for (const std::string& name : GameClipNames()) {
        std::vector<float> s = SynthesiseClip(name);
        float seconds = static_cast<float>(s.size()) / kSynthRate;
        EXPECT_GT(seconds, 0.04f) << name;
        EXPECT_LT(seconds, 20.0f) << name;
        float peak = 0, energy = 0;
        for (float v : s) {
            // Must come before the peak: std::max(peak, NaN) returns peak, so a NaN would go
            // unnoticed there.
            ASSERT_TRUE(std::isfinite(v)) << name;
            peak = std::max(peak, std::fabs(v));
            energy += v * v;
        }
        EXPECT_LE(peak, 1.0f) << name;
        EXPECT_GT(peak, 0.3f) << name;
        // A mean square of 1e-4 is an RMS level of 0.01. It catches a clip that is one loud spike
        // in silence, which the peak alone would let through.
        EXPECT_GT(energy / s.size(), 1e-4f) << name << " is nearly silent";
        // A loop runs straight on into its own start, so it need not fade to zero.
        if (!IsLoopingClip(name)) {
            EXPECT_NEAR(s.back(), 0.0f, 1e-3f) << name << " ends with a click";
        }
    }
}

TEST(SoundSynth, MusicLoopsAreWholeBars) {
    for (const char* name : {"lobbymusic", "bgmusic"}) {
        EXPECT_TRUE(IsLoopingClip(name));
        // Exactly 16 seconds; extra samples at the end would be heard as a gap or stumble on each
        // repeat.
        EXPECT_EQ(SynthesiseClip(name).size(), static_cast<size_t>(16 * kSynthRate)) << name;
    }
    EXPECT_TRUE(IsLoopingClip("dice_shake_sound"));
    EXPECT_FALSE(IsLoopingClip("betsound"));
}

TEST(SoundSynth, DistinctClipsSoundDifferent) {
    EXPECT_NE(SynthesiseClip("timersingle"), SynthesiseClip("timerdouble"));
    EXPECT_NE(SynthesiseClip("dealer chip collect sound"), SynthesiseClip("dealer chip collect"));
    EXPECT_EQ(SynthesiseClip("betsound"), SynthesiseClip("betsound"));  // repeatable
    EXPECT_TRUE(SynthesiseClip("no such clip").empty());
    EXPECT_TRUE(SynthesiseClip("Popup").empty());  // names are matched by the player, not here
}

TEST(Wav, RoundTripKeepsTheSamples) {
    std::vector<float> in = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f};
    std::vector<float> out;
    int channels = 0, rate = 0;
    ASSERT_TRUE(DecodeWav(EncodeWav(in, 1, 22050), out, channels, rate));
    EXPECT_EQ(channels, 1);
    EXPECT_EQ(rate, 22050);
    ASSERT_EQ(out.size(), in.size());
    // Allows two steps of a 16-bit sample, 2 / 32768, for rounding and for full scale: 1.0 stored
    // as 32767 may come back as 32767 / 32768.
    for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(out[i], in[i], 1.0f / 16384) << i;
}

TEST(Wav, BrokenFilesAreRefused) {
    std::vector<float> samples;
    int c, r;
    std::vector<uint8_t> good = EncodeWav({0.1f, 0.2f, 0.3f}, 1, 44100);
    EXPECT_FALSE(DecodeWav({}, samples, c, r));
    // 30 bytes end inside the header, which takes 44 bytes in a plain PCM file.
    EXPECT_FALSE(DecodeWav(std::vector<uint8_t>(good.begin(), good.begin() + 30), samples, c, r));
    std::vector<uint8_t> truncated(good.begin(), good.end() - 2);  // data chunk claims more than is there
    EXPECT_FALSE(DecodeWav(truncated, samples, c, r));
    std::vector<uint8_t> notPcm = good;
    // Byte 20 is the low byte of the format tag, where 1 means PCM.
    notPcm[20] = 3;  // float format
    EXPECT_FALSE(DecodeWav(notPcm, samples, c, r));
    std::vector<uint8_t> noRiff = good;
    noRiff[0] = 'X';
    EXPECT_FALSE(DecodeWav(noRiff, samples, c, r));
}

TEST(SoundCache, FileNamesStayInsideTheFolder) {
    EXPECT_EQ(ClipFileName("dealer chip collect sound"), "dealer_chip_collect_sound.wav");
    EXPECT_EQ(ClipFileName("MulDiceShake"), "MulDiceShake.wav");
    // Dots and slashes each become an underscore: the six characters of "../../" give six, and the
    // slash after "etc" one more.
    EXPECT_EQ(ClipFileName("../../etc/passwd"), "______etc_passwd.wav");
    EXPECT_EQ(ClipFileName(""), "clip.wav");
}

class SoundCacheDirTest : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("render_sound_cache_" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // A test may have taken away the write permission, without which the files inside can't be
        // removed. The error code keeps a missing folder from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
};

TEST_F(SoundCacheDirTest, MakesEveryClipOnceThenReadsTheFiles) {
    auto first = LoadGameClips(dir.string());
    ASSERT_EQ(first.size(), GameClipNames().size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i]->name, GameClipNames()[i]);
        EXPECT_TRUE(fs::exists(dir / ClipFileName(first[i]->name))) << first[i]->name;
        EXPECT_EQ(first[i]->filePath, (dir / ClipFileName(first[i]->name)).string());
        EXPECT_GT(first[i]->length(), 0.04f);
    }
    auto stamp = fs::last_write_time(dir / "popup.wav");
    // Capturing starts after the first load, whose own "synthesised" line would otherwise be
    // found.
    engine::LogCapture log;
    auto second = LoadGameClips(dir.string());
    EXPECT_FALSE(log.Contains("synthesised"));  // nothing made again
    EXPECT_EQ(fs::last_write_time(dir / "popup.wav"), stamp);
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i]->samples.size(), second[i]->samples.size());
}

TEST_F(SoundCacheDirTest, ABrokenFileIsMadeAgain) {
    LoadGameClips(dir.string());
    { std::ofstream(dir / "betsound.wav", std::ios::trunc) << "garbage"; }
    engine::LogCapture log;
    auto clips = LoadGameClips(dir.string());
    // The space after the 1 matters: without it "synthesised 10" up to 19 would match too.
    EXPECT_TRUE(log.Contains("synthesised 1 "));
    std::vector<float> samples;
    int c, r;
    std::ifstream in(dir / "betsound.wav", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reads the file itself, since a good clip in memory doesn't show that the broken file was
    // replaced.
    EXPECT_TRUE(DecodeWav(bytes, samples, c, r));
}

TEST_F(SoundCacheDirTest, AnUnwritableFolderStillGivesEveryClip) {
    if (::geteuid() == 0) {
        // root writes anywhere: use a path under a regular file instead.
        fs::create_directories(dir);
        std::ofstream(dir / "file") << "x";
        engine::LogCapture log;
        // No folder can be made below a regular file, whoever asks, so this fails for root as
        // well.
        auto clips = LoadGameClips((dir / "file" / "sounds").string());
        EXPECT_EQ(clips.size(), GameClipNames().size());
        EXPECT_TRUE(log.Contains("no sound cache"));
        for (const auto& c : clips) EXPECT_FALSE(c->samples.empty()) << c->name;
        return;
    }
    fs::create_directories(dir);
    // Read and enter but not write: the folder is there, yet no file can be created in it.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    auto clips = LoadGameClips(dir.string());
    EXPECT_EQ(clips.size(), GameClipNames().size());
    for (const auto& c : clips) EXPECT_FALSE(c->samples.empty()) << c->name;
}

}  // namespace
}  // namespace render
