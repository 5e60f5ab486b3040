#pragma once
// A blocking HTTP client for the server side: the social-token check, the operator tools,
// the tests and the benchmarks. Plain HTTP and HTTPS (peer verified) for one-shot requests;
// a kept-alive plain connection for many requests to one server.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sicbo::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct FetchResult {
    bool ok = false;  // an HTTP answer arrived (whatever its status)
    int status = 0;
    std::string body;
    std::string error;                                // why no answer arrived
    std::map<std::string, std::string> headers = {};  // of the answer, names in lower case
};

FetchResult Fetch(const std::string& method, const std::string& url, const std::string& body = "",
                  const HeaderList& headers = {}, int timeoutMs = 5000);

class HttpConnection {
public:
    HttpConnection(std::string host, uint16_t port, int timeoutMs = 10000);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;
    // Sends one request on the kept connection (reconnecting once if the server closed it).
    FetchResult Send(const std::string& method, const std::string& target, const std::string& body = "",
                     const HeaderList& headers = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sicbo::server
