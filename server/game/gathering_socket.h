#pragma once
// The byte stream under a connection's WebSocket layer (Asio inside: included by
// game_server.cpp only).
//
// Beast writes every message with a write of its own and waits for it, so messages queued
// for one connection would each cost a send system call and a trip through the event loop.
// The server frames its text messages itself into this layer (AppendTextFrame), and they go
// in one send at the end of the event loop's turn; what the WebSocket layer writes goes at
// once when no send is under way, or with the next send.
//
// Why this cannot mix up the stream: every byte the WebSocket layer writes passes through
// async_write_some here, messages and its own control frames (pong, close) alike, and Beast
// issues those writes one at a time under its own write lock. The bytes are appended in that
// order and sent in that order, so frames are never interleaved or reordered; only the
// moment they reach the kernel can move later, to the end of the send before them.
//
// Pushing back: a write completes at once while fewer than kHighWater bytes wait; past that it
// completes when everything waiting has been sent, so a peer that does not read holds the
// WebSocket layer up exactly as a plain socket would. The closing handshake's teardown waits
// until everything written before it has been sent.
#include <boost/asio/bind_executor.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/core/buffers_range.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sicbo::server::game {

// Registers an open socket with the event loop that runs `to` instead of its own: the same
// connection, nothing of it pending (no operation under way may be left on the old loop).
// False, with the socket closed, when that fails.
template <class Socket>
bool RehomeSocket(Socket& socket, const typename Socket::executor_type& to, boost::beast::error_code& ec) {
    const auto protocol = socket.local_endpoint(ec).protocol();
    if (ec) return false;
    const auto fd = socket.release(ec);
    if (ec) return false;
    Socket moved(to);
    moved.assign(protocol, fd, ec);
    if (ec) {
        ::close(fd);
        return false;
    }
    socket = std::move(moved);
    return true;
}

template <class Socket>
class GatheringSocket {
public:
    using executor_type = typename Socket::executor_type;
    using next_layer_type = Socket;
    static constexpr size_t kHighWater = 64 * 1024;

    explicit GatheringSocket(Socket&& socket) : socket_(std::move(socket)), state_(std::make_shared<State>(&socket_)) {}
    // The state refers to socket_, so the layer stays where it was made.
    GatheringSocket(const GatheringSocket&) = delete;
    GatheringSocket& operator=(const GatheringSocket&) = delete;
    ~GatheringSocket() { state_->socket = nullptr; }  // a send still under way ends aborted

    executor_type get_executor() noexcept { return socket_.get_executor(); }
    Socket& next_layer() noexcept { return socket_; }
    const Socket& next_layer() const noexcept { return socket_; }

    template <class MutableBuffers, class Token>
    auto async_read_some(const MutableBuffers& buffers, Token&& token) {
        return socket_.async_read_some(buffers, std::forward<Token>(token));
    }

    template <class ConstBuffers, class Token>
    auto async_write_some(const ConstBuffers& buffers, Token&& token) {
        return boost::asio::async_initiate<Token, void(boost::beast::error_code, std::size_t)>(
            [this](auto handler, const ConstBuffers& data) {
                State& s = *state_;
                if (s.error) {
                    boost::asio::post(get_executor(), boost::beast::bind_handler(std::move(handler), s.error, 0));
                    return;
                }
                size_t n = 0;
                for (auto b : boost::beast::buffers_range_ref(data)) {
                    s.pending.append(static_cast<const char*>(b.data()), b.size());
                    n += b.size();
                }
                if (s.pending.size() + s.inflight.size() < kHighWater) {
                    boost::asio::post(get_executor(),
                                      boost::beast::bind_handler(std::move(handler), boost::beast::error_code{}, n));
                } else {
                    s.WhenIdle([ex = get_executor(), h = std::move(handler), n](boost::beast::error_code ec) mutable {
                        boost::asio::dispatch(ex, boost::beast::bind_handler(std::move(h), ec, ec ? 0 : n));
                    });
                }
                s.Schedule();
            },
            token, buffers);
    }

    // Appends one complete text message as a server frame (unmasked, unfragmented) and sends
    // it with everything else written before the event loop's current turn ends: the
    // messages a turn produces for this connection leave in one send. Called between the
    // WebSocket layer's own writes (never inside one: those are appended whole, see above),
    // so frames stay whole and in order. False once sending has failed.
    bool AppendTextFrame(std::string_view payload) {
        State& s = *state_;
        if (s.error || !s.socket) return false;
        unsigned char header[10];
        size_t h = 0;
        header[h++] = 0x81;  // FIN + text
        const uint64_t n = payload.size();
        if (n < 126) {
            header[h++] = static_cast<unsigned char>(n);
        } else if (n <= 0xFFFF) {
            header[h++] = 126;
            header[h++] = static_cast<unsigned char>(n >> 8);
            header[h++] = static_cast<unsigned char>(n);
        } else {
            header[h++] = 127;
            for (int shift = 56; shift >= 0; shift -= 8) header[h++] = static_cast<unsigned char>(n >> shift);
        }
        s.pending.append(reinterpret_cast<const char*>(header), h);
        s.pending.append(payload.data(), payload.size());
        s.ScheduleAtEndOfTurn();
        return true;
    }

