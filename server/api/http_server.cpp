/*
 * Accepts TCP connections and answers the HTTP requests on them through one handler function. Each
 * accepted socket gets a Session that loops through reading a request, producing the answer and
 * writing it, until an error, a timeout or a request without keep-alive ends it. Requests picked
 * by options.blocking are answered on a separate pool and the result is posted back to the
 * session's strand, so the stream is used by one thread at a time. Sessions refer to the handler,
 * options and pool held in HttpServer::Impl, so Stop winds these down in a fixed order.
 */
#include "server/api/http_server.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <optional>
#include <future>
#include <thread>
#include <vector>

namespace sicbo::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Puts a backslash before quotes and backslashes, so that they cannot end the JSON string early:
// bad "x" becomes bad \"x\".
std::string ErrorBody(const std::string& message) {
    std::string escaped;
    for (char c : message) {
        if (c == '"' || c == '\\') escaped.push_back('\\');
        escaped.push_back(c);
    }
    return "{\"message\":\"" + escaped + "\",\"success\":false}";
}

// Kept alive by the shared_ptr in whichever operation is pending; once a handler returns without
// starting another, the session and its socket are destroyed.
class Session : public std::enable_shared_from_this<Session> {
public:
    Session(tcp::socket socket, const HttpHandler& handler, const HttpServerOptions& options,
            net::thread_pool& blockingPool)
        : stream_(std::move(socket)), handler_(handler), options_(options), blockingPool_(blockingPool) {}

    // Separate from the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    void Start() {
        beast::error_code ec;
        auto remote = stream_.socket().remote_endpoint(ec);
        if (!ec) peer_ = remote.address().to_string();
        Read();
    }

private:
    void Read() {
        // A parser serves one message, so each request gets a new one. buffer_ stays, since it may
        // already hold the start of the next request.
        parser_.emplace();
        parser_->body_limit(options_.maxBodyBytes);
        parser_->header_limit(16 * 1024);
        stream_.expires_after(std::chrono::seconds(options_.idleSeconds));
        http::async_read(stream_, buffer_, *parser_, beast::bind_front_handler(&Session::OnRead, shared_from_this()));
    }

    void OnRead(beast::error_code ec, size_t) {
        if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == net::error::operation_aborted) {
            return Close();
        }
        // The rest of the body may still be unread, so the start of a next request could not be
        // found; the connection is closed after this answer.
        if (ec == http::error::body_limit) {
            return Send(
                Make(413,
                     ErrorBody("request body too large (limit " + std::to_string(options_.maxBodyBytes) + " bytes)"),
                     "application/json", 11),
                true);
        }
        if (ec) {
            // Compares the category, not the code, so the HTTP parse errors not handled above all
            // get a 400, a header over the 16 KiB limit included. Socket errors belong to other
            // categories and close without an answer.
            if (ec.category() == http::make_error_code(http::error::bad_target).category()) {
                return Send(Make(400, ErrorBody("malformed HTTP request"), "application/json", 11), true);
            }
            return Close();
        }
        auto& req = parser_->get();
        auto in = std::make_shared<HttpRequest>();
        in->method = std::string(req.method_string());
        in->target = std::string(req.target());
        in->body = std::move(req.body());
        in->peer = peer_;
        for (const auto& field : req) {
            std::string name(field.name_string());
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
            // A field sent more than once reads as one list, as HTTP combines them.
            auto [it, fresh] = in->headers.try_emplace(std::move(name), field.value());
            if (!fresh) (it->second += ", ").append(field.value().data(), field.value().size());
        }
        bool close = !req.keep_alive();
        unsigned version = req.version();
        // The predicate runs on the I/O thread, so it has to decide quickly. The request is held
        // by a shared_ptr because it must outlive this call while the pool works on it.
        if (options_.blocking && options_.blocking(*in)) {
            net::post(blockingPool_, [self = shared_from_this(), in, close, version] {
                auto out = self->Answer(*in);
                // Back to the strand before Send: the stream must not be used from the pool's
                // thread.
                net::post(self->stream_.get_executor(), [self, out = std::move(out), close, version]() mutable {
                    self->Send(Make(std::move(out), version), close);
                });
            });
            return;
        }
        Send(Make(Answer(*in), version), close);
    }

    // Turns an exception into a plain 500: its text goes to the log, not to the client, and it
    // does not escape into the thread's run loop.
    HttpResponse Answer(const HttpRequest& in) {
        try {
            return handler_(in);
        } catch (const std::exception& e) {
            std::cerr << "api: request failed: " << e.what() << "\n";
            return HttpResponse{500, ErrorBody("internal error"), "application/json"};
        }
    }

    static std::shared_ptr<http::response<http::string_body>> Make(int status, std::string body,
                                                                   const std::string& contentType, unsigned version) {
        return Make(HttpResponse{status, std::move(body), contentType}, version);
    }
    static std::shared_ptr<http::response<http::string_body>> Make(HttpResponse out, unsigned version) {
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(out.status), version);
        res->set(http::field::server, "sicbo-server");
        res->set(http::field::content_type, out.contentType);
        // Set after the defaults, so a handler's own field of the same name wins.
        for (const auto& [name, value] : out.headers) res->set(name, value);
        res->body() = std::move(out.body);
        res->prepare_payload();
        return res;
    }

    void Send(std::shared_ptr<http::response<http::string_body>> res, bool close) {
        res->keep_alive(!close);
        // async_write only refers to the response, so the member has to hold it until the write is
        // done.
        res_ = std::move(res);
        http::async_write(stream_, *res_, [self = shared_from_this(), close](beast::error_code ec, size_t) {
            if (ec || close) return self->Close();
            self->Read();
        });
    }

    void Close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }

    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::shared_ptr<http::response<http::string_body>> res_;
    const HttpHandler& handler_;
    const HttpServerOptions& options_;
    net::thread_pool& blockingPool_;
    std::string peer_;
};

}  // namespace

