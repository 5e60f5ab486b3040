#pragma once
// Assembling one incoming message from the socket: 4,096 bytes at a time into a growing
// text until the socket reports the end of the message. Messages above MAXREADSIZE are
// reported as bigger than expected and still assembled; a message above the hard cap (a
// setting) is read to its end and dropped, so a faulty server cannot exhaust memory.
#include <cstdint>
#include <string>

namespace engine {
class ClientWebSocket;
}

namespace sicbo::net {

inline constexpr size_t kReceiveChunkBytes = 4096;

enum class ReceiveStatus {
    Message,  // text holds one complete text message
    Nothing,  // socket not open, a binary message, a close, or a message over the cap
    Failed,   // the receive failed: the receiver worker ends
};

struct ReceivedMessage {
    ReceiveStatus status = ReceiveStatus::Nothing;
    std::string text;
};

ReceivedMessage ReceiveOneMessage(engine::ClientWebSocket& ws, uint64_t warnAboveBytes, uint64_t dropAboveBytes);

}  // namespace sicbo::net
