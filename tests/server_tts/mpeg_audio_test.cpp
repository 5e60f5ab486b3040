// The strict reading of MPEG audio: whole frames of one rate are audio, anything else is not.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/mpeg_audio.h"

namespace sicbo {
namespace {

// One MPEG-2 layer III frame, 22050 Hz mono, 48 kbit/s: 72 x 48000 / 22050 = 156 bytes.
std::vector<uint8_t> Frame() {
    std::vector<uint8_t> f(156, 0);
    f[0] = 0xFF;
    f[1] = 0xF3;  // MPEG-2, layer III, no CRC
    f[2] = 0x60;  // 48 kbit/s, 22050 Hz, no padding
    f[3] = 0xC4;  // mono
    return f;
}

std::vector<uint8_t> Frames(int n) {
    std::vector<uint8_t> out;
    for (int i = 0; i < n; ++i) {
        auto f = Frame();
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

TEST(MpegAudio, WholeFramesAreReadWithTheirLength) {
    auto info = ReadMpegAudio(Frames(100));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->frames, 100u);
    EXPECT_EQ(info->sampleRate, 22050);
    EXPECT_EQ(info->channels, 1);
    EXPECT_NEAR(info->seconds(), 100 * 576 / 22050.0, 1e-9);

    // An ID3v2 tag in front (its size in 7-bit bytes) and an ID3v1 tag behind are skipped.
    std::vector<uint8_t> tagged = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 4, 'a', 'b', 'c', 'd'};
    auto frames = Frames(3);
    tagged.insert(tagged.end(), frames.begin(), frames.end());
    std::vector<uint8_t> v1(128, ' ');
    v1[0] = 'T', v1[1] = 'A', v1[2] = 'G';
    tagged.insert(tagged.end(), v1.begin(), v1.end());
    auto tags = ReadMpegAudio(tagged);
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->frames, 3u);
}

TEST(MpegAudio, AnythingButWholeFramesIsNotAudio) {
    const std::string json = R"({"message":"q is missing or empty","success":false})";
    auto cut = Frames(3);
    cut.pop_back();
    auto trailing = Frames(3);
    trailing.push_back(0);
    auto otherRate = Frames(2);
    auto second = Frame();
    second[2] = 0x64;  // 24000 Hz
    otherRate.insert(otherRate.end(), second.begin(), second.end());
    auto freeFormat = Frames(1);
    freeFormat[2] = 0x00;
    auto reservedLayer = Frames(1);
    reservedLayer[1] = 0xF1;
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"json", std::vector<uint8_t>(json.begin(), json.end())},
        {"cut frame", cut},
        {"a byte after the frames", trailing},
        {"sample rate changes", otherRate},
        {"free format", freeFormat},
        {"reserved layer", reservedLayer},
        {"a tag and nothing after", {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(ReadMpegAudio(bytes)) << name;
}

}  // namespace
}  // namespace sicbo
