/*
 * Runs the server connection on two worker threads and hands what arrives to the frame loop.
 * Requests enter sendQueue through QueueText and the sender drains it; the receiver fills
 * receiveQueue, which Update empties through HandOver into the response dispatcher. Each
 * connection with its workers lives in one Link, and StopLink joins the old workers before
 * ConnectToServer starts new ones. ConnectionTracker decides on replacement from the socket's
 * state and ServerConnectCount.
 */
#include "net/core_web_socket.h"

#include <chrono>

#include "common/settings.h"
#include "engine/clock.h"
#include "engine/log.h"
#include "engine/ws/client_web_socket.h"
#include "net/message_receiver.h"
#include "net/server_response_handler.h"
#include "net/zu_request.h"
#include "net/zu_response.h"
#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo {
namespace {

constexpr auto kPoll = std::chrono::milliseconds(50);

// Sleeps up to 50 ms, waking early when the worker is told to stop.
void PollPause(const std::atomic<bool>& stop) {
    for (int i = 0; i < 5 && !stop.load(); ++i) std::this_thread::sleep_for(kPoll / 5);
}

const char* YesNo(bool b) { return b ? "True" : "False"; }

}  // namespace

struct CoreWebSocket::Link {
    std::shared_ptr<engine::ClientWebSocket> ws = std::make_shared<engine::ClientWebSocket>();
    std::shared_ptr<SendQueue> sendQueue;
    std::shared_ptr<ReceiveQueue> receiveQueue;
    // Both workers hold a raw pointer to this flag, so the Link has to outlive them; StopLink
    // keeps it in a local until both joins return.
    std::atomic<bool> stop{false};
    std::thread sender;
    std::thread receiver;
    engine::WebSocketTask connect;
    bool connectReported = false;
};

namespace {

// Takes the next request and sends it as one complete text message, waiting for the send to
// finish before taking the next: requests leave in the order they were queued.
void SenderWorker(std::shared_ptr<engine::ClientWebSocket> ws, std::shared_ptr<CoreWebSocket::SendQueue> queue,
                  const std::atomic<bool>* stop) {
    GameVar::LogString("WebSocket Message Sender looping.");
    while (!stop->load()) {
        // Pop returns nothing once stop is raised, even with requests still waiting; these stay in
        // the queue, where a new sender started by ConnectToServer on the same queue finds them.
        auto block = queue->Pop(*stop);
        if (!block) break;
        // A request queued while the connection is still being made waits for it instead of
        // failing on a socket that is about to open.
        while (!stop->load() &&
               (ws->State() == engine::WebSocketState::Connecting || ws->State() == engine::WebSocketState::None)) {
            PollPause(*stop);
        }
        if (stop->load()) break;
        auto result = ws->Send(*block, engine::WebSocketMessageType::Text, true);
        if (!result.ok) {
            GameVar::LogString("WebSocket Message Sender stopped: " + result.error);
            break;
        }
    }
}

void ReceiverWorker(std::shared_ptr<engine::ClientWebSocket> ws, std::shared_ptr<CoreWebSocket::ReceiveQueue> queue,
                    const std::atomic<bool>* stop, uint64_t dropAbove) {
    GameVar::LogString("WebSocket Message Receiver looping.");
    while (!stop->load()) {
        net::ReceivedMessage m = net::ReceiveOneMessage(*ws, CoreWebSocket::MAXREADSIZE, dropAbove);
        if (m.status == net::ReceiveStatus::Failed) break;
        if (m.status == net::ReceiveStatus::Message && !m.text.empty()) {
            queue->Push(std::move(m.text));
        } else {
            // Nothing comes back at once while the socket is not open, so without this pause the
            // loop would spin during connecting.
            PollPause(*stop);
        }
    }
}

}  // namespace

// sendQueue is a plain static pointer that the queue's own lock does not cover, so calls belong on
// the thread that also runs CreateAndConnectSocket, which replaces it.
void CoreWebSocket::QueueText(std::string text, const std::string& typeName) {
    if (!sendQueue) sendQueue = std::make_shared<SendQueue>();
    GameVar::LogString("Message to queue for send: " + std::to_string(text.size()) + ", message: " + typeName);
    sendQueue->Push(std::move(text));
}

