#include "server/game/game_server.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <atomic>
#include <csignal>
#include <deque>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <type_traits>
#include <vector>

#include "common/crypto.h"
#include "common/game_ticket.h"
#include "server/game/address_caps.h"
#include "server/game/asio_room_host.h"
#include "server/game/directory.h"
#include "server/game/gathering_socket.h"
#include "server/game/game_log.h"
#include "server/game/loop_lag.h"
#include "server/game/node_registry.h"
#include "server/game/requests.h"

namespace sicbo::server::game {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
// Each worker thread runs an io_context of its own; a connection and a room live on one of
// them, so their handlers never run on two threads at once and need no strand.
using Executor = asio::io_context::executor_type;
using Socket = asio::basic_stream_socket<tcp, Executor>;
using PlainStream = Socket;
using TlsStream = beast::ssl_stream<Socket>;

// What the WebSocket layer of a session writes to: plain connections gather each turn's
// frames into one send (gathering_socket.h); TLS ones write through the TLS stream.
template <class Stream>
struct WsLayer {
    using type = Stream;
};
template <>
struct WsLayer<Socket> {
    using type = GatheringSocket<Socket>;
};

constexpr size_t kMaxQueuedBytes = 1 << 20;  // a reader this far behind is cut off
constexpr auto kHttpTimeout = std::chrono::seconds(10);
constexpr auto kProbeEvery = std::chrono::milliseconds(20);  // how often each loop's lag is measured

// Token bucket over the connection's messages.
// A name for this run of the server: random, or the clock's when the random source fails.
std::string RunId() {
    if (auto bytes = crypto::RandomBytes(8)) return crypto::ToHex(*bytes);
    return std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
}

class RateGate {
public:
    explicit RateGate(const RateLimit& limit) : limit_(limit), tokens_(limit.burst), last_(SteadyClock::now()) {}
    bool Admit() {
        if (limit_.messagesPerSecond <= 0) return true;  // no limit configured
        auto now = SteadyClock::now();
        double elapsed = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        tokens_ = std::min(limit_.burst, tokens_ + elapsed * limit_.messagesPerSecond);
        if (tokens_ < 1.0) return false;
        tokens_ -= 1.0;
        return true;
    }

private:
    RateLimit limit_;
    double tokens_;
    TimePoint last_;
};

// Open connections per address, shared by the accepting thread and every connection's end.
class ConnectionCounts {
public:
    explicit ConnectionCounts(int cap) : cap_(cap) {}
    bool Take(const std::string& key) {
        std::lock_guard lock(mutex_);
        return counts_.Take(key, cap_);
    }
    void Release(const std::string& key) {
        std::lock_guard lock(mutex_);
        counts_.Release(key);
    }

private:
    const int cap_;
    std::mutex mutex_;
    PerAddressCount counts_;
};

// One connection's place in its address's count, from accept until the connection ends.
class AddressSlot {
public:
    AddressSlot(ConnectionCounts& counts, std::string key) : counts_(&counts), key_(std::move(key)) {}
    AddressSlot(const AddressSlot&) = delete;
    AddressSlot& operator=(const AddressSlot&) = delete;
    ~AddressSlot() { Release(); }
    void Release() {
        if (counts_) counts_->Release(key_);
        counts_ = nullptr;
    }
    const std::string& key() const { return key_; }

private:
    ConnectionCounts* counts_;
    std::string key_;
};
using SlotPtr = std::shared_ptr<AddressSlot>;

// A worker thread's io_context, with its number among the server's loops. At the end every
// context lets go of its waiting handlers before any of them is destroyed: a handler on one
// thread may hold a connection or room of another thread, and those must go while their own
// context still exists.
class WorkerContext : public asio::io_context {
public:
    explicit WorkerContext(int index) : asio::io_context(1), index_(index) {}
    int index() const { return index_; }
    void DropHandlers() { shutdown(); }

private:
    int index_;
};
using Loops = std::vector<std::unique_ptr<WorkerContext>>;

struct Shared {
    const GameServerSettings& settings;
    GameService& service;
    Metrics& metrics;
    Directory& directory;
    const Loops& loops;
    const LoopLag& lag;
};

// A connection lives on one event loop at a time, its home: everything of it runs there. A
// seated player's plain connection moves to its room's loop (and back to the loop it came in
// on once it holds no seat), so a bet, its relay and its settlement run on one thread. The
// move happens between two reads, when nothing of the connection is queued anywhere: no read
// under way, nothing being sent or due to be sent, no timer of its own waiting there. Work
// for the connection from other threads goes through its inbox, one queue in the order it
// came, drained on whichever loop is home when it runs; so texts of one room keep their order
// across a move. (wss:// connections stay where they came in: the TLS stream has timers and
// queued work of its own.)
template <class Stream>
class WsSession final : public Connection, public std::enable_shared_from_this<WsSession<Stream>> {
public:
    // from: the stream the HTTP request came on; the WebSocket's layer is made from it. home:
    // the loop the stream is on.
    template <class From>
    WsSession(From&& from, Shared shared, SlotPtr slot, WorkerContext& home)
        : ws_(std::forward<From>(from)),
          shared_(shared),
          slot_(std::move(slot)),
          gate_(shared.settings.rate),
          origin_(&home),
          home_(&home) {
        address = slot_->key();
    }

