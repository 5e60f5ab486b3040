// The SDL2_mixer backend on SDL's dummy sound driver (no sound card needed).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/log.h"
#include "render/mixer_backend.h"
#include "render/sound_synth.h"

#ifdef SICBO_HAVE_LAME
#include <lame/lame.h>
#endif

namespace render {
namespace {

using namespace std::chrono_literals;

// Plays short generated clips through the mixer backend and follows them by the voice id that Play
// returns, where 0 means nothing was started. Sounds run in real time on the driver, not in engine
// frames, so the tests sleep or poll until a voice ends. The backend also keeps decoded clips, and
// cachedClips() lets a test see entries being replaced and freed. Where LAME is built in, an MP3
// made on the spot takes the encoded route as well.
std::shared_ptr<engine::AudioClip> Tone(const std::string& name, float seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kSynthRate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.3f * std::sin(i * 0.05f);
    return engine::AudioClip::Create(name, std::move(s));
}

// Polls until the voice stops; false when it still plays after `limit`.
bool StopsWithin(MixerAudioBackend& b, engine::VoiceId v, std::chrono::milliseconds limit) {
    // A steady clock, so a change of the system time can't stretch or cut the wait.
    auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (!b.IsPlaying(v)) return true;
        std::this_thread::sleep_for(10ms);
    }
    // One last look, for a voice that ended during the final sleep.
    return !b.IsPlaying(v);
}

class MixerBackend : public ::testing::Test {
protected:
    // Must run before any backend opens, because SDL picks its driver from this variable when
    // audio starts. The suite's set-up comes before the first fixture object, whose member below
    // calls Open(). The 1 overwrites a value already in the environment.
    static void SetUpTestSuite() { ::setenv("SDL_AUDIODRIVER", "dummy", 1); }
    std::unique_ptr<MixerAudioBackend> backend = MixerAudioBackend::Open();
};

TEST_F(MixerBackend, OpensWithoutASoundCard) {
    ASSERT_TRUE(backend);
    EXPECT_FALSE(backend->silent());
    EXPECT_EQ(backend->driver(), "dummy");
}

TEST_F(MixerBackend, AOneShotPlaysForItsLengthThenStops) {
    auto clip = Tone("blip", 0.15f);
    engine::VoiceId v = backend->Play(clip, 1.0f, false);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(backend->IsPlaying(v));
    // The limit is far above the clip's 0.15 s, so a busy machine doesn't fail the test.
    EXPECT_TRUE(StopsWithin(*backend, v, 3000ms));
}

TEST_F(MixerBackend, ALoopPlaysUntilStopped) {
    auto clip = Tone("loop", 0.05f);
    engine::VoiceId v = backend->Play(clip, 0.5f, true);
    std::this_thread::sleep_for(200ms);  // four times its length
    EXPECT_TRUE(backend->IsPlaying(v));
    backend->Stop(v);
    EXPECT_FALSE(backend->IsPlaying(v));
    backend->Stop(v);  // twice is harmless
}

TEST_F(MixerBackend, StoppingAFinishedVoiceLeavesItsChannelsNextSoundAlone) {
    auto shortClip = Tone("short", 0.03f);
    engine::VoiceId old = backend->Play(shortClip, 1.0f, false);
    ASSERT_TRUE(StopsWithin(*backend, old, 3000ms));
    auto loop = Tone("music", 0.05f);
    engine::VoiceId now = backend->Play(loop, 1.0f, true);
    // The new loop may have been given the channel the old voice used. A stale id must therefore
    // match its own sound, not just a channel.
    backend->Stop(old);
    EXPECT_TRUE(backend->IsPlaying(now));
    backend->Stop(now);
}

TEST_F(MixerBackend, PausedVoicesKeepTheirPlaceAndResume) {
    auto loop = Tone("pad", 0.05f);
    engine::VoiceId a = backend->Play(loop, 1.0f, true);
    engine::VoiceId b = backend->Play(loop, 1.0f, true);
    backend->SetPaused(a, true);
    backend->SetPausedAll(true);
    // Voice a was also paused on its own before this, so both kinds of pause overlap here. Neither
    // may end a voice.
    backend->SetPausedAll(false);
    EXPECT_TRUE(backend->IsPlaying(a));  // paused, not ended
    EXPECT_TRUE(backend->IsPlaying(b));
    backend->SetPaused(a, false);
    backend->Stop(a);
    backend->Stop(b);
}

TEST_F(MixerBackend, UndecodableAudioIsSkippedWithALogLine) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "speech";
    // Begins with the mark of an ID3 tag, but no audio follows it.
    clip->encoded = {'I', 'D', '3', 1, 2, 3, 4, 5, 6, 7};
    clip->encodedFormat = "mp3";
    engine::LogCapture log;
    EXPECT_EQ(backend->Play(clip, 1.0f, false), 0u);
    EXPECT_TRUE(log.Contains("does not play"));
    // 0 is what a failed Play returns, so callers may pass it on and must get false.
    EXPECT_FALSE(backend->IsPlaying(0));
    EXPECT_EQ(backend->Play(nullptr, 1.0f, false), 0u);
}

