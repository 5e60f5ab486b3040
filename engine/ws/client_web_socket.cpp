/*
 * Runs a WebSocket client on Boost.Beast for callers that may block. ConnectAsync, Send, Receive
 * and Dispose post their socket work to one strand on the network context, and results come back
 * through a WebSocketTask or a promise the caller waits on. The atomic state ties the calls
 * together: a connect takes it from None through Connecting to Open, Send and Receive refuse to
 * start unless it is Open, and failure or disposal ends it in Closed or Aborted. Posted work holds
 * a shared pointer to Impl, so the socket can outlive its ClientWebSocket until the last handler
 * has run.
 */
#include "engine/ws/client_web_socket.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <functional>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

#include "engine/http/network_thread.h"

namespace engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

struct ParsedUri {
    std::string host, port, path;
};

std::optional<ParsedUri> ParseWsUri(const std::string& uri) {
    const std::string scheme = "ws://";
    if (uri.rfind(scheme, 0) != 0) return std::nullopt;
    std::string rest = uri.substr(scheme.size());
    ParsedUri out;
    size_t slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    out.path = slash == std::string::npos ? "/" : rest.substr(slash);
    size_t colon = authority.rfind(':');
    if (colon == std::string::npos) {
        out.host = authority;
        out.port = "80";
    } else {
        out.host = authority.substr(0, colon);
        out.port = authority.substr(colon + 1);
    }
    if (out.host.empty() || out.port.empty() || out.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return out;
}

// get throws future_error when the promise was destroyed without a value; the caller then receives
// the fallback result instead of an exception.
template <class T>
T WaitFor(std::future<T>& f, T broken) {
    try {
        return f.get();
    } catch (const std::future_error&) {
        return broken;  // the network thread went away (program exit)
    }
}

}  // namespace

const char* ToString(WebSocketState state) {
    switch (state) {
        case WebSocketState::None: return "None";
        case WebSocketState::Connecting: return "Connecting";
        case WebSocketState::Open: return "Open";
        case WebSocketState::CloseSent: return "CloseSent";
        case WebSocketState::CloseReceived: return "CloseReceived";
        case WebSocketState::Closed: return "Closed";
        case WebSocketState::Aborted: return "Aborted";
    }
    return "Unknown";
}

// ---------------------------------------------------------------- task

struct WebSocketTask::State {
    mutable std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    bool ok = false;
    std::string error;

    void Finish(bool success, std::string why) {
        {
            std::lock_guard lock(mutex);
            // The first result stands, so what a waiter has already read cannot change under it.
            if (done) return;
            done = true;
            ok = success;
            error = std::move(why);
        }
        cv.notify_all();
    }
};

// No operation holds this fresh state, so a default-made task stays not done.
WebSocketTask::WebSocketTask() : state_(std::make_shared<State>()) {}

bool WebSocketTask::isDone() const {
    std::lock_guard lock(state_->mutex);
    return state_->done;
}

bool WebSocketTask::Wait(double timeoutSeconds) const {
    std::unique_lock lock(state_->mutex);
    if (timeoutSeconds < 0) {
        // The predicate handles both a Finish that came before the wait and spurious wake-ups.
        state_->cv.wait(lock, [&] { return state_->done; });
        return true;
    }
    // On timeout this returns the predicate's value, so false means still pending and a timeout of
    // 0 is a plain poll.
    return state_->cv.wait_for(lock, std::chrono::duration<double>(timeoutSeconds), [&] { return state_->done; });
}

bool WebSocketTask::succeeded() const {
    std::lock_guard lock(state_->mutex);
    return state_->done && state_->ok;
}

// Empty while the operation is pending and after a success.
std::string WebSocketTask::error() const {
    std::lock_guard lock(state_->mutex);
    return state_->error;
}

// ---------------------------------------------------------------- client

struct ClientWebSocket::Impl : std::enable_shared_from_this<Impl> {
    Impl() : strand(asio::make_strand(NetworkContext())), resolver(strand), ws(strand) {}

    // Declared before the resolver and the stream because both are constructed from it; their
    // completion handlers then run on this strand, one at a time.
    asio::strand<asio::io_context::executor_type> strand;
    tcp::resolver resolver;
    websocket::stream<beast::tcp_stream> ws;
    std::atomic<WebSocketState> state{WebSocketState::None};
    std::atomic<bool> disposed{false};
    bool sendingPieces = false;  // a message begun with endOfMessage false (strand only)

