/*
 * Walks a buffer from one MPEG frame to the next by headers alone and adds up their samples.
 * ReadMpegAudio steps over the tags at both ends, has ReadHeader work out each frame's size and
 * jumps ahead by it, so every header must sit exactly where the previous frame ended. A single bad
 * or cut frame fails the whole buffer.
 */
#include "common/mpeg_audio.h"

#include <array>

namespace sicbo {
namespace {

// Kilobits per second by [row][index]; rows: MPEG-1 layer I, II, III, MPEG-2/2.5 layer I,
// MPEG-2/2.5 layers II and III. Index 0 (free format) and 15 are refused.
constexpr std::array<std::array<int, 16>, 5> kBitrates{{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
}};
constexpr std::array<int, 3> kMpeg1Rates{44100, 48000, 32000};

struct Frame {
    size_t bytes = 0;
    int samples = 0;
    int sampleRate = 0;
    int channels = 0;
};

// Reads h[0] to h[3], so the caller must have checked that four bytes remain.
std::optional<Frame> ReadHeader(const uint8_t* h) {
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0) return std::nullopt;
    const int version = (h[1] >> 3) & 3;  // 0: 2.5, 1: reserved, 2: 2, 3: 1
    const int layer = (h[1] >> 1) & 3;    // 1: III, 2: II, 3: I, 0: reserved
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    if (version == 1 || layer == 0 || rateIndex == 3) return std::nullopt;
    const bool mpeg1 = version == 3;
    // The layer bits count backwards. MPEG-1 layer III has layer 1 and so row 2; the lower
    // versions share row 4 for layers II and III.
    const int row = mpeg1 ? 3 - layer : (layer == 3 ? 3 : 4);
    const int kbps = kBitrates[static_cast<size_t>(row)][static_cast<size_t>(bitrateIndex)];
    if (kbps == 0) return std::nullopt;
    Frame f;
    // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
    f.sampleRate = kMpeg1Rates[static_cast<size_t>(rateIndex)] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    f.channels = (h[3] >> 6) == 3 ? 1 : 2;
    const int padding = (h[2] >> 1) & 1;
    const int bitrate = kbps * 1000;
    if (layer == 3) {
        f.samples = 384;
        f.bytes = static_cast<size_t>((12 * bitrate / f.sampleRate + padding) * 4);
    } else {
        f.samples = (layer == 1 && !mpeg1) ? 576 : 1152;
        // MPEG-1 layer III at 128 kbps and 44100 Hz gives 144 * 128000 / 44100 = 417 bytes, or 418
        // with padding.
        f.bytes = static_cast<size_t>(f.samples / 8 * bitrate / f.sampleRate + padding);
    }
    return f;
}

}  // namespace

std::optional<MpegAudioInfo> ReadMpegAudio(std::span<const uint8_t> bytes) {
    size_t at = 0;
    if (bytes.size() >= 10 && bytes[0] == 'I' && bytes[1] == 'D' && bytes[2] == '3') {
        for (size_t i = 6; i < 10; ++i)
            if (bytes[i] & 0x80) return std::nullopt;  // sizes are 7 bits a byte
        // Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257. The size leaves out the ten-byte header
        // and the optional ten-byte footer, which are added below.
        const size_t size = (size_t{bytes[6]} << 21) | (size_t{bytes[7]} << 14) | (size_t{bytes[8]} << 7) | bytes[9];
        at = 10 + size + ((bytes[5] & 0x10) ? 10 : 0);
    }
    size_t end = bytes.size();
    // Counting from at keeps the trailing tag from overlapping the leading one. If the leading tag
    // claims more than the buffer holds, the loop is skipped and the missing frames give nullopt.
    if (end >= at + 128 && bytes[end - 128] == 'T' && bytes[end - 127] == 'A' && bytes[end - 126] == 'G') end -= 128;
    MpegAudioInfo info;
    while (at < end) {
        if (end - at < 4) return std::nullopt;
        auto frame = ReadHeader(bytes.data() + at);
        // Refusing a frame longer than the remainder keeps at from passing end, so end - at cannot
        // wrap.
        if (!frame || frame->bytes < 4 || frame->bytes > end - at) return std::nullopt;
        if (info.frames == 0) {
            info.sampleRate = frame->sampleRate;
            info.channels = frame->channels;
        } else if (frame->sampleRate != info.sampleRate) {
            return std::nullopt;
        }
        ++info.frames;
        info.samples += frame->samples;
        at += frame->bytes;
    }
    if (info.frames == 0) return std::nullopt;
    return info;
}

}  // namespace sicbo
