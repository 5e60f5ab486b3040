#pragma once
// A WebSocket server on 127.0.0.1 (port of the system's choosing) that the transport tests
// script: it records every message it receives and sends what the test tells it, split into
// as many frames as asked. Runs on its own thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sicbo::testing {

class ScriptedWsServer {
public:
    ScriptedWsServer();
    ~ScriptedWsServer();

    uint16_t port() const;
    // When false, connections are closed as soon as they arrive (a server that is down).
    void SetAccepting(bool accepting);
    int connections() const;  // WebSocket handshakes completed so far
    bool WaitConnections(int n, double seconds) const;

    std::vector<std::string> received() const;  // every text message, in arrival order
    bool WaitReceived(size_t n, double seconds) const;

    // To the latest connection: one text message in `frames` frames (at least one).
    void SendText(const std::string& text, size_t frames = 1);
    void SendBinary(const std::string& bytes);
    void CloseLatest();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::testing
