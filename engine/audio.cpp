/*
 * Keeps one replaceable backend for the whole process and plays clips through it. An AudioSource
 * asks the backend for a voice id, stores it and uses it for later stops, pauses and queries; id 0
 * means no voice. The null backend makes no sound: it logs starts and stops, and works out whether
 * a voice still plays from its clip's length and real time. Voice ids mean something only to the
 * backend that issued them.
 */
#include "engine/audio.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/time.h"

namespace engine {
namespace {
std::unique_ptr<AudioBackend>& Backend() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<NullAudioBackend>();
    return b;
}
}  // namespace

// An override of 0 or more wins over the samples. Samples are interleaved, so 88200 of them in 2
// channels at 44100 Hz last 1 second.
float AudioClip::length() const {
    if (lengthOverride >= 0.0f) return lengthOverride;
    if (frequency <= 0 || channels <= 0) return 0.0f;
    return static_cast<float>(samples.size()) / static_cast<float>(channels) / static_cast<float>(frequency);
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::move(name);
    c->samples = std::move(samples);
    // Raised to at least 1, since length() divides by both.
    c->channels = std::max(1, channels);
    c->frequency = std::max(1, frequency);
    return c;
}

VoiceId NullAudioBackend::Play(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
    VoiceId id = next_++;
    voices_.push_back({id, clip, loop, Time::realtimeSinceStartup});
    records_.push_back({Record::Kind::Play, clip ? clip->name : "", loop, volume, Time::realtimeSinceStartup});
    return id;
}

// Acts only on a voice still in the list, so a second Stop() with the same id adds no record.
void NullAudioBackend::Stop(VoiceId voice) {
    for (auto& v : voices_)
        if (v.id == voice && !v.stopped) {
            v.stopped = true;
            records_.push_back(
                {Record::Kind::Stop, v.clip ? v.clip->name : "", v.loop, 1.0f, Time::realtimeSinceStartup});
        }
    std::erase_if(voices_, [](const Voice& v) { return v.stopped; });
}

bool NullAudioBackend::IsPlaying(VoiceId voice) {
    for (auto& v : voices_) {
        if (v.id != voice || v.stopped) continue;
        if (v.loop) return true;
        // Paused time does not count: a 2 s clip started at 10, paused at 11 and resumed at 15 has
        // pausedTotal 4 and plays until 16.
        double now = v.paused ? v.pausedAt : Time::realtimeSinceStartup;
        double len = v.clip ? v.clip->length() : 0.0;
        return now - v.start - v.pausedTotal < len;
    }
    return false;
}

void NullAudioBackend::SetVolume(VoiceId, float) {}

void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    for (auto& v : voices_) {
        // A repeated pause is skipped, so pausedAt keeps the moment the pause began.
        if (v.id != voice || v.paused == paused) continue;
        v.paused = paused;
        if (paused)
            v.pausedAt = Time::realtimeSinceStartup;
        else
            v.pausedTotal += Time::realtimeSinceStartup - v.pausedAt;
    }
}

std::vector<std::string> NullAudioBackend::played() const {
    std::vector<std::string> out;
    for (const auto& r : records_)
        if (r.kind == Record::Kind::Play) out.push_back(r.clip);
    return out;
}

int NullAudioBackend::PlayCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
        return r.kind == Record::Kind::Play && r.clip == clip;
    }));
}

int NullAudioBackend::StopCount(const std::string& clip) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) {
        return r.kind == Record::Kind::Stop && r.clip == clip;
    }));
}

std::vector<std::string> NullAudioBackend::playingNow() {
    std::vector<std::string> out;
    for (const auto& v : voices_)
        if (IsPlaying(v.id) && v.clip) out.push_back(v.clip->name);
    return out;
}

AudioBackend& Audio::backend() { return *Backend(); }
NullAudioBackend* Audio::nullBackend() { return dynamic_cast<NullAudioBackend*>(Backend().get()); }
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null falls back to the null backend, so backend() has an object to dereference.
    Backend() = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}
void Audio::Reset() { Backend() = std::make_unique<NullAudioBackend>(); }

void AudioSource::Play() {
    // The old voice goes first, even when no new one follows because the clip is missing or the
    // source inactive.
    if (voice_) Audio::backend().Stop(voice_);
    voice_ = 0;
    paused_ = false;
    if (!clip) {
        Log("AudioSource: '" + name() + "' has no clip to play");
        return;
    }
    if (!isActiveAndEnabled()) return;
    voice_ = Audio::backend().Play(clip, mute ? 0.0f : volume, loop);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
    if (!oneShot || !isActiveAndEnabled()) return;
    // Drops finished one-shots here, which keeps the list from growing with each call.
    std::erase_if(oneShots_, [](VoiceId v) { return !Audio::backend().IsPlaying(v); });
    // Mute is applied as volume 0 at the start; the voice still exists and counts as playing.
    oneShots_.push_back(Audio::backend().Play(oneShot, mute ? 0.0f : volume * volumeScale, false));
}

void AudioSource::Stop() {
    if (voice_) Audio::backend().Stop(voice_);
    voice_ = 0;
    for (VoiceId v : oneShots_) Audio::backend().Stop(v);
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::Pause() {
    if (voice_ && !paused_) {
        Audio::backend().SetPaused(voice_, true);
        paused_ = true;
    }
}

void AudioSource::UnPause() {
    if (voice_ && paused_) {
        Audio::backend().SetPaused(voice_, false);
        paused_ = false;
    }
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    if (voice_ && Audio::backend().IsPlaying(voice_)) return true;
    for (VoiceId v : oneShots_)
        if (Audio::backend().IsPlaying(v)) return true;
    return false;
}

// Ids here may belong to the source this was copied from, so they are forgotten without Stop(),
// and before Play(), which would stop that source's voice.
void AudioSource::Awake() {
    voice_ = 0;  // a copy of a playing source starts silent
    oneShots_.clear();
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
