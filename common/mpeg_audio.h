#pragma once
// A strict reading of MPEG audio (MPEG-1, -2 and -2.5, layers I to III) as the voice service
// sends it: an optional ID3v2 tag, then nothing but whole frames of one sample rate, and an
// optional ID3v1 tag at the end. Enough to tell audio from an error page and to know how long
// the clip plays; the decoding itself is the sound backend's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace sicbo {

struct MpegAudioInfo {
    size_t frames = 0;
    int sampleRate = 0;  // Hz
    int channels = 0;    // 1 or 2 (of the first frame)
    int64_t samples = 0;
    double seconds() const { return sampleRate > 0 ? static_cast<double>(samples) / sampleRate : 0.0; }
};

// nullopt when the bytes are not such a stream (no frame, a broken or cut frame, a change of
// sample rate, anything between the frames).
std::optional<MpegAudioInfo> ReadMpegAudio(std::span<const uint8_t> bytes);

}  // namespace sicbo