    // Bytes written and not yet taken by the kernel.
    size_t queuedBytes() const { return state_->pending.size() + state_->inflight.size(); }

    // Nothing waits to be sent, is being sent or is due to be sent at the end of the turn, and
    // nobody waits for that: no handler of this layer is queued on its event loop.
    bool quiet() const {
        const State& s = *state_;
        return !s.sending && !s.flushPosted && s.pending.empty() && s.waiters.empty() && !s.error;
    }

    // Hands the socket to another event loop: the same connection, registered with the loop
    // that runs `to` from now on. Only while quiet() and with no read under way (the caller
    // is the connection's own thread, between reads); false (the socket closed) on failure.
    bool Rehome(const executor_type& to, boost::beast::error_code& ec) { return RehomeSocket(socket_, to, ec); }

    // Runs done once everything written so far has been sent (or sending failed).
    template <class Done>
    void WhenIdle(Done&& done) {
        state_->WhenIdle(std::forward<Done>(done));
    }

private:
    struct Waiter {
        virtual ~Waiter() = default;
        virtual void Run(boost::beast::error_code ec) = 0;
    };
    template <class F>
    struct WaiterOf final : Waiter {
        explicit WaiterOf(F&& f) : f(std::move(f)) {}
        void Run(boost::beast::error_code ec) override { f(ec); }
        F f;
    };

    struct State : std::enable_shared_from_this<State> {
        explicit State(Socket* s) : socket(s) {}

        Socket* socket;        // null once the layer is gone
        std::string pending;   // written, not yet handed to a send
        std::string inflight;  // handed to the send under way
        bool sending = false;
        bool flushPosted = false;        // a send is due at the end of this turn
        boost::beast::error_code error;  // the failed send's error; every later write gets it
        std::vector<std::unique_ptr<Waiter>> waiters;

        bool idle() const { return !sending && pending.empty(); }

        template <class Done>
        void WhenIdle(Done&& done) {
            auto w = std::make_unique<WaiterOf<std::decay_t<Done>>>(std::forward<Done>(done));
            if (error || idle()) {
                // Never run inside the call that asked: the caller may still be setting up.
                boost::asio::post(socket->get_executor(),
                                  [w = std::shared_ptr<Waiter>(std::move(w)), ec = error] { w->Run(ec); });
                return;
            }
            waiters.push_back(std::move(w));
        }

        // With no send under way the bytes go at once; what comes while one is under way
        // waits for it and goes with the next.
        void Schedule() {
            if (!sending) Send();
        }

        // The send goes once the handlers ready now have run, with all they wrote.
        void ScheduleAtEndOfTurn() {
            if (sending || flushPosted || !socket) return;
            flushPosted = true;
            boost::asio::post(socket->get_executor(), [self = this->shared_from_this()] {
                self->flushPosted = false;
                self->Send();
            });
        }

        void Send() {
            if (sending || !socket) return;
            if (pending.empty()) return Release();
            inflight.swap(pending);
            sending = true;
            boost::asio::async_write(
                *socket, boost::asio::buffer(inflight),
                [self = this->shared_from_this()](boost::beast::error_code ec, std::size_t) { self->Sent(ec); });
        }

        void Sent(boost::beast::error_code ec) {
            sending = false;
            inflight.clear();
            if (inflight.capacity() > kHighWater) std::string().swap(inflight);  // a burst leaves no big buffer
            if (ec) {
                error = ec;
                pending.clear();
                return Release();
            }
            if (!pending.empty()) return Send();  // what came while this one was under way
            if (pending.capacity() > kHighWater) std::string().swap(pending);
            Release();
        }

        void Release() {
            auto ready = std::move(waiters);
            waiters.clear();
            for (auto& w : ready) w->Run(error);
        }
    };

    Socket socket_;
    std::shared_ptr<State> state_;
};

// The closing handshake ends with the socket's own teardown once every byte before it is out.
template <class Socket, class Handler>
void async_teardown(boost::beast::role_type role, GatheringSocket<Socket>& stream, Handler&& handler) {
    stream.WhenIdle([&stream, role, h = std::forward<Handler>(handler)](boost::beast::error_code) mutable {
        using boost::beast::websocket::async_teardown;
        async_teardown(role, stream.next_layer(), std::move(h));
    });
}

}  // namespace sicbo::server::game
