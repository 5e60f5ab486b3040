/*
 * Runs one URL parser over a table of addresses, which it either splits into the parts needed to
 * connect and send a request, or refuses as a whole.
 */
#include "common/url.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(HttpUrl, AddressesAreSplitOrRefused) {
    struct Case {
        const char* url;
        bool ok;
        // The defaults let a refused case name only its URL and false; the loop moves on before it
        // would compare the other fields.
        bool tls = false;
        const char* host = "";
        const char* port = "";
        const char* target = "";
        const char* hostHeader = "";
    };
    // A missing port becomes 80 or 443 by scheme, and the host header names a port only when it is
    // not that default: 8080 stays, an explicit 80 goes. IPv6 brackets are taken off the host but
    // kept in the header. Port 0000080 is refused although its value is 80. Spaces and line breaks
    // are refused because the target goes into a request line, which they would split.
    const std::vector<Case> cases = {
        {"http://127.0.0.1:8080/api/x?y=1", true, false, "127.0.0.1", "8080", "/api/x?y=1", "127.0.0.1:8080"},
        {"https://example.test", true, true, "example.test", "443", "/", "example.test"},
        {"http://host?q=1", true, false, "host", "80", "/?q=1", "host"},  // a query straight after the host
        {"http://host#frag", true, false, "host", "80", "/", "host"},
        {"http://host/p#frag", true, false, "host", "80", "/p", "host"},
        {"http://[::1]:5566/ws", true, false, "::1", "5566", "/ws", "[::1]:5566"},
        {"https://[::1]/", true, true, "::1", "443", "/", "[::1]"},
        {"http://host:80/", true, false, "host", "80", "/", "host"},
        {"http://user:pw@host/", false},  // credentials never travel in an address
        {"http://@host/", false},
        {"ftp://host/", false},
        {"HTTP//host", false},
        {"http://", false},
        {"http://:80/", false},
        {"http://host:/", false},
        {"http://host:0/", false},
        {"http://host:65536/", false},
        {"http://host:12a/", false},
        {"http://host:0000080/", false},
        {"http://[::1/", false},
        {"http://[::1]x/", false},
        {"http://a:b:c/", false},
        {"http://host/a b", false},
        {"http://host/\r\nX-Evil: 1", false},
    };
    for (const auto& c : cases) {
        auto u = sicbo::ParseHttpUrl(c.url);
        ASSERT_EQ(u.has_value(), c.ok) << c.url;
        if (!u) continue;
        EXPECT_EQ(u->tls, c.tls) << c.url;
        EXPECT_EQ(u->host, c.host) << c.url;
        EXPECT_EQ(u->port, c.port) << c.url;
        EXPECT_EQ(u->target, c.target) << c.url;
        EXPECT_EQ(u->HostHeader(), c.hostHeader) << c.url;
    }
}

}  // namespace