    void Run(http::request<http::empty_body> request) {
        websocket::stream_base::timeout timeout{};
        timeout.handshake_timeout = std::chrono::seconds(10);
        // Idleness is timed by the session itself (ArmIdle): Beast's timer stays with the loop
        // the connection came in on.
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;  // silence is idleness, whatever the TCP layer says
        ws_.set_option(timeout);
        ws_.read_message_max(shared_.settings.maxMessageBytes);
        ws_.auto_fragment(false);
        ws_.async_accept(request, [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
    }

    void Deliver(Text text) override {
        // A room on this connection's own thread hands the text over directly, unless texts
        // from elsewhere wait before it.
        if (AtHome() && !inboxWaiting_.load(std::memory_order_relaxed)) return Enqueue(std::move(text));
        ToInbox(Item{std::move(text), {}});
    }
    void RunLater(std::function<void()> work) override { ToInbox(Item{nullptr, std::move(work)}); }
    void LeftRoom(const void* room) override {
        RunAtHome([this, room] { shared_.service.OnLeftRoom(*this, room); });
    }
    void Replaced() override {
        RunAtHome([this] {
            GameLog("connection of " + info.server_id + " replaced by a newer one");
            announced = false;  // the newer connection speaks for the player now
            this->room.reset();
            CloseWith(websocket::close_code::going_away);
        });
    }

private:
    // Work for the connection from another thread: a text to send or a step to run.
    struct Item {
        Text text;
        std::function<void()> work;
    };

    bool AtHome() const { return home_.load(std::memory_order_acquire)->get_executor().running_in_this_thread(); }

    // Now when on the connection's own thread with nothing waiting before it, else later there.
    void RunAtHome(std::function<void()> work) {
        if (AtHome() && !inboxWaiting_.load(std::memory_order_relaxed)) return work();
        ToInbox(Item{nullptr, std::move(work)});
    }

    void ToInbox(Item item) {
        WorkerContext* drainAt = nullptr;
        {
            std::lock_guard lock(inboxMutex_);
            inbox_.push_back(std::move(item));
            inboxWaiting_.store(true, std::memory_order_relaxed);
            if (!drainPosted_) {
                drainPosted_ = true;
                drainAt = home_.load(std::memory_order_relaxed);
            }
        }
        if (drainAt) PostDrain(*drainAt);
    }

    // The drain holds the connection until it runs; one dropped unrun (the server stopping)
    // empties the inbox, whose work may hold the connection too.
    struct DrainTicket {
        std::shared_ptr<WsSession> self;
        WorkerContext* at;
        DrainTicket(std::shared_ptr<WsSession> s, WorkerContext* a) : self(std::move(s)), at(a) {}
        DrainTicket(DrainTicket&& other) noexcept : self(std::move(other.self)), at(other.at) {}
        DrainTicket(const DrainTicket&) = delete;
        DrainTicket& operator=(const DrainTicket&) = delete;
        DrainTicket& operator=(DrainTicket&&) = delete;
        void operator()() {
            auto session = std::move(self);
            session->Drain(*at);
        }
        ~DrainTicket() {
            if (!self) return;
            std::vector<Item> dropped;
            std::lock_guard lock(self->inboxMutex_);
            dropped.swap(self->inbox_);
        }
    };

    void PostDrain(WorkerContext& at) { asio::post(at, DrainTicket(this->shared_from_this(), &at)); }

    void Drain(WorkerContext& at) {
        std::vector<Item> items;
        {
            std::lock_guard lock(inboxMutex_);
            // The connection moved after this was posted; its new home has a drain of its own.
            if (home_.load(std::memory_order_relaxed) != &at) return;
            items.swap(inbox_);
            inboxWaiting_.store(false, std::memory_order_relaxed);
            drainPosted_ = false;
        }
        for (auto& item : items) {
            if (item.text) {
                Enqueue(std::move(item.text));
            } else {
                item.work();
            }
        }
    }

    void OnAccept(beast::error_code ec) {
        if (ec) return;  // handshake failed: nothing was opened
        accepted_ = true;
        shared_.metrics.connectionsOpen++;
        shared_.metrics.connectionsTotal++;
        lastRead_ = SteadyClock::now();
        ArmIdle();
        DoRead();
    }

    void DoRead() {
        lastRead_ = SteadyClock::now();
        ws_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

    // A connection that reads nothing for idleTimeoutSeconds is closed. The timer is set for
    // the last read's start plus the timeout and, when it fires early, set again for the rest.
    void ArmIdle() {
        const double seconds = shared_.settings.idleTimeoutSeconds;
        if (seconds <= 0 || finished_) return;
        WorkerContext* at = home_.load(std::memory_order_relaxed);
        if (!idleTimer_) idleTimer_ = std::make_unique<asio::steady_timer>(*at);
        idleTimer_->expires_at(
            lastRead_ + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds)));
        idleTimer_->async_wait([self = this->shared_from_this(), at](beast::error_code ec) {
            // Set on a loop the connection has since left: that loop no longer speaks for it.
            if (ec || self->home_.load(std::memory_order_acquire) != at) return;
            self->IdleCheck();
        });
    }

    void IdleCheck() {
        if (finished_ || closing_) return;
        const auto limit = std::chrono::duration<double>(shared_.settings.idleTimeoutSeconds);
        if (SteadyClock::now() - lastRead_ < limit) return ArmIdle();
        idleClosed_ = true;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);  // the read under way ends the connection
    }