    // Ends a connect attempt. The state is written before the task finishes, so a thread woken by
    // the task does not still read Connecting.
    void Fail(const std::shared_ptr<WebSocketTask::State>& task, const beast::error_code& ec) {
        state = disposed ? WebSocketState::Aborted : WebSocketState::Closed;
        task->Finish(false, ec.message());
    }
};

ClientWebSocket::ClientWebSocket() : impl_(std::make_shared<Impl>()) {}

ClientWebSocket::~ClientWebSocket() { Dispose(); }

WebSocketState ClientWebSocket::State() const { return impl_->state.load(); }

WebSocketTask ClientWebSocket::ConnectAsync(const std::string& uri) {
    auto task = std::make_shared<WebSocketTask::State>();
    auto parsed = ParseWsUri(uri);
    WebSocketState expected = WebSocketState::None;
    if (!parsed) {
        // The state is still None here, so a bad address does not use up the client's one connect.
        task->Finish(false, "not a ws:// address: " + uri);
        return WebSocketTask(task);
    }
    // The atomic exchange lets just one caller leave None, even when two threads connect at once.
    if (!impl_->state.compare_exchange_strong(expected, WebSocketState::Connecting)) {
        task->Finish(false, "this client has connected before");
        return WebSocketTask(task);
    }
    auto impl = impl_;
    asio::post(impl->strand, [impl, task, where = *parsed] {
        // Dispose may have run before this work got its turn; the same test is repeated after each
        // asynchronous step.
        if (impl->disposed) return impl->Fail(task, asio::error::operation_aborted);
        impl->resolver.async_resolve(
            where.host, where.port, [impl, task, where](beast::error_code ec, tcp::resolver::results_type results) {
                if (ec || impl->disposed) return impl->Fail(task, ec ? ec : asio::error::operation_aborted);
                auto& tcpStream = beast::get_lowest_layer(impl->ws);
                // Limits the TCP connect to 10 seconds; the name lookup before it is not covered.
                tcpStream.expires_after(std::chrono::seconds(10));
                tcpStream.async_connect(results, [impl, task, where](beast::error_code ec2, const tcp::endpoint&) {
                    if (ec2 || impl->disposed) return impl->Fail(task, ec2 ? ec2 : asio::error::operation_aborted);
                    beast::get_lowest_layer(impl->ws).socket().set_option(tcp::no_delay(true), ec2);
                    // The websocket stream keeps its own timers, so the connect deadline must be
                    // lifted or it would later cut the open connection.
                    beast::get_lowest_layer(impl->ws).expires_never();
                    websocket::stream_base::timeout timeout =
                        websocket::stream_base::timeout::suggested(beast::role_type::client);
                    impl->ws.set_option(timeout);
                    impl->ws.read_message_max(0);  // the transport sets its own limit
                    impl->ws.async_handshake(
                        where.host + ":" + where.port, where.path, [impl, task](beast::error_code ec3) {
                            if (ec3 || impl->disposed)
                                return impl->Fail(task, ec3 ? ec3 : asio::error::operation_aborted);
                            // Open is set before the task finishes, so a caller returning from
                            // Wait can send at once.
                            impl->state = WebSocketState::Open;
                            task->Finish(true, {});
                        });
                });
            });
    });
    return WebSocketTask(task);
}

// The posted work keeps only a view of the bytes. That holds because the caller is blocked until
// the write has completed.
WebSocketSendResult ClientWebSocket::Send(std::string_view bytes, WebSocketMessageType type, bool endOfMessage) {
    if (impl_->state.load() != WebSocketState::Open) return {false, std::string("socket is ") + ToString(State())};
    if (type == WebSocketMessageType::Close) return {false, "use Dispose to close"};
    auto promise = std::make_shared<std::promise<WebSocketSendResult>>();
    auto future = promise->get_future();
    auto impl = impl_;
    asio::post(impl->strand, [impl, promise, bytes, type, endOfMessage] {
        auto done = [impl, promise, endOfMessage](beast::error_code ec, size_t) {
            if (ec) {
                // Leaves an Aborted already set by Dispose as it is.
                if (impl->state == WebSocketState::Open)
                    impl->state = impl->disposed ? WebSocketState::Aborted : WebSocketState::Closed;
                promise->set_value({false, ec.message()});
                return;
            }
            impl->sendingPieces = !endOfMessage;
            promise->set_value({true, {}});
        };
        // Checked again on the strand, since the state can change while the work is queued.
        if (impl->state != WebSocketState::Open) return promise->set_value({false, "socket closed"});
        // The type is fixed by the first piece. "ab" as Text with endOfMessage false, then "c" as
        // Binary with true, goes out as one text message "abc".
        if (!impl->sendingPieces) impl->ws.text(type == WebSocketMessageType::Text);
        if (endOfMessage && !impl->sendingPieces) {
            impl->ws.async_write(asio::buffer(bytes.data(), bytes.size()), done);
        } else {
            impl->ws.async_write_some(endOfMessage, asio::buffer(bytes.data(), bytes.size()), done);
        }
    });
    return WaitFor(future, WebSocketSendResult{false, "network thread stopped"});
}

