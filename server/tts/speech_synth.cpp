/*
 * Turns a phrase into MP3 bytes in two stages. Under g_speechMutex, SynthesizeMp3 starts espeak-ng
 * if needed, selects the voice and gathers the samples that Collect receives; after releasing the
 * lock it hands them to Encode, which creates a LAME encoder per call. The mutex guards
 * g_sampleRate and g_voice as well as the library itself. A failed start is remembered, so later
 * calls fail at once instead of trying again.
 */
#include "server/tts/speech_synth.h"

#include <espeak-ng/speak_lib.h>
#include <lame/lame.h>

#include <memory>
#include <mutex>

namespace sicbo::server::tts {
namespace {

constexpr int kBitrateKbps = 48;

std::mutex g_speechMutex;  // espeak-ng's state is global
int g_sampleRate = 0;      // 0 before initialisation, -1 when it failed
std::string g_voice;       // the voice espeak-ng has loaded (loading one reads its files)

// espeak-ng calls this repeatedly with pieces of the phrase, and with a null wav at the end.
// user_data is the &pcm given to espeak_Synth, so each piece is appended to that call's buffer.
int Collect(short* wav, int count, espeak_EVENT* events) {
    if (wav && count > 0 && events) {
        auto* out = static_cast<std::vector<short>*>(events->user_data);
        if (out) out->insert(out->end(), wav, wav + count);
    }
    return 0;  // go on
}

// The caller must hold g_speechMutex.
bool InitLocked(std::string* error) {
    if (g_sampleRate == 0) {
        // Synchronous output means espeak_Synth returns only after the last callback, so the local
        // buffer is complete and outlives its use. DONT_EXIT keeps the library from ending the
        // process when its data is missing.
        g_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (g_sampleRate <= 0) {
            g_sampleRate = -1;
        } else {
            espeak_SetSynthCallback(Collect);
        }
    }
    if (g_sampleRate < 0 && error) *error = "espeak-ng could not start (are its data files installed?)";
    return g_sampleRate > 0;
}

struct LameDeleter {
    void operator()(lame_global_flags* l) const { lame_close(l); }
};

std::optional<std::vector<uint8_t>> Encode(const std::vector<short>& pcm, int sampleRate, std::string* error) {
    std::unique_ptr<lame_global_flags, LameDeleter> lame(lame_init());
    if (!lame) {
        if (error) *error = "LAME could not start";
        return std::nullopt;
    }
    lame_set_num_channels(lame.get(), 1);
    lame_set_in_samplerate(lame.get(), sampleRate);
    lame_set_out_samplerate(lame.get(), sampleRate);
    lame_set_mode(lame.get(), MONO);
    lame_set_brate(lame.get(), kBitrateKbps);
    lame_set_quality(lame.get(), 7);       // "fast, ok quality": plenty for a voice, half the time of 5
    lame_set_bWriteVbrTag(lame.get(), 0);  // a plain stream of audio frames
    if (lame_init_params(lame.get()) < 0) {
        if (error) *error = "LAME refused its parameters";
        return std::nullopt;
    }
    // LAME's own bound of the output: 1.25 x the samples + 7200 bytes.
    std::vector<uint8_t> out(pcm.size() * 5 / 4 + 7200);
    // Mono input, so the right channel is null. For 10000 samples the buffer above has 12500 +
    // 7200 = 19700 bytes.
    const int n = lame_encode_buffer(lame.get(), pcm.data(), nullptr, static_cast<int>(pcm.size()), out.data(),
                                     static_cast<int>(out.size()));
    if (n < 0) {
        if (error) *error = "LAME failed to encode (" + std::to_string(n) + ")";
        return std::nullopt;
    }
    // LAME holds back samples until it has enough for a frame. The flush writes the remainder
    // right after the first n bytes; without it the end of the phrase would be cut off.
    const int tail = lame_encode_flush(lame.get(), out.data() + n, static_cast<int>(out.size()) - n);
    if (tail < 0) {
        if (error) *error = "LAME failed to flush (" + std::to_string(tail) + ")";
        return std::nullopt;
    }
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

}  // namespace

bool InitSpeech(std::string* error) {
    std::lock_guard lock(g_speechMutex);
    return InitLocked(error);
}

std::optional<std::vector<uint8_t>> SynthesizeMp3(const std::string& voice, const std::string& text,
                                                  std::string* error) {
    std::vector<short> pcm;
    int rate = 0;
    {
        std::lock_guard lock(g_speechMutex);
        if (!InitLocked(error)) return std::nullopt;
        if (voice != g_voice) {
            // Forgotten before the switch, so after a failed one the next call selects its voice
            // anew instead of relying on an outdated name.
            g_voice.clear();
            if (espeak_SetVoiceByName(voice.c_str()) != EE_OK) {
                if (error) *error = "espeak-ng has no voice " + voice;
                return std::nullopt;
            }
            g_voice = voice;
        }
        // espeakCHARS_UTF8 without espeakSSML or espeakPHONEMES: the text is read as it is.
        const espeak_ERROR rc =
            espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &pcm);
        if (rc != EE_OK) {
            if (error) *error = "espeak-ng failed to speak (" + std::to_string(static_cast<int>(rc)) + ")";
            return std::nullopt;
        }
        // Copied while the lock is held, since encoding happens after its release.
        rate = g_sampleRate;
    }
    if (pcm.empty()) {
        if (error) *error = "espeak-ng spoke nothing";
        return std::nullopt;
    }
    return Encode(pcm, rate, error);
}

}  // namespace sicbo::server::tts
