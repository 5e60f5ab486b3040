#pragma once
// The engine's sound backend over SDL2_mixer: every clip (synthesised samples, a WAV file,
// or downloaded MPEG/WAV/OGG bytes such as the dealer's voice) is played on a mixer channel.
// With no sound device (CI, a server) it opens SDL's dummy driver, and failing that stays
// silent while still telling isPlaying from the clips' lengths. It never fails the game.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/audio.h"

namespace render {

class MixerAudioBackend : public engine::AudioBackend {
public:
    static std::unique_ptr<MixerAudioBackend> Open();
    ~MixerAudioBackend() override;

    // The driver in use ("pulseaudio", "alsa", "dummy"), or "none" when silent.
    const std::string& driver() const { return driver_; }
    bool silent() const { return silent_ != nullptr; }

    engine::VoiceId Play(const std::shared_ptr<engine::AudioClip>& clip, float volume, bool loop) override;
    void Stop(engine::VoiceId voice) override;
    bool IsPlaying(engine::VoiceId voice) override;
    void SetVolume(engine::VoiceId voice, float volume) override;
    void SetPaused(engine::VoiceId voice, bool paused) override;
    void SetMasterVolume(float volume) override;
    void SetPausedAll(bool paused) override;

    // Decoded clips held for playing (tests).
    size_t cachedClips() const { return chunks_.size(); }

private:
    MixerAudioBackend() = default;
    struct ChunkEntry {
        std::weak_ptr<engine::AudioClip> source;
        uint64_t version = 0;
        void* chunk = nullptr;  // Mix_Chunk*
        bool failed = false;
    };
    struct Voice {
        int channel = -1;
        void* chunk = nullptr;
        bool paused = false;
    };
    void* ChunkFor(const std::shared_ptr<engine::AudioClip>& clip);
    void Retire(void* chunk);
    void FreeIdle();
    bool Owns(engine::VoiceId voice, const Voice& v) const;

    std::string driver_ = "none";
    std::unique_ptr<engine::NullAudioBackend> silent_;
    std::map<const void*, ChunkEntry> chunks_;
    std::vector<void*> retired_;  // chunks to free once no channel plays them
    std::map<engine::VoiceId, Voice> voices_;
    std::vector<engine::VoiceId> channelVoice_;
    engine::VoiceId next_ = 1;
    bool pausedAll_ = false;
};

}  // namespace render
