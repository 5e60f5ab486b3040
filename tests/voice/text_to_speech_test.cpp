// The dealer's voice in the game against a voice service on loopback: the request it makes,
// the phrase reaching the sound backend at once, the sound switch, a phrase overtaken by the
// next, and every way the service can fail leaving the game silent with one log line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/services.h"
#include "common/settings.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/time.h"
#include "player/local_player.h"
#include "shell/text_to_speech.h"
#include "single/table_fx.h"
#include "tests/voice/voice_fixture.h"

namespace sicbo::testing {
namespace {

// Holds the game side of the tests. The harness is made in Make and not in the constructor, so a
// test can start its service first and pass on the port it got, or build the game anew for each of
// several services.
class Voice : public ::testing::Test {
protected:
    // The voice object as the game makes it, speaking to `host`.
    void Make(const std::string& host) {
        harness_ = std::make_unique<engine::Harness>();
        // The setting comes before the voice object is created, so the object finds the right host
        // whenever it reads it.
        Settings::Global().Set("tts.host", host);
        app::CreateDealerVoice();
        harness_->Frame(1.0 / 40);
        // These are static and keep the values of the previous test, so they are reset here. A
        // test that wants another language or the sound off must set it after Make.
        LocalPlayer::sounds = true;
        LocalPlayer::language = 0;
    }
    void TearDown() override {
        // The game goes first, then the host is put back, because the settings are global and
        // outlive the test.
        harness_.reset();
        Settings::Global().Set("tts.host", "http://127.0.0.1:8090/");
    }
    static void Say(const std::string& phrase) {
        // The phrase travels through this static field, as StartDealerVoice takes no argument, so
        // it must be set before the call.
        LocalPlayer::speechtxt = phrase;
        table_fx::StartDealerVoice();
    }
    bool Until(const std::function<bool()>& pred, double seconds) { return PacedUntil(*harness_, pred, seconds); }
    void RunFor(double seconds) {
        // The condition is never true, so the loop runs its full length. Unlike frames stepped at
        // once, it also lets real time pass, which the service's threads need to answer.
        PacedUntil(
            *harness_, [] { return false; }, seconds);
    }
    // Reads the live voice object, so it is valid only after Make has created one.
    static const TextToSpeech::Counts& Counts() { return TextToSpeech::instance->counts(); }

