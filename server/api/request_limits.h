#pragma once
// How often one address may ask for the writes that cost the server something for nothing
// (new accounts, feedback messages, gifts), and which address a request comes from.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace sicbo::server {

// A bucket of `burst` requests that refills at `perMinute`; either at 0 turns the limit off.
struct RateLimit {
    int64_t burst = 0;
    double perMinute = 0;
    bool on() const { return burst > 0 && perMinute > 0; }
};

// One bucket per key (an address), in a table of at most `maxTracked` keys: when it is full,
// the buckets that have refilled completely (the same as no bucket) are dropped, and if that
// frees nothing the table starts over.
class RateLimiter {
public:
    explicit RateLimiter(RateLimit limit, size_t maxTracked = 65536);

    // True when `key` may make one more request at `now` (seconds, any steady origin); the
    // request is counted. Otherwise false, with the whole seconds until the next one.
    bool Take(const std::string& key, double now, int64_t* retryAfterSeconds = nullptr);

private:
    struct Bucket {
        double tokens = 0;
        double at = 0;
    };
    double Refilled(const Bucket& b, double now) const;

    RateLimit limit_;
    size_t maxTracked_;
    std::mutex mu_;
    std::unordered_map<std::string, Bucket> buckets_;
};

// The key under which an address is counted: an IPv4 address as it is, an IPv6 address by its
// first 64 bits (one subscriber's network; a host picks freely inside it), an IPv4-mapped IPv6
// address as the IPv4 one. nullopt when the text is not an address.
std::optional<std::string> AddressKey(std::string_view text);

// The address a request comes from: the peer of the connection, unless the peer is one of the
// trusted proxies, in which case the right-most entry of X-Forwarded-For that is not a trusted
// proxy (entries left of it could be written by anybody). Counted as its AddressKey; a
// forwarded entry that is not an address counts as the proxy's own.
std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

}  // namespace sicbo::server
