#pragma once
// The dealer's voice: each phrase the tables announce (LocalPlayer::speechtxt) is fetched as
// MPEG audio from the voice service ("translate_tts" under the setting tts.host) in the
// profile's language and played at once through the object's own sound player.
//
// A phrase plays only while it is current: its answer is dropped when a newer phrase was
// asked for meanwhile, or when it comes 3 s or more after it was asked (a request also gives up
// then). It plays only while the "sounds" switch is on, and the switch turned off silences it.
// No service, an error answer or one that is not MPEG audio leaves the table silent; the first
// such failure is logged, later ones only after an answer has come through again.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio.h"
#include "engine/http/web_request.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace sicbo {

class TextToSpeech : public engine::Behaviour {
public:
    static inline TextToSpeech* instance = nullptr;
    static constexpr double kFreshSeconds = 3.0;

    engine::AudioSource* speech = nullptr;  // on this object, found (or added) when it wakes
    std::string host;                       // tts.host, ending in "/"

    // 1 "vi-VN", 2 "id-ID", anything else "en-US".
    static std::string LanguageCode(int32_t language);
    // host + "translate_tts?ie=UTF-8&tl=..&client=tw-ob&q=.." (the phrase percent-encoded).
    static std::string RequestUrl(const std::string& host, int32_t language, const std::string& phrase);

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    // Starts TexttoSpeech() for the current LocalPlayer::speechtxt.
    void Speak();
    engine::Routine TexttoSpeech();
    engine::Routine GetAudioClip(std::string url, std::string phrase);
    void StopAudio();
    // Ends every phrase still being fetched (one playing goes on).
    void StopRoutines();

    // What became of the phrases (tests and the log).
    struct Counts {
        int asked = 0, played = 0, late = 0, failed = 0;
    };
    const Counts& counts() const { return counts_; }

private:
    void LogFailure(const std::string& line);

    uint64_t latest_ = 0;  // number of the phrase asked for last
    std::vector<engine::WebRequest> inFlight_;
    bool failureLogged_ = false;
    Counts counts_;
};

}  // namespace sicbo
