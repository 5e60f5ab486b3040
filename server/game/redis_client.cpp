/*
 * Sends batches of Redis commands over one blocking hiredis connection and turns the answers into
 * RedisReply values. hiredis's reader is given the callbacks below, which build each reply
 * directly and refuse it once it passes a limit; the counters they check live in a Builder reached
 * through the reader's privdata. Run connects when needed, queues and writes the whole batch, then
 * takes finished replies from the reader between socket reads. A failure there goes through Drop,
 * so the next Run starts on a fresh connection. ParseRedisReplies drives the same callbacks over
 * bytes in memory.
 */
#include "server/game/redis_client.h"

#include <hiredis/hiredis.h>

#include <chrono>
#include <cctype>
#include <charconv>

namespace sicbo::server::game {
namespace {

// What the reader's callbacks build a reply into: the values made so far in the reply being
// read, counted against the limits. A callback that returns null stops hiredis's reader with
// an error (it frees the reply made so far through FreeReply).
struct Builder {
    RedisLimits limits;
    // Both counters cover one reply, so whoever takes a finished reply must set them back to zero
    // before reading the next.
    size_t values = 0;
    size_t bytes = 0;       // of the strings so far (hiredis hands each one over once it is read whole)
    std::string overLimit;  // why the last reply was refused; empty when it was not
};

// Puts a finished value where it belongs: a nested one goes into its parent's elements, a
// top-level one onto the heap, where TakeReply or FreeReply later deletes it. The returned pointer
// becomes the task's obj, which is how children find their parent.
void* Attach(const redisReadTask* task, RedisReply value) {
    auto* builder = static_cast<Builder*>(task->privdata);
    if (++builder->values > builder->limits.maxValues) {
        builder->overLimit = "a reply of more than " + std::to_string(builder->limits.maxValues) + " values";
        return nullptr;
    }
    if (task->parent) {
        // The parent reserved room for all its elements, so the pointers hiredis keeps to
        // the values of an array being filled stay valid.
        auto* parent = static_cast<RedisReply*>(task->parent->obj);
        // Growing past the reserved capacity would move the elements and leave hiredis with
        // dangling pointers, so the push is refused instead.
        if (parent->elements.size() >= parent->elements.capacity()) {
            builder->overLimit = "an array with more elements than it announced";
            return nullptr;
        }
        parent->elements.push_back(std::move(value));
        return &parent->elements.back();
    }
    return new RedisReply(std::move(value));
}

// Both limits are checked before the text is copied. With the defaults, four strings of 1 MiB in
// one reply add up to exactly 4 MiB and pass; one more byte of string is refused.
void* MakeString(const redisReadTask* task, char* text, size_t size) {
    auto* builder = static_cast<Builder*>(task->privdata);
    if (size > builder->limits.maxStringBytes) {
        builder->overLimit = "a string of " + std::to_string(size) + " bytes";
        return nullptr;
    }
    builder->bytes += size;
    if (builder->bytes > builder->limits.maxReplyBytes) {
        builder->overLimit = "a reply of more than " + std::to_string(builder->limits.maxReplyBytes) + " bytes";
        return nullptr;
    }
    RedisReply r;
    r.type = task->type == REDIS_REPLY_ERROR    ? RedisReply::Type::Error
             : task->type == REDIS_REPLY_STATUS ? RedisReply::Type::Status
                                                : RedisReply::Type::String;
    r.text.assign(text, size);
    return Attach(task, std::move(r));
}

// The announced length is checked before the reserve, so a huge count in a short header cannot
// cause a huge allocation.
void* MakeArray(const redisReadTask* task, int elements) {
    auto* builder = static_cast<Builder*>(task->privdata);
    if (elements < 0 || static_cast<size_t>(elements) > builder->limits.maxElements) {
        builder->overLimit = "an array of " + std::to_string(elements) + " elements";
        return nullptr;
    }
    RedisReply r;
    r.type = RedisReply::Type::Array;
    r.elements.reserve(static_cast<size_t>(elements));
    return Attach(task, std::move(r));
}

void* MakeInteger(const redisReadTask* task, long long value) {
    RedisReply r;
    r.type = RedisReply::Type::Integer;
    r.integer = value;
    return Attach(task, std::move(r));
}

void* MakeNil(const redisReadTask* task) { return Attach(task, RedisReply{}); }

// Deleting the top-level value is enough: nested values are owned by their parents' vectors.
void FreeReply(void* reply) { delete static_cast<RedisReply*>(reply); }

// Filled by position, so the order must match the fields of hiredis's struct.
redisReplyObjectFunctions kBoundedReplies = {MakeString, MakeArray, MakeInteger, MakeNil, FreeReply};

// Takes the reply hiredis finished (ours since the callbacks made it).
RedisReply TakeReply(void* reply) {
    std::unique_ptr<RedisReply> owned(static_cast<RedisReply*>(reply));
    return std::move(*owned);
}

// Bytes received but not yet consumed by the reader; after it reports no whole reply, they belong
// to the unfinished one.
size_t Unread(const redisReader* reader) { return reader->len - reader->pos; }

// A callback's null looks like an allocation failure to hiredis, so the limit's own text goes
// first.
std::string ReaderError(const redisReader* reader, const Builder& builder) {
    if (!builder.overLimit.empty()) return "Redis sent " + builder.overLimit;
    return std::string("Redis reply unreadable: ") + reader->errstr;
}

}  // namespace

ParsedReplies ParseRedisReplies(std::string_view bytes, const RedisLimits& limits) {
    ParsedReplies out;
    Builder builder;
    builder.limits = limits;
    std::unique_ptr<redisReader, void (*)(redisReader*)> reader(redisReaderCreateWithFunctions(&kBoundedReplies),
                                                                redisReaderFree);
    if (!reader) {
        out.error = "no memory for a reader";
        return out;
    }
    // Must be set before the first reply is read, since the callbacks dereference it.
    reader->privdata = &builder;
    constexpr size_t kChunk = 16384;  // as a socket read would hand it over
    for (size_t at = 0; at < bytes.size() && out.error.empty(); at += kChunk) {
        const auto piece = bytes.substr(at, kChunk);
        if (redisReaderFeed(reader.get(), piece.data(), piece.size()) != REDIS_OK) {
            out.error = ReaderError(reader.get(), builder);
            break;
        }
        // One piece may complete several replies or none; a null reply means the reader needs more
        // bytes.
        for (;;) {
            void* reply = nullptr;
            if (redisReaderGetReply(reader.get(), &reply) != REDIS_OK) {
                out.error = ReaderError(reader.get(), builder);
                break;
            }
            if (!reply) break;
            out.replies.push_back(TakeReply(reply));
            builder.values = builder.bytes = 0;
        }
        // A string reaches MakeString only when whole, so a long one still arriving is bounded
        // here.
        if (out.error.empty() && Unread(reader.get()) > limits.maxReplyBytes)
            out.error = "Redis sent a reply of more than " + std::to_string(limits.maxReplyBytes) + " bytes";
    }
    return out;
}

std::optional<RedisAddress> ParseRedisAddress(std::string_view text) {
    if (text.size() > 255) return std::nullopt;
    // The last colon separates the port, so "[::1]:6379" splits into "[::1]" and "6379".
    size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    std::string_view host = text.substr(0, colon);
    std::string_view port = text.substr(colon + 1);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return std::nullopt;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string_view::npos) {
        return std::nullopt;  // an IPv6 address needs its brackets
    }
    unsigned value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // The whole port text must be digits: "6379x" stops early, an empty port fails to parse, and 0
    // and 65536 are out of range.
    if (ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535) return std::nullopt;
    for (char ch : host) {
        if (!(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-' || ch == ':' || ch == '_'))
            return std::nullopt;
    }
    return RedisAddress{std::string(host), static_cast<uint16_t>(value)};
}

// Lives on the heap at a fixed address, because the connection's reader keeps a pointer to
// builder.
struct RedisClient::Impl {
    redisContext* context = nullptr;
    Builder builder;
    ~Impl() {
        if (context) redisFree(context);
    }
};

RedisClient::RedisClient(RedisAddress address, int timeoutMs, RedisLimits limits)
    : impl_(std::make_unique<Impl>()), address_(std::move(address)), timeoutMs_(timeoutMs), limits_(limits) {
    impl_->builder.limits = limits_;
}

RedisClient::~RedisClient() = default;

bool RedisClient::connected() const { return impl_->context != nullptr; }

void RedisClient::Drop(std::string why) {
    // The reason is already a copy of its own, so text taken from the context's errstr survives
    // the free below.
    error_ = std::move(why);
    if (impl_->context) redisFree(impl_->context);
    impl_->context = nullptr;
}

bool RedisClient::Connect() {
    // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
    timeval tv{timeoutMs_ / 1000, (timeoutMs_ % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(address_.host.c_str(), address_.port, tv);
    if (!c) {
        error_ = "no memory for a Redis connection";
        return false;
    }
    // Stored before the error check so that Drop can free a context that failed to connect.
    impl_->context = c;
    if (c->err) {
        Drop("cannot reach Redis at " + address_.host + ":" + std::to_string(address_.port) + ": " + c->errstr);
        return false;
    }
    // The connect timeout covers only connecting; this one bounds the later reads and writes.
    if (redisSetTimeout(c, tv) != REDIS_OK) {
        Drop("cannot set the Redis connection's timeout");
        return false;
    }
    // Replies are read into our own values, within the limits.
    c->reader->fn = &kBoundedReplies;
    // TakeReply casts what the reader returns to RedisReply, so no reply may be read before both
    // fields are set.
    c->reader->privdata = &impl_->builder;
    return true;
}

// Replies come back in command order, exactly one per command. A failed batch is not retried here,
// and replies already read from it are discarded.
std::optional<std::vector<RedisReply>> RedisClient::Run(const std::vector<Command>& commands) {
    if (!impl_->context && !Connect()) return std::nullopt;
    redisContext* c = impl_->context;
    std::vector<const char*> argv;
    std::vector<size_t> sizes;
    for (const auto& command : commands) {
        argv.clear();
        sizes.clear();
        for (const auto& arg : command) {
            argv.push_back(arg.data());
            sizes.push_back(arg.size());
        }
        // hiredis copies the arguments into its output buffer, so argv can be reused. On failure
        // the connection goes too, otherwise commands queued earlier in the batch would be sent
        // with the next one.
        if (redisAppendCommandArgv(c, static_cast<int>(argv.size()), argv.data(), sizes.data()) != REDIS_OK) {
            Drop("cannot queue a Redis command");
            return std::nullopt;
        }
    }
    // Each system call waits at most the timeout; the whole exchange at most about twice that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    int done = 0;
    while (!done) {
        if (redisBufferWrite(c, &done) != REDIS_OK || std::chrono::steady_clock::now() > deadline) {
            Drop(std::string("Redis write failed: ") + (c->err ? c->errstr : "too slow"));
            return std::nullopt;
        }
    }
    std::vector<RedisReply> replies;
    replies.reserve(commands.size());
    impl_->builder.values = impl_->builder.bytes = 0;
    impl_->builder.overLimit.clear();
    // Buffered replies are used up first; the size and time checks and another socket read follow
    // only when none is complete.
    while (replies.size() < commands.size()) {
        void* reply = nullptr;
        if (redisGetReplyFromReader(c, &reply) != REDIS_OK) {
            Drop(ReaderError(c->reader, impl_->builder));
            return std::nullopt;
        }
        if (reply) {
            replies.push_back(TakeReply(reply));
            impl_->builder.values = impl_->builder.bytes = 0;
            continue;
        }
        if (Unread(c->reader) > limits_.maxReplyBytes) {
            Drop("Redis sent a reply of more than " + std::to_string(limits_.maxReplyBytes) + " bytes");
            return std::nullopt;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // Dropping matters here: on a kept connection the late answers would be taken for
            // replies to the next batch.
            Drop("Redis answered too slowly");
            return std::nullopt;
        }
        if (redisBufferRead(c) != REDIS_OK) {
            Drop(std::string("Redis read failed: ") + c->errstr);
            return std::nullopt;
        }
    }
    return replies;
}

}  // namespace sicbo::server::game
