/*
 * Runs a test client on two threads: a reader parses each complete WebSocket message, and the test
 * thread sends requests and waits for replies. Under one mutex the reader appends every parsed
 * message to a queue, which waiting for a reply consumes, and to a record that only grows. One
 * condition variable wakes the waiters for a new message and for the end of the connection. A
 * player connects first, then usually announces itself and joins; closing disposes the socket
 * before joining the reader.
 */
#include "tests/server_game/test_player.h"

#include "tests/server_game/test_ticket.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace sicbo::testing {

bool Eventually(const std::function<bool()>& pred, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The ticket is made from the member serverId, not from id, which has been moved from by then.
// This relies on serverId being declared before ticket, since members are initialised in
// declaration order.
TestPlayer::TestPlayer(std::string id, int64_t b, std::string fb)
    : serverId(std::move(id)), balance(b), fbId(std::move(fb)), ticket(TestTicket(serverId)) {}

TestPlayer::~TestPlayer() { Close(); }

// The reader starts only once the connection has succeeded, so a failed or timed-out attempt
// leaves no thread to join.
bool TestPlayer::Connect(uint16_t port) {
    ws_ = std::make_shared<engine::ClientWebSocket>();
    auto task = ws_->ConnectAsync("ws://127.0.0.1:" + std::to_string(port) + "/");
    if (!task.Wait(5.0) || !task.succeeded()) return false;
    reader_ = std::thread([this] { ReadLoop(); });
    return true;
}

bool TestPlayer::connected() const { return ws_ && ws_->State() == engine::WebSocketState::Open; }

void TestPlayer::Close() {
    if (ws_) ws_->Dispose();
    // A joinable std::thread must not be destroyed, as that ends the process. The check lets the
    // destructor run after an explicit Close or without any connection.
    if (reader_.joinable()) reader_.join();
}

void TestPlayer::ReadLoop() {
    std::vector<uint8_t> buffer(65536);
    std::string message;
    for (;;) {
        auto r = ws_->Receive(buffer.data(), buffer.size());
        if (!r.ok || r.messageType == engine::WebSocketMessageType::Close) break;
        // A message may come in several pieces: one of 100000 bytes needs at least two reads of
        // the 65536-byte buffer, and is parsed only at its end.
        message.append(reinterpret_cast<const char*>(buffer.data()), r.count);
        if (!r.endOfMessage) continue;
        auto j = json::Parse(message);
        message.clear();
        if (!j) continue;
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(*j);
            all_.push_back(*j);
        }
        cv_.notify_all();
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that a waiter cannot check the flag, miss this change and then
        // sleep through the notification.
        closed_ = true;
    }
    cv_.notify_all();
}

bool TestPlayer::Send(const json::Json& j) { return SendRaw(j.dump() + "<EOF>"); }

bool TestPlayer::SendRaw(std::string_view text, engine::WebSocketMessageType type) {
    return ws_ && ws_->Send(text, type, true).ok;
}

bool TestPlayer::Announce(int64_t b) {
    balance = b;
    json::Json j = {{"type", "set_player_info"},
                    {"server_id", serverId},
                    {"fb_id", fbId},
                    {"name", "Guest" + serverId},
                    {"balance", b},
                    {"level", 5},
                    {"avatar_id", -1},
                    {"timestamp", "2024-05-01 10:00:00"},
                    {"ticket", ticket}};
    // The two replies may come in either order, because waiting for one type leaves the other in
    // the queue.
    return Send(j) && Next("valid_info").has_value() && Next("timestamp").has_value();
}

json::Json TestPlayer::Join(const std::string& type, const json::Json& fields) {
    json::Json j = fields;
    j["type"] = type;
    if (!Send(j)) return json::Json();
    return Next(type).value_or(json::Json());
}

std::optional<json::Json> TestPlayer::Next(const std::string& type, double seconds) {
    return NextWhere(
        type, [](const json::Json&) { return true; }, seconds);
}

std::optional<json::Json> TestPlayer::NextWhere(const std::string& type,
                                                const std::function<bool(const json::Json&)>& pred, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::unique_lock lock(mutex_);
    for (;;) {
        for (auto it = pending_.begin(); it != pending_.end(); ++it) {
            if (it->value("type", std::string()) != type) continue;
            json::Json j = *it;
            pending_.erase(it);
            if (pred(j)) return j;
            // The erase made the iterator invalid, so the scan cannot go on from it.
            break;  // consumed; look again from the start
        }
        bool more = std::any_of(pending_.begin(), pending_.end(),
                                [&](const json::Json& m) { return m.value("type", std::string()) == type; });
        if (more) continue;
        if (closed_) return std::nullopt;
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) {
            more = std::any_of(pending_.begin(), pending_.end(),
                               [&](const json::Json& m) { return m.value("type", std::string()) == type; });
            // A message of the type may have arrived just as the time ran out; it still gets its
            // turn with pred before the wait is given up.
            if (!more) return std::nullopt;
        }
    }
}

std::vector<json::Json> TestPlayer::All() const {
    std::lock_guard lock(mutex_);
    return all_;
}

size_t TestPlayer::Mark() const {
    std::lock_guard lock(mutex_);
    return all_.size();
}

std::vector<json::Json> TestPlayer::Since(size_t mark, const std::string& type, size_t count, double seconds) {
    std::vector<json::Json> found;
    auto collect = [&] {
        found.clear();
        for (size_t i = mark; i < all_.size(); ++i)
            if (all_[i].value("type", std::string()) == type) found.push_back(all_[i]);
        // A closed connection ends the wait early, since nothing more can arrive.
        return found.size() >= count || closed_;
    };
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, std::chrono::duration<double>(seconds), collect);
    collect();
    return found;
}

bool TestPlayer::WaitClosed(double seconds) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return closed_; });
}

}  // namespace sicbo::testing
