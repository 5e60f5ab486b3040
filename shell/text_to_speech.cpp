/*
 * Fetches a spoken phrase over HTTP and plays it on an audio source of the same object. Speak
 * starts a coroutine that takes the phrase and language from LocalPlayer, builds the address and
 * waits for the answer. The answer is then checked for errors, for being MPEG audio and for still
 * being wanted, in that order, before it becomes a clip. Each request ends up counted as failed,
 * late or played, unless it is stopped or the sound is off.
 */
#include "shell/text_to_speech.h"

#include <memory>

#include "common/mpeg_audio.h"
#include "common/settings.h"
#include "engine/log.h"
#include "engine/time.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "webapi/text_forms.h"

namespace sicbo {

// Any number other than 1 or 2 falls back to English.
std::string TextToSpeech::LanguageCode(int32_t language) {
    if (language == 1) return "vi-VN";
    if (language == 2) return "id-ID";
    return "en-US";
}

std::string TextToSpeech::RequestUrl(const std::string& host, int32_t language, const std::string& phrase) {
    return host + "translate_tts?ie=UTF-8&tl=" + LanguageCode(language) +
           "&client=tw-ob&q=" + webapi::PercentEncode(phrase);
}

void TextToSpeech::Awake() {
    instance = this;
    speech = gameObject()->GetOrAddComponent<engine::AudioSource>();
    if (host.empty()) host = Settings::Global().GetString("tts.host", "http://127.0.0.1:8090/");
    // RequestUrl appends its path directly, so the host has to end in a slash.
    if (host.empty() || host.back() != '/') host += '/';
}

void TextToSpeech::OnDestroy() {
    StopRoutines();
    // Clears the pointer only if it is still this object's, so a newer instance stays registered.
    if (instance == this) instance = nullptr;
}

void TextToSpeech::Update() {
    if (!LocalPlayer::sounds && speech && speech->isPlaying()) speech->Stop();
}

void TextToSpeech::Speak() { StartCoroutine(TexttoSpeech()); }

engine::Routine TextToSpeech::TexttoSpeech() {
    // A copy, so the phrase stays the same if speechtxt changes during the wait.
    const std::string phrase = LocalPlayer::speechtxt;
    co_await GetAudioClip(RequestUrl(host, LocalPlayer::language, phrase), phrase);
}

engine::Routine TextToSpeech::GetAudioClip(std::string url, std::string phrase) {
    // Numbers the request; a later call raises latest_ and so makes this one outdated.
    const uint64_t mine = ++latest_;
    ++counts_.asked;
    const double askedAt = engine::Time::realtimeSinceStartup;
    engine::WebRequest request = engine::WebRequest::GetAudioMpeg(url);
    request.SetTimeout(kFreshSeconds);
    inFlight_.push_back(request);
    co_await request.SendWebRequest();
    // Removes every finished request, not just this one.
    std::erase_if(inFlight_, [](const engine::WebRequest& r) { return r.isDone(); });

    if (request.isNetworkError() || request.isHttpError()) {
        ++counts_.failed;
        const std::string why =
            request.isNetworkError() ? request.error() : "HTTP " + std::to_string(request.responseCode());
        LogFailure("Text to speech response failed : " + why);
        co_return;
    }
    const auto audio = ReadMpegAudio(request.data());
    if (!audio) {
        ++counts_.failed;
        LogFailure("Exception in text to speech :the answer is not MPEG audio (" +
                   request.GetResponseHeader("Content-Type") + ", " + std::to_string(request.data().size()) +
                   " bytes)");
        co_return;
    }
    // With two phrases asked in quick succession, the first finds latest_ one higher than its own
    // number and is dropped, even if it arrives in time.
    if (mine != latest_ || engine::Time::realtimeSinceStartup - askedAt >= kFreshSeconds) {
        ++counts_.late;
        GameVar::LogString("Dealer voice: dropped a phrase that came too late: " + phrase);
        co_return;
    }
    auto clip = std::make_shared<engine::AudioClip>();
    clip->name = "voice:" + phrase;
    clip->encoded = request.data();
    clip->encodedFormat = "mp3";
    clip->lengthOverride = static_cast<float>(audio->seconds());
    if (speech) speech->clip = clip;
    // A good answer re-arms the warning, so a run of failures logs one line and the next run logs
    // again.
    failureLogged_ = false;
    if (LocalPlayer::sounds && speech) {
        speech->Play();
        ++counts_.played;
    }
}

void TextToSpeech::StopAudio() {
    if (speech) speech->Stop();
}

void TextToSpeech::StopRoutines() {
    // The coroutines stop first, so that none is left waiting to count an aborted request as
    // failed. They no longer tidy the list either, hence the clear.
    StopAllCoroutines();
    for (engine::WebRequest& request : inFlight_) request.Abort();
    inFlight_.clear();
}

void TextToSpeech::LogFailure(const std::string& line) {
    if (failureLogged_) return;
    failureLogged_ = true;
    engine::LogWarning(line + " (the dealer voice stays silent)");
}

}  // namespace sicbo
