#pragma once
// The listening half of the tests' stand-in servers: a TCP acceptor on 127.0.0.1 (port of the
// system's choosing) whose io_context runs on a thread of its own; every connection accepted is
// handed to onSocket there. Destroying it stops the loop, joins the thread and drops whatever
// the loop still held. Only the test sources that speak Asio themselves include it.
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include <boost/asio.hpp>

namespace sicbo::testing {

class LoopbackAcceptor {
public:
    using Socket = boost::asio::ip::tcp::socket;

    explicit LoopbackAcceptor(std::function<void(Socket)> onSocket)
        : acceptor_(io_, {boost::asio::ip::make_address("127.0.0.1"), 0}), onSocket_(std::move(onSocket)) {
        Accept();
        thread_ = std::thread([this] { io_.run(); });
    }
    ~LoopbackAcceptor() {
        io_.stop();
        thread_.join();
    }
    LoopbackAcceptor(const LoopbackAcceptor&) = delete;
    LoopbackAcceptor& operator=(const LoopbackAcceptor&) = delete;

    boost::asio::io_context& io() { return io_; }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    void Accept() {
        acceptor_.async_accept([this](boost::system::error_code ec, Socket socket) {
            if (ec) return;
            onSocket_(std::move(socket));
            Accept();
        });
    }

    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::function<void(Socket)> onSocket_;
    std::thread thread_;
};

}  // namespace sicbo::testing
