#pragma once
// Sound: clips, sources that play them, and the backend that makes the noise.
//
// Headless, the NullAudioBackend plays nothing but records every start and stop and tells
// isPlaying from the clip's length and the real time (sound does not follow timeScale).
// render/ installs the SDL2_mixer backend with Audio::SetBackend.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/object.h"

namespace engine {

class AudioClip : public Asset {
public:
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples;    // interleaved, -1..1 (synthesised clips)
    std::string filePath;          // or a file on disk
    std::vector<uint8_t> encoded;  // or encoded bytes (downloaded MPEG audio)
    std::string encodedFormat;     // "mp3", "wav", "ogg"
    float lengthOverride = -1.0f;  // seconds, for file/encoded clips whose length is known
    uint64_t version = 1;

    float length() const;
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels = 1,
                                             int frequency = 44100);
};

using VoiceId = uint64_t;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual bool IsPlaying(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    // Whole-game volume (0..1) and pause (app in background).
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetPausedAll(bool paused) = 0;
};

class NullAudioBackend : public AudioBackend {
public:
    struct Record {
        enum class Kind { Play, Stop } kind;
        std::string clip;
        bool loop = false;
        float volume = 1.0f;
        double time = 0.0;  // Time::realtimeSinceStartup
    };
    VoiceId Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
    void Stop(VoiceId voice) override;
    bool IsPlaying(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPaused(VoiceId voice, bool paused) override;
    void SetMasterVolume(float volume) override { masterVolume = volume; }
    void SetPausedAll(bool paused) override { pausedAll = paused; }

    const std::vector<Record>& records() const { return records_; }
    // Clip names started, in order.
    std::vector<std::string> played() const;
    int PlayCount(const std::string& clip) const;
    int StopCount(const std::string& clip) const;
    // Clips audible now.
    std::vector<std::string> playingNow();
    void ClearRecords() { records_.clear(); }
    float masterVolume = 1.0f;
    bool pausedAll = false;

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<AudioClip> clip;
        bool loop;
        double start;
        bool stopped = false;
        bool paused = false;
        double pausedAt = 0.0;
        double pausedTotal = 0.0;
    };
    std::vector<Voice> voices_;
    std::vector<Record> records_;
    VoiceId next_ = 1;
};

class Audio {
public:
    static AudioBackend& backend();
    // The null backend, when it is the one installed (tests).
    static NullAudioBackend* nullBackend();
    static void SetBackend(std::unique_ptr<AudioBackend> backend);
    static void Reset();  // a fresh null backend
};

class AudioSource : public Behaviour {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    bool playOnAwake = false;
    bool mute = false;
    float volume = 1.0f;

    void Play();  // restarts the clip from its start
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
    void Stop();  // stops the clip and any one-shots still sounding
    void Pause();
    void UnPause();
    bool isPlaying() const;

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    VoiceId voice_ = 0;
    std::vector<VoiceId> oneShots_;
    bool paused_ = false;
};

}  // namespace engine
