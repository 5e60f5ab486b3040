// The dealer voice's service on loopback, each figure beside the `espeak-ng` command speaking
// the same phrase in the same run (the baseline: what a service that ran the command per
// request could do at best):
//   cached      the same phrase again and again (answered from the cache): requests per second
//   fresh       a new phrase each request (spoken and encoded each time): requests per second
//   first audio a fresh request for the longest phrase the tables speak, from the request to
//               the whole MP3 in hand (the answer is sent whole, so that is its first audio),
//               per voice; the command's first WAV bytes on its standard output and its exit
// Target: first audio of the longest phrase under 300 ms on one core (run under taskset -c N).
//
//   tts_bench [--seconds 3] [--clients 4] [--repeats 30]
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/mpeg_audio.h"
#include "server/api/http_fetch.h"
#include "server/tts/tts_service.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using sicbo::server::HttpConnection;
using namespace sicbo::server::tts;

const std::vector<std::string> kPhrases = {
    "Round Started, Place your bets.", "Last Bets.", "No  more  bets  please.", "6. 6. 6. Total  is, 18", "YOU, WIN!",
};
const std::vector<std::pair<std::string, std::string>> kVoices = {{"en-US", "en-us"}, {"vi-VN", "vi"}, {"id-ID", "id"}};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Target(const std::string& tl, const std::string& q) { return RequestTarget(tl, q); }

struct Stats {
    double p50 = 0, p99 = 0, max = 0;
};
Stats Of(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.p50 = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    s.max = v.back();
    return s;
}

std::unique_ptr<TtsServer> Start(size_t cacheEntries, int threads) {
    TtsServerConfig c;
    c.http.address = "127.0.0.1";
    c.http.port = 0;
    c.http.threads = threads;
    c.tts.cacheEntries = cacheEntries;
    c.tts.perAddress = {};  // no pacing: one address sends everything
    auto server = std::make_unique<TtsServer>(c);
    std::string error;
    if (!server->Start(&error)) {
        std::fprintf(stderr, "tts_bench: %s\n", error.c_str());
        std::exit(1);
    }
    return server;
}