    void OnRead(beast::error_code ec) {
        if (ec) return Finish(ec);
        shared_.metrics.messagesIn++;
        auto data = buffer_.cdata();
        std::string_view text(static_cast<const char*>(data.data()), data.size());
        if (!ws_.got_text()) {
            shared_.service.Ignore(*this, "binary message", {});
        } else if (!gate_.Admit()) {
            shared_.metrics.messagesDropped++;
            ++drops_;
            if (drops_ == 1 || drops_ % 1000 == 0)
                GameLog("rate limit: dropping messages of " +
                        (announced ? info.server_id : std::string("a connection")));
            if (shared_.settings.rate.closeAfterDrops > 0 && drops_ >= shared_.settings.rate.closeAfterDrops) {
                GameLog("rate limit: closing the connection of " +
                        (announced ? info.server_id : std::string("a player")));
                buffer_.consume(buffer_.size());
                return CloseWith(websocket::close_code::policy_error);
            }
        } else {
            try {
                shared_.service.OnText(*this, this->shared_from_this(), text);
            } catch (const std::exception& e) {
                shared_.service.Ignore(*this, std::string("failed: ") + e.what(), text);
            }
        }
        buffer_.consume(buffer_.size());
        if (buffer_.capacity() > 16384) buffer_.shrink_to_fit();  // a big message leaves no big buffer
        ReadOrMove();
    }

    // Between two reads: the next read, on this loop or, when the connection belongs on
    // another one, there.
    void ReadOrMove() {
        if (closing_ || finished_) return;
        if constexpr (kFramesDirectly) {
            if (WorkerContext* to = WantedHome()) {
                auto& layer = ws_.next_layer();
                if (layer.quiet()) return MoveTo(*to);
                if (!moveWaited_) {
                    // Texts are on their way out: the move waits for the send (not for the
                    // peer), and reading with it. Once only; a connection always busy moves
                    // at a later read.
                    moveWaited_ = true;
                    layer.WhenIdle([self = this->shared_from_this(), at = home_.load(std::memory_order_relaxed)](
                                       beast::error_code) { asio::post(*at, [self] { self->ReadOrMove(); }); });
                    return;
                }
            }
        }
        moveWaited_ = false;
        DoRead();
    }

