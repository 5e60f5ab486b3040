/*
 * Runs one io_context on its own thread, created by the first NetworkContext() call and joined at
 * exit.
 */
#include "engine/http/network_thread.h"

#include <utility>  // before Asio: its coroutine support needs std::exchange

#include <boost/asio.hpp>

#include <optional>
#include <thread>

namespace engine {
namespace {

struct NetworkThread {
    boost::asio::io_context ioc{1};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    std::thread thread;

    // The guard keeps run() from returning while idle. The thread is declared last because it uses
    // ioc at once.
    NetworkThread() : work(boost::asio::make_work_guard(ioc)), thread([this] { ioc.run(); }) {}
    ~NetworkThread() {
        work.reset();
        ioc.stop();
        if (thread.joinable()) thread.join();
    }
};

}  // namespace

boost::asio::io_context& NetworkContext() {
    static NetworkThread network;
    return network.ioc;
}

}  // namespace engine
