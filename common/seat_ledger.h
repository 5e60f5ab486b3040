#pragma once
// What the game server and the web API say to each other about the chips of a seat at a
// shared table, server to server, under the service key (header `X-Service-Key`, never an
// account's key):
//   GET  /seatbalance/7/{id}   the balance a seat of account {id} sits down with
//   POST /tableround           one seat's settled round, for the account's ledger
#include <cstdint>
#include <string>

#include "common/json_record.h"

namespace sicbo::seat_ledger {

inline constexpr const char* kServiceKeyHeader = "X-Service-Key";

struct SeatBalancePayload {
    int64_t balance = 0;
};
SICBO_JSON_RECORD(SeatBalancePayload, balance)

struct SeatBalanceReply {
    bool success = false;
    SeatBalancePayload payload;
};
SICBO_JSON_RECORD(SeatBalanceReply, success, payload)

// One seat's round: balance_after = balance_before - stake + credit. `round` is the round's
// key, unique over every run of the game server (a retried record carries the same one);
// `round_id` the ROUND_ID the players saw.
struct TableRound {
    std::string round;
    std::string round_id;
    std::string server_id;
    int64_t stake = 0;
    int64_t credit = 0;
    int64_t balance_before = 0;
    int64_t balance_after = 0;
};
SICBO_JSON_RECORD(TableRound, round, round_id, server_id, stake, credit, balance_before, balance_after)

}  // namespace sicbo::seat_ledger
