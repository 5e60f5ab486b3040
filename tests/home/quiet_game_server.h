#pragma once
// A game server on loopback that knows the player and lists a lobby but never answers a join,
// until the test lets one late reply go: what the home screen sees of a server that stalls.
#include <cstdint>
#include <memory>
#include <string>

namespace sicbo::testing {

class QuietGameServer {
public:
    QuietGameServer();
    ~QuietGameServer();
    uint16_t port() const;
    // How many join requests ("join_static_room", "join_tournment") have arrived.
    int joinsAsked() const;
    // How many seats were handed back ("leave_room").
    int leavesAsked() const;
    // Sends this text (one WebSocket message) to the connected client.
    void Send(const std::string& text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::testing
