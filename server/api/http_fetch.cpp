/*
 * Sends HTTP requests and waits for their answers on the calling thread, either as one-shot calls
 * over plain TCP or TLS, or over a plain connection kept between calls. Both ways build the
 * request with MakeRequest and pass it to Exchange, which writes it and reads one whole answer
 * from the stream it is given. On failure ok stays false and error says why, while an answer with
 * a status such as 404 still counts as ok. The kept connection uses no lock, so calls on one
 * object must not overlap.
 */
#include "server/api/http_fetch.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <cctype>
#include <optional>

#include "common/url.h"

namespace sicbo::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// The caller's headers are set after Host and User-Agent, so one with the same name replaces the
// default. The body goes in before prepare_payload, which derives Content-Length from it; a GET
// without a body skips that step.
http::request<http::string_body> MakeRequest(const std::string& method, const std::string& host,
                                             const std::string& target, const std::string& body,
                                             const HeaderList& headers) {
    http::request<http::string_body> req;
    req.method_string(method);
    req.target(target);
    req.version(11);
    req.set(http::field::host, host);
    req.set(http::field::user_agent, "sicbo-server");
    for (const auto& [name, value] : headers) req.set(name, value);
    req.body() = body;
    if (!body.empty() || method == "POST" || method == "PATCH" || method == "PUT") req.prepare_payload();
    return req;
}

template <class Stream>
FetchResult Exchange(Stream& stream, http::request<http::string_body>& req) {
    FetchResult out;
    beast::error_code ec;
    http::write(stream, req, ec);
    if (ec) {
        out.error = "write: " + ec.message();
        return out;
    }
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // An answer body above 64 MiB (67,108,864 bytes) ends as a read error instead of growing in
    // memory without bound.
    parser.body_limit(64 * 1024 * 1024);
    http::read(stream, buffer, parser, ec);
    if (ec) {
        out.error = "read: " + ec.message();
        return out;
    }
    out.ok = true;
    out.status = static_cast<int>(parser.get().result_int());
    out.body = std::move(parser.get().body());
    for (const auto& field : parser.get()) {
        std::string name(field.name_string());
        // The cast matters because tolower is undefined for most negative values, which a plain
        // char can hold.
        for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        out.headers[name] = std::string(field.value());
    }
    return out;
}

}  // namespace

FetchResult Fetch(const std::string& method, const std::string& url, const std::string& body, const HeaderList& headers,
                  int timeoutMs) {
    FetchResult out;
    auto u = ParseHttpUrl(url);
    if (!u) {
        out.error = "not an http(s) URL";
        return out;
    }
    try {
        net::io_context ioc;
        tcp::resolver resolver(ioc);
        beast::error_code ec;
        auto endpoints = resolver.resolve(u->host, u->port, ec);
        if (ec) {
            out.error = "resolve: " + ec.message();
            return out;
        }
        auto req = MakeRequest(method, u->HostHeader(), u->target, body, headers);
        // Set after the caller's headers, so it overrides a Connection field among them: the
        // stream is dropped after this one exchange.
        req.set(http::field::connection, "close");
        auto deadline = std::chrono::milliseconds(timeoutMs);
        if (!u->tls) {
            beast::tcp_stream stream(ioc);
            stream.expires_after(deadline);
            stream.connect(endpoints, ec);
            if (ec) {
                out.error = "connect: " + ec.message();
                return out;
            }
            return Exchange(stream, req);
        }
        ssl::context ctx(ssl::context::tls_client);
        ctx.set_default_verify_paths();
        ctx.set_verify_mode(ssl::verify_peer);
        beast::ssl_stream<beast::tcp_stream> stream(ioc, ctx);
        // Names the host in the handshake, so that a server with several sites on one address can
        // choose the matching certificate.
        SSL_set_tlsext_host_name(stream.native_handle(), u->host.c_str());
        // verify_peer alone accepts a valid chain for any host; this callback also ties the
        // certificate to the host in the URL.
        stream.set_verify_callback(ssl::host_name_verification(u->host));
        beast::get_lowest_layer(stream).expires_after(deadline);
        beast::get_lowest_layer(stream).connect(endpoints, ec);
        if (!ec) stream.handshake(ssl::stream_base::client, ec);
        if (ec) {
            out.error = "connect: " + ec.message();
            return out;
        }
        return Exchange(stream, req);
    } catch (const std::exception& e) {
        out.error = e.what();
        return out;
    }
}

struct HttpConnection::Impl {
    std::string host, port;
    int timeoutMs;
    net::io_context ioc;
    // Empty means not connected, and Send then connects first. Connect empties it again on
    // failure, so a dead stream is not taken for a live one.
    std::optional<beast::tcp_stream> stream;

    bool Connect(std::string* error) {
        stream.emplace(ioc);
        tcp::resolver resolver(ioc);
        beast::error_code ec;
        auto endpoints = resolver.resolve(host, port, ec);
        if (!ec) {
            stream->expires_after(std::chrono::milliseconds(timeoutMs));
            stream->connect(endpoints, ec);
        }
        if (ec) {
            *error = "connect: " + ec.message();
            stream.reset();
            return false;
        }
        return true;
    }
};

HttpConnection::HttpConnection(std::string host, uint16_t port, int timeoutMs) : impl_(std::make_unique<Impl>()) {
    impl_->host = std::move(host);
    impl_->port = std::to_string(port);
    impl_->timeoutMs = timeoutMs;
}

// Defaulted here, where Impl is complete, because unique_ptr needs the full type to delete it.
HttpConnection::~HttpConnection() = default;

FetchResult HttpConnection::Send(const std::string& method, const std::string& target, const std::string& body,
                                 const HeaderList& headers) {
    auto req = MakeRequest(method, impl_->host, target, body, headers);
    // When a kept stream fails, the first pass empties it and the second connects anew and returns
    // whatever comes of that. With no stream at the start, the first pass is already final.
    for (int attempt = 0; attempt < 2; ++attempt) {
        FetchResult out;
        bool fresh = !impl_->stream;
        if (fresh && !impl_->Connect(&out.error)) return out;
        impl_->stream->expires_after(std::chrono::milliseconds(impl_->timeoutMs));
        out = Exchange(*impl_->stream, req);
        if (out.ok) {
            return out;
        }
        impl_->stream.reset();
        // A kept connection the server had already closed: try once on a new one.
        if (fresh) return out;
    }
    return FetchResult{false, 0, "", "connection lost"};
}

}  // namespace sicbo::server