    // The loop this connection should be on when it is not already: its room's, or the one it
    // came in on when it holds no seat.
    WorkerContext* WantedHome() const {
        WorkerContext* want = origin_;
        if (auto held = this->room.lock()) {
            const int loop = held->loop();
            if (loop >= 0 && static_cast<size_t>(loop) < shared_.loops.size()) want = shared_.loops[loop].get();
        }
        return want == home_.load(std::memory_order_relaxed) ? nullptr : want;
    }

    void MoveTo(WorkerContext& to) {
        moveWaited_ = false;
        idleTimer_.reset();  // set on this loop; the new home sets its own
        beast::error_code ec;
        if (!ws_.next_layer().Rehome(to.get_executor(), ec)) {
            GameLog("connection of " + info.server_id + " could not move to another loop: " + ec.message());
            return DoRead();  // the socket is gone: the read ends the connection
        }
        bool drain = false;
        {
            std::lock_guard lock(inboxMutex_);
            home_.store(&to, std::memory_order_release);
            drain = drainPosted_;  // the drain posted to the old home finds it gone
        }
        shared_.metrics.connectionsMoved++;
        // From here on the connection belongs to the new home's thread.
        if (drain) PostDrain(to);
        asio::post(to, [self = this->shared_from_this()] {
            self->ArmIdle();
            self->DoRead();
        });
    }

    void Enqueue(Text text) {
        if (finished_ || closing_) return;
        if constexpr (kFramesDirectly) {
            // Plain connections frame the message themselves into the gathering layer, so a
            // turn's messages to this connection share one send.
            auto& layer = ws_.next_layer();
            if (!ws_.is_open()) return;                 // a close frame went or came: nothing follows it
            if (!layer.AppendTextFrame(*text)) return;  // the connection failed; its read ends it
            shared_.metrics.messagesOut++;
            if (layer.queuedBytes() > kMaxQueuedBytes) CloseSlowReader();
            return;
        }
        queuedBytes_ += text->size();
        queue_.push_back(std::move(text));
        if (queuedBytes_ > kMaxQueuedBytes) return CloseSlowReader();
        if (!writing_) DoWrite();
    }

    // A reader this far behind is cut off: the socket closes at once (a close frame would
    // wait behind the queue), and the read still pending ends the connection.
    void CloseSlowReader() {
        GameLog("connection of " + info.server_id + " reads too slowly; closing it");
        shared_.metrics.connectionsClosedByServer++;
        beast::error_code ignored;
        beast::get_lowest_layer(ws_).close(ignored);
    }

    void DoWrite() {
        writing_ = true;
        ws_.text(true);
        ws_.async_write(asio::buffer(*queue_.front()),
                        [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        writing_ = false;
        if (ec) return Finish(ec);
        shared_.metrics.messagesOut++;
        queuedBytes_ -= queue_.front()->size();
        queue_.pop_front();
        if (pendingClose_) return StartClose();
        if (!queue_.empty()) DoWrite();
    }

    void CloseWith(websocket::close_code code) {
        if (closing_ || finished_) return;
        closing_ = true;
        closeCode_ = code;
        shared_.metrics.connectionsClosedByServer++;
        if (writing_) {
            pendingClose_ = true;
        } else {
            StartClose();
        }
    }

    void StartClose() {
        pendingClose_ = false;
        queue_.clear();
        queuedBytes_ = 0;
        ws_.async_close(closeCode_, [self = this->shared_from_this()](beast::error_code) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws_).close(ignored);
            // A connection closed from inside its read handler has no read left to end it.
            self->Finish({});
        });
    }

    void Finish(beast::error_code ec) {
        if (finished_) return;
        finished_ = true;
        if (ec == websocket::error::message_too_big) {
            GameLog("closing the connection of " + (announced ? info.server_id : std::string("a player")) +
                    ": message over " + std::to_string(shared_.settings.maxMessageBytes) + " bytes");
            shared_.metrics.connectionsClosedByServer++;
        } else if (idleClosed_ || ec == beast::error::timeout) {
            GameLog("closing idle connection of " + (announced ? info.server_id : std::string("a player")));
            shared_.metrics.connectionsClosedByServer++;
        }
        if (accepted_) shared_.metrics.connectionsOpen--;
        slot_->Release();
        queue_.clear();
        idleTimer_.reset();  // its handler holds the connection
        shared_.service.OnClosed(*this, this->shared_from_this());
    }

