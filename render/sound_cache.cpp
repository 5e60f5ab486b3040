// WAV files of the synthesised clips in the user's cache folder.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/settings.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "render/sound_synth.h"

namespace render {

namespace {
// Bump when the synthesis changes, so old files are not played any more.
constexpr const char* kCacheVersion = "v1";

// Low byte first, as WAV requires, whatever the machine's own order: 0x1234 is stored as 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(v & 0xFF);
    b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
void PutTag(std::vector<uint8_t>& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(tag[i]));
}
// Does no bounds check: the caller must know that four bytes exist from at. The top byte is
// widened to unsigned first, as shifting it by 24 could reach the sign bit of an int.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

bool ReadFile(const std::filesystem::path& p, std::vector<uint8_t>& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = in.tellg();
    // Turns away empty files, a failed tellg (-1) and anything above 64 MiB before memory is set
    // aside for it.
    if (size <= 0 || size > (64 << 20)) return false;
    out.resize(static_cast<size_t>(size));
    in.seekg(0);
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), size));
}

// Written beside, then renamed: a crash never leaves half a file under the real name.
bool WriteFileAtomic(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    // The temporary name lies in the same folder, so the rename stays within one file system. The
    // inner scope closes the stream, flushing it, before the rename.
    std::filesystem::path tmp = p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, p, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}
}  // namespace

// Writes 16-bit PCM behind a 44-byte header; samples of several channels are expected interleaved.
// The RIFF size leaves out its own first 8 bytes, hence 36: 1000 mono samples give 2000 data
// bytes, a RIFF size of 2036 and a file of 2044 bytes.
std::vector<uint8_t> EncodeWav(const std::vector<float>& samples, int channels, int rate) {
    channels = std::max(1, channels);
    std::vector<uint8_t> b;
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    b.reserve(44 + dataBytes);
    PutTag(b, "RIFF");
    Put32(b, 36 + dataBytes);
    PutTag(b, "WAVE");
    PutTag(b, "fmt ");
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(rate));
    Put32(b, static_cast<uint32_t>(rate * channels * 2));
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    PutTag(b, "data");
    Put32(b, dataBytes);
    for (float s : samples) {
        // The clamp keeps loud samples from wrapping round in 16 bits. 1.0 becomes 32767, -1.0
        // becomes -32767 and 0.5 becomes 16384.
        auto v = static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        Put16(b, static_cast<uint16_t>(v));
    }
    return b;
}

// Walks the chunks, remembers what "fmt " says and returns at the first "data" chunk; others are
// skipped. On failure channels and rate may already be overwritten, so the caller should use the
// outputs only after true.
bool DecodeWav(const std::vector<uint8_t>& b, std::vector<float>& samples, int& channels, int& rate) {
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return false;
    int bits = 0, format = 0;
    channels = 0;
    rate = 0;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        uint32_t size = Get32(b, at + 4);
        size_t body = at + 8;
        // The loop condition guarantees body <= b.size(), so the subtraction cannot wrap, and a
        // huge declared size is caught without adding to it.
        if (size > b.size() - body) return false;
        if (id == "fmt " && size >= 16) {
            format = Get16(b, body);
            channels = Get16(b, body + 2);
            rate = static_cast<int>(Get32(b, body + 4));
            bits = Get16(b, body + 14);
        } else if (id == "data") {
            // Data ahead of its "fmt " chunk fails here too, as format is still 0.
            if (format != 1 || channels < 1 || channels > 8 || rate < 1000 || rate > 384000) return false;
            samples.clear();
            if (bits == 16) {
                samples.reserve(size / 2);
                // An odd last byte is dropped, as it makes no whole sample.
                for (size_t i = 0; i + 1 < size; i += 2)
                    samples.push_back(static_cast<int16_t>(Get16(b, body + i)) / 32768.0f);
            } else if (bits == 8) {
                // 8-bit WAV samples are unsigned around 128: 0 gives -1.0, 128 gives 0.0 and 255
                // about 0.992.
                for (size_t i = 0; i < size; ++i) samples.push_back((b[body + i] - 128) / 128.0f);
            } else {
                return false;
            }
            return true;
        }
        // Chunks are padded to an even length that the size does not count: a chunk of 5 bytes
        // moves on by 6.
        at = body + size + (size & 1);
    }
    return false;
}

// The setting wins, then XDG_CACHE_HOME, then HOME, then the system's temporary folder; an empty
// value counts as unset. "sounds" and the version are added to each, the configured folder
// included, as in .cache/sicbo/sounds/v1 under HOME.
std::string SoundCacheDir() {
    std::string configured = sicbo::Settings::Global().GetString("render.soundCacheDir", "");
    std::filesystem::path base;
    if (!configured.empty()) {
        base = configured;
    } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
        base = std::filesystem::path(xdg) / "sicbo";
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::filesystem::path(home) / ".cache" / "sicbo";
    } else {
        base = std::filesystem::temp_directory_path() / "sicbo-cache";
    }
    return (base / "sounds" / kCacheVersion).string();
}

// Works byte by byte, so "dice roll/2" becomes "dice_roll_2.wav" and a multi-byte character
// becomes several underscores. Names that differ only in replaced characters share a file, so clip
// names must differ elsewhere.
std::string ClipFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        out.push_back(plain ? c : '_');
    }
    return (out.empty() ? "clip" : out) + ".wav";
}

std::vector<std::shared_ptr<engine::AudioClip>> LoadGameClips(const std::string& cacheDir) {
    std::vector<std::shared_ptr<engine::AudioClip>> clips;
    std::error_code ec;
    std::filesystem::create_directories(cacheDir, ec);
    // Without the folder the clips are still synthesised and returned; they are just not saved.
    bool canWrite = !ec;
    if (!canWrite) engine::LogWarning("render: no sound cache at " + cacheDir + ": " + ec.message());
    int made = 0;
    for (const std::string& name : GameClipNames()) {
        std::filesystem::path path = std::filesystem::path(cacheDir) / ClipFileName(name);
        std::vector<uint8_t> bytes;
        std::vector<float> samples;
        int channels = 0, rate = 0;
        // A file counts only if it decodes to a non-empty mono clip at kSynthRate. Otherwise the
        // clip is synthesised afresh and written over it, so a damaged file costs time but not the
        // sound.
        bool cached = ReadFile(path, bytes) && DecodeWav(bytes, samples, channels, rate) && !samples.empty() &&
                      channels == 1 && rate == kSynthRate;
        if (!cached) {
            samples = SynthesiseClip(name);
            channels = 1;
            rate = kSynthRate;
            ++made;
            if (canWrite && !WriteFileAtomic(path, EncodeWav(samples, 1, kSynthRate)))
                engine::LogWarning("render: cannot write " + path.string());
        }
        // The samples are moved away here, so the encoding to disk has to come before.
        auto clip = engine::AudioClip::Create(name, std::move(samples), channels, rate);
        if (std::filesystem::exists(path, ec)) clip->filePath = path.string();
        clips.push_back(std::move(clip));
    }
    if (made) engine::Log("render: synthesised " + std::to_string(made) + " sound clips into " + cacheDir);
    return clips;
}

}  // namespace render
