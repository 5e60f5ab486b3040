// The web API's routing and body checks: requests handed to its handler in process, over a
// SQLite store in a scratch folder. One account exists from the start, so the paths that need
// a key are reached too. Every answer must carry a status code and, when it says JSON, a JSON
// body.
//
// Input: "METHOD\nTARGET\nAUTH\nBODY". AUTH "KEY" sends the account's own key, "OP" the
// operator's key, anything else is sent as the bearer key itself. "{ID}" in the target or the
// body stands for the account's id, "{KEY}" for its key.
#include <cstdlib>

#include "common/json_record.h"
#include "fuzz/fuzz_support.h"
#include "server/api/api_service.h"
#include "server/api/social_check.h"
#include "server/store/store.h"
#include "webapi/records.h"

using namespace sicbo;

namespace {

std::string ReplaceAll(std::string s, std::string_view what, const std::string& with) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
        s.replace(at, what.size(), with);
    return s;
}

struct Api {
    Api() {
        store::StoreConfig config;
        config.url = "sqlite:" + (fuzz::ScratchDir() / "api.sqlite3").string();
        config.poolSize = 1;
        store = store::OpenStore(config);
        social = server::MakeUncheckedSocialCheck();
        server::ApiOptions options;
        options.boardSize = 5;
        options.operatorKey = "operator-key";
        options.now = [] { return int64_t{1736337600}; };
        service = std::make_unique<server::ApiService>(*store, *social, options);
        server::HttpRequest create{
            "POST", "/usercreate", R"({"username":"Guest","appid":")" + std::string(webapi::kAppId) + "\"}", {}, {}};
        auto answer = service->Handle(create);
        auto j = json::Parse(answer.body);
        if (answer.status != 200 || !j) std::abort();
        id = std::to_string((*j)["payload"]["id"].get<int64_t>());
        key = (*j)["payload"]["apikey"].get<std::string>();
    }
    std::unique_ptr<store::Store> store;
    std::unique_ptr<server::SocialCheck> social;
    std::unique_ptr<server::ApiService> service;
    std::string id, key;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Api* api = [] {
        fuzz::QuietLog();
        return new Api;
    }();
    auto parts = fuzz::Split(fuzz::AsText(data, size), '\n');
    if (parts.size() < 2) return 0;
    server::HttpRequest req;
    req.method = std::string(parts[0]);
    req.target = ReplaceAll(std::string(parts[1]), "{ID}", api->id);
    if (parts.size() > 2) {
        std::string auth(parts[2]);
        if (auth == "KEY")
            auth = api->key;
        else if (auth == "OP")
            auth = "operator-key";
        if (!auth.empty()) req.headers["authorization"] = "Bearer " + auth;
        req.headers["x-social-token"] = "token";
    }
    if (parts.size() > 3) {
        // The body is everything after the third line break, line breaks included.
        const char* start = parts[3].data();
        std::string body(start, fuzz::AsText(data, size).end());
        body = ReplaceAll(ReplaceAll(std::move(body), "{ID}", api->id), "{KEY}", api->key);
        req.body = std::move(body);
    }
    server::HttpResponse answer = api->service->Handle(req);
    if (answer.status < 100 || answer.status > 599) std::abort();
    if (answer.contentType == "application/json" && !answer.body.empty() && !json::Parse(answer.body)) std::abort();
    return 0;
}
