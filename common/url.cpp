/*
 * Splits an http or https URL into host, port, TLS flag and request target, and builds the Host
 * header from those parts. ParseHttpUrl cuts off the scheme, then the target, then takes the
 * authority apart, and gives nullopt at the first piece it cannot accept. It stores IPv6 hosts
 * without brackets and always fills in the port; HostHeader relies on both.
 */
#include "common/url.h"

#include <algorithm>

namespace sicbo {

std::string HttpUrl::HostHeader() const {
    // Only the scheme's own default is left out: port 80 with tls is still written. Host "::1"
    // with port 8080 gives "[::1]:8080".
    const bool defaultPort = port == (tls ? "443" : "80");
    const bool v6 = host.find(':') != std::string::npos;
    const std::string name = v6 ? "[" + host + "]" : host;
    return defaultPort ? name : name + ":" + port;
}

std::optional<HttpUrl> ParseHttpUrl(std::string_view url) {
    // A space or line break would split the request line or header that the parts end up in.
    // Taking unsigned char lets bytes from 0x80 up pass.
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; })) return std::nullopt;
    HttpUrl u;
    std::string_view rest;
    if (url.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else if (url.substr(0, 8) == "https://") {
        u.tls = true;
        rest = url.substr(8);
    } else {
        return std::nullopt;
    }
    const auto end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    std::string target = end == std::string_view::npos ? "/" : std::string(rest.substr(end));
    if (auto hash = target.find('#'); hash != std::string::npos) target.resize(hash);  // never sent
    // "?q=1" becomes "/?q=1", and a lone "#top", empty after the cut above, becomes "/".
    if (target.empty() || target[0] != '/') target.insert(0, "/");
    u.target = std::move(target);
    if (authority.find('@') != std::string_view::npos) return std::nullopt;

    const bool bracketed = !authority.empty() && authority[0] == '[';
    std::string_view host = authority, port;
    if (bracketed) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(1, close - 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return std::nullopt;
            port = after.substr(1);
            if (port.empty()) return std::nullopt;
        }
    } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        // An IPv6 address without brackets is refused here: "::1" splits at its last colon and
        // leaves ":" as the host.
        if (port.empty() || host.find(':') != std::string_view::npos) return std::nullopt;
    }
    if (host.empty()) return std::nullopt;
    if (port.empty()) {
        u.port = u.tls ? "443" : "80";
    } else {
        // At most five digits reach stoi, so it cannot overflow.
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        const int number = std::stoi(std::string(port));
        if (number < 1 || number > 65535) return std::nullopt;
        // Writing the number back drops leading zeros: "00080" becomes "80", which HostHeader's
        // text comparison then recognises as the default.
        u.port = std::to_string(number);
    }
    u.host = std::string(host);
    return u;
}

}  // namespace sicbo
