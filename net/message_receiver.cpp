/*
 * Reads one message chunk by chunk and turns the outcome into a status for the receiver worker.
 * Text collects in a local string and reaches the caller only when the last chunk has arrived, so
 * a close or a failure midway discards the partial text.
 */
#include "net/message_receiver.h"

#include <array>

#include "engine/log.h"
#include "engine/ws/client_web_socket.h"
#include "player/game_var.h"

namespace sicbo::net {

ReceivedMessage ReceiveOneMessage(engine::ClientWebSocket& ws, uint64_t warnAboveBytes, uint64_t dropAboveBytes) {
    ReceivedMessage out;
    if (ws.State() != engine::WebSocketState::Open) return out;
    std::array<uint8_t, kReceiveChunkBytes> buffer{};
    std::string stream;
    uint64_t total = 0;
    bool warned = false;
    bool dropping = false;
    for (;;) {
        engine::WebSocketReceiveResult r = ws.Receive(buffer.data(), buffer.size());
        if (!r.ok) {
            out.status = ReceiveStatus::Failed;
            GameVar::LogString("WebSocket receive failed: " + r.error);
            return out;
        }
        if (r.messageType == engine::WebSocketMessageType::Close) return out;
        total += r.count;
        GameVar::LogString("Size of Chunk message: " + std::to_string(r.count));
        if (!dropping) stream.append(reinterpret_cast<const char*>(buffer.data()), r.count);
        if (total > warnAboveBytes && !warned) {
            warned = true;
            engine::LogError("Warning: Message is bigger than expected!");
        }
        // Tested after the append, so the text passes the cap by at most one 4096-byte chunk, and
        // a message of exactly the cap is kept. Reading goes on after the drop, otherwise the next
        // call would begin in the middle of this message.
        if (total > dropAboveBytes && !dropping) {
            dropping = true;
            stream.clear();
            stream.shrink_to_fit();
            engine::LogError("Message over " + std::to_string(dropAboveBytes) + " bytes is dropped");
        }
        if (r.endOfMessage) {
            if (dropping || r.messageType != engine::WebSocketMessageType::Text) return out;
            out.status = ReceiveStatus::Message;
            out.text = std::move(stream);
            return out;
        }
    }
}

}  // namespace sicbo::net
