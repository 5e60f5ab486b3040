/*
 * Picks one of the assets compiled into the binary by exact name and wraps it in a 200 answer
 * whose headers limit what the browser may do with it.
 */
#include "server/api/console.h"

#include "server/api/console_assets.h"

namespace sicbo::server {

std::optional<HttpResponse> ConsoleFile(const std::string& name) {
    const char* body = nullptr;
    const char* type = nullptr;
    if (name.empty() || name == "index.html") {
        body = console_assets::kIndexHtml;
        type = "text/html; charset=utf-8";
    } else if (name == "console.js") {
        body = console_assets::kConsoleJs;
        type = "text/javascript; charset=utf-8";
    } else if (name == "console.css") {
        body = console_assets::kConsoleCss;
        type = "text/css; charset=utf-8";
    } else {
        return std::nullopt;
    }
    // Since the policy starts from 'none' and grants little beyond 'self', inline scripts and
    // styles are blocked too; a new kind of resource, such as a font, needs its own directive here
    // before the page can use it.
    HttpResponse r{200, body, type};
    // Only the console's own files run; nothing a player wrote can load or run anything.
    r.headers = {{"Content-Security-Policy",
                  "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self'; "
                  "form-action 'none'; base-uri 'none'; frame-ancestors 'none'"},
                 {"X-Content-Type-Options", "nosniff"},
                 {"Referrer-Policy", "no-referrer"},
                 {"Cache-Control", "no-store"}};
    return r;
}

}  // namespace sicbo::server
