/*
 * Limits how often a key may make requests, and derives such keys from network addresses.
 * RateLimiter gives each key a bucket of tokens that refills with time and pays one token per
 * request, behind a mutex. ClientAddress picks the address a request counts against, from the
 * connection's peer or the forwarded list, and AddressKey brings it to one spelling. The caller
 * passes in the time, in seconds.
 */
#include "server/api/request_limits.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace sicbo::server {
namespace {

struct Address {
    bool v6 = false;
    std::array<unsigned char, 16> bytes{};
};

std::optional<Address> ParseAddress(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    if (text.empty() || text.size() > 45) return std::nullopt;
    std::string z(text);
    Address a;
    if (inet_pton(AF_INET, z.c_str(), a.bytes.data()) == 1) return a;
    if (inet_pton(AF_INET6, z.c_str(), a.bytes.data()) != 1) return std::nullopt;
    static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    // Brings the last four bytes to the front and zeroes the rest, so that the result equals the
    // same address parsed as plain IPv4; Trusted compares all 16 bytes.
    if (std::memcmp(a.bytes.data(), kMapped, sizeof kMapped) == 0) {
        std::memmove(a.bytes.data(), a.bytes.data() + 12, 4);
        std::fill(a.bytes.begin() + 4, a.bytes.end(), 0);
        return a;
    }
    a.v6 = true;
    return a;
}

std::string Text(const Address& a) {
    char buf[INET6_ADDRSTRLEN] = {};
    inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), buf, sizeof buf);
    return buf;
}

bool Trusted(const std::optional<Address>& a, const std::vector<Address>& proxies) {
    return a && std::any_of(proxies.begin(), proxies.end(),
                            [&](const Address& p) { return p.v6 == a->v6 && p.bytes == a->bytes; });
}

}  // namespace

RateLimiter::RateLimiter(RateLimit limit, size_t maxTracked)
    : limit_(limit), maxTracked_(std::max<size_t>(1, maxTracked)) {}

double RateLimiter::Refilled(const Bucket& b, double now) const {
    // A clock reading before b.at counts as no time passed, and Take never moves b.at back, so no
    // interval is credited twice.
    double elapsed = std::max(0.0, now - b.at);
    return std::min(static_cast<double>(limit_.burst), b.tokens + elapsed * limit_.perMinute / 60.0);
}

bool RateLimiter::Take(const std::string& key, double now, int64_t* retryAfterSeconds) {
    if (!limit_.on()) return true;
    std::lock_guard lock(mu_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxTracked_) {
            const double full = static_cast<double>(limit_.burst);
            // A bucket that would be full again says no more than a missing one, since new keys
            // start full, so these go first.
            std::erase_if(buckets_, [&](const auto& entry) { return Refilled(entry.second, now) >= full; });
            if (buckets_.size() >= maxTracked_) buckets_.clear();
        }
        it = buckets_.emplace(key, Bucket{static_cast<double>(limit_.burst), now}).first;
    }
    Bucket& b = it->second;
    b.tokens = Refilled(b, now);
    b.at = std::max(b.at, now);
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With 0.25 tokens left at 30 a minute, 0.75 * 60 / 30 = 1.5 seconds are still needed, rounded
    // up to 2.
    if (retryAfterSeconds) {
        *retryAfterSeconds =
            std::max<int64_t>(1, static_cast<int64_t>(std::ceil((1.0 - b.tokens) * 60.0 / limit_.perMinute)));
    }
    return false;
}

std::optional<std::string> AddressKey(std::string_view text) {
    auto a = ParseAddress(text);
    if (!a) return std::nullopt;
    if (!a->v6) return Text(*a);
    // Keeps the first 64 bits, so the addresses of one /64 network share a key.
    std::fill(a->bytes.begin() + 8, a->bytes.end(), 0);
    return Text(*a) + "/64";
}

std::string ClientAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
    auto own = [&] { return AddressKey(peer).value_or(peer); };
    if (trustedProxies.empty() || forwardedFor.empty()) return own();
    std::vector<Address> proxies;
    for (const auto& p : trustedProxies) {
        if (auto a = ParseAddress(p)) proxies.push_back(*a);
    }
    if (!Trusted(ParseAddress(peer), proxies)) return own();
    // Right to left: each trusted proxy names the address it was reached from.
    std::string_view list = forwardedFor;
    // With the peer and P listed as proxies, the list "X, C, P" passes over P and stops at C; X is
    // not looked at. An unreadable entry, or a list of proxies alone, falls back to the peer.
    while (!list.empty()) {
        size_t comma = list.rfind(',');
        std::string_view entry = comma == std::string_view::npos ? list : list.substr(comma + 1);
        list = comma == std::string_view::npos ? std::string_view() : list.substr(0, comma);
        auto a = ParseAddress(entry);
        if (!a) return own();
        if (!Trusted(a, proxies)) return AddressKey(entry).value_or(peer);
    }
    return own();
}

}  // namespace sicbo::server
