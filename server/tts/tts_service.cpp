/*
 * Answers GET requests for spoken phrases with MP3 audio. Handle checks path, method, rate limit
 * and query in that order, then Impl::Speak takes the clip from a least-recently-used cache or has
 * it synthesised. The cache, the set of phrases in progress and the counters share Impl::mu, which
 * is released while a phrase is being spoken. TtsServer puts this behind an HTTP server and uses
 * WouldSpeak to route uncached phrases to the pool for slow work.
 */
#include "server/tts/tts_service.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <map>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

#include "common/json_record.h"
#include "common/settings.h"
#include "common/utf8.h"
#include "server/api/form_fields.h"
#include "server/tts/speech_synth.h"
#include "webapi/text_forms.h"

namespace sicbo::server::tts {
namespace {

constexpr std::string_view kPath = "/translate_tts";

HttpResponse Error(int status, const std::string& message) {
    HttpResponse r;
    r.status = status;
    r.body = json::Json{{"message", message}, {"success", false}}.dump();
    return r;
}

// Counts code points by skipping continuation bytes (10xxxxxx): "xúc" is 4 bytes but 3 characters.
// The count only means something for valid UTF-8, which is why ReadPhrase validates first.
size_t CountCharacters(std::string_view utf8) {
    size_t n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

struct Phrase {
    std::string voice, text;
};

// The phrase a well-formed request asks for, or the 400 that refuses it.
std::variant<Phrase, HttpResponse> ReadPhrase(const HttpRequest& request, size_t maxChars) {
    std::string why;
    auto query = ReadQuery(request.target, &why);
    if (!query) return Error(400, why);
    auto get = [&](const char* key) -> const std::string* {
        auto it = query->find(key);
        return it == query->end() ? nullptr : &it->second;
    };
    // ie may be absent; only a value other than these two spellings is refused.
    if (const std::string* ie = get("ie"); ie && *ie != "UTF-8" && *ie != "utf-8") {
        return Error(400, "ie must be UTF-8");
    }
    const std::string* tl = get("tl");
    if (!tl) return Error(400, "tl is missing");
    auto voice = VoiceOf(*tl);
    if (!voice) return Error(400, "unknown language (tl): en-US, vi-VN or id-ID");
    const std::string* q = get("q");
    if (!q || q->empty()) return Error(400, "q is missing or empty");
    if (!ValidUtf8(*q)) return Error(400, "q is not valid UTF-8");
    if (CountCharacters(*q) > maxChars)
        return Error(400, "q is longer than " + std::to_string(maxChars) + " characters");
    return Phrase{*voice, *q};
}

// The voice names from VoiceOf contain no newline, so the first one marks where the voice ends and
// two different phrases cannot share a key.
std::string CacheKey(const Phrase& p) { return p.voice + '\n' + p.text; }

// A steady clock, so a change of the system time neither refills nor starves the rate limiter.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Exact, case-sensitive match: "vi-VN" gives "vi", while "vi-vn" gives nullopt. Requests can
// therefore select only these three voices.
std::optional<std::string> VoiceOf(std::string_view code) {
    if (code == "en-US") return "en-us";
    if (code == "vi-VN") return "vi";
    if (code == "id-ID") return "id";
    return std::nullopt;
}

// Builds a target that ReadPhrase accepts. The phrase is percent-encoded so that characters such
// as & stay inside q; the code is inserted as it is. ReadPhrase does not look at client.
std::string RequestTarget(std::string_view code, std::string_view phrase) {
    return std::string(kPath) + "?ie=UTF-8&tl=" + std::string(code) +
           "&client=tw-ob&q=" + webapi::PercentEncode(phrase);
}

struct TtsService::Impl {
    TtsOptions options;
    RateLimiter limiter;

    using Clip = std::shared_ptr<const std::string>;
    std::mutex mu;
    std::condition_variable ready;
    // Most recently asked first.
    std::list<std::pair<std::string, Clip>> order;
    // Points into order, whose list iterators survive splicing and insertion. Both containers hold
    // the same keys and must change together under mu.
    std::unordered_map<std::string, std::list<std::pair<std::string, Clip>>::iterator> cache;
    std::unordered_set<std::string> pending;  // phrases being synthesised now
    uint64_t synthesized = 0, hits = 0;

    // The limiter is built from options.perAddress, so options has to stay declared before
    // limiter: members are initialised in declaration order.
    explicit Impl(TtsOptions o) : options(std::move(o)), limiter(options.perAddress) {
        if (!options.now) options.now = SteadySeconds;
        if (!options.synthesize) options.synthesize = SynthesizeMp3;
    }

    // Needs mu held. A hit moves its entry to the front without invalidating the stored iterator.
    // The returned pointer shares ownership, so a later eviction does not free audio still being
    // sent.
    Clip Lookup(const std::string& key) {
        auto it = cache.find(key);
        if (it == cache.end()) return nullptr;
        order.splice(order.begin(), order, it->second);
        return it->second->second;
    }

    // Needs mu held. With room for 2 entries, keeping a, b and then c leaves c, b and drops a.
    void Keep(const std::string& key, Clip clip) {
        if (options.cacheEntries == 0 || cache.count(key)) return;
        order.emplace_front(key, std::move(clip));
        cache[key] = order.begin();
        while (cache.size() > options.cacheEntries) {
            // The map entry goes first, because its key is read from the list node that pop_back
            // destroys.
            cache.erase(order.back().first);
            order.pop_back();
        }
    }

    // The phrase's audio from the cache, else spoken now (once, however many ask at once).
    Clip Speak(const std::string& voice, const std::string& text, std::string* error) {
        const std::string key = CacheKey({voice, text});
        std::unique_lock lock(mu);
        for (;;) {
            if (Clip clip = Lookup(key)) {
                ++hits;
                return clip;
            }
            if (!pending.count(key)) break;
            // Another request speaks it; its answer lands in the cache (unless the cache
            // keeps nothing or it failed, and then this one tries itself).
            ready.wait(lock, [&] { return !pending.count(key); });
            if (options.cacheEntries == 0) break;
            // The lock stays held from waking to the insert below, so after a failure one waiter
            // takes over; the others find the key pending again and go on waiting.
            if (!cache.count(key)) break;
        }
        pending.insert(key);
        ++synthesized;
        // Synthesis is slow, so it runs without the lock and cached phrases can be answered
        // meanwhile.
        lock.unlock();
        auto bytes = options.synthesize(voice, text, error);
        Clip clip = bytes ? std::make_shared<const std::string>(bytes->begin(), bytes->end()) : nullptr;
        lock.lock();
        // Clearing the mark and storing the clip happen under one lock, so a woken waiter sees
        // both. A failed phrase is not stored, and the next request for it tries again.
        pending.erase(key);
        if (clip) Keep(key, clip);
        ready.notify_all();
        return clip;
    }
};

TtsService::TtsService(TtsOptions options) : impl_(std::make_unique<Impl>(std::move(options))) {}
TtsService::~TtsService() = default;

// A forecast for choosing the thread pool: it changes neither the cache order nor the hit count. A
// malformed request gives false because refusing it is quick. The cache may change before Handle
// runs, which affects only where the work is done, not the answer.
bool TtsService::WouldSpeak(const HttpRequest& request) const {
    auto read = ReadPhrase(request, impl_->options.maxPhraseChars);
    const Phrase* phrase = std::get_if<Phrase>(&read);
    if (!phrase) return false;
    std::lock_guard lock(impl_->mu);
    return !impl_->cache.count(CacheKey(*phrase));
}

uint64_t TtsService::synthesized() const {
    std::lock_guard lock(impl_->mu);
    return impl_->synthesized;
}

uint64_t TtsService::cacheHits() const {
    std::lock_guard lock(impl_->mu);
    return impl_->hits;
}

HttpResponse TtsService::Handle(const HttpRequest& request) {
    const std::string_view target(request.target);
    // Without a '?' find returns npos and substr takes the whole target, so a bare path still
    // matches and is then refused for its missing tl.
    if (target.substr(0, target.find('?')) != kPath) return Error(404, "no such path");
    if (request.method != "GET") {
        HttpResponse r = Error(405, "only GET");
        r.headers["Allow"] = "GET";
        return r;
    }
    if (impl_->options.perAddress.on()) {
        const std::string address =
            ClientAddress(request.peer, request.Header("x-forwarded-for"), impl_->options.trustedProxies);
        int64_t retryAfter = 0;
        // Taken before the query is read, so malformed queries also count against the address,
        // while wrong paths and methods do not.
        if (!impl_->limiter.Take(address, impl_->options.now(), &retryAfter)) {
            HttpResponse r = Error(429, "too many requests");
            r.headers["Retry-After"] = std::to_string(retryAfter);
            return r;
        }
    }
    std::variant<Phrase, HttpResponse> read = ReadPhrase(request, impl_->options.maxPhraseChars);
    if (auto* refused = std::get_if<HttpResponse>(&read)) return std::move(*refused);
    const Phrase& phrase = std::get<Phrase>(read);
    std::string error;
    auto clip = impl_->Speak(phrase.voice, phrase.text, &error);
    if (!clip) return Error(500, "speech failed: " + error);
    HttpResponse r;
    r.body = *clip;
    r.contentType = "audio/mpeg";
    r.headers["Cache-Control"] = "public, max-age=86400";
    return r;
}

// An out-of-range port, phrase length or cache size falls back to its default instead of being
// clamped: port 70000 becomes 8090. A negative thread count becomes 0, and cacheEntries 0 is valid
// and turns the cache off.
TtsServerConfig TtsConfigFromSettings(const Settings& s) {
    TtsServerConfig c;
    c.http.address = s.GetString("server.tts.address", "127.0.0.1");
    const int64_t port = s.GetInt("server.tts.port", 8090);
    c.http.port = static_cast<uint16_t>(port >= 0 && port <= 65535 ? port : 8090);
    c.http.threads = static_cast<int>(std::max<int64_t>(0, s.GetInt("server.tts.threads", 0)));
    c.http.maxBodyBytes = 1024;  // the service reads no body
    const int64_t chars = s.GetInt("server.tts.maxPhraseChars", 200);
    c.tts.maxPhraseChars = static_cast<size_t>(chars > 0 ? chars : 200);
    const int64_t entries = s.GetInt("server.tts.cacheEntries", 256);
    c.tts.cacheEntries = static_cast<size_t>(entries >= 0 ? entries : 256);
    c.tts.perAddress = RateLimit{s.GetInt("server.tts.burst", 120), s.GetDouble("server.tts.perMinute", 600)};
    for (const auto& proxy : s.Get("server.tts.trustedProxies")) {
        if (proxy.is_string()) c.tts.trustedProxies.push_back(proxy.get<std::string>());
    }
    return c;
}

TtsServer::TtsServer(TtsServerConfig config)
    : config_(std::move(config)), service_(std::make_unique<TtsService>(config_.tts)) {}

TtsServer::~TtsServer() { Stop(); }

bool TtsServer::Start(std::string* error) {
    // Starting espeak-ng here reports missing data files at startup rather than on the first
    // phrase. A configured synthesize function replaces it, so the library is then not needed.
    if (!config_.tts.synthesize && !InitSpeech(error)) return false;
    HttpServerOptions http = config_.http;
    // A phrase to be spoken waits for the speech lock: it runs on the pool for slow work, so
    // the answers from the cache never queue behind it.
    http.blocking = [this](const HttpRequest& r) { return service_->WouldSpeak(r); };
    // Both callbacks hold this, so the object must stay in place while the server runs; the
    // destructor calls Stop before the members go.
    http_ = std::make_unique<HttpServer>(http, [this](const HttpRequest& r) { return service_->Handle(r); });
    return http_->Start(error);
}

void TtsServer::Stop() {
    if (http_) http_->Stop();
}

// 0 until Start has created the server, so baseUrl shows a usable port only after that.
uint16_t TtsServer::port() const { return http_ ? http_->port() : 0; }

std::string TtsServer::baseUrl() const { return "http://" + config_.http.address + ":" + std::to_string(port()) + "/"; }

TtsService& TtsServer::service() { return *service_; }

}  // namespace sicbo::server::tts
