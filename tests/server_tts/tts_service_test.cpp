// The dealer voice's service: every phrase of the tables in every voice answers MPEG audio of
// a sensible length; a repeated phrase is answered from the cache; bad input is refused with
// 400 and a JSON error before anything is spoken; a flood from one address is paced; the
// program starts and answers with no data folder at all.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "common/json_record.h"
#include "common/mpeg_audio.h"
#include "server/api/http_fetch.h"
#include "server/tts/speech_synth.h"
#include "server/tts/tts_service.h"

// Tests the speech service at three depths: TtsService::Handle called directly with hand-made
// requests, a TtsServer on a loopback port reached over HTTP, and the sicbo-server program as a
// child process. Tests that must know whether something was spoken put their own function into
// TtsOptions::synthesize; it counts or blocks, then calls the real SynthesizeMp3. The flood test
// replaces the clock as well. Each test makes its own service, server or process, so counts and
// cached phrases do not carry over from one to the next.
extern char** environ;

namespace sicbo::server::tts {
namespace {

// Every phrase the tables speak; the dice phrase at its longest and shortest.
const std::vector<std::string> kPhrases = {
    "Round Started, Place your bets.", "Last Bets.", "No  more  bets  please.", "6. 6. 6. Total  is, 18",
    "1. 1. 1. Total  is, 3",           "YOU, WIN!",
};
const std::vector<std::string> kLanguages = {"en-US", "vi-VN", "id-ID"};

// Gives a well-formed target. Tests of malformed requests write theirs out by hand, since this
// helper cannot leave out or repeat a parameter.
std::string Target(const std::string& tl, const std::string& q) { return RequestTarget(tl, q); }

// The peer is the address that requests are counted against; the flood test passes its own to play
// two clients.
HttpRequest Get(const std::string& target, const std::string& peer = "127.0.0.1") {
    HttpRequest r;
    r.method = "GET";
    r.target = target;
    r.peer = peer;
    return r;
}

std::optional<MpegAudioInfo> Audio(const std::string& body) {
    // The span only views the body, without a copy. The result is empty unless the body is whole
    // frames of one rate.
    return ReadMpegAudio(std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

TtsServerConfig Loopback(TtsOptions tts = {}) {
    TtsServerConfig c;
    c.http.address = "127.0.0.1";
    // Port 0 lets the system pick a free port, so tests read the real one from server.port() after
    // Start.
    c.http.port = 0;
    c.http.threads = 4;
    c.tts = std::move(tts);
    return c;
}

TEST(TtsService, EveryVoiceSpeaksEveryPhraseAsMpegAudio) {
    TtsServer server(Loopback());
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    HttpConnection link("127.0.0.1", server.port());
    for (const std::string& tl : kLanguages) {
        std::vector<size_t> sizes;
        for (const std::string& phrase : kPhrases) {
            SCOPED_TRACE(tl + " " + phrase);
            FetchResult r = link.Send("GET", Target(tl, phrase));
            ASSERT_TRUE(r.ok) << r.error;
            ASSERT_EQ(r.status, 200) << r.body;
            EXPECT_EQ(r.headers["content-type"], "audio/mpeg");
            auto audio = Audio(r.body);
            ASSERT_TRUE(audio) << "not MPEG audio, " << r.body.size() << " bytes";
            EXPECT_EQ(audio->sampleRate, 22050);
            EXPECT_EQ(audio->channels, 1);
            EXPECT_GE(audio->seconds(), 0.3);
            EXPECT_LE(audio->seconds(), 10.0);
            sizes.push_back(r.body.size());
        }
        // The longer announcements take longer to say than the two-word ones.
        EXPECT_GT(sizes[0], sizes[1]);
        // The sizes stand in the order of kPhrases: 3 is the longest dice phrase and 5 is "YOU,
        // WIN!". Bytes stand in for duration here.
        EXPECT_GT(sizes[3], sizes[5]);
    }
    // The voices differ: the same phrase in two languages is not the same audio.
    EXPECT_NE(link.Send("GET", Target("en-US", kPhrases[0])).body, link.Send("GET", Target("vi-VN", kPhrases[0])).body);
    server.Stop();
}

TEST(TtsService, ARepeatedPhraseIsAnsweredFromTheCacheWithinItsBound) {
    // Declared before the service because the function below holds a reference to it, so the
    // counter outlives the service.
    std::atomic<int> spoken{0};
    TtsOptions options;
    // A bound of two lets a third phrase force something out.
    options.cacheEntries = 2;
    options.synthesize = [&](const std::string& voice, const std::string& text, std::string* error) {
        ++spoken;
        return SynthesizeMp3(voice, text, error);
    };
    TtsService service(options);
    const HttpResponse first = service.Handle(Get(Target("en-US", "Last Bets.")));
    ASSERT_EQ(first.status, 200) << first.body;
    const HttpResponse again = service.Handle(Get(Target("en-US", "Last Bets.")));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(spoken, 1) << "the repeat was spoken again";
    EXPECT_EQ(service.cacheHits(), 1u);
    // Another voice is another phrase.
    EXPECT_EQ(service.Handle(Get(Target("id-ID", "Last Bets."))).status, 200);
    // The text is the same as before, so this fails if the cache looks at the text without the
    // voice.
    EXPECT_EQ(spoken, 2);
    // Two phrases fit: a third pushes out the least recently asked, here the id-ID one.
    EXPECT_EQ(service.Handle(Get(Target("en-US", "Last Bets."))).status, 200);
    // The en-US repeat just before made "Last Bets." the most recently asked, which leaves id-ID
    // as the one to drop.
    EXPECT_EQ(service.Handle(Get(Target("en-US", "YOU, WIN!"))).status, 200);
    EXPECT_EQ(spoken, 3);
    EXPECT_EQ(service.Handle(Get(Target("en-US", "Last Bets."))).status, 200);
    // Still three: the refreshed phrase survived. Dropping the oldest entry by insertion would
    // have removed it and made this four.
    EXPECT_EQ(spoken, 3);
    EXPECT_EQ(service.Handle(Get(Target("id-ID", "Last Bets."))).status, 200);
    // The id-ID phrase was pushed out, so it has to be spoken again.
    EXPECT_EQ(spoken, 4);
}

TEST(TtsService, APhraseAskedByManyAtOnceIsSpokenOnce) {
    std::atomic<int> spoken{0};
    TtsOptions options;
    options.synthesize = [&](const std::string& voice, const std::string& text, std::string* error) {
        ++spoken;
        // Keeps the first synthesis running long enough for the other askers to arrive during it.
        // Without the pause they might simply find a finished phrase in the cache.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return SynthesizeMp3(voice, text, error);
    };
    TtsService service(options);
    std::vector<std::thread> askers;
    std::atomic<int> ok{0};
    for (int i = 0; i < 8; ++i)
        askers.emplace_back([&] { ok += service.Handle(Get(Target("vi-VN", "YOU, WIN!"))).status == 200; });
    // All askers must be done before the counts are read.
    for (auto& t : askers) t.join();
    EXPECT_EQ(ok, 8);
    // One synthesis serves both those who waited for it and any who came after it ended.
    EXPECT_EQ(spoken, 1);
}

// Speaking runs on the server's pool for slow work: while a new phrase is being spoken, a phrase
// from the cache is still answered, even by a server of one network thread.
TEST(TtsService, APhraseFromTheCacheIsAnsweredWhileAnotherIsBeingSpoken) {
    // A gate: the synthesizer waits on the future until the test sets the promise, so the test
    // decides how long the slow phrase takes.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    TtsOptions options;
    options.synthesize = [&](const std::string& voice, const std::string& text, std::string* error) {
        if (text == "Round Started, Place your bets.") {
            // Set before the wait, so once the test sees it, the slow phrase is known to be in
            // progress.
            holding = true;
            released.wait();
        }
        return SynthesizeMp3(voice, text, error);
    };
    TtsServerConfig config = Loopback(options);
    // With a single network thread, speaking on that thread would leave nobody to answer the
    // cached request.
    config.http.threads = 1;
    TtsServer server(config);
    std::string error;
    ASSERT_TRUE(server.Start(&error)) << error;
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
    // Puts "Last Bets." into the cache before the slow phrase starts; this text passes the gate
    // without waiting.
    ASSERT_EQ(Fetch("GET", base + Target("en-US", "Last Bets.")).status, 200);
    std::thread slow([&] { EXPECT_EQ(Fetch("GET", base + Target("en-US", kPhrases[0])).status, 200); });
    while (!holding) std::this_thread::yield();
    // (Fetch's own timeout does not hold for a blocking read, so the test keeps the time.)
    auto cached = std::async(std::launch::async, [&] { return Fetch("GET", base + Target("en-US", "Last Bets.")); });
    const bool answered = cached.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "the cached phrase waited behind the one being spoken";
    // Must be reached even when the check above failed, which is why that one is an EXPECT. If the
    // gate stayed shut, the slow request could not finish and the join would hang.
    release.set_value();
    EXPECT_EQ(cached.get().status, 200);
    slow.join();
    server.Stop();
}

TEST(TtsService, BadInputIsRefusedWith400AndAJsonErrorBeforeAnythingIsSpoken) {
    std::atomic<int> spoken{0};
    TtsOptions options;
    options.synthesize = [&](const std::string& voice, const std::string& text, std::string* error) {
        ++spoken;
        return SynthesizeMp3(voice, text, error);
    };
    TtsService service(options);
    const std::string longest(200, 'a');
    // 200 characters of two bytes each is still 200 characters.
    std::string accented;
    // Each round adds one character of two bytes, so the text ends at 200 characters and 400
    // bytes.
    for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
    // Exactly 200 characters is accepted; the cases below add one more and must be refused.
    // Together they fix the limit from both sides.
    ASSERT_EQ(service.Handle(Get(Target("en-US", longest))).status, 200);
    ASSERT_EQ(service.Handle(Get(Target("vi-VN", accented))).status, 200);
    // Taken after the two accepted phrases, so that only speech caused by the refused requests
    // would change the count.
    const int before = spoken;
    // The raw targets hold bytes that a loose decoder might accept: C0 AF is '/' written in two
    // bytes where one is enough, ED A0 80 encodes the surrogate U+D800, and E1 BA is a three-byte
    // sequence without its last byte. In %G1 the G is no hex digit.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"no q", "/translate_tts?ie=UTF-8&tl=en-US&client=tw-ob"},
        {"empty q", "/translate_tts?ie=UTF-8&tl=en-US&client=tw-ob&q="},
        {"q of 201 characters", Target("en-US", longest + "a")},
        {"q of 201 accented characters", Target("vi-VN", accented + "\xC3\xA9")},
        {"unknown tl", Target("fr-FR", "Last Bets.")},
        {"tl in other case", Target("en-us", "Last Bets.")},
        {"no tl", "/translate_tts?ie=UTF-8&client=tw-ob&q=Last"},
        {"q not UTF-8 (a lone byte)", "/translate_tts?tl=en-US&q=%FF"},
        {"q not UTF-8 (overlong slash)", "/translate_tts?tl=en-US&q=%C0%AF"},
        {"q not UTF-8 (a surrogate)", "/translate_tts?tl=en-US&q=%ED%A0%80"},
        {"q not UTF-8 (cut sequence)", "/translate_tts?tl=en-US&q=a%E1%BA"},
        {"malformed escape", "/translate_tts?tl=en-US&q=%G1"},
        {"q twice", "/translate_tts?tl=en-US&q=a&q=b"},
        {"another encoding", "/translate_tts?ie=latin1&tl=en-US&q=a"},
    };
    for (const auto& [name, target] : cases) {
        SCOPED_TRACE(name);
        const HttpResponse r = service.Handle(Get(target));
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.contentType, "application/json");
        auto body = json::Parse(r.body);
        ASSERT_TRUE(body && body->is_object()) << r.body;
        EXPECT_EQ((*body)["success"], false);
        EXPECT_FALSE((*body)["message"].get<std::string>().empty());
    }
    EXPECT_EQ(spoken, before) << "a refused request was spoken";
    // An unknown path and a wrong method have answers of their own, 404 and 405, apart from the
    // 400 for bad parameters.
    EXPECT_EQ(service.Handle(Get("/translate")).status, 404);
    HttpRequest post = Get(Target("en-US", "Last Bets."));
    post.method = "POST";
    EXPECT_EQ(service.Handle(post).status, 405);
}

TEST(TtsService, AFloodFromOneAddressIsPacedAndOthersStillGetTheirs) {
    // Time stands still unless the test moves it, so the results do not depend on how long the
    // speaking takes.
    double now = 1000.0;
    TtsOptions options;
    // Five requests may come at once, and then 60 a minute come back, one a second. At 1000.0 five
    // pass and the sixth gets 429; at 1001.0 one passes and the next gets 429.
    options.perAddress = RateLimit{5, 60};
    options.now = [&] { return now; };
    options.synthesize = [](const std::string& voice, const std::string& text, std::string* error) {
        return SynthesizeMp3(voice, text, error);
    };
    TtsService service(options);
    // The phrase is the same each time, so answers from the cache use up the allowance too.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(service.Handle(Get(Target("en-US", "YOU, WIN!"), "10.0.0.7")).status, 200);
    // Refused or not, every attempt counts: bad requests cannot be used to flood either.
    const HttpResponse over = service.Handle(Get("/translate_tts?tl=en-US", "10.0.0.7"));
    // This request has no q and would otherwise get 400, so 429 shows that the limit is checked
    // before the input.
    EXPECT_EQ(over.status, 429);
    EXPECT_EQ(over.headers.at("Retry-After"), "1");
    EXPECT_EQ(service.Handle(Get(Target("en-US", "YOU, WIN!"), "10.0.0.8")).status, 200);
    now += 1.0;  // one a second comes back
    EXPECT_EQ(service.Handle(Get(Target("en-US", "YOU, WIN!"), "10.0.0.7")).status, 200);
    EXPECT_EQ(service.Handle(Get(Target("en-US", "YOU, WIN!"), "10.0.0.7")).status, 429);
}

// `sicbo-server tts --port 0` with a home and data folder that do not exist.
TEST(TtsProgram, StartsWithNoDataFolderAndAnswers) {
    const auto missing = std::filesystem::temp_directory_path() / ("sicbo-tts-nohome-" + std::to_string(getpid()));
    std::filesystem::remove_all(missing);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end, where the test looks for the line
    // that names the port.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        // The inherited HOME and XDG_ entries are left out so that the ones added below are the
        // only ones; everything else passes through unchanged.
        if (v.rfind("HOME=", 0) != 0 && v.rfind("XDG_", 0) != 0) env.push_back(v);
    }
    env.push_back("HOME=" + missing.string());
    env.push_back("XDG_DATA_HOME=" + (missing / "data").string());
    std::vector<char*> envp;
    // The pointers are taken only after the last push_back on env, because growing the vector can
    // move the strings and leave earlier pointers invalid.
    for (auto& v : env) envp.push_back(v.data());
    // posix_spawn finds the end of the list by this null pointer.
    envp.push_back(nullptr);
    std::string bin = SICBO_SERVER_BINARY, sub = "tts", portFlag = "--port", zero = "0";
    char* argv[] = {bin.data(), sub.data(), portFlag.data(), zero.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its copy of the write end. Otherwise read would not report end of file
    // when the child dies early, and the loop would run until the deadline.
    close(out[1]);

    std::string seen;
    uint16_t port = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    const std::string mark = "listening on http://127.0.0.1:";
    while (!port && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // Waits at most 200 ms at a time, so the deadline is still checked while the child prints
        // nothing.
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[256];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        // The line can arrive in pieces, so the search runs over everything read so far.
        seen.append(buf, static_cast<size_t>(n));
        const size_t at = seen.find(mark);
        // The port counts as complete only once the '/' after it has arrived; a read that ended in
        // ":401" would otherwise give 401 for 40123.
        if (at != std::string::npos && seen.find('/', at + mark.size()) != std::string::npos)
            port = static_cast<uint16_t>(std::stoi(seen.substr(at + mark.size())));
    }
    // Without a port the request is skipped, but the child is still stopped and collected below.
    if (port) {
        FetchResult r = Fetch("GET", "http://127.0.0.1:" + std::to_string(port) + Target("id-ID", "Last Bets."));
        EXPECT_EQ(r.status, 200) << r.error << r.body;
        EXPECT_TRUE(Audio(r.body));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    // Asserted only after the child has been ended and waited for, since an ASSERT leaves the test
    // at once and would leave the process running.
    ASSERT_NE(port, 0) << "no listening line: " << seen;
    // The program has to handle SIGTERM and exit with 0; being killed by the signal would make
    // WIFEXITED false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // (espeak-ng's audio layer may leave a sound-server cookie folder under HOME; no data
    // folder is made.)
    EXPECT_FALSE(std::filesystem::exists(missing / "data")) << "the service made a data folder";
    std::filesystem::remove_all(missing);
}

}  // namespace
}  // namespace sicbo::server::tts