WebSocketReceiveResult ClientWebSocket::Receive(uint8_t* buffer, size_t size) {
    WebSocketReceiveResult closedResult;
    closedResult.error = std::string("socket is ") + ToString(State());
    // A size of 0 is refused as well, with ok false, as there is no room to read into.
    if (impl_->state.load() != WebSocketState::Open || size == 0) return closedResult;
    auto promise = std::make_shared<std::promise<WebSocketReceiveResult>>();
    auto future = promise->get_future();
    auto impl = impl_;
    asio::post(impl->strand, [impl, promise, buffer, size] {
        if (impl->state != WebSocketState::Open)
            return promise->set_value({false, 0, false, WebSocketMessageType::Text, "socket closed"});
        // Reads until the buffer is full or the message has ended, so a message is handed
        // over in as few pieces as the buffer allows, whatever the frames were.
        auto filled = std::make_shared<size_t>(0);
        // The function holds a pointer to itself so that the read handler can start the next read;
        // the cycle has to be broken by hand at the end.
        auto step = std::make_shared<std::function<void()>>();
        *step = [impl, promise, buffer, size, filled, step] {
            impl->ws.async_read_some(
                asio::buffer(buffer + *filled, size - *filled),
                [impl, promise, size, filled, step](beast::error_code ec, size_t n) {
                    WebSocketReceiveResult r;
                    // Beast reports closed after a proper closing handshake. With no bytes read in
                    // this call it becomes a successful Close result; after a partial read it is
                    // returned as an error.
                    if (ec == websocket::error::closed && *filled == 0) {
                        impl->state = WebSocketState::Closed;
                        r.ok = true;
                        r.endOfMessage = true;
                        r.messageType = WebSocketMessageType::Close;
                    } else if (ec) {
                        impl->state = impl->disposed ? WebSocketState::Aborted : WebSocketState::Closed;
                        r.error = ec.message();
                    } else {
                        *filled += n;
                        bool done = impl->ws.is_message_done();
                        // With a 1024-byte buffer and a message in frames of 300 and 200 bytes,
                        // the first read leaves 300 filled, the next starts at offset 300, and the
                        // call returns 500.
                        if (!done && *filled < size) return (*step)();
                        r.ok = true;
                        r.count = *filled;
                        r.endOfMessage = done;
                        r.messageType = impl->ws.got_text() ? WebSocketMessageType::Text : WebSocketMessageType::Binary;
                    }
                    *step = nullptr;  // ends the self-reference
                    promise->set_value(std::move(r));
                });
        };
        (*step)();
    });
    return WaitFor(future,
                   WebSocketReceiveResult{false, 0, false, WebSocketMessageType::Text, "network thread stopped"});
}

void ClientWebSocket::Dispose() {
    // Only the first call does the work, so the destructor may follow an explicit Dispose.
    if (impl_->disposed.exchange(true)) return;
    auto impl = impl_;
    asio::post(impl->strand, [impl] {
        beast::error_code ignored;
        impl->resolver.cancel();
        auto& socket = beast::get_lowest_layer(impl->ws).socket();
        if (socket.is_open()) {
            socket.shutdown(tcp::socket::shutdown_both, ignored);
            // Closing the socket cancels its outstanding operations; their handlers then run with
            // an error, which releases a blocked Send or Receive.
            socket.close(ignored);
        }
        impl->state = WebSocketState::Aborted;
    });
    // Set from the calling thread too, so the change can be seen without waiting for the strand.
    if (impl->state != WebSocketState::None) impl->state = WebSocketState::Aborted;
}

}  // namespace engine
