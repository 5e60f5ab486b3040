/*
 * Plays engine clips on SDL2_mixer channels and hands out voice ids for them. Open tries the
 * default device, then the dummy driver, and failing both sets up a NullAudioBackend to which the
 * playback calls are forwarded. Play frees idle chunks, takes the clip's chunk from the cache or
 * decodes it, starts a channel and records the voice in both voices_ and channelVoice_. Later
 * calls on a voice compare the two records first, because its channel may meanwhile play something
 * newer. Chunks dropped from the cache wait in retired_ until no channel uses them.
 */
#include "render/mixer_backend.h"

#include <algorithm>
#include <filesystem>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include "engine/log.h"
#include "render/sound_synth.h"

namespace render {

namespace {
constexpr int kChannels = 48;
Mix_Chunk* Chunk(void* c) { return static_cast<Mix_Chunk*>(c); }

// A null driver leaves the choice to SDL. On failure `why` holds the error text and the subsystem
// is down again, so Open can call this a second time with another driver.
bool OpenDevice(const char* driver, std::string& why) {
    // SDL reads the hint while the audio subsystem starts, so it must be set before
    // SDL_InitSubSystem.
    if (driver) SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = SDL_GetError();
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}
}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open() {
    std::unique_ptr<MixerAudioBackend> b(new MixerAudioBackend());
    std::string why;
    bool open = OpenDevice(nullptr, why);
    if (!open) {
        engine::LogWarning("render: no sound device (" + why + "); using the dummy driver");
        open = OpenDevice("dummy", why);
    }
    if (!open) {
        engine::LogWarning("render: no sound at all (" + why + "); playing silently");
        // driver_ keeps its "none" here; a set silent_ is what makes the playback methods and the
        // destructor leave the mixer alone.
        b->silent_ = std::make_unique<engine::NullAudioBackend>();
        return b;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    // 0 means that no voice has the channel; real ids start at 1.
    b->channelVoice_.assign(kChannels, 0);
    const char* name = SDL_GetCurrentAudioDriver();
    b->driver_ = name ? name : "?";
    engine::Log("render: sound through " + b->driver_);
    return b;
}

MixerAudioBackend::~MixerAudioBackend() {
    if (silent_) return;
    // The order matters: channels stop before their chunks are freed, and the chunks go before the
    // mixer and the subsystem they belong to.
    Mix_HaltChannel(-1);
    for (auto& [k, e] : chunks_)
        if (e.chunk) Mix_FreeChunk(Chunk(e.chunk));
    for (void* c : retired_) Mix_FreeChunk(Chunk(c));
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
// Decodes a whole clip from memory. The reader is closed here, not handed to the mixer:
// SDL_mixer 2.6 loses a reader it was told to close when the bytes are too short for its
// format check.
Mix_Chunk* LoadChunk(const void* data, size_t size) {
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    if (!rw) return nullptr;
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw, 0);
    SDL_RWclose(rw);
    return chunk;
}
}  // namespace

// The cache is keyed by the clip's address, which a new clip may reuse after the old one dies. The
// weak pointer tells the two apart, and the version catches a clip whose content changed in place.
void* MixerAudioBackend::ChunkFor(const std::shared_ptr<engine::AudioClip>& clip) {
    ChunkEntry& e = chunks_[clip.get()];
    if (e.source.lock() == clip && e.version == clip->version) return e.failed ? nullptr : e.chunk;
    // A channel may still be playing the outdated chunk, so it is set aside, not freed.
    if (e.chunk) Retire(e.chunk);
    e = {};
    e.source = clip;
    e.version = clip->version;
    Mix_Chunk* chunk = nullptr;
    std::error_code ec;
    if (!clip->encoded.empty()) {
        // Downloaded audio (the dealer's voice): the mixer finds the format in the bytes.
        chunk = LoadChunk(clip->encoded.data(), clip->encoded.size());
    } else if (!clip->samples.empty()) {
        std::vector<uint8_t> wav = EncodeWav(clip->samples, clip->channels, clip->frequency);
        chunk = LoadChunk(wav.data(), wav.size());
    } else if (!clip->filePath.empty() && std::filesystem::is_regular_file(clip->filePath, ec)) {
        chunk = Mix_LoadWAV(clip->filePath.c_str());
    }
    if (!chunk) {
        engine::LogWarning("render: clip \"" + clip->name + "\" does not play: " + Mix_GetError());
        // The failure is remembered with the version, so a bad clip is not decoded and logged
        // again at every Play until its version changes.
        e.failed = true;
        return nullptr;
    }
    e.chunk = chunk;
    return chunk;
}

void MixerAudioBackend::Retire(void* chunk) { retired_.push_back(chunk); }

void MixerAudioBackend::FreeIdle() {
    // A chunk may be freed only once no channel plays it.
    std::set<void*> inUse;
    for (int ch = 0; ch < kChannels; ++ch)
        if (Mix_Playing(ch)) inUse.insert(Mix_GetChunk(ch));
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.source.expired()) {
            if (it->second.chunk) retired_.push_back(it->second.chunk);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(retired_, [&](void* c) {
        if (inUse.count(c)) return false;
        Mix_FreeChunk(Chunk(c));
        return true;
    });
    // Mix_Playing also counts paused channels, so a paused voice keeps its record; finished and
    // displaced voices go.
    std::erase_if(voices_,
                  [&](const auto& kv) { return !Owns(kv.first, kv.second) || !Mix_Playing(kv.second.channel); });
}

// A channel that was given to a newer voice carries that voice's id, so an old id can no longer
// stop or change the sound there.
bool MixerAudioBackend::Owns(engine::VoiceId voice, const Voice& v) const {
    return v.channel >= 0 && v.channel < static_cast<int>(channelVoice_.size()) && channelVoice_[v.channel] == voice;
}

engine::VoiceId MixerAudioBackend::Play(const std::shared_ptr<engine::AudioClip>& clip, float volume, bool loop) {
    if (silent_) return silent_->Play(clip, volume, loop);
    if (!clip) return 0;
    FreeIdle();
    void* chunk = ChunkFor(clip);
    if (!chunk) return 0;
    int ch = Mix_PlayChannel(-1, Chunk(chunk), loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) {
        engine::LogWarning("render: no free sound channel for \"" + clip->name + "\"");
        return 0;
    }
    // The volume is set after the start because the channel is known only then; 0.5 becomes 64 of
    // the mixer's 128.
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    engine::VoiceId id = next_++;
    channelVoice_[ch] = id;
    voices_[id] = {ch, chunk, false};
    // Started while everything is paused, the voice waits too. Its own flag stays false, so
    // SetPausedAll(false) resumes it.
    if (pausedAll_) Mix_Pause(ch);
    return id;
}

void MixerAudioBackend::Stop(engine::VoiceId voice) {
    if (silent_) return silent_->Stop(voice);
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (Owns(voice, it->second)) {
        Mix_HaltChannel(it->second.channel);
        channelVoice_[it->second.channel] = 0;
    }
    voices_.erase(it);
}

bool MixerAudioBackend::IsPlaying(engine::VoiceId voice) {
    if (silent_) return silent_->IsPlaying(voice);
    auto it = voices_.find(voice);
    if (it == voices_.end() || !Owns(voice, it->second)) return false;
    return Mix_Playing(it->second.channel) && Mix_GetChunk(it->second.channel) == it->second.chunk;
}

void MixerAudioBackend::SetVolume(engine::VoiceId voice, float volume) {
    if (silent_) return silent_->SetVolume(voice, volume);
    auto it = voices_.find(voice);
    if (it != voices_.end() && Owns(voice, it->second))
        Mix_Volume(it->second.channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerAudioBackend::SetPaused(engine::VoiceId voice, bool paused) {
    if (silent_) return silent_->SetPaused(voice, paused);
    auto it = voices_.find(voice);
    if (it == voices_.end() || !Owns(voice, it->second)) return;
    // The flag is stored even during a global pause: SetPausedAll(false) reads it to decide which
    // voices come back.
    it->second.paused = paused;
    if (paused)
        Mix_Pause(it->second.channel);
    else if (!pausedAll_)
        Mix_Resume(it->second.channel);
}

void MixerAudioBackend::SetMasterVolume(float volume) {
    if (silent_) return silent_->SetMasterVolume(volume);
    Mix_MasterVolume(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerAudioBackend::SetPausedAll(bool paused) {
    if (silent_) return silent_->SetPausedAll(paused);
    pausedAll_ = paused;
    if (paused) {
        Mix_Pause(-1);
        return;
    }
    // Back from the background: resume what was not paused on its own.
    for (auto& [id, v] : voices_)
        if (!v.paused && Owns(id, v)) Mix_Resume(v.channel);
}

}  // namespace render