    std::unique_ptr<engine::Harness> harness_;
};

TEST(VoiceRequest, CarriesTheProfilesLanguageAndThePhraseEscaped) {
    // Codes 0 to 2 have a language of their own; 5 and -1 stand for values outside the table on
    // either side and fall back to English.
    const std::vector<std::pair<int32_t, std::string>> languages = {
        {0, "en-US"}, {1, "vi-VN"}, {2, "id-ID"}, {5, "en-US"}, {-1, "en-US"}};
    for (const auto& [language, code] : languages) {
        // The phrases contain double spaces, and both must arrive: each becomes %20, with no
        // merging and no plus sign.
        EXPECT_EQ(TextToSpeech::RequestUrl("http://voice.test/", language, "No  more  bets  please."),
                  "http://voice.test/translate_tts?ie=UTF-8&tl=" + code +
                      "&client=tw-ob&q=No%20%20more%20%20bets%20%20please.")
            << language;
    }
    // Full stops and digits pass unchanged while the comma becomes %2C.
    EXPECT_EQ(TextToSpeech::RequestUrl("http://v/", 0, "4. 1. 6. Total  is, 11"),
              "http://v/translate_tts?ie=UTF-8&tl=en-US&client=tw-ob&q=4.%201.%206.%20Total%20%20is%2C%2011");
}

TEST_F(Voice, APhraseIsSpokenInTheProfilesLanguageAndPlaysAtOnce) {
    VoiceService service;
    Make(service.host());
    LocalPlayer::language = 1;
    Say("Last Bets.");
    ASSERT_TRUE(Until([] { return !VoiceClipsPlayed().empty(); }, 2.0)) << "the phrase never played";
    EXPECT_EQ(VoiceClipsPlayed(), std::vector<std::string>{"Last Bets."});
    ASSERT_EQ(service.asked().size(), 1u);
    EXPECT_EQ(service.asked()[0].tl, "vi-VN");
    EXPECT_EQ(service.asked()[0].q, "Last Bets.");
    TextToSpeech* voice = TextToSpeech::instance;
    ASSERT_TRUE(voice->speech->clip);
    // A clip of more than 0.3 s shows that the answer was really decoded into sound and not just
    // attached as an empty clip.
    EXPECT_GT(voice->speech->clip->length(), 0.3f);
    EXPECT_TRUE(voice->speech->isPlaying());
    // Leaving the table silences it.
    table_fx::StopDealerVoice();
    EXPECT_FALSE(voice->speech->isPlaying());
}

TEST_F(Voice, TheSoundSwitchOffAsksButPlaysNothingAndSilencesAPhraseSounding) {
    VoiceService service;
    Make(service.host());
    LocalPlayer::sounds = false;
    Say("YOU, WIN!");
    // Waiting for the clip proves that the answer arrived, so the silence checked below comes from
    // the switch and not from a slow reply. The extra 0.2 s would catch a late start.
    ASSERT_TRUE(Until([&] { return Counts().asked == 1 && TextToSpeech::instance->speech->clip; }, 2.0));
    RunFor(0.2);
    EXPECT_EQ(service.phrases(), std::vector<std::string>{"YOU, WIN!"});
    EXPECT_TRUE(VoiceClipsPlayed().empty());

    LocalPlayer::sounds = true;
    Say("Round Started, Place your bets.");
    ASSERT_TRUE(Until([] { return TextToSpeech::instance->speech->isPlaying(); }, 2.0));
    // Here the phrase is already sounding, and one frame must be enough for the switch to stop it.
    LocalPlayer::sounds = false;
    harness_->Frame(1.0 / 40);
    EXPECT_FALSE(TextToSpeech::instance->speech->isPlaying());
}

TEST_F(Voice, APhraseOvertakenByTheNextIsDroppedNotQueued) {
    VoiceService service;
    // The first answer is held for 0.6 s and the second is not, so they come back in reverse
    // order.
    service.SetDelay([](const std::string& q) { return q == "Last Bets." ? 0.6 : 0.0; });
    Make(service.host());
    Say("Last Bets.");
    harness_->Frame(1.0 / 40);
    Say("No  more  bets  please.");
    ASSERT_TRUE(Until([] { return Counts().late == 1; }, 3.0)) << "the overtaken phrase was not dropped";
    // The late answer has already been counted as dropped; the extra time would reveal it if it
    // had been queued to play after the other phrase.
    RunFor(0.3);
    EXPECT_EQ(VoiceClipsPlayed(), std::vector<std::string>{"No  more  bets  please."});
    // Both were asked (a frame apart, on two connections: the service may see them either way).
    EXPECT_THAT(service.phrases(), ::testing::UnorderedElementsAre("Last Bets.", "No  more  bets  please."));
}

TEST_F(Voice, ASlowServiceIsGivenUpAfterThreeSecondsSilentlyWithOneLogLine) {
    engine::LogCapture log;
    VoiceService service;
    service.SetDelay([](const std::string&) { return 3.6; });
    Make(service.host());
    Say("Round Started, Place your bets.");
    // With a limit of three seconds each, the requests made near 0 s and 1 s end near 3 s and 4 s,
    // before their answers would come at about 3.6 s and 4.6 s.
    RunFor(1.0);
    Say("Last Bets.");
    ASSERT_TRUE(Until([] { return Counts().failed == 2; }, 4.0)) << "the requests did not give up";
    EXPECT_LT(engine::Time::realtimeSinceStartup, 5.0);
    EXPECT_TRUE(VoiceClipsPlayed().empty());
    // Two requests failed but the message appears once, so the log is not filled while a service
    // stays down.
    EXPECT_EQ(log.Count("Text to speech response failed : "), 1u);
}

// Every way the service can let the game down: nothing listening, an error page, an answer that
// says it is audio but is not.
TEST_F(Voice, NoServiceOrAnAnswerThatIsNotAudioLeavesTheGameSilentLoggedOnce) {
    // A null answer means that no server is started at all. The logged text tells the two kinds of
    // failure apart: no usable response, or a response whose body cannot be turned into sound.
    struct Case {
        const char* name;
        server::HttpHandler answer;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"nothing listening", nullptr, "Text to speech response failed : "},
        {"an error page",
         [](const server::HttpRequest&) {
             return server::HttpResponse{503, R"({"message":"down","success":false})"};
         },
         "Text to speech response failed : "},
        {"a web page as 200",
         [](const server::HttpRequest&) {
             return server::HttpResponse{200, "<html><body>hello</body></html>", "text/html"};
         },
         "Exception in text to speech :"},
        {"text labelled audio",
         [](const server::HttpRequest&) {
             // ID3 is how the tag at the head of many MP3 files begins, so both the label and the
             // first bytes look like audio and only decoding can tell.
             return server::HttpResponse{200, "ID3 and then nothing", "audio/mpeg"};
         },
         "Exception in text to speech :"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        std::unique_ptr<VoiceService> service = c.answer ? std::make_unique<VoiceService>(c.answer) : nullptr;
        Make(service ? service->host() : ClosedHost());
        for (const char* phrase : {"Last Bets.", "No  more  bets  please.", "YOU, WIN!"}) {
            Say(phrase);
            // Waits until the phrases asked so far are settled before the next one is spoken, so
            // none is overtaken and all three count as failures.
            ASSERT_TRUE(Until([&] { return Counts().failed + Counts().played == Counts().asked; }, 4.0));
        }
        EXPECT_EQ(Counts().failed, 3);
        EXPECT_TRUE(VoiceClipsPlayed().empty());
        EXPECT_EQ(log.Count(c.logged), 1u) << "logged once, not per phrase";
        // The game is torn down before the service goes out of scope, and the next case starts
        // with a new voice object whose counts and logging begin afresh.
        harness_.reset();
    }
}

}  // namespace
}  // namespace sicbo::testing
