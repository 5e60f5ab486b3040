#pragma once
// Routes each game-server message to the screens that subscribed to its type string (exact,
// case-sensitive). Subscribers receive the raw JSON text and read it as the record they
// expect. Every change of the active scene empties the table; screens subscribe again when
// they start. Main thread only.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {
struct Scene;
}

namespace sicbo {

// A handler bound to one object and one of its operations; two handlers are equal when
// both the object and the operation are.
class OnServerResponse {
public:
    template <class T, class Method>
    static OnServerResponse Bind(T* object, Method method) {
        static_assert(sizeof(Method) <= kMethodBytes, "operation pointer too large");
        OnServerResponse h;
        h.object_ = object;
        h.type_ = std::type_index(typeid(T));
        std::memcpy(h.method_.data(), &method, sizeof(Method));
        h.call_ = [object, method](const std::string& rawJson) { (object->*method)(rawJson); };
        h.name_ = DescribeType(typeid(T));
        return h;
    }

    void operator()(const std::string& rawJson) const { call_(rawJson); }
    bool operator==(const OnServerResponse& o) const {
        return object_ == o.object_ && type_ == o.type_ && method_ == o.method_;
    }
    const std::string& name() const { return name_; }

private:
    friend class ServerResponseHandler;
    bool lasting_ = false;  // subscribed with SubscribeResponse1: survives scene changes
    static constexpr size_t kMethodBytes = 2 * sizeof(void*);
    static std::string DescribeType(const std::type_info& type);
    OnServerResponse() : type_(typeid(void)) {}

    const void* object_ = nullptr;
    std::type_index type_;
    std::array<unsigned char, kMethodBytes> method_{};
    std::function<void(const std::string&)> call_;
    std::string name_;
};

class ServerResponseHandler {
public:
    using HandlerList = std::vector<OnServerResponse>;

    // Holds func once for the type (a second subscription moves it to the end) and makes
    // sure the table is emptied on the next change of the active scene.
    static void SubscribeResponse(const std::string& responseType, OnServerResponse func);
    // The same, but this subscription outlives scene changes.
    static void SubscribeResponse1(const std::string& responseType, OnServerResponse func);
    // Calls the type's handlers in order with the raw text; a handler's error is logged and
    // the next handler still runs.
    static void DeserializeAndBroadcastResponse(const std::string& rawString, const std::string& type);
    // The number of the latest message broadcast (1 for the first of the run): handlers of one
    // message see the same number, so a step that several of them may take runs only once.
    static uint64_t MessageNumber() { return messageNumber_; }
    // Empties the table of everything but the SubscribeResponse1 handlers (hooked to the
    // active-scene change).
    static void ClearResponse(engine::Scene a, engine::Scene b);

    // Null until the first subscription.
    static const std::map<std::string, HandlerList>* subscribers() { return subscribers_.get(); }
    static size_t HandlerCount(const std::string& responseType);
    // Back to the start state (between tests).
    static void Reset();

private:
    static void Add(const std::string& responseType, OnServerResponse func);
    static inline std::unique_ptr<std::map<std::string, HandlerList>> subscribers_;
    static inline uint64_t messageNumber_ = 0;
};

}  // namespace sicbo
