/*
 * Runs a real HTTP server on loopback that plays the voice service, and steps the game's frames
 * while real time passes. Requests are served on the server's threads, so the recorded queries and
 * the delay function are kept behind one mutex and tests read copies. The server starts in the
 * constructor, its host string is then given to the game, and the paced loop runs frames until a
 * condition holds. What was sounded is read from the null audio backend, not from the service.
 */
#include "tests/voice/voice_fixture.h"

#include <chrono>
#include <thread>

#include "engine/audio.h"
#include "webapi/text_forms.h"

namespace sicbo::testing {

VoiceService::VoiceService(server::HttpHandler answer)
    : answer_(std::move(answer)), service_(server::tts::TtsOptions{}) {
    server::HttpServerOptions options;
    options.address = "127.0.0.1";
    // Port 0 lets the system pick a free port; host() reads the real one back.
    options.port = 0;
    options.threads = 4;
    http_ = std::make_unique<server::HttpServer>(options, [this](const server::HttpRequest& r) { return Serve(r); });
    std::string error;
    if (!http_->Start(&error)) throw std::runtime_error("voice service: " + error);
}

VoiceService::~VoiceService() { http_->Stop(); }

std::string VoiceService::host() const { return "http://127.0.0.1:" + std::to_string(http_->port()) + "/"; }

std::vector<VoiceService::Asked> VoiceService::asked() const {
    std::lock_guard lock(mu_);
    return asked_;
}

std::vector<std::string> VoiceService::phrases() const {
    std::vector<std::string> out;
    for (const Asked& a : asked()) out.push_back(a.q);
    return out;
}

void VoiceService::SetDelay(std::function<double(const std::string&)> delay) {
    std::lock_guard lock(mu_);
    delay_ = std::move(delay);
}

server::HttpResponse VoiceService::Serve(const server::HttpRequest& request) {
    Asked asked;
    const std::string& t = request.target;
    // Steps from separator to separator: in "?tl=en-US&q=Hi" the parts are "tl=en-US" and "q=Hi".
    // The end is clamped to the length, which stops the loop.
    for (size_t at = t.find('?'); at != std::string::npos && at < t.size();) {
        const size_t end = std::min(t.find('&', at + 1), t.size());
        const std::string part = t.substr(at + 1, end - at - 1);
        const size_t eq = part.find('=');
        const std::string value = webapi::PercentDecode(part.substr(eq + 1)).value_or("?");
        if (part.substr(0, eq) == "tl") asked.tl = value;
        if (part.substr(0, eq) == "q") asked.q = value;
        at = end;
    }
    std::function<double(const std::string&)> delay;
    {
        std::lock_guard lock(mu_);
        // Recorded before the delay, so a test sees a phrase as asked while its answer is still
        // held back.
        asked_.push_back(asked);
        // The function is copied so that the sleep happens without the lock; otherwise one slow
        // answer would hold up the others.
        delay = delay_;
    }
    if (delay && delay(asked.q) > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay(asked.q)));
    return answer_ ? answer_(request) : service_.Handle(request);
}

std::string ClosedHost() {
    // Bound and released at once: nothing answers there for the rest of the test.
    server::HttpServerOptions options;
    options.threads = 1;
    server::HttpServer probe(options, [](const server::HttpRequest&) { return server::HttpResponse{}; });
    std::string error;
    probe.Start(&error);
    const std::string host = "http://127.0.0.1:" + std::to_string(probe.port()) + "/";
    probe.Stop();
    return host;
}

bool PacedUntil(engine::Harness& harness, const std::function<bool()>& pred, double seconds, double pace) {
    // The limit counts game time at 40 frames per second, so 2.0 means about 80 frames; the real
    // wait per frame is `pace`.
    for (double t = 0; t < seconds; t += 1.0 / 40) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::duration<double>(pace));
        harness.Frame(1.0 / 40);
    }
    return pred();
}

std::vector<std::string> VoiceClipsPlayed() {
    std::vector<std::string> out;
    if (engine::NullAudioBackend* audio = engine::Audio::nullBackend())
        for (const std::string& clip : audio->played())
            if (clip.rfind("voice:", 0) == 0) out.push_back(clip.substr(6));
    return out;
}

}  // namespace sicbo::testing
