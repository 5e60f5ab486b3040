#pragma once
// The dealer voice's service on a loopback port for the game's tests: the real service (real
// speech), or any answer a test wants, each request recorded with its language and phrase.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/engine_loop.h"
#include "server/api/http_server.h"
#include "server/tts/tts_service.h"

namespace sicbo::testing {

class VoiceService {
public:
    struct Asked {
        std::string tl, q;
    };
    // answer: what to send instead of the real service's audio (empty: the real service).
    explicit VoiceService(server::HttpHandler answer = {});
    ~VoiceService();
    std::string host() const;  // "http://127.0.0.1:PORT/"
    std::vector<Asked> asked() const;
    std::vector<std::string> phrases() const;  // the q of each request, in order
    // Seconds the answer to a phrase waits before it goes (0: none).
    void SetDelay(std::function<double(const std::string& q)> delay);

private:
    server::HttpResponse Serve(const server::HttpRequest& request);
    server::HttpHandler answer_;
    server::tts::TtsService service_;
    std::unique_ptr<server::HttpServer> http_;
    mutable std::mutex mu_;
    std::vector<Asked> asked_;
    std::function<double(const std::string&)> delay_;
};

// A loopback port nothing listens on.
std::string ClosedHost();

// Frames of 1/40 s with the clock kept close to real time (`pace` real seconds per frame), so
// a real network answer arrives after as much game time as it really took.
bool PacedUntil(engine::Harness& harness, const std::function<bool()>& pred, double seconds, double pace = 1.0 / 40);

// The clips started on the sound backend whose name marks them as the dealer's voice.
std::vector<std::string> VoiceClipsPlayed();

}  // namespace sicbo::testing
