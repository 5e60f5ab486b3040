#pragma once
// The one reading of an http(s) address, for the game's web requests and the services' own
// outgoing calls. Refused: other schemes, credentials in the address ("user@host"), an empty
// host, a port that is not a number from 1 to 65535, and spaces or control characters
// anywhere (they would end up in the request line or the Host header).
#include <optional>
#include <string>
#include <string_view>

namespace sicbo {

struct HttpUrl {
    bool tls = false;    // https
    std::string host;    // without the brackets of an IPv6 literal
    std::string port;    // "80" or "443" when the address names none
    std::string target;  // path and query, always starting with "/"

    // The Host header: the port only when it is not the scheme's own.
    std::string HostHeader() const;
};

std::optional<HttpUrl> ParseHttpUrl(std::string_view url);

}  // namespace sicbo
