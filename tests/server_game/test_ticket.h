#pragma once
// The service key of the test servers and the tickets made with it, for test clients that
// talk to a game server without a web API in front (the web API's tests fetch real ones).
#include <chrono>
#include <string>

#include "common/game_ticket.h"

namespace sicbo::testing {

inline constexpr const char* kTestServiceKey = "service-key-of-the-test-servers-only";

inline int64_t UnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A ticket for id, valid for an hour (or lifetime seconds; negative: already expired).
inline std::string TestTicket(const std::string& id, int64_t lifetime = 3600) {
    return ticket::Issue(kTestServiceKey, id, UnixNow() + lifetime);
}

}  // namespace sicbo::testing
