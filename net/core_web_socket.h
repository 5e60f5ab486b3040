#pragma once
// The program's one link to the game server. It owns the WebSocket connection, a queue of
// outgoing messages drained by a sender worker, a receiver worker that assembles incoming
// messages, and the hand-over of received messages to the dispatcher once per frame on the
// main thread. A watchdog routine reconnects when the socket is not open or when nobody has
// confirmed recent traffic (ServerConnectCount ran out). Created once; survives every scene.
//
// Wire form of a request: the record's JSON followed by "<EOF>", as one WebSocket text message.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/object.h"
#include "engine/routine.h"
#include "net/blocking_queue.h"
#include "net/server_message.h"

namespace engine {
class ClientWebSocket;
}

namespace sicbo {

class CoreWebSocket : public engine::Behaviour {
public:
    using SendQueue = net::BlockingQueue<std::string>;
    using ReceiveQueue = net::BlockingQueue<std::string>;

    std::string hostIP;         // the game server's host (setting gameserver.host)
    int32_t port = 5566;        // setting gameserver.port
    bool useLocalhost = false;  // developer switch (setting gameserver.useLocalhost)
    std::string server;         // "ws://" + host + ":" + port, built at creation
    std::shared_ptr<ReceiveQueue> receiveQueue;
    static inline std::shared_ptr<SendQueue> sendQueue;  // shared by the program
    static constexpr uint64_t MAXREADSIZE = 1048576;
    static inline CoreWebSocket* instance = nullptr;
    int32_t ServerConnectCount = 20;              // the watchdog's liveness credit; others refill it
    uint64_t maxReceiveBytes = 16 * MAXREADSIZE;  // a message above this is dropped (setting)

    // Queues a request (JSON + "<EOF>"); never blocks, never fails while the socket is closed.
    template <class Request>
    static void Send(const Request& message) {
        QueueText(net::RequestText(message), message.type);
    }
    static void QueueText(std::string text, const std::string& typeName);

    // Asks for a fresh game ticket (LocalPlayer::gameTicket); set by the program to the web
    // API's client. Called before each connection, so the announcement carries one.
    static inline std::function<void()> fetchGameTicket;
    double ticketRetrySeconds = 10.0;  // the least time between two requests for a ticket

    void SendPlayerInfo();
    bool IsConnectionOpen() const;
    bool IsConnecting() const;
    // Tears down the connection and its workers, drops what was queued, connects afresh.
    void CreateAndConnectSocket();
    // A fresh client on the same queues, connecting in the background.
    void ConnectToServer();
    // Forgets that the server knows the player and closes the socket; the watchdog
    // reconnects and the player is announced again.
    void DisconnectSocket();

    engine::Routine ConnectionTracker();

    // How many times the socket has been replaced (for the watchdog's log and tests).
    int connectionGeneration() const { return generation_; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    struct Link;  // one connection with its two workers
    std::chrono::steady_clock::time_point lastTicketAsk_{};
    void Connect(const std::shared_ptr<Link>& link);
    void StopLink();
    void HandOver();

    std::shared_ptr<Link> link_;
    int generation_ = 0;
};

}  // namespace sicbo