// `clients` threads on kept-alive connections for `seconds`; target(i) is the i-th request.
double RequestsPerSecond(uint16_t port, int clients, double seconds, const std::function<std::string(size_t)>& target,
                         size_t* failures) {
    std::atomic<size_t> next{0}, done{0}, failed{0};
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&] {
            HttpConnection link("127.0.0.1", port);
            while (Clock::now() < end) {
                auto r = link.Send("GET", target(next++));
                if (r.ok && r.status == 200 && !r.body.empty()) {
                    ++done;
                } else {
                    ++failed;
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    *failures = failed;
    return static_cast<double>(done) / std::chrono::duration<double>(Clock::now() - start).count();
}

// The command for one phrase: milliseconds to its first bytes of WAV on standard output, and
// to its exit.
std::pair<double, double> RunCommand(const std::string& voice, const std::string& phrase) {
    int out[2];
    if (pipe(out) != 0) return {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string bin = "espeak-ng", v = "-v", stdoutFlag = "--stdout", text = phrase, voiceName = voice;
    char* argv[] = {bin.data(), v.data(), voiceName.data(), stdoutFlag.data(), text.data(), nullptr};
    const auto t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv, environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {-1, -1};
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    double first = -1;
    char buf[65536];
    size_t total = 0;
    for (;;) {
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        // The first 44 bytes are the WAV header; audio starts after it.
        if (first < 0 && total + static_cast<size_t>(n) > 44) first = Ms(Clock::now() - t0);
        total += static_cast<size_t>(n);
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const double exitMs = Ms(Clock::now() - t0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {-1, -1};
    return {first, exitMs};
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 3.0;
    int clients = 4, repeats = 30;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
        if (!std::strcmp(argv[i], "--clients")) clients = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--repeats")) repeats = std::atoi(argv[i + 1]);
    }
    std::printf("tts_bench: %u hardware threads visible, %d clients, %.1f s a phase, %d repeats\n",
                std::thread::hardware_concurrency(), clients, seconds, repeats);

    // The longest phrase the tables speak, by its spoken length in English.
    auto fresh = Start(0, 4);
    std::string longest;
    double longestSeconds = 0;
    {
        HttpConnection link("127.0.0.1", fresh->port());
        for (const std::string& phrase : kPhrases) {
            auto r = link.Send("GET", Target("en-US", phrase));
            auto info = sicbo::ReadMpegAudio(std::span(reinterpret_cast<const uint8_t*>(r.body.data()), r.body.size()));
            const double s = info ? info->seconds() : 0;
            std::printf("  phrase %-34s %.2f s of audio, %zu bytes\n", ("\"" + phrase + "\"").c_str(), s,
                        r.body.size());
            if (s > longestSeconds) longestSeconds = s, longest = phrase;
        }
    }
    std::printf("longest phrase: \"%s\" (%.2f s)\n\n", longest.c_str(), longestSeconds);

    // First audio of a fresh request (a server that keeps nothing) beside the command.
    std::printf("%-8s %-28s %9s %9s %9s\n", "voice", "first audio (ms)", "p50", "p99", "max");
    bool underTarget = true;
    for (const auto& [tl, voice] : kVoices) {
        HttpConnection link("127.0.0.1", fresh->port());
        std::vector<double> service, commandFirst, commandExit;
        for (int i = 0; i < repeats; ++i) {
            const auto t0 = Clock::now();
            auto r = link.Send("GET", Target(tl, longest));
            const double ms = Ms(Clock::now() - t0);
            if (r.ok && r.status == 200) service.push_back(ms);
            auto [first, exitMs] = RunCommand(voice, longest);
            if (first >= 0) commandFirst.push_back(first), commandExit.push_back(exitMs);
        }
        const Stats s = Of(service), f = Of(commandFirst), e = Of(commandExit);
        underTarget = underTarget && s.p99 < 300.0;
        std::printf("%-8s %-28s %9.1f %9.1f %9.1f\n", tl.c_str(), "service (whole MP3)", s.p50, s.p99, s.max);
        std::printf("%-8s %-28s %9.1f %9.1f %9.1f\n", "", "espeak-ng command (1st WAV)", f.p50, f.p99, f.max);
        std::printf("%-8s %-28s %9.1f %9.1f %9.1f\n", "", "espeak-ng command (exit)", e.p50, e.p99, e.max);
        std::printf("%-8s %-28s %9.2fx\n", "", "command 1st WAV / service p50", f.p50 / s.p50);
    }
    std::printf("target (p99 under 300 ms): %s\n\n", underTarget ? "met" : "MISSED");

    // Requests per second: the cached phrase, fresh phrases, and the command for the same.
    auto cached = Start(256, 4);
    size_t failures = 0;
    const std::string cachedTarget = Target("en-US", "No  more  bets  please.");
    const double cachedRps = RequestsPerSecond(
        cached->port(), clients, seconds, [&](size_t) { return cachedTarget; }, &failures);
    const size_t cachedFailures = failures;
    // A fresh phrase each time: the longest phrase with the request's number after it.
    const double freshRps = RequestsPerSecond(
        cached->port(), clients, seconds, [&](size_t i) { return Target("en-US", longest + " " + std::to_string(i)); },
        &failures);
    const size_t freshFailures = failures;
    const auto c0 = Clock::now();
    int commands = 0;
    while (Ms(Clock::now() - c0) < seconds * 1000) {
        if (RunCommand("en-us", longest + " " + std::to_string(commands)).second >= 0) ++commands;
    }
    const double commandRps = commands / (Ms(Clock::now() - c0) / 1000);
    std::printf("%-36s %10s %9s %12s\n", "requests per second", "req/s", "failed", "vs command");
    std::printf("%-36s %10.0f %9zu %11.1fx\n", "cached phrase", cachedRps, cachedFailures, cachedRps / commandRps);
    std::printf("%-36s %10.0f %9zu %11.1fx\n", "fresh phrases", freshRps, freshFailures, freshRps / commandRps);
    std::printf("%-36s %10.1f %9s %11.1fx\n", "espeak-ng command, one after another", commandRps, "-", 1.0);
    cached->Stop();
    fresh->Stop();
    return underTarget ? 0 : 1;
}