TEST_F(MixerBackend, ChangedClipsAreDecodedAgainAndGoneOnesFreed) {
    auto clip = Tone("a", 0.02f);
    engine::VoiceId v = backend->Play(clip, 1.0f, false);
    // Waits for the voice to end, so nothing is playing the samples when they are replaced below.
    ASSERT_TRUE(StopsWithin(*backend, v, 3000ms));
    size_t held = backend->cachedClips();
    clip->samples.assign(clip->samples.size() * 2, 0.1f);
    // The version tells the backend that the samples changed. The count staying at `held` shows
    // the new decoding replaced the old entry instead of joining it.
    ++clip->version;
    v = backend->Play(clip, 1.0f, false);
    EXPECT_NE(v, 0u);
    EXPECT_EQ(backend->cachedClips(), held);
    ASSERT_TRUE(StopsWithin(*backend, v, 3000ms));
    // Drops the test's own reference. After "b" is played the count is held - 1 + 1, which holds
    // only if the entry for "a" was freed.
    clip.reset();
    auto other = Tone("b", 0.02f);
    backend->Play(other, 1.0f, false);
    EXPECT_EQ(backend->cachedClips(), held);  // "a" went, "b" came
}

TEST_F(MixerBackend, SynthesisedGameClipsAllDecode) {
    for (const std::string& name : {std::string("betsound"), std::string("lobbymusic"), std::string("timerdouble")}) {
        auto clip = engine::AudioClip::Create(name, SynthesiseClip(name));
        engine::VoiceId v = backend->Play(clip, 1.0f, IsLoopingClip(name));
        EXPECT_NE(v, 0u) << name;
        // Stopped at once: only the start matters, and the music would run on.
        backend->Stop(v);
    }
}

#ifdef SICBO_HAVE_LAME
// MPEG audio as the speech service returns it.
std::vector<uint8_t> EncodeMp3(const std::vector<float>& samples) {
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_in_samplerate(lame, kSynthRate);
    lame_set_mode(lame, MONO);
    lame_set_brate(lame, 64);
    lame_init_params(lame);
    std::vector<short> pcm(samples.size());
    // 32000 rather than 32767 leaves a little headroom, and samples from -1 to 1 fit a short.
    for (size_t i = 0; i < samples.size(); ++i) pcm[i] = static_cast<short>(samples[i] * 32000);
    // The worst case LAME gives for its output: 1.25 bytes a sample plus 7200.
    std::vector<uint8_t> out(samples.size() * 5 / 4 + 7200);
    int n = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), out.data(),
                               static_cast<int>(out.size()));
    // The encoder holds back its last frames; flushing appends them after the first n bytes and
    // must come before lame_close.
    int tail = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    lame_close(lame);
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

TEST_F(MixerBackend, DownloadedMpegSpeechPlays) {
    std::vector<float> s(kSynthRate / 4);
    for (size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(i * 0.06f);
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "speech";
    clip->encoded = EncodeMp3(s);
    clip->encodedFormat = "mp3";
    // Separates a failed encoder from a backend that can't play the result.
    ASSERT_GT(clip->encoded.size(), 100u);
    engine::VoiceId v = backend->Play(clip, 1.0f, false);
    ASSERT_NE(v, 0u);
    EXPECT_TRUE(backend->IsPlaying(v));
    EXPECT_TRUE(StopsWithin(*backend, v, 3000ms));
}
#endif

}  // namespace
}  // namespace render
