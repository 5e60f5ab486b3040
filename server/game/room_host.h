#pragma once
// A room with its own sequence of work (its "strand": the one thread that runs it): every
// operation on the room is posted here and runs there, one at a time, after which the room's timer is set for its next
// step. The lobby reads the room's seat count without touching the room.
#include <atomic>
#include <functional>
#include <memory>

#include "server/game/room.h"

namespace sicbo::server::game {

class RoomHost {
public:
    using Operation = std::function<void(Room&, TimePoint now)>;
    virtual ~RoomHost() = default;

    // Runs op on the room's strand; thread-safe, never runs inline.
    virtual void Post(Operation op) = 0;
    virtual const RoomConfig& config() const = 0;
    // The room itself, for identity (RoomObserver calls name rooms by this pointer).
    virtual const void* roomId() const = 0;
    // The server's event loop the room runs on (loop_lag.h numbers them; -1: none of them).
    virtual int loop() const { return -1; }

    // Seats taken (people and bots), as of the room's latest operation.
    int occupiedSeats() const { return occupied_.load(std::memory_order_relaxed); }

protected:
    std::atomic<int> occupied_{0};
};

using RoomHostPtr = std::shared_ptr<RoomHost>;

// Makes a room host on the server's executor (implemented over Asio in room_host.cpp).
using RoomFactory = std::function<RoomHostPtr(RoomConfig config, RoomObserver* observer)>;

}  // namespace sicbo::server::game