void CoreWebSocket::Awake() {
    // The first instance stays. A later one returns before reading settings or claiming instance,
    // and Start and OnDestroy compare against instance so that it neither connects nor clears the
    // pointer.
    if (instance && instance != this) {
        engine::LogWarning("a second CoreWebSocket was made; it removes itself");
        engine::Destroy(gameObject());
        return;
    }
    const Settings& settings = Settings::Global();
    hostIP = settings.GetString("gameserver.host", "127.0.0.1");
    int64_t configuredPort = settings.GetInt("gameserver.port", 5566);
    if (configuredPort <= 0 || configuredPort > 65535) {
        engine::LogWarning("gameserver.port out of range; using 5566");
        configuredPort = 5566;
    }
    port = static_cast<int32_t>(configuredPort);
    useLocalhost = settings.GetBool("gameserver.useLocalhost", false);
    int64_t cap = settings.GetInt("gameserver.maxReceiveBytes", static_cast<int64_t>(maxReceiveBytes));
    // A cap below MAXREADSIZE, negative ones included, is ignored and the default of 16 * 1048576
    // = 16777216 bytes stays. That keeps the drop limit from falling below the warning limit.
    if (cap >= static_cast<int64_t>(MAXREADSIZE)) maxReceiveBytes = static_cast<uint64_t>(cap);
    server = "ws://" + (useLocalhost ? std::string("localhost") : hostIP) + ":" + std::to_string(port);
    GameVar::LogString("url " + server);
    instance = this;
    engine::DontDestroyOnLoad(gameObject());
}

void CoreWebSocket::Start() {
    if (instance != this) return;
    CreateAndConnectSocket();
    StartCoroutine(ConnectionTracker());
}

bool CoreWebSocket::IsConnectionOpen() const { return link_ && link_->ws->State() == engine::WebSocketState::Open; }

bool CoreWebSocket::IsConnecting() const { return link_ && link_->ws->State() == engine::WebSocketState::Connecting; }

// Stops and joins both workers in an order that matters. The flag goes up first, so a woken worker
// finds it set; Wake frees a sender waiting in Pop; Dispose precedes the joins because a receiver
// inside Receive does not look at the flag. With link_ moved out first, a repeated call returns at
// once, as happens when ConnectToServer follows CreateAndConnectSocket.
void CoreWebSocket::StopLink() {
    if (!link_) return;
    auto link = std::move(link_);
    link->stop = true;
    if (link->sendQueue) link->sendQueue->Wake();
    link->ws->Dispose();
    if (link->sender.joinable()) link->sender.join();
    if (link->receiver.joinable()) link->receiver.join();
}

void CoreWebSocket::CreateAndConnectSocket() {
    if (link_) {
        StopLink();
        GameVar::LogString("core socket Destroy called");
    }
    receiveQueue = std::make_shared<ReceiveQueue>();
    sendQueue = std::make_shared<SendQueue>();  // whatever was waiting is dropped
    ConnectToServer();
    GameVar::LogString("core socket reconnect called");
}

void CoreWebSocket::ConnectToServer() {
    // The previous client is closed first: two live connections would announce the player twice.
    StopLink();
    if (fetchGameTicket) {
        // Counts as an ask for the rate limit in SendPlayerInfo: the tracker's announcement about
        // 3 s after a reconnect falls within the default 10 s and does not ask again.
        lastTicketAsk_ = std::chrono::steady_clock::now();
        fetchGameTicket();
    }
    if (!sendQueue) sendQueue = std::make_shared<SendQueue>();
    if (!receiveQueue) receiveQueue = std::make_shared<ReceiveQueue>();
    auto link = std::make_shared<Link>();
    link->sendQueue = sendQueue;
    link->receiveQueue = receiveQueue;
    // The workers start before the connect: until the socket opens, the receiver only polls and
    // the sender waits with its first request in hand.
    link->receiver = std::thread(ReceiverWorker, link->ws, link->receiveQueue, &link->stop, maxReceiveBytes);
    link->sender = std::thread(SenderWorker, link->ws, link->sendQueue, &link->stop);
    link_ = link;
    ++generation_;
    Connect(link);
}

void CoreWebSocket::Connect(const std::shared_ptr<Link>& link) {
    GameVar::LogString("Connecting to: " + server);
    link->connect = link->ws->ConnectAsync(server);
    // The outcome ("Connect status: ...") is written by Update once the connect is done.
}

