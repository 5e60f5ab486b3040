// The client's receive path: WebSocket frames from the server (any opcodes, lengths, flags and
// fragmentation) arrive through the real engine::ClientWebSocket on a loopback connection, are
// assembled by the transport's receiver (net::ReceiveOneMessage, with its size cap) and each
// message is read as the dispatcher and the screens read it: the envelope, then every
// response record.
//
// Input: the raw bytes the server writes after the WebSocket handshake (server frames are
// unmasked: 0x81 <len> <text> is one text message).
#include <sys/socket.h>
#include <sys/time.h>

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/ws/client_web_socket.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/records.h"
#include "net/message_receiver.h"
#include "net/zu_response.h"
#include "player/game_var.h"

using namespace sicbo;
namespace asio = boost::asio;
namespace websocket = boost::beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr uint64_t kWarnAbove = 16384;
constexpr uint64_t kDropAbove = 65536;  // small, so the fuzzer reaches the drop

struct Server {
    asio::io_context io;
    tcp::acceptor acceptor{io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
    uint16_t port() const { return acceptor.local_endpoint().port(); }

    // One connection: the handshake, the input's bytes as they are, then end of sending;
    // waits (at most 2 s) for the client to close.
    void ServeOne(std::string bytes) {
        boost::system::error_code ec;
        tcp::socket socket(io);
        acceptor.accept(socket, ec);
        if (ec) return;
        websocket::stream<tcp::socket> ws(std::move(socket));
        ws.accept(ec);
        if (ec) return;
        auto& raw = ws.next_layer();
        asio::write(raw, asio::buffer(bytes), ec);
        raw.shutdown(tcp::socket::shutdown_send, ec);
        timeval limit{2, 0};
        setsockopt(raw.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char sink[4096];
        while (!ec) raw.read_some(asio::buffer(sink), ec);
        raw.close(ec);
    }
};

void ReadAsTheClientDoes(const std::string& text) {
    ZuResponse::ZuServerBaseResponse envelope;
    if (!json::FromJsonOverwrite(text, envelope)) return;
    fuzz::ReadEveryResponseRecord(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Server* server = [] {
        fuzz::QuietLog();
        GameVar::IsLogActive = true;  // the receiver's log lines are built, then dropped
        return new Server;
    }();
    std::thread serving(
        [bytes = std::string(fuzz::AsText(data, size))]() mutable { server->ServeOne(std::move(bytes)); });
    {
        engine::ClientWebSocket ws;
        auto connect = ws.ConnectAsync("ws://127.0.0.1:" + std::to_string(server->port()) + "/");
        if (!connect.Wait(10) || !connect.succeeded()) {
            // Loopback never fails where it is up (a fresh network namespace has it down).
            std::fprintf(stderr, "client_receive: cannot connect to 127.0.0.1 (is the loopback interface up?)\n");
            std::abort();
        }
        for (int messages = 0; messages < 100000; ++messages) {
            net::ReceivedMessage m = net::ReceiveOneMessage(ws, kWarnAbove, kDropAbove);
            if (m.status == net::ReceiveStatus::Failed) break;
            if (m.status == net::ReceiveStatus::Message) {
                if (m.text.size() > kDropAbove) std::abort();
                ReadAsTheClientDoes(m.text);
            } else if (ws.State() != engine::WebSocketState::Open) {
                break;
            }
        }
        ws.Dispose();
    }
    serving.join();
    return 0;
}
