#pragma once
// The one-shot listener a desktop program's sign-in returns to (OAuth 2.0 for native apps):
// it listens on 127.0.0.1 on a port the system picks, accepts exactly one redirect, a GET of
// its path whose "state" is the one the sign-in sent, answers the browser a short page, hands
// the redirect's query fields to the main thread and closes. Anything else (another path,
// method or state, a request above 8 KiB, a connection silent for 10 s) is answered 400 or
// dropped and changes nothing; the listener keeps waiting until the good redirect or its
// deadline.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

class LoopbackListener {
public:
    using Fields = std::map<std::string, std::string>;
    // Called once on the main thread: the redirect's query fields (with "code" or "error"),
    // or empty when the deadline passed or the listener was closed first.
    using OnRedirect = std::function<void(const Fields&)>;

    // Listens at once; "" from redirectUri() when no port could be opened.
    LoopbackListener(std::string path, std::string state, double timeoutSeconds, OnRedirect onRedirect);
    ~LoopbackListener();  // closes (onRedirect is then not called)
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // "http://127.0.0.1:PORT/path".
    const std::string& redirectUri() const;
    bool listening() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace engine
