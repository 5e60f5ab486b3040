/*
 * Runs a WebSocket server for tests on a thread of its own, started by the constructor and joined
 * by the destructor. Serve takes one client at a time, answers player info and lobby requests
 * through Write, and only counts joins and leaves. Send uses the same Write from the caller's
 * thread, so the stream is shared and writeMutex guards its creation, its writes and its removal.
 */
#include "tests/home/quiet_game_server.h"

#include <atomic>
#include <utility>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace sicbo::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
using tcp = asio::ip::tcp;

namespace {

constexpr const char* kLobby =
    R"({"type":"static_lobby_info","rooms":[{"name":"Table 1","min_bet":10,"max_bet":1000,"max_players":4,)"
    R"("active_players":0},{"name":"Table 2","min_bet":100,"max_bet":5000,"max_players":4,"active_players":1}]})";

}  // namespace

struct QuietGameServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    std::optional<beast::websocket::stream<tcp::socket>> ws;
    std::mutex writeMutex;
    std::atomic<int> joins{0}, leaves{0};
    std::atomic<bool> stopping{false};
    std::thread thread;
    // Port 0 above lets the system pick a free port, so the number is read back here, after
    // acceptor in member order. The copy still serves the destructor once the acceptor is closed.
    uint16_t port = acceptor.local_endpoint().port();

    void Write(const std::string& text) {
        std::lock_guard<std::mutex> lock(writeMutex);
        // With no client connected the text is dropped and the caller is not told.
        if (!ws) return;
        beast::error_code ec;
        ws->text(true);
        ws->write(asio::buffer(text), ec);
    }

    // One client at a time; each request is answered as the real server would, but a join never.
    void Serve() {
        while (!stopping) {
            tcp::socket socket(io);
            beast::error_code ec;
            acceptor.accept(socket, ec);
            if (ec || stopping) return;
            {
                // Held through the handshake, so a Send from another thread cannot write before
                // accept has finished.
                std::lock_guard<std::mutex> lock(writeMutex);
                ws.emplace(std::move(socket));
                ws->accept(ec);
            }
            while (!ec && !stopping) {
                beast::flat_buffer buffer;
                ws->read(buffer, ec);
                if (ec) break;
                const std::string text = beast::buffers_to_string(buffer.data());
                if (text.find("\"set_player_info\"") != std::string::npos) Write(R"({"type":"valid_info"})");
                if (text.find("\"static_lobby_info\"") != std::string::npos) Write(kLobby);
                if (text.find("\"join_static_room\"") != std::string::npos ||
                    text.find("\"join_tournment\"") != std::string::npos)
                    ++joins;
                if (text.find("\"leave_room\"") != std::string::npos) ++leaves;
            }
            std::lock_guard<std::mutex> lock(writeMutex);
            ws.reset();
        }
    }
};

QuietGameServer::QuietGameServer() : impl_(std::make_unique<Impl>()) {
    impl_->thread = std::thread([this] { impl_->Serve(); });
}

QuietGameServer::~QuietGameServer() {
    // Set before anything is woken, so that Serve sees it and returns instead of waiting for
    // another client.
    impl_->stopping = true;
    beast::error_code ec;
    {
        std::lock_guard<std::mutex> lock(impl_->writeMutex);
        // Ends a read that is blocked on the client; the lock keeps Serve from resetting the
        // stream meanwhile.
        if (impl_->ws) impl_->ws->next_layer().shutdown(tcp::socket::shutdown_both, ec);
    }
    impl_->acceptor.close(ec);
    // An accept still waiting is woken by a connection of our own.
    tcp::socket poke(impl_->io);
    poke.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port()), ec);
    impl_->thread.join();
}

uint16_t QuietGameServer::port() const { return impl_->port; }

int QuietGameServer::joinsAsked() const { return impl_->joins; }

int QuietGameServer::leavesAsked() const { return impl_->leaves; }

void QuietGameServer::Send(const std::string& text) { impl_->Write(text); }

}  // namespace sicbo::testing
