#pragma once
// A player of the game server tests: a real WebSocket connection (the client's own
// engine::ClientWebSocket) with a reader thread that collects every message, so a test can
// wait for the message it expects with a time limit.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/json_record.h"
#include "engine/ws/client_web_socket.h"

namespace sicbo::testing {

// Polls until pred holds (true) or seconds pass (false).
bool Eventually(const std::function<bool()>& pred, double seconds);

class TestPlayer {
public:
    explicit TestPlayer(std::string serverId, int64_t balance = 1000000, std::string fbId = "");
    ~TestPlayer();

    bool Connect(uint16_t port);
    bool connected() const;
    void Close();

    // Sends the JSON of j followed by "<EOF>".
    bool Send(const json::Json& j);
    bool SendRaw(std::string_view text, engine::WebSocketMessageType type = engine::WebSocketMessageType::Text);
    // set_player_info with this player's figures, waiting for valid_info.
    bool Announce(int64_t balance);
    bool Announce() { return Announce(balance); }
    json::Json Join(const std::string& type, const json::Json& fields);

    // The next message of the type (messages of other types are kept), within seconds.
    std::optional<json::Json> Next(const std::string& type, double seconds = 5.0);
    // The next message of the type for which pred holds (others of the type are consumed).
    std::optional<json::Json> NextWhere(const std::string& type, const std::function<bool(const json::Json&)>& pred,
                                        double seconds = 5.0);
    // Every message received so far (consumed or not), in arrival order.
    std::vector<json::Json> All() const;
    // Where the record of all messages stands now.
    size_t Mark() const;
    // Waits until count messages of the type have arrived after mark; returns them (fewer on
    // time-out). Independent of what Next has consumed.
    std::vector<json::Json> Since(size_t mark, const std::string& type, size_t count, double seconds = 5.0);
    // Waits until the connection is closed by the server.
    bool WaitClosed(double seconds);

    std::string serverId;
    int64_t balance;
    std::string fbId;
    std::string ticket;  // sent with the announcement; a valid one for serverId unless a test changes it

private:
    void ReadLoop();
    std::shared_ptr<engine::ClientWebSocket> ws_;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<json::Json> pending_;
    std::vector<json::Json> all_;
    bool closed_ = false;
};

}  // namespace sicbo::testing
