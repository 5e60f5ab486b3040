// What a game-server node reads from Redis: the replies (read into our own values within the
// limits) and, in each string of them, another node's record of its rooms.
#include "fuzz/fuzz_support.h"
#include "server/game/node_registry.h"
#include "server/game/redis_client.h"

using namespace sicbo::server::game;

namespace {

void ReadRecords(const RedisReply& reply) {
    if (reply.type == RedisReply::Type::String) {
        if (auto rooms = ReadNodeRecord(reply.text)) {
            // What was read back is written and read again the same.
            auto again = ReadNodeRecord(NodeRecordText(*rooms));
            if (!again || again->size() != rooms->size()) __builtin_trap();
        }
    }
    for (const auto& e : reply.elements) ReadRecords(e);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = sicbo::fuzz::AsText(data, size);
    RedisLimits limits;
    limits.maxReplyBytes = 1 << 16;
    auto parsed = ParseRedisReplies(bytes, limits);
    for (const auto& reply : parsed.replies) ReadRecords(reply);
    (void)ReadNodeRecord(bytes);  // the record on its own, as a string of a reply holds it
    return 0;
}
