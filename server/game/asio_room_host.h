#pragma once
// RoomHost over an Asio io_context run by a single thread (so the room needs no strand) and
// a steady timer. The Asio types stay in the .cpp.
#include <memory>

#include "server/game/room_host.h"

namespace boost::asio {
class io_context;
}

namespace sicbo::server::game {

// loop: the number of the server's event loop that runs io.
RoomHostPtr MakeAsioRoomHost(boost::asio::io_context& io, int loop, RoomConfig config, RoomDeps deps);

}  // namespace sicbo::server::game