struct HttpServer::Impl {
    HttpServerOptions options;
    HttpHandler handler;
    std::unique_ptr<net::thread_pool> blockingPool;
    net::io_context ioc;
    // The acceptor's handlers run on this strand, and so does its closing in Stop(): an
    // acceptor is not safe to close from one thread while another starts its next accept.
    net::strand<net::io_context::executor_type> acceptStrand = net::make_strand(ioc);
    tcp::acceptor acceptor{acceptStrand};
    std::vector<std::thread> threads;
    uint16_t port = 0;

    void Accept() {
        // Each connection gets a strand of its own: its handlers run one at a time, while
        // different connections run in parallel.
        acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
            // Aborted means the acceptor was closed, which ends the loop; after other errors the
            // next accept is still started.
            if (ec == net::error::operation_aborted) return;
            if (!ec) std::make_shared<Session>(std::move(socket), handler, options, *blockingPool)->Start();
            Accept();
        });
    }
};

HttpServer::HttpServer(HttpServerOptions options, HttpHandler handler) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->handler = std::move(handler);
}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start(std::string* error) {
    beast::error_code ec;
    auto address = net::ip::make_address(impl_->options.address, ec);
    if (ec) {
        if (error) *error = "bad address '" + impl_->options.address + "': " + ec.message();
        return false;
    }
    tcp::endpoint endpoint(address, impl_->options.port);
    auto& acc = impl_->acceptor;
    acc.open(endpoint.protocol(), ec);
    if (!ec) acc.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind(endpoint, ec);
    if (!ec) acc.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error)
            *error = "cannot listen on " + impl_->options.address + ":" + std::to_string(impl_->options.port) + ": " +
                     ec.message();
        return false;
    }
    impl_->port = acc.local_endpoint().port();
    impl_->blockingPool = std::make_unique<net::thread_pool>(std::max(1, impl_->options.blockingThreads));
    // Needs the pool, which it hands to new sessions, and comes before the threads: run() returns
    // at once when the context has no work, and the pending accept is that work.
    impl_->Accept();
    int n = impl_->options.threads;
    if (n <= 0) n = std::max(4, static_cast<int>(std::thread::hardware_concurrency()));
    for (int i = 0; i < n; ++i) impl_->threads.emplace_back([this] { impl_->ioc.run(); });
    return true;
}

uint16_t HttpServer::port() const { return impl_->port; }

void WaitForTerminationSignal() {
    net::io_context ioc;
    net::signal_set signals(ioc, SIGINT, SIGTERM);
    // This wait is the context's sole work, so run() returns after the first signal.
    signals.async_wait([](const beast::error_code&, int) {});
    ioc.run();
}

void HttpServer::Stop() {
    if (!impl_) return;
    beast::error_code ignored;
    // Without threads nobody would run a closing posted to the strand, and the wait below would
    // never end.
    if (impl_->threads.empty() || impl_->ioc.get_executor().running_in_this_thread()) {
        impl_->acceptor.close(ignored);
    } else {
        std::promise<void> closed;
        net::post(impl_->acceptStrand, [&] {
            impl_->acceptor.close(ignored);
            closed.set_value();
        });
        closed.get_future().wait();
    }
    // Lets blocking requests finish while the I/O threads still run; stop() then ends run() even
    // with idle connections open.
    if (impl_->blockingPool) impl_->blockingPool->join();
    impl_->ioc.stop();
    for (auto& t : impl_->threads) {
        if (t.joinable()) t.join();
    }
    impl_->threads.clear();
    // The pool goes while the sockets' context is still there: a handler left in it holds a
    // session, whose socket must close before the context that owns it is destroyed.
    impl_->blockingPool.reset();
}

}  // namespace sicbo::server
