#pragma once
// The one network thread of the game client. Web requests (and any other client socket
// work) run their Asio handlers on its io_context; finished work goes back to the main
// thread through MainThread::Post. The thread starts on first use and stops at exit.
namespace boost::asio {
class io_context;
}

namespace engine {

boost::asio::io_context& NetworkContext();

}  // namespace engine
