/*
 * Sends HTTP and HTTPS requests on the network thread and publishes their results on the main
 * thread. SendWebRequest builds the message from the shared State and hands it to an Exchange,
 * which resolves, connects, does the TLS handshake if needed, writes and reads, each step started
 * by the handler of the one before. Success, error, timeout and abort all meet in
 * Exchange::Finish, which reports one Outcome. That Outcome is posted to the main thread, where
 * State::Apply stores it before the operation completes and wakes its waiters.
 */
#include "engine/http/web_request.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <optional>

#include "common/settings.h"
#include "common/url.h"
#include "engine/http/network_thread.h"
#include "engine/main_thread.h"

namespace engine {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

constexpr size_t kMaxReplyBytes = 32 * 1024 * 1024;
std::atomic<size_t> inFlight{0};

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for the negative values a
    // plain char may hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// One context serves all https requests, so an authority added by TrustCertificateAuthority
// applies to them too.
ssl::context& TlsContext() {
    static ssl::context ctx = [] {
        ssl::context c(ssl::context::tls_client);
        c.set_default_verify_paths();
        c.set_verify_mode(ssl::verify_peer);
        return c;
    }();
    return ctx;
}

// With answered false only error has meaning; an HTTP status of 400 or more still counts as
// answered.
struct Outcome {
    bool answered = false;
    long code = 0;
    std::string error;
    std::string body;
    std::map<std::string, std::string> headers;
};

// One request's conversation with its server, on the network thread.
class Exchange : public std::enable_shared_from_this<Exchange> {
public:
    Exchange(sicbo::HttpUrl target, http::request<http::string_body> req, double timeoutSeconds,
             std::function<void(Outcome)> done)
        : target_(std::move(target)),
          req_(std::move(req)),
          timeout_(timeoutSeconds),
          done_(std::move(done)),
          resolver_(NetworkContext()),
          timer_(NetworkContext()),
          tcp_(NetworkContext()) {}

    // The posted handler owns the exchange through shared_from_this, so the object must already be
    // held by a shared_ptr, and it stays alive after the caller lets go.
    void Start() {
        net::post(NetworkContext(), [self = shared_from_this()] { self->Begin(); });
    }
    // Posted rather than run directly, because the sockets and finished_ are used on the network
    // thread. An abort that arrives after the end is ignored by Finish.
    void Abort() {
        net::post(NetworkContext(), [self = shared_from_this()] { self->Fail("aborted"); });
    }

private:
    void Begin() {
        // One timer spans the whole exchange, from name lookup to the last byte of the reply, and
        // is not restarted between steps: 1.5 seconds becomes 1500 ms in total.
        timer_.expires_after(std::chrono::milliseconds(static_cast<int64_t>(timeout_ * 1000)));
        timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (!ec) self->Fail("timed out");
        });
        resolver_.async_resolve(target_.host, target_.port,
                                [self = shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                                    if (ec)
                                        return self->Fail("cannot resolve " + self->target_.host + ": " + ec.message());
                                    self->Connect(r);
                                });
    }

    void Connect(const tcp::resolver::results_type& endpoints) {
        tcp_.async_connect(endpoints, [self = shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
            if (ec) return self->Fail("cannot connect: " + ec.message());
            if (!self->target_.tls) return self->Write(self->tcp_);
            // The connected stream moves into tls_, so from here on the socket is reached through
            // tls_, as Finish does when it closes.
            self->tls_.emplace(std::move(self->tcp_), TlsContext());
            // Sends the host name in the handshake (SNI), so that a server with several sites on
            // one address can pick the right certificate.
            SSL_set_tlsext_host_name(self->tls_->native_handle(), self->target_.host.c_str());
            // verify_peer alone checks the certificate chain; this callback also requires the
            // certificate to be issued for the host asked for.
            self->tls_->set_verify_callback(ssl::host_name_verification(self->target_.host));
            self->tls_->async_handshake(ssl::stream_base::client, [self](beast::error_code hec) {
                if (hec) return self->Fail("TLS handshake failed: " + hec.message());
                self->Write(*self->tls_);
            });
        });
    }

    // Shared by the plain and the TLS stream. The handlers keep a bare reference to the stream,
    // which stays valid because it is a member of the exchange that self keeps alive.
    template <class Stream>
    void Write(Stream& stream) {
        http::async_write(stream, req_, [self = shared_from_this(), &stream](beast::error_code ec, size_t) {
            if (ec) return self->Fail("cannot send: " + ec.message());
            // Replaces Beast's smaller default limit. A body above 32 MiB ends the read with an
            // error, so the request becomes a network error without a partial body.
            self->parser_.body_limit(kMaxReplyBytes);
            http::async_read(stream, self->buffer_, self->parser_, [self](beast::error_code rec, size_t) {
                if (rec) return self->Fail("no reply: " + rec.message());
                self->Succeed();
            });
        });
    }

    void Succeed() {
        Outcome o;
        o.answered = true;
        auto& res = parser_.get();
        o.code = static_cast<long>(res.result_int());
        o.body = std::move(res.body());
        // Names are stored in lower case for GetResponseHeader. If a header is repeated, the last
        // value replaces the earlier ones.
        for (const auto& f : res) o.headers[Lower(std::string(f.name_string()))] = std::string(f.value());
        Finish(std::move(o));
    }

    void Fail(const std::string& why) {
        Outcome o;
        o.error = why;
        Finish(std::move(o));
    }

    // Cancelling and closing make the outstanding handlers complete with errors, and some of them
    // call Fail again; finished_ turns those calls into no-ops, so done_ runs once.
    void Finish(Outcome o) {
        if (finished_) return;
        finished_ = true;
        timer_.cancel();
        resolver_.cancel();
        beast::error_code ignored;
        if (tls_) {
            beast::get_lowest_layer(*tls_).socket().close(ignored);
        } else {
            tcp_.socket().close(ignored);
        }
        done_(std::move(o));
    }

    sicbo::HttpUrl target_;
    http::request<http::string_body> req_;
    double timeout_;
    std::function<void(Outcome)> done_;
    tcp::resolver resolver_;
    net::steady_timer timer_;
    beast::tcp_stream tcp_;
    std::optional<beast::ssl_stream<beast::tcp_stream>> tls_;
    beast::flat_buffer buffer_;
    http::response_parser<http::string_body> parser_;
    bool finished_ = false;
};

