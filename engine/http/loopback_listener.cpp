/*
 * Waits on a loopback port for one matching HTTP GET and passes its decoded query fields to a
 * callback on the main thread. The constructor opens the port on the caller's thread, then posts
 * the accept loop and the deadline to the network thread, where Serve reads a request and Reply
 * judges and answers it. The good redirect and the deadline both end in Finish, which lets only
 * the first of them through. State can outlive the listener because pending handlers hold shared
 * pointers to it, so the destructor marks it cancelled and lets those handlers run out.
 */
#include "engine/http/loopback_listener.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <atomic>
#include <chrono>

#include "engine/http/network_thread.h"
#include "engine/main_thread.h"

namespace engine {
namespace asio = boost::asio;
using asio::ip::tcp;

namespace {

constexpr size_t kMaxRequestBytes = 8192;
constexpr auto kConnectionSeconds = std::chrono::seconds(10);

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX and '+' decoded; false on a malformed escape.
bool Decode(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '+') {
            *out += ' ';
        } else if (in[i] == '%') {
            // An escape needs two characters after the percent sign: "%4" has size 2, so 0 + 2 >=
            // 2 rejects it, while "%41" gives 4 * 16 + 1 = 65, the letter A.
            if (i + 2 >= in.size() || HexDigit(in[i + 1]) < 0 || HexDigit(in[i + 2]) < 0) return false;
            *out += static_cast<char>(HexDigit(in[i + 1]) * 16 + HexDigit(in[i + 2]));
            i += 2;
        } else {
            *out += in[i];
        }
    }
    return true;
}

// The fields of a query; false on a malformed escape or a key given twice.
bool ReadQuery(const std::string& query, LoopbackListener::Fields* fields) {
    size_t at = 0;
    while (at < query.size()) {
        size_t amp = query.find('&', at);
        if (amp == std::string::npos) amp = query.size();
        const std::string part = query.substr(at, amp - at);
        at = amp + 1;
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        std::string key, value;
        // Without '=' the first substr takes the whole part, so "code" alone becomes a key with an
        // empty value.
        if (!Decode(part.substr(0, eq), &key) || !Decode(eq == std::string::npos ? "" : part.substr(eq + 1), &value)) {
            return false;
        }
        // Keys are compared after decoding, so "state" and "st%61te" count as the same key. Fields
        // read before a failure stay in the map, and Reply then ignores them.
        if (!fields->emplace(std::move(key), std::move(value)).second) return false;
    }
    return true;
}

std::string Answer(int status, const std::string& text) {
    const std::string body =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Sic Bo</title></head><body><p>" + text +
        "</p></body></html>\n";
    return "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Bad Request") +
           "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: close\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

struct LoopbackListener::State : std::enable_shared_from_this<LoopbackListener::State> {
    State(std::string p, std::string s, OnRedirect cb)
        : path(std::move(p)),
          state(std::move(s)),
          onRedirect(std::move(cb)),
          acceptor(NetworkContext()),
          deadline(NetworkContext()) {}

    std::string path, state, uri;
    OnRedirect onRedirect;
    tcp::acceptor acceptor;
    asio::steady_timer deadline;
    std::atomic<bool> cancelled{false};
    bool finished = false;  // network thread only

    void Accept() {
        auto self = shared_from_this();
        acceptor.async_accept([self](const boost::system::error_code& ec, tcp::socket socket) {
            // Closing the acceptor completes the pending accept with an error; returning without a
            // new accept drops the handler's hold on State.
            if (ec || self->finished) return;
            self->Serve(std::make_shared<tcp::socket>(std::move(socket)));
            self->Accept();
        });
    }

    void Serve(std::shared_ptr<tcp::socket> socket) {
        auto self = shared_from_this();
        auto buffer = std::make_shared<asio::streambuf>(kMaxRequestBytes);
        auto timer = std::make_shared<asio::steady_timer>(NetworkContext(), kConnectionSeconds);
        // Cancelling the timer also runs this handler, but with an error, so only a real expiry
        // closes the socket. That close makes the pending read fail, which ends the connection.
        timer->async_wait([socket](const boost::system::error_code& ec) {
            if (!ec) socket->close();
        });
        asio::async_read_until(
            *socket, *buffer, "\r\n\r\n", [self, socket, buffer, timer](const boost::system::error_code& ec, size_t) {
                timer->cancel();
                if (ec) return;  // too large, closed or silent: dropped
                std::string head(asio::buffers_begin(buffer->data()), asio::buffers_end(buffer->data()));
                self->Reply(socket, head.substr(0, head.find("\r\n")));
            });
    }