void CoreWebSocket::DisconnectSocket() {
    GameVar::PlayerInfoSet = false;
    if (link_) link_->ws->Dispose();
}

void CoreWebSocket::SendPlayerInfo() {
    // Not yet recognised by the server (no ticket yet, or it expired), or the ticket is for
    // another id (a new or signed-in account): a fresh ticket is asked for, at most every 10 s;
    // its arrival sends the information again. A ticket begins with its account's id.
    const auto now = std::chrono::steady_clock::now();
    // The dot is part of the comparison so that id 12 does not accept a ticket starting with 123.
    const bool ticketForPlayer = LocalPlayer::gameTicket.rfind(LocalPlayer::serverID + ".", 0) == 0;
    if ((!GameVar::PlayerInfoSet || !ticketForPlayer) && fetchGameTicket &&
        now - lastTicketAsk_ >= std::chrono::duration<double>(ticketRetrySeconds)) {
        lastTicketAsk_ = now;
        fetchGameTicket();
    }
    GameVar::LogString("core socket send info: " + engine::FormatDateTime(engine::Clock::now()));
    ZuRequest::SetPlayerInfo info;
    info.server_id = LocalPlayer::serverID;
    info.fb_id = static_cast<bool>(LocalPlayer::isLoggedIn) ? LocalPlayer::facebookID : std::string();
    info.balance = LocalPlayer::balance;
    info.level = LocalPlayer::level;
    info.name = LocalPlayer::name;
    info.avatar_id = LocalPlayer::avatarindex;
    info.timestamp = engine::FormatDateTime(engine::Clock::now());
    info.ticket = LocalPlayer::gameTicket;
    Send(info);
}

engine::Routine CoreWebSocket::ConnectionTracker() {
    co_await engine::WaitForSecondsRealtime{10};
    for (;;) {
        bool open = IsConnectionOpen();
        GameVar::LogString(std::string("core socket :") + YesNo(open));
        // The credit starts at 20 and loses 3 per pass. Without refills, the passes at 20, 17, 14,
        // 11, 8, 5 and 2 leave an open socket alone, and the eighth, at -1, reconnects.
        if (open && ServerConnectCount > 0) {
            co_await engine::WaitForSecondsRealtime{2};
        } else {
            GameVar::LogString(std::string("core socket 11-- :") + YesNo(open));
            CreateAndConnectSocket();
            co_await engine::WaitForSecondsRealtime{3};
            SendPlayerInfo();
            co_await engine::WaitForSecondsRealtime{2};
        }
        // Charged after a reconnect too, and nothing in this loop adds credit, so once it has run
        // out even an open socket is replaced on each pass until other code lifts the count above
        // zero.
        ServerConnectCount -= 3;
    }
}

void CoreWebSocket::Update() {
    if (link_ && !link_->connectReported && link_->connect.isDone()) {
        link_->connectReported = true;
        std::string status = engine::ToString(link_->ws->State());
        if (!link_->connect.succeeded()) status += " (" + link_->connect.error() + ")";
        GameVar::LogString("Connect status: " + status);
    }
    HandOver();
}

// Empties the queue in one step, then dispatches without holding its lock; messages that arrive
// meanwhile wait for the next call. The catch sits inside the loop, so one malformed message costs
// only itself. A message with an empty type is logged and goes no further.
void CoreWebSocket::HandOver() {
    if (!receiveQueue) return;
    for (auto& text : receiveQueue->TakeAll()) {
        try {
            GameVar::LogString("static :" + text);
            ZuResponse::ZuServerBaseResponse envelope;
            if (!json::FromJsonOverwrite(text, envelope))
                throw std::runtime_error("not a JSON object: " + text.substr(0, 200));
            if (!envelope.type.empty()) ServerResponseHandler::DeserializeAndBroadcastResponse(text, envelope.type);
        } catch (const std::exception& e) {
            GameVar::LogString(e.what());
        }
    }
}

void CoreWebSocket::OnApplicationQuit() { StopLink(); }

void CoreWebSocket::OnDestroy() {
    StopLink();
    if (instance == this) instance = nullptr;
}

}  // namespace sicbo