const std::string& EmptyText() {
    static const std::string empty;
    return empty;
}

}  // namespace

struct WebRequest::State {
    std::string method, url, body;
    Kind kind = Kind::Text;
    std::vector<std::pair<std::string, std::string>> headers;
    double timeout = 0;
    AsyncOperation op;
    bool started = false;
    // Not an owner: the exchange lives while a handler of its own waits on the network thread,
    // and its completion holds this state. A strong pointer back would make a cycle that a
    // completion never delivered (the game ending first) leaves behind.
    std::weak_ptr<Exchange> exchange;

    // Filled on the main thread when the request completes.
    bool networkError = true;
    long code = 0;
    std::string error = "not sent";
    std::string text;
    std::vector<uint8_t> bytes;
    std::map<std::string, std::string> responseHeaders;

    // Example: a 404 reply gives networkError false, code 404 and error "HTTP 404", and its body
    // is still kept. Without an answer the code is 0 and error holds the reason.
    void Apply(Outcome o) {
        networkError = !o.answered;
        code = o.code;
        error = o.answered ? (o.code >= 400 ? "HTTP " + std::to_string(o.code) : "") : o.error;
        responseHeaders = std::move(o.headers);
        if (kind == Kind::Text) {
            text = std::move(o.body);
        } else {
            bytes.assign(o.body.begin(), o.body.end());
        }
    }
};

// Completing the operation at once keeps a waiter from hanging; the defaults of State then report
// a network error, "not sent".
WebRequest::WebRequest() : state_(std::make_shared<State>()) { state_->op.Complete(); }

WebRequest::WebRequest(std::string method, std::string url, std::string body, Kind kind)
    : state_(std::make_shared<State>()) {
    state_->method = std::move(method);
    state_->url = std::move(url);
    state_->body = std::move(body);
    state_->kind = kind;
}

WebRequest WebRequest::Get(std::string url) { return WebRequest("GET", std::move(url), "", Kind::Text); }
WebRequest WebRequest::Post(std::string url, std::string body) {
    return WebRequest("POST", std::move(url), std::move(body), Kind::Text);
}
WebRequest WebRequest::Patch(std::string url, std::string body) {
    return WebRequest("PATCH", std::move(url), std::move(body), Kind::Text);
}
WebRequest WebRequest::GetPicture(std::string url) { return WebRequest("GET", std::move(url), "", Kind::Picture); }
WebRequest WebRequest::GetAudioMpeg(std::string url) { return WebRequest("GET", std::move(url), "", Kind::AudioMpeg); }

