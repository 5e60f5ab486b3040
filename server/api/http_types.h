#pragma once
// A request and its answer as the web API's handlers see them, free of any HTTP library.
#include <functional>
#include <map>
#include <string>

namespace sicbo::server {

struct HttpRequest {
    std::string method;  // "GET", "POST", "PATCH" ...
    std::string target;  // path and query as sent, still percent-encoded
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string peer;  // the address of the connection's other end ("" when not over a socket)

    std::string Header(const std::string& lowerName) const {
        auto it = headers.find(lowerName);
        return it == headers.end() ? std::string() : it->second;
    }
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::map<std::string, std::string> headers = {};  // more fields of the answer ("Retry-After")
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

}  // namespace sicbo::server