    static constexpr bool kFramesDirectly = std::is_same_v<Stream, GatheringSocket<Socket>>;

    websocket::stream<Stream> ws_;
    Shared shared_;
    SlotPtr slot_;
    beast::flat_buffer buffer_;
    std::deque<Text> queue_;
    size_t queuedBytes_ = 0;
    bool writing_ = false;
    bool accepted_ = false;
    bool finished_ = false;
    bool closing_ = false;
    bool pendingClose_ = false;
    websocket::close_code closeCode_ = websocket::close_code::normal;
    RateGate gate_;
    int drops_ = 0;
    std::unique_ptr<asio::steady_timer> idleTimer_;  // on the home loop
    TimePoint lastRead_{};
    bool idleClosed_ = false;
    bool moveWaited_ = false;           // a move already waited once for this read's send
    WorkerContext* const origin_;       // the loop the connection came in on
    std::atomic<WorkerContext*> home_;  // written by the home's thread, under inboxMutex_
    std::mutex inboxMutex_;
    std::vector<Item> inbox_;
    std::atomic<bool> inboxWaiting_{false};  // inbox_ holds something
    bool drainPosted_ = false;               // a drain is posted to the home (under inboxMutex_)
};

// Reads the first HTTP request: a WebSocket upgrade becomes a session, GET /metrics is
// answered, anything else gets 404.
template <class Stream>
class HttpStage final : public std::enable_shared_from_this<HttpStage<Stream>> {
public:
    HttpStage(Stream&& stream, Shared shared, SlotPtr slot, WorkerContext& loop)
        : stream_(std::move(stream)),
          shared_(shared),
          slot_(std::move(slot)),
          loop_(loop),
          timer_(beast::get_lowest_layer(stream_).get_executor()) {}

    void Run() {
        parser_.header_limit(8192);
        parser_.body_limit(0);
        // A peer that neither finishes its request nor reads the answer in time is cut off.
        timer_.expires_after(kHttpTimeout);
        timer_.async_wait([self = this->shared_from_this()](beast::error_code ec) {
            if (ec || self->upgraded_) return;
            beast::error_code ignored;
            beast::get_lowest_layer(self->stream_).close(ignored);
        });
        http::async_read(stream_, buffer_, parser_,
                         [self = this->shared_from_this()](beast::error_code ec, size_t) { self->OnRead(ec); });
    }

private:
    void OnRead(beast::error_code ec) {
        if (ec) return;
        auto request = parser_.release();
        if (websocket::is_upgrade(request)) {
            upgraded_ = true;
            timer_.cancel();
            std::make_shared<WsSession<typename WsLayer<Stream>::type>>(std::move(stream_), shared_, std::move(slot_),
                                                                        loop_)
                ->Run(std::move(request));
            return;
        }
        auto response = std::make_shared<http::response<http::string_body>>();
        response->version(request.version());
        response->keep_alive(false);
        if (request.method() == http::verb::get && request.target() == "/metrics") {
            response->result(http::status::ok);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            shared_.metrics.roomsOpen = static_cast<int64_t>(shared_.directory.roomCount());
            response->body() = shared_.metrics.Text() + shared_.lag.Text(LoopLag::Clock::now());
        } else {
            response->result(http::status::not_found);
            response->set(http::field::content_type, "text/plain; charset=utf-8");
            response->body() = "not found\n";
        }
        response->prepare_payload();
        http::async_write(stream_, *response, [self = this->shared_from_this(), response](beast::error_code, size_t) {
            self->timer_.cancel();
            beast::error_code ignored;
            beast::get_lowest_layer(self->stream_).shutdown(tcp::socket::shutdown_send, ignored);
        });
    }

    Stream stream_;
    Shared shared_;
    SlotPtr slot_;
    WorkerContext& loop_;
    beast::flat_buffer buffer_;
    http::request_parser<http::empty_body> parser_;
    asio::steady_timer timer_;
    bool upgraded_ = false;
};

}  // namespace

