#pragma once
// The dealer voice's web service: GET /translate_tts?ie=UTF-8&tl=<language>&client=<any>&q=<phrase>
// answers the phrase as MPEG audio (audio/mpeg). Free of the HTTP library, so tests call
// Handle() directly as well as through the server.
//
// Languages ("tl"): "en-US", "vi-VN", "id-ID". Refused with 400 and a JSON error
// {"message": ..., "success": false}: a missing or empty "q", a "q" of more than
// maxPhraseChars characters or not valid UTF-8, a missing or unknown "tl", an "ie" other than
// UTF-8, a key given twice, a malformed escape. Other paths 404, other methods 405, more
// requests from one address than its bucket allows 429 (with Retry-After).
//
// A phrase is spoken once per language: the answers are kept in a cache of cacheEntries
// phrases (the least recently asked goes first), and a phrase asked by several requests at
// once is synthesised by the first while the others wait for its answer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/api/http_server.h"
#include "server/api/http_types.h"
#include "server/api/request_limits.h"

namespace sicbo {
class Settings;
}

namespace sicbo::server::tts {

using Synthesizer =
    std::function<std::optional<std::vector<uint8_t>>(const std::string& voice, const std::string& text, std::string*)>;

struct TtsOptions {
    size_t maxPhraseChars = 200;  // Unicode characters of "q"
    size_t cacheEntries = 256;    // phrases kept; 0 keeps none
    RateLimit perAddress{120, 600};
    std::vector<std::string> trustedProxies;  // see ClientAddress
    std::function<double()> now;              // steady seconds; the steady clock when empty
    Synthesizer synthesize;                   // SynthesizeMp3 when empty
};

// The espeak-ng voice of a language code of the game, nullopt for any other code.
std::optional<std::string> VoiceOf(std::string_view languageCode);
// "/translate_tts?ie=UTF-8&tl=<code>&client=tw-ob&q=<phrase, percent-encoded>", as the game
// asks (for tests, benchmarks and tools).
std::string RequestTarget(std::string_view languageCode, std::string_view phrase);

class TtsService {
public:
    explicit TtsService(TtsOptions options);
    ~TtsService();
    HttpResponse Handle(const HttpRequest& request);
    // True when the request is well formed and its phrase is not in the cache: answering it
    // means speaking (the server runs those on its pool for slow work).
    bool WouldSpeak(const HttpRequest& request) const;
    uint64_t synthesized() const;  // phrases the synthesizer was asked for
    uint64_t cacheHits() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

struct TtsServerConfig {
    HttpServerOptions http;
    TtsOptions tts;
};
// server.tts.*: address, port (8090), threads, maxPhraseChars (200), cacheEntries (256),
// burst and perMinute (the bucket per address), trustedProxies.
TtsServerConfig TtsConfigFromSettings(const Settings& settings);

class TtsServer {
public:
    explicit TtsServer(TtsServerConfig config);
    ~TtsServer();
    bool Start(std::string* error);  // also starts espeak-ng; false with the reason
    void Stop();
    uint16_t port() const;
    std::string baseUrl() const;  // "http://address:port/"
    TtsService& service();

private:
    TtsServerConfig config_;
    std::unique_ptr<TtsService> service_;
    std::unique_ptr<HttpServer> http_;
};

}  // namespace sicbo::server::tts
