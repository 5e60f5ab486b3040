#pragma once
// A blocking Redis connection for one thread (the node registry's), and the reading of Redis
// replies with bounds. Redis is outside input: every reply is held to a size, a count of
// elements per array and a count of values in all, and one over them ends the connection
// rather than grow without end. hiredis stays inside redis_client.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sicbo::server::game {

struct RedisReply {
    enum class Type { Nil, Integer, String, Status, Error, Array };
    Type type = Type::Nil;
    int64_t integer = 0;
    std::string text;  // String, Status, Error
    std::vector<RedisReply> elements;

    bool IsOk() const { return type == Type::Status && text == "OK"; }
};

struct RedisLimits {
    size_t maxReplyBytes = 4 << 20;  // one reply's bytes: waiting to be read, and its strings in all
    size_t maxStringBytes = 1 << 20;
    size_t maxElements = 4096;  // in one array
    size_t maxValues = 20000;   // in one reply, every level counted
};

// Every whole reply in `bytes`, in order; `error` says why reading stopped early (a protocol
// error or a reply over the limits); a reply cut off at the end is left out without an error.
struct ParsedReplies {
    std::vector<RedisReply> replies;
    std::string error;
};
ParsedReplies ParseRedisReplies(std::string_view bytes, const RedisLimits& limits = {});

// "host:port" (IPv4, a name, or [IPv6]:port); nothing when it is not one.
struct RedisAddress {
    std::string host;
    uint16_t port = 0;
};
std::optional<RedisAddress> ParseRedisAddress(std::string_view text);

class RedisClient {
public:
    RedisClient(RedisAddress address, int timeoutMs, RedisLimits limits = {});
    ~RedisClient();
    RedisClient(const RedisClient&) = delete;
    RedisClient& operator=(const RedisClient&) = delete;

    using Command = std::vector<std::string>;
    // Sends the commands in one go and reads one reply each (connecting first when not
    // connected). Nothing, with error() set and the connection dropped, when Redis cannot be
    // reached, answers late or sends something unreadable or over the limits; an error reply
    // of Redis is a reply (Type::Error).
    std::optional<std::vector<RedisReply>> Run(const std::vector<Command>& commands);
    bool connected() const;
    const std::string& error() const { return error_; }

private:
    bool Connect();
    void Drop(std::string why);

    struct Impl;
    std::unique_ptr<Impl> impl_;
    RedisAddress address_;
    int timeoutMs_;
    RedisLimits limits_;
    std::string error_;
};

}  // namespace sicbo::server::game