struct GameServer::Impl {
    Impl(GameServerSettings s, DiceSource d, std::shared_ptr<AccountBook> b)
        : settings(std::move(s)),
          dice(std::move(d)),
          book(std::move(b)),
          ios(MakeContexts(settings.threads > 0 ? settings.threads
                                                : static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))),
          lag(static_cast<int>(ios.size()), std::chrono::duration_cast<LoopLag::Clock::duration>(
                                                std::chrono::duration<double, std::milli>(settings.maxLoopLagMs))),
          acceptor(*ios[0]),
          acceptRetry(*ios[0]),
          metricsTimer(*ios[0]),
          signals(*ios[0]),
          tls(ssl::context::tls_server),
          connectionCounts(settings.perAddress.connections) {}

    // One io_context per worker thread, each told it has one thread (no locking between
    // threads inside it).
    static Loops MakeContexts(int n) {
        Loops v;
        for (int i = 0; i < n; ++i) v.push_back(std::make_unique<WorkerContext>(i));
        return v;
    }
    ~Impl() {
        StopRegistry();
        // The book goes first: the answers of lookups still waiting are posted to the
        // connections' threads, which must still be there to take them (and drop them).
        book.reset();
        for (auto& io : ios) io->DropHandlers();
    }
    // The registry's callbacks reach the directory and the service: it goes before them.
    void StopRegistry() {
        if (!registry) return;
        directory->OnPrivateRoomClosed({});
        directory->OnSeatFreed({});
        service->SetRegistry(nullptr);
        registry.reset();
    }

    // Connections and rooms are spread over the loops in turn, passing over the loops that
    // are behind; null when every loop is.
    WorkerContext* NextLoop(std::atomic<size_t>& turn) {
        const auto now = LoopLag::Clock::now();
        for (size_t tries = 0; tries < ios.size(); ++tries) {
            WorkerContext& io = *ios[turn.fetch_add(1) % ios.size()];
            if (!lag.Behind(io.index(), now)) return &io;
        }
        return nullptr;
    }

    // Each loop's probe: a timer due every few milliseconds, how late it runs is the lag.
    void ArmProbe(WorkerContext& io) {
        auto& timer = *probes[static_cast<size_t>(io.index())];
        const auto due = SteadyClock::now() + kProbeEvery;
        lag.Armed(io.index(), due);
        timer.expires_at(due);
        timer.async_wait([this, &io, due](beast::error_code ec) {
            if (ec) return;
            lag.Ran(io.index(), due, SteadyClock::now());
            ArmProbe(io);
        });
    }

    RoomHostPtr MakeRoom(RoomConfig config, RoomObserver* observer) {
        RoomDeps deps;
        deps.settings = &settings;
        deps.observer = observer;
        deps.metrics = &metrics;
        deps.dice = dice;
        deps.botSeed = std::random_device{}();
        deps.book = book.get();
        deps.roundKeyPrefix = runId + "/" + std::to_string(roomSerial.fetch_add(1)) + "/";
        // A new room goes to a loop that keeps up (to the next in turn when none does: its
        // first seat is refused then).
        WorkerContext* io = NextLoop(roomTurn);
        if (!io) io = ios[roomTurn.fetch_add(1) % ios.size()].get();
        return MakeAsioRoomHost(*io, io->index(), std::move(config), std::move(deps));
    }

    void Accept() {
        WorkerContext* io = NextLoop(connectionTurn);
        if (!io) {
            // Every loop is behind: the connections wait in the listen queue until one has
            // caught up, and the players already seated keep their pace.
            metrics.acceptsHeldBusy++;
            acceptRetry.expires_after(kProbeEvery);
            acceptRetry.async_wait([this](beast::error_code ec) {
                if (!ec && acceptor.is_open()) Accept();
            });
            return;
        }
        acceptor.async_accept(io->get_executor(), [this, io](beast::error_code ec, Socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
            if (!ec) {
                WorkerContext* to = io;
                Socket admitted = OnALoopThatKeepsUp(std::move(socket), to);
                Admit(std::move(admitted), *to);
            }
            Accept();
        });
    }

    // The accept was set up for a loop that may have fallen behind since: a connection that
    // arrives then goes to the next loop that keeps up (it has done nothing yet to move).
    Socket OnALoopThatKeepsUp(Socket socket, WorkerContext*& io) {
        if (!lag.Behind(io->index(), LoopLag::Clock::now())) return socket;
        WorkerContext* other = NextLoop(connectionTurn);
        if (!other) return socket;
        beast::error_code ec;
        if (RehomeSocket(socket, other->get_executor(), ec)) io = other;  // else closed: Admit finds it gone
        return socket;
    }

    void Admit(Socket socket, WorkerContext& io) {
        beast::error_code ec;
        auto peer = socket.remote_endpoint(ec);
        if (ec) return;  // gone already
        std::string key = AddressKey(peer.address().to_string());
        if (!connectionCounts.Take(key)) {
            // An address over its cap gets no handshake at all.
            int64_t n = ++metrics.connectionsRefused;
            if (n == 1 || n % 1000 == 0)
                GameLog("connections from " + key + " over the cap of " +
                        std::to_string(settings.perAddress.connections) + "; refusing (" + std::to_string(n) +
                        " refused so far)");
            socket.close(ec);
            return;
        }
        auto slot = std::make_shared<AddressSlot>(connectionCounts, std::move(key));
        socket.set_option(tcp::no_delay(true), ec);
        Shared shared{settings, *service, metrics, *directory, ios, lag};
        if (settings.tls.enabled) {
            auto stream = std::make_shared<TlsStream>(std::move(socket), tls);
            auto timer = std::make_shared<asio::steady_timer>(stream->get_executor(), kHttpTimeout);
            timer->async_wait([stream](beast::error_code tec) {
                if (tec) return;  // the handshake finished first
                beast::error_code ignored;
                beast::get_lowest_layer(*stream).close(ignored);
            });
            stream->async_handshake(
                ssl::stream_base::server, [stream, timer, shared, slot, &io](beast::error_code hec) {
                    timer->cancel();
                    if (hec) return;
                    std::make_shared<HttpStage<TlsStream>>(std::move(*stream), shared, slot, io)->Run();
                });
        } else {
            std::make_shared<HttpStage<PlainStream>>(std::move(socket), shared, std::move(slot), io)->Run();
        }
    }

    void LogMetrics() {
        if (settings.metricsLogSeconds <= 0) return;
        metricsTimer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(settings.metricsLogSeconds)));
        metricsTimer.async_wait([this](beast::error_code ec) {
            if (ec) return;
            metrics.roomsOpen = static_cast<int64_t>(directory->roomCount());
            GameLog(metrics.Summary() + " loops_behind=" + std::to_string(lag.BehindCount(LoopLag::Clock::now())));
            LogMetrics();
        });
    }

    GameServerSettings settings;
    DiceSource dice;
    // Declared before the rooms' threads and the rooms, so it outlives both: its own thread
    // gets the records still unanswered when the server stops.
    std::shared_ptr<AccountBook> book;
    // Makes each room's round keys unique over the runs of the server (a room's ROUND_ID
    // counts from 1 again when the server starts again) and over its rooms.
    std::string runId = RunId();
    std::atomic<uint64_t> roomSerial{1};
    Metrics metrics;
    Loops ios;
    LoopLag lag;
    std::vector<std::unique_ptr<asio::steady_timer>> probes;  // one per loop, on it
    std::atomic<size_t> connectionTurn{0};
    std::atomic<size_t> roomTurn{0};
    tcp::acceptor acceptor;
    asio::steady_timer acceptRetry;
    asio::steady_timer metricsTimer;
    asio::signal_set signals;
    ssl::context tls;
    ConnectionCounts connectionCounts;
    std::unique_ptr<Directory> directory;
    std::unique_ptr<GameService> service;
    std::unique_ptr<NodeRegistry> registry;  // one node of several; null: alone
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool running = false;
};

