#pragma once
// An HTTP/1.1 server (keep-alive, one handler for every request) on a small thread pool.
// Bodies above the limit are refused with 413 before the handler sees them; requests that
// are not HTTP get 400 and the connection is closed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/api/http_types.h"

namespace sicbo::server {

struct HttpServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0;  // 0: the system picks a free port
    int threads = 0;    // 0: one per core, at least 4
    size_t maxBodyBytes = 65536;
    int idleSeconds = 30;  // a quiet keep-alive connection is closed after this
    // Requests for which this answers true (those that may wait on a disk write) run on a
    // pool of their own, so that they never hold up the threads serving everything else.
    std::function<bool(const HttpRequest&)> blocking;
    int blockingThreads = 8;
};

class HttpServer {
public:
    HttpServer(HttpServerOptions options, HttpHandler handler);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving; false (with a reason) when the address cannot be bound.
    bool Start(std::string* error);
    uint16_t port() const;
    // Stops accepting, closes connections and joins the threads.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Blocks until the process receives SIGINT or SIGTERM.
void WaitForTerminationSignal();

}  // namespace sicbo::server
