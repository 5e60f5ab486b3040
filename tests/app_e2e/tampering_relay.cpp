/*
 * Each player socket the listener accepts becomes its own Link, which reads the player's upgrade
 * request, connects and shakes hands with the server, and only then accepts the player. From there
 * two independent pumps copy messages, one per direction, until an error in either closes both
 * sockets. No container holds the Links: the shared_ptr captured by each pending handler keeps its
 * Link alive, and the Link goes when the last handler does.
 */
#include "tests/app_e2e/tampering_relay.h"

#include <utility>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include "tests/net/loopback_acceptor.h"

namespace sicbo::testing {
namespace {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Stream = websocket::stream<beast::tcp_stream>;

// One player's link: the game's side and the server's side, each direction a loop of one read
// and then its write, so each stream has at most one read and one write under way.
struct Link : std::enable_shared_from_this<Link> {
    Link(tcp::socket player, asio::io_context& io, uint16_t serverPort, const TamperingRelay::Rewrite& rewrite)
        : game(std::move(player)), server(io), serverPort(serverPort), rewrite(rewrite) {}

    Stream game, server;
    uint16_t serverPort;
    // Refers to the Impl's own function, so the Impl has to outlive every Link.
    const TamperingRelay::Rewrite& rewrite;
    beast::flat_buffer handshakeBuffer;
    http::request<http::string_body> upgrade;
    struct Direction {
        beast::flat_buffer in;
        std::string out;
    } up, down;

    void Start() {
        http::async_read(beast::get_lowest_layer(game), handshakeBuffer, upgrade,
                         [self = shared_from_this()](beast::error_code ec, size_t) {
                             if (ec || !websocket::is_upgrade(self->upgrade)) return self->Close();
                             self->ConnectServer();
                         });
    }
    void ConnectServer() {
        const tcp::endpoint at(asio::ip::make_address("127.0.0.1"), serverPort);
        beast::get_lowest_layer(server).async_connect(at, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Close();
            const std::string host = "127.0.0.1:" + std::to_string(self->serverPort);
            // The server is asked for the same path and query the player sent, which is why the
            // request is read before either handshake.
            self->server.async_handshake(host, std::string(self->upgrade.target()), [self](beast::error_code ec2) {
                if (ec2) return self->Close();
                self->AcceptGame();
            });
        });
    }
    void AcceptGame() {
        game.async_accept(upgrade, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->Close();
            self->Pump(self->game, self->server, self->up, false);
            self->Pump(self->server, self->game, self->down, true);
        });
    }
    void Pump(Stream& from, Stream& to, Direction& d, bool fromServer) {
        from.async_read(d.in, [self = shared_from_this(), &from, &to, &d, fromServer](beast::error_code ec, size_t) {
            if (ec) return self->Close();
            const bool text = from.got_text();
            d.out = beast::buffers_to_string(d.in.data());
            // A read appends to the buffer, so without this "A" followed by "B" would go out as
            // "A" and then "AB".
            d.in.consume(d.in.size());
            if (text && fromServer && self->rewrite) d.out = self->rewrite(d.out);
            to.text(text);
            // The write only points at d.out, so the next read waits for its completion; a slow
            // receiver thereby holds back its sender.
            to.async_write(asio::buffer(d.out), [self, &from, &to, &d, fromServer](beast::error_code ec2, size_t) {
                if (ec2) return self->Close();
                self->Pump(from, to, d, fromServer);
            });
        });
    }
    void Close() {
        // Closing cancels the other pump's pending operation, whose handler then calls Close
        // again; with the error code taken, that second close can't throw.
        beast::error_code ignored;
        beast::get_lowest_layer(game).socket().close(ignored);
        beast::get_lowest_layer(server).socket().close(ignored);
    }
};

}  // namespace

struct TamperingRelay::Impl {
    Impl(uint16_t serverPort, Rewrite rewrite)
        : serverPort(serverPort), rewrite(std::move(rewrite)), listener([this](tcp::socket socket) {
              // `this->` picks the members over the constructor's parameters of the same name,
              // which are gone by the time a player connects.
              std::make_shared<Link>(std::move(socket), listener.io(), this->serverPort, this->rewrite)->Start();
          }) {}

    uint16_t serverPort;
    Rewrite rewrite;
    LoopbackAcceptor listener;  // last: its loop stops before the rest goes
};

TamperingRelay::TamperingRelay(uint16_t serverPort, Rewrite rewrite)
    : impl_(std::make_unique<Impl>(serverPort, std::move(rewrite))) {}
TamperingRelay::~TamperingRelay() = default;

uint16_t TamperingRelay::port() const { return impl_->listener.port(); }

}  // namespace sicbo::testing