GameServer::GameServer(GameServerSettings settings, DiceSource dice, std::shared_ptr<AccountBook> book)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(dice), std::move(book))) {
    if (!impl_->book) impl_->book = MakeAccountBook(impl_->settings.accounts, impl_->settings.serviceKey, &bookError_);
    // Without a book no seat can be funded; Start says why. The service needs one to refer to.
    if (!impl_->book) impl_->book = std::make_shared<MemoryAccountBook>(0);
    impl_->directory = std::make_unique<Directory>(
        impl_->settings, [this](RoomConfig c, RoomObserver* o) { return impl_->MakeRoom(std::move(c), o); },
        &impl_->lag, &impl_->metrics);
    impl_->service = std::make_unique<GameService>(impl_->settings, *impl_->directory, impl_->metrics, *impl_->book);
}

GameServer::~GameServer() { Stop(); }

bool GameServer::Start(std::string* error) {
    auto& s = impl_->settings;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        GameLog(why);
        return false;
    };
    if (s.serviceKey.size() < ticket::kMinServiceKeyBytes) {
        return fail(
            "no service key (server.serviceKey, at least 16 bytes): without it the game server cannot tell who "
            "a connection is; `sicbo-server all` draws one for its services");
    }
    if (!bookError_.empty()) return fail(bookError_);
    std::optional<RedisAddress> redis;
    if (!s.redis.empty()) {
        redis = ParseRedisAddress(s.redis);
        if (!redis) return fail("server.game.redis must be host:port, not " + s.redis);
        if (!ValidNodeName(s.node))
            return fail("a node on Redis needs a name (--node, server.game.node): 1 to 32 letters, digits, - or _");
    }
    if (s.tls.enabled) {
        beast::error_code ec;
        impl_->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                               ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        impl_->tls.use_certificate_chain_file(s.tls.certificateFile, ec);
        if (ec) return fail("TLS certificate " + s.tls.certificateFile + ": " + ec.message());
        impl_->tls.use_private_key_file(s.tls.privateKeyFile, ssl::context::pem, ec);
        if (ec) return fail("TLS key " + s.tls.privateKeyFile + ": " + ec.message());
    }
    beast::error_code ec;
    auto address = asio::ip::make_address(s.address, ec);
    if (ec) return fail("cannot use address " + s.address + ": " + ec.message());
    tcp::endpoint endpoint(address, s.port);
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return fail("cannot listen on " + s.address + ":" + std::to_string(s.port) + ": " + ec.message());
    impl_->port = acceptor.local_endpoint().port();
    for (auto& io : impl_->ios) {
        impl_->probes.push_back(std::make_unique<asio::steady_timer>(*io));
        impl_->ArmProbe(*io);
    }
    if (redis) {
        RegistrySettings rs;
        rs.redis = *redis;
        rs.node = s.node;
        Directory* directory = impl_->directory.get();
        impl_->registry = std::make_unique<NodeRegistry>(
            rs, [directory] { return directory->Listing(); }, &impl_->metrics);
        NodeRegistry* registry = impl_->registry.get();
        directory->OnPrivateRoomClosed([registry](const std::string& code) { registry->ReleaseCode(code); });
        directory->OnSeatFreed([registry](const std::string& id) { registry->ReleaseSeat(id); });
        impl_->service->SetRegistry(registry);
        GameLog("node " + s.node + " on Redis at " + s.redis);
    }
    impl_->Accept();
    impl_->LogMetrics();
    int n = static_cast<int>(impl_->ios.size());
    for (auto& io : impl_->ios) {
        impl_->threads.emplace_back([&io] {
            auto work = asio::make_work_guard(*io);  // a thread with nothing to do yet keeps waiting
            io->run();
        });
    }
    impl_->running = true;
    GameLog(std::string(s.tls.enabled ? "wss" : "ws") + "://" + s.address + ":" + std::to_string(impl_->port) +
            " with " + std::to_string(n) + " threads, " + std::to_string(s.rooms.size()) + " lobby rooms");
    return true;
}

void GameServer::Stop() {
    if (!impl_ || !impl_->running) return;
    impl_->running = false;
    for (auto& io : impl_->ios) io->stop();
    for (auto& t : impl_->threads) t.join();
    impl_->threads.clear();
    impl_->StopRegistry();
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
}

void GameServer::RunUntilSignalled() {
    impl_->signals.add(SIGINT);
    impl_->signals.add(SIGTERM);
    std::promise<void> stopped;
    auto done = stopped.get_future();
    impl_->signals.async_wait([&stopped](beast::error_code, int) { stopped.set_value(); });
    done.wait();
    GameLog("stopping");
    Stop();
}

uint16_t GameServer::port() const { return impl_->port; }
const GameServerSettings& GameServer::settings() const { return impl_->settings; }
Metrics& GameServer::metrics() {
    impl_->metrics.roomsOpen = static_cast<int64_t>(impl_->directory->roomCount());
    return impl_->metrics;
}
std::string GameServer::MetricsText() { return metrics().Text() + impl_->lag.Text(LoopLag::Clock::now()); }
Directory& GameServer::directory() { return *impl_->directory; }

}  // namespace sicbo::server::game
