/*
 * Runs a WebSocket server on a thread of its own and lets a test steer it from another. An
 * accepted socket becomes a Session, which completes the handshake, then loops on reading and
 * stores text messages in the shared Impl. Sending and closing go through OnLatest, which posts
 * the work to the server's thread and waits for it, so a session's write queue needs no lock. The
 * message list, connection count and latest session are touched from both sides; one mutex guards
 * them, and its condition variable wakes the Wait calls.
 */
#include "tests/net/scripted_ws_server.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "tests/net/loopback_acceptor.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace sicbo::testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct Outgoing {
    std::string bytes;
    size_t frames = 1;
    bool text = true;
};
}  // namespace

struct ScriptedWsServer::Impl {
    // Pending handlers hold shared_from_this, so a session lives while an operation is outstanding
    // and goes once its reads and writes have ended.
    struct Session : std::enable_shared_from_this<Session> {
        Session(tcp::socket s, Impl* o) : ws(std::move(s)), owner(o) {}
        websocket::stream<beast::tcp_stream> ws;
        Impl* owner;
        beast::flat_buffer buffer;
        std::deque<Outgoing> out;
        bool writing = false;
        std::string piece;
        size_t piecesLeft = 0;
        size_t offset = 0;
        size_t pieceSize = 0;

        void Start() {
            // With automatic fragmenting on, Beast may split a write into frames of its own;
            // WritePiece relies on one frame per write.
            ws.auto_fragment(false);
            ws.async_accept([self = shared_from_this()](beast::error_code ec) {
                if (ec) return;
                {
                    std::lock_guard lock(self->owner->mutex);
                    self->owner->latest = self;
                    self->owner->connectionCount++;
                }
                self->owner->cv.notify_all();
                self->Read();
            });
        }
        void Read() {
            ws.async_read(buffer, [self = shared_from_this()](beast::error_code ec, size_t) {
                if (ec) return;
                if (self->ws.got_text()) {
                    std::lock_guard lock(self->owner->mutex);
                    self->owner->messages.push_back(beast::buffers_to_string(self->buffer.data()));
                }
                self->owner->cv.notify_all();
                // async_read appends to the buffer, so without this the next message would be
                // recorded with the current one in front of it.
                self->buffer.consume(self->buffer.size());
                self->Read();
            });
        }
        // Beast allows one write at a time on a stream. While one is running, a new message waits
        // in out, and the completion handler picks it up.
        void Queue(Outgoing o) {
            out.push_back(std::move(o));
            if (!writing) WriteNext();
        }
        void WriteNext() {
            if (out.empty()) {
                writing = false;
                return;
            }
            writing = true;
            Outgoing& o = out.front();
            ws.text(o.text);
            size_t frames = std::max<size_t>(1, o.frames);
            // Rounds up so that the pieces never outnumber the requested frames: 10000 bytes in 3
            // frames give (10000 + 2) / 3 = 3334, sent as 3334, 3334 and 3332. An empty message
            // gives 0 and leaves as one empty final frame.
            pieceSize = (o.bytes.size() + frames - 1) / frames;
            offset = 0;
            WritePiece();
        }
        void WritePiece() {
            Outgoing& o = out.front();
            size_t n = std::min(pieceSize, o.bytes.size() - offset);
            bool fin = offset + n >= o.bytes.size();
            ws.async_write_some(fin, asio::buffer(o.bytes.data() + offset, n),
                                [self = shared_from_this(), n, fin](beast::error_code ec, size_t) {
                                    if (ec) return;
                                    self->offset += n;
                                    if (fin) {
                                        // Popped no earlier than this, because asio::buffer points
                                        // into the string and does not copy it.
                                        self->out.pop_front();
                                        self->WriteNext();
                                    } else {
                                        self->WritePiece();
                                    }
                                });
        }
    };

    // The listener's thread can accept as soon as it is built, so the members this callback uses
    // must exist before it.
    Impl()
        : listener([this](tcp::socket socket) {
              if (accepting) {
                  std::make_shared<Session>(std::move(socket), this)->Start();
              } else {
                  beast::error_code ignored;
                  socket.close(ignored);
              }
          }) {}
    // Blocks until f has run on the server's thread, which keeps the captures by reference valid.
    // If the latest session is gone, f is skipped without a sign. Called from the server's own
    // thread it would wait forever, as that thread has to run the posted work.
    template <class F>
    void OnLatest(F f) {
        std::promise<void> done;
        asio::post(listener.io(), [&] {
            std::shared_ptr<Session> s;
            {
                std::lock_guard lock(mutex);
                s = latest.lock();
            }
            if (s) f(*s);
            done.set_value();
        });
        done.get_future().wait();
    }

    mutable std::mutex mutex;
    mutable std::condition_variable cv;
    std::weak_ptr<Session> latest;
    int connectionCount = 0;
    std::vector<std::string> messages;
    std::atomic<bool> accepting{true};
    LoopbackAcceptor listener;  // last: its loop stops before the rest goes
};

ScriptedWsServer::ScriptedWsServer() : impl_(std::make_unique<Impl>()) {}
ScriptedWsServer::~ScriptedWsServer() = default;

uint16_t ScriptedWsServer::port() const { return impl_->listener.port(); }
void ScriptedWsServer::SetAccepting(bool accepting) { impl_->accepting = accepting; }

int ScriptedWsServer::connections() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->connectionCount;
}

// Returns false on timeout. The count never falls, so a test waiting for a first reconnect asks
// for 2, not 1.
bool ScriptedWsServer::WaitConnections(int n, double seconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return impl_->connectionCount >= n; });
}

std::vector<std::string> ScriptedWsServer::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->messages;
}

bool ScriptedWsServer::WaitReceived(size_t n, double seconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->cv.wait_for(lock, std::chrono::duration<double>(seconds),
                              [&] { return impl_->messages.size() >= n; });
}

void ScriptedWsServer::SendText(const std::string& text, size_t frames) {
    impl_->OnLatest([&](Impl::Session& s) { s.Queue({text, frames, true}); });
}

void ScriptedWsServer::SendBinary(const std::string& bytes) {
    impl_->OnLatest([&](Impl::Session& s) { s.Queue({bytes, 1, false}); });
}

void ScriptedWsServer::CloseLatest() {
    impl_->OnLatest([](Impl::Session& s) {
        beast::error_code ignored;
        // Closes the TCP socket beneath the stream with no WebSocket closing handshake, so the
        // client sees the connection break.
        beast::get_lowest_layer(s.ws).socket().close(ignored);
    });
}

}  // namespace sicbo::testing
