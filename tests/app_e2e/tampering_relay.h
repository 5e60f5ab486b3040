#pragma once
// A game server that lies, for the tests: a WebSocket relay on 127.0.0.1 (port of the system's
// choosing) in front of a real game server. Everything passes both ways unchanged, except that
// each text the server sends goes through `rewrite` first. Runs on its own thread; `rewrite`
// is called there, one message at a time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sicbo::testing {

class TamperingRelay {
public:
    using Rewrite = std::function<std::string(const std::string& serverText)>;
    TamperingRelay(uint16_t serverPort, Rewrite rewrite);
    ~TamperingRelay();
    TamperingRelay(const TamperingRelay&) = delete;
    TamperingRelay& operator=(const TamperingRelay&) = delete;

    uint16_t port() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::testing
