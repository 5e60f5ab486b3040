#pragma once
// A WebSocket client connection, as the game's transport workers use it: connect in the
// background, read the state, send one message (or one piece of it) and wait until it has
// gone, receive into a caller's buffer with the byte count, the end-of-message flag and
// the message type, and dispose. The socket work runs on the client's one network thread.
//
// Send and Receive block the calling thread (a worker, never the network thread); one Send
// and one Receive may be in progress at the same time from two threads. Dispose may be
// called from any thread; it ends a pending Send or Receive with an error.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class WebSocketState { None, Connecting, Open, CloseSent, CloseReceived, Closed, Aborted };
enum class WebSocketMessageType { Text, Binary, Close };

const char* ToString(WebSocketState state);

struct WebSocketReceiveResult {
    bool ok = false;   // false: the receive failed (see error); nothing was received
    size_t count = 0;  // bytes written into the buffer
    bool endOfMessage = false;
    WebSocketMessageType messageType = WebSocketMessageType::Text;
    std::string error;
};

struct WebSocketSendResult {
    bool ok = false;
    std::string error;
};

// The completion of a background operation (the connect).
class WebSocketTask {
public:
    WebSocketTask();
    bool isDone() const;
    // Waits at most timeoutSeconds (negative: for ever); true when done.
    bool Wait(double timeoutSeconds = -1) const;
    bool succeeded() const;
    std::string error() const;

    struct State;
    explicit WebSocketTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
    std::shared_ptr<State> state_;
};

class ClientWebSocket {
public:
    ClientWebSocket();
    ~ClientWebSocket();  // disposes
    ClientWebSocket(const ClientWebSocket&) = delete;
    ClientWebSocket& operator=(const ClientWebSocket&) = delete;

    // uri: "ws://host:port/path". One connect per client; a second call fails at once.
    WebSocketTask ConnectAsync(const std::string& uri);
    WebSocketState State() const;

    // Sends bytes as (a piece of) one message of the given type; endOfMessage ends it.
    WebSocketSendResult Send(std::string_view bytes, WebSocketMessageType type, bool endOfMessage);
    // Receives the next bytes of the current message into buffer: returns when the buffer is
    // full or the message has ended (a message of exactly `size` bytes takes one call).
    WebSocketReceiveResult Receive(uint8_t* buffer, size_t size);

    // Closes the connection at once (no closing handshake) and ends pending operations.
    void Dispose();

private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

}  // namespace engine