    void Reply(const std::shared_ptr<tcp::socket>& socket, const std::string& requestLine) {
        Fields fields;
        bool good = false;
        // "GET /path?query HTTP/1.1"
        const size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
        // For "GET /cb?code=a&state=s HTTP/1.1" sp1 is 3 and sp2 is 22, so the target is the 18
        // characters from index 4. A line with a single space has sp1 equal to sp2 and is refused.
        if (!finished && sp1 != std::string::npos && sp2 > sp1 && requestLine.substr(0, sp1) == "GET") {
            const std::string target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
            const size_t q = target.find('?');
            // A target without '?' must stop before ReadQuery, because q + 1 would wrap to 0 and
            // the whole target would be read as a query.
            if (target.substr(0, q) == path && q != std::string::npos && ReadQuery(target.substr(q + 1), &fields)) {
                auto it = fields.find("state");
                good = it != fields.end() && it->second == state && (fields.count("code") || fields.count("error"));
            }
        }
        auto text = std::make_shared<std::string>(
            good ? Answer(200, "You are signed in. You can close this page and return to the game.")
                 : Answer(400, "This page does not belong to a sign-in of the game."));
        // asio::buffer does not own its bytes, so the handler keeps text and socket alive until
        // the write ends.
        asio::async_write(*socket, asio::buffer(*text), [socket, text](const boost::system::error_code&, size_t) {
            boost::system::error_code ignored;
            socket->shutdown(tcp::socket::shutdown_both, ignored);
            socket->close(ignored);
        });
        // Finish closes the acceptor, not this socket, so the answer still being written is not
        // cut off.
        if (good) Finish(std::move(fields));
    }

    void Finish(Fields fields) {
        if (finished) return;
        finished = true;
        boost::system::error_code ignored;
        acceptor.close(ignored);
        deadline.cancel();
        auto self = shared_from_this();
        MainThread::Post([self, fields = std::move(fields)] {
            if (!self->cancelled && self->onRedirect) self->onRedirect(fields);
        });
    }
};

LoopbackListener::LoopbackListener(std::string path, std::string state, double timeoutSeconds, OnRedirect onRedirect)
    : state_(std::make_shared<State>(std::move(path), std::move(state), std::move(onRedirect))) {
    boost::system::error_code ec;
    auto& a = state_->acceptor;
    a.open(tcp::v4(), ec);
    if (!ec) a.bind(tcp::endpoint(asio::ip::address_v4::loopback(), 0), ec);
    if (!ec) a.listen(4, ec);
    // On failure uri stays empty, so listening() is false, and nothing is posted: neither the
    // accept loop nor the deadline starts.
    if (ec) {
        a.close(ec);
        return;
    }
    state_->uri = "http://127.0.0.1:" + std::to_string(a.local_endpoint().port()) + state_->path;
    auto s = state_;
    state_->deadline.expires_after(std::chrono::milliseconds(static_cast<int64_t>(timeoutSeconds * 1000)));
    // Until this post no network handler knows State, so the constructor may use the acceptor and
    // the timer directly; afterwards they are used on the network thread.
    asio::post(NetworkContext(), [s] {
        s->Accept();
        s->deadline.async_wait([s](const boost::system::error_code& ec) {
            if (!ec) s->Finish({});
        });
    });
}

LoopbackListener::~LoopbackListener() {
    // Set before the cleanup is posted, so a callback already queued for the main thread still
    // sees it and skips onRedirect.
    state_->cancelled = true;
    auto s = state_;
    asio::post(NetworkContext(), [s] {
        s->finished = true;
        boost::system::error_code ignored;
        s->acceptor.close(ignored);
        s->deadline.cancel();
    });
}

const std::string& LoopbackListener::redirectUri() const { return state_->uri; }
bool LoopbackListener::listening() const { return !state_->uri.empty(); }

}  // namespace engine
