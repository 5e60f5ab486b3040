/*
 * Keeps a table from message type to an ordered list of handlers and calls them for each message.
 * Both subscribe functions go through Add, which holds a handler at most once per type;
 * ClearResponse, hooked to the scene change by SubscribeResponse, removes those not marked
 * lasting. The table is created by the first subscription, so the other functions accept its
 * absence.
 */
#include "net/server_response_handler.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

#include "engine/scene.h"
#include "player/game_var.h"

namespace sicbo {
namespace {

engine::EventToken clearToken;

}  // namespace

std::string OnServerResponse::DescribeType(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return name;
}

void ServerResponseHandler::Add(const std::string& responseType, OnServerResponse func) {
    if (!subscribers_) subscribers_ = std::make_unique<std::map<std::string, HandlerList>>();
    auto& list = (*subscribers_)[responseType];
    // Equality ignores lasting_, so the newest subscription decides: a handler first added by
    // SubscribeResponse1 and then by SubscribeResponse is cleared at the next scene change.
    list.erase(std::remove(list.begin(), list.end(), func), list.end());
    list.push_back(std::move(func));
}

void ServerResponseHandler::SubscribeResponse(const std::string& responseType, OnServerResponse func) {
    GameVar::LogString("subscribers called" + responseType + " - " + func.name());
    // One registration of the clearing, whatever happened to the scene events meanwhile.
    engine::SceneManager::activeSceneChanged.Unsubscribe(clearToken);
    clearToken = engine::SceneManager::activeSceneChanged.Subscribe(
        [](engine::Scene a, engine::Scene b) { ClearResponse(a, b); });
    Add(responseType, std::move(func));
}

void ServerResponseHandler::SubscribeResponse1(const std::string& responseType, OnServerResponse func) {
    GameVar::LogString("subscribers called" + responseType + " - " + func.name());
    func.lasting_ = true;
    Add(responseType, std::move(func));
}

void ServerResponseHandler::DeserializeAndBroadcastResponse(const std::string& rawString, const std::string& type) {
    GameVar::LogString("static :" + type + " -- " + rawString);
    // Counted before the lookup, so messages nobody subscribed to also take a number.
    ++messageNumber_;
    if (!subscribers_) return;
    auto it = subscribers_->find(type);
    if (it == subscribers_->end()) return;
    // A handler may change the subscriptions (or load a scene, which empties them): the
    // broadcast goes on over the list as it was when the message arrived.
    HandlerList handlers = it->second;
    // A handler that an earlier one in this loop unsubscribes is still called, so its object must
    // stay alive until the broadcast ends.
    for (const auto& handler : handlers) {
        try {
            handler(rawString);
        } catch (const std::exception& e) {
            GameVar::LogString("static :" + type + " -- " + rawString + " (" + e.what() + ")");
        } catch (...) {
            GameVar::LogString("static :" + type + " -- " + rawString);
        }
    }
}

void ServerResponseHandler::ClearResponse(engine::Scene, engine::Scene) {
    if (!subscribers_) return;
    for (auto it = subscribers_->begin(); it != subscribers_->end();) {
        auto& list = it->second;
        list.erase(std::remove_if(list.begin(), list.end(), [](const OnServerResponse& h) { return !h.lasting_; }),
                   list.end());
        // erase returns the next entry; advancing the erased iterator instead would be invalid.
        // Types left without handlers lose their entry.
        it = list.empty() ? subscribers_->erase(it) : std::next(it);
    }
}

size_t ServerResponseHandler::HandlerCount(const std::string& responseType) {
    if (!subscribers_) return 0;
    auto it = subscribers_->find(responseType);
    return it == subscribers_->end() ? 0 : it->second.size();
}

void ServerResponseHandler::Reset() {
    // Unhooked before the token is overwritten, as the token is what Unsubscribe needs to find the
    // hook.
    engine::SceneManager::activeSceneChanged.Unsubscribe(clearToken);
    clearToken = {};
    subscribers_.reset();
}

}  // namespace sicbo