// Headers are copied into the message when it is sent, so one added later has no effect on the
// request.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    state_->headers.emplace_back(name, value);
}

void WebRequest::SetTimeout(double seconds) { state_->timeout = seconds; }

const AsyncOperation& WebRequest::SendWebRequest() {
    auto state = state_;
    if (state->started || state->op.isDone()) return state->op;
    state->started = true;
    // Called on the network thread by Exchange, or on the caller's thread for a bad URL. The
    // result fields are written in the posted part alone, on the main thread, and so need no lock.
    // Holding state lets the request complete even if every handle is gone.
    auto done = [state](Outcome o) {
        MainThread::Post([state, o = std::move(o)]() mutable {
            state->exchange.reset();
            // Results and the counter are updated before Complete, so code resumed by it sees the
            // final values.
            state->Apply(std::move(o));
            --inFlight;
            state->op.Complete();
        });
    };
    ++inFlight;
    auto target = sicbo::ParseHttpUrl(state->url);
    if (!target) {
        Outcome o;
        o.error = "not an http(s) URL: " + state->url;
        done(std::move(o));
        return state->op;
    }
    http::request<http::string_body> req;
    req.method_string(state->method);
    req.target(target->target);
    req.version(11);
    req.set(http::field::host, target->HostHeader());
    req.set(http::field::user_agent, "sicbo");
    req.set(http::field::connection, "close");
    // set replaces a field of the same name, so a caller's header overrides the defaults above,
    // and the later of two equal names wins.
    for (const auto& [name, value] : state->headers) req.set(name, value);
    if (state->kind == Kind::Picture && req.find(http::field::accept) == req.end())
        req.set(http::field::accept, "image/*");
    if (state->kind == Kind::AudioMpeg && req.find(http::field::accept) == req.end())
        req.set(http::field::accept, "audio/mpeg");
    if (state->method != "GET") {
        req.body() = state->body;
        // Derives Content-Length from the body just assigned, so it has to follow that assignment.
        req.prepare_payload();
    }
    double timeout =
        state->timeout > 0 ? state->timeout : sicbo::Settings::Global().GetDouble("client.httpTimeoutSeconds", 30.0);
    // Covers a setting of zero or less, which would otherwise expire the timer at once.
    if (timeout <= 0) timeout = 30.0;
    auto exchange = std::make_shared<Exchange>(std::move(*target), std::move(req), timeout, done);
    state->exchange = exchange;
    exchange->Start();
    return state->op;
}

void WebRequest::Abort() {
    // The weak pointer is empty before sending and after completion, so Abort does nothing then.
    if (auto exchange = state_->exchange.lock()) exchange->Abort();
}

bool WebRequest::isDone() const { return state_->op.isDone(); }
void WebRequest::OnCompleted(std::function<void()> fn) const { state_->op.OnCompleted(std::move(fn)); }
const std::string& WebRequest::url() const { return state_->url; }
const std::string& WebRequest::method() const { return state_->method; }
WebRequest::Kind WebRequest::kind() const { return state_->kind; }
// False while the request is pending, although the stored flag starts as true; wait for completion
// before relying on it.
bool WebRequest::isNetworkError() const { return state_->op.isDone() && state_->networkError; }
bool WebRequest::isHttpError() const { return state_->op.isDone() && !state_->networkError && state_->code >= 400; }
long WebRequest::responseCode() const { return state_->op.isDone() ? state_->code : 0; }
std::string WebRequest::error() const { return state_->op.isDone() ? state_->error : std::string(); }
const std::string& WebRequest::text() const { return state_->op.isDone() ? state_->text : EmptyText(); }
// Filled for picture and audio requests; a text request leaves it empty, just as those leave
// text() empty.
const std::vector<uint8_t>& WebRequest::data() const { return state_->bytes; }
std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = state_->responseHeaders.find(Lower(name));
    return it == state_->responseHeaders.end() ? std::string() : it->second;
}

bool TrustCertificateAuthority(const std::string& pem) {
    beast::error_code ec;
    TlsContext().add_certificate_authority(net::buffer(pem), ec);
    return !ec;
}

size_t WebRequestsInFlight() { return inFlight.load(); }

}  // namespace engine
