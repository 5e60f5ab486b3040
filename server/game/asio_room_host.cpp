/*
 * Runs one room's operations and its clock on a single io_context. Post queues an operation, and a
 * timer wakes the room when its next step is due. Both paths advance the room first and end in
 * AfterOperation, which publishes the seat count and sets the timer for the next step.
 */
#include "server/game/asio_room_host.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

namespace sicbo::server::game {
namespace {

namespace asio = boost::asio;

class AsioRoomHost final : public RoomHost, public std::enable_shared_from_this<AsioRoomHost> {
public:
    AsioRoomHost(asio::io_context& io, int loop, RoomConfig config, RoomDeps deps)
        : io_(io), loop_(loop), timer_(io), room_(std::move(config), std::move(deps)) {}

    void Post(Operation op) override {
        // asio::post never runs the handler inside this call, so a caller may hold its own lock
        // here. The shared pointer keeps the host alive until the handler has run.
        asio::post(io_, [self = shared_from_this(), op = std::move(op)] {
            // Steps that fell due are taken first, so a bet never lands in a window the
            // clock has already closed.
            TimePoint now = SteadyClock::now();
            self->room_.Advance(now);
            op(self->room_, now);
            self->AfterOperation();
        });
    }
    const RoomConfig& config() const override { return room_.config(); }
    const void* roomId() const override { return &room_; }
    int loop() const override { return loop_; }

private:
    void AfterOperation() {
        occupied_.store(room_.occupied(), std::memory_order_relaxed);
        auto next = room_.nextWake();
        if (!next) {
            if (scheduled_) timer_.cancel();
            scheduled_.reset();
            return;
        }
        // The timer already waits for this moment; setting it again would cancel that wait for
        // nothing.
        if (scheduled_ && *scheduled_ == *next) return;
        scheduled_ = next;
        timer_.expires_at(*next);
        timer_.async_wait([self = shared_from_this(), at = *next](const boost::system::error_code& ec) {
            // A wait that had already expired when it was replaced arrives without an error, so
            // the time it was set for is compared too.
            if (ec || !self->scheduled_ || *self->scheduled_ != at) return;  // replaced or cancelled
            self->scheduled_.reset();
            self->room_.Advance(SteadyClock::now());
            self->AfterOperation();
        });
    }

    asio::io_context& io_;  // run by one thread: the room's operations never overlap
    const int loop_;
    asio::steady_timer timer_;
    Room room_;
    std::optional<TimePoint> scheduled_;
};

}  // namespace

RoomHostPtr MakeAsioRoomHost(asio::io_context& io, int loop, RoomConfig config, RoomDeps deps) {
    return std::make_shared<AsioRoomHost>(io, loop, std::move(config), std::move(deps));
}

}  // namespace sicbo::server::game
