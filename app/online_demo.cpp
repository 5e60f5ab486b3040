// The multiplayer demo: offscreen, the scripted player sits at a room of a game server (one of
// its own on a free loopback port, or the one named) with bots in the other seats, plays a
// round and takes a screenshot of the betting (four seats with chips), the dice, the payout
// and a seated bot's profile panel.
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/desktop.h"
#include "app/desktop_internal.h"
#include "common/game_ticket.h"
#include "common/json_record.h"
#include "engine/camera.h"
#include "engine/engine_loop.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "multi/multiplayer_scene_manager_3d.h"
#include "multi/multiplayer_scene_player_3d.h"
#include "multi/multiplayer_scene_table_3d.h"
#include "multi/multiplayer_scene_ui_handler_3d.h"
#include "player/local_player.h"
#include "render/front_end.h"
#include "scenes/online_autoplay.h"

namespace sicbo::app {
namespace {

namespace fs = std::filesystem;

// A game server of the demo's own: `sicbo-server game` beside this program, on a port the
// system picks, read back from its start line.
class OwnGameServer {
public:
    bool Start(std::string* url, std::string* why) {
        const std::string binary = FindServer();
        if (binary.empty()) {
            *why = "no sicbo-server beside the game";
            return false;
        }
        int out[2];
        if (::pipe(out) != 0) {
            *why = "no pipe";
            return false;
        }
        // The server and this player share a key made for the run: the server checks the
        // player's ticket with it, as it would check one the web API issued.
        serviceKey_ = ticket::NewServiceKey();
        if (serviceKey_.empty()) {
            *why = "no random source for a service key";
            return false;
        }
        // No web API beside it: the server holds the players' accounts, each opening at the
        // fresh profile's balance.
        const std::string accounts = "memory:" + std::to_string(scenes::OnlineAutoplayOptions{}.balance);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("SICBO_SERVICE_KEY", serviceKey_.c_str(), 1);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            ::execl(binary.c_str(), binary.c_str(), "game", "--port", "0", "--address", "127.0.0.1", "--quiet",
                    "--betting-seconds", "14", "--accounts", accounts.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(out[1]);
        FILE* lines = ::fdopen(out[0], "r");
        char buffer[512];
        const std::string prefix = "listening ";
        while (lines && std::fgets(buffer, sizeof buffer, lines)) {
            std::string line(buffer);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line.rfind(prefix, 0) == 0) {
                *url = line.substr(prefix.size());
                lines_ = lines;
                return true;
            }
        }
        if (lines) std::fclose(lines);
        *why = "the game server did not start";
        return false;
    }
    // A ticket for id, signed with the server's key (empty for a server of someone else's).
    std::string TicketFor(const std::string& id) const {
        return serviceKey_.empty() ? std::string() : ticket::Issue(serviceKey_, id, std::time(nullptr) + 3600);
    }

    ~OwnGameServer() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        if (lines_) std::fclose(lines_);
    }

private:
    std::string serviceKey_;
    static std::string FindServer() {
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (!ec)
            for (const fs::path& p :
                 {self.parent_path() / "sicbo-server", self.parent_path().parent_path() / "server" / "sicbo-server"})
                if (fs::exists(p, ec)) return p.string();
        return "";
    }
    pid_t pid_ = -1;
    FILE* lines_ = nullptr;
};

MultiplayerSceneManager3D* Room() { return MultiplayerSceneManager3D::instance; }
MultiplayerSceneTable3D* Table() { return MultiplayerSceneTable3D::instance; }
MultiplayerSceneUIHandler3D* SceneUI() { return MultiplayerSceneUIHandler3D::instance; }

bool FourSeatsWithChips() {
    const MultiplayerSceneManager3D* room = Room();
    if (!room) return false;
    for (const MultiplayerScenePlayer3D* seat : room->roomPlayers)
        if (!seat || !seat->occupied() || seat->SumOfBets() <= 0) return false;
    return true;
}

class OnlineDemo {
public:
    OnlineDemo(const DemoOptions& options, std::ostream& out) : options_(options), out_(out) {}

    int Run() {
        std::error_code ec;
        fs::create_directories(options_.dir, ec);
        if (!options_.docsDir.empty()) fs::create_directories(options_.docsDir, ec);
        std::string url = options_.server, why;
        OwnGameServer own;
        if (url.empty() && !own.Start(&url, &why)) return Fail(why);

        engine::Harness harness;
        fe_ = CreateOffscreenFrontEnd(options_.width, options_.height, &why, true);
        if (!fe_) return Fail("no offscreen OpenGL context: " + why);
        scenes::OnlineAutoplayOptions o;
        o.server = url;
        o.seed = options_.seed;
        o.dataDir = (fs::path(options_.dir) / "profile").string();
        o.screenWidth = o.screenHeight = 0;  // the framebuffer's own screen
        o.clearChance = 0.0;
        o.serverId = "demo-" + std::to_string(options_.seed);
        o.ticket = own.TicketFor(o.serverId);
        scenes::OnlineClient* self = nullptr;
        // On the way in: the home screen online, its tournament panel, the lobby's rooms.
        o.onStage = [this, &self](const std::string& stage) {
            if (!self) return;
            if (stage == "home") {
                for (int i = 0; i < 20; ++i) self->Frame();
                Shot("mp-home");
                if (self->Click("TournmentButton")) {
                    for (int i = 0; i < 10; ++i) self->Frame();
                    Shot("mp-tournaments");
                    self->Click("Close");
                }
            } else if (stage == "lobby") {
                for (int i = 0; i < 10; ++i) self->Frame();
                Shot("mp-lobby");
            }
        };
        scenes::OnlineClient client(harness, o);
        self = &client;
        // Only the screenshots are drawn; every frame looks for the dice and the payout.
        engine::Engine::SetRenderCallback([this] { Watch(); });
        if (!client.Join()) return Fail("cannot join a room of " + url + ": " + client.error());

        // A bot sits a round out now and then: the rounds go on until one has chips on all
        // four seats, and that round is the one pictured.
        bool full = false;
        for (int round = 0; round < 6 && !full; ++round) {
            const int starts = Room()->roundStarts;
            if (!client.Until([&] { return Room()->roundStarts > starts && client.WindowOpen(); }, 90.0))
                return Fail("no round started");
            for (int i = 0; i < 4 && client.WindowOpen(); ++i) client.PlaceChip();
            client.Until([] { return FourSeatsWithChips() || !Table()->canPlaceBets || SceneUI()->clock < 2.5f; },
                         30.0);
            full = FourSeatsWithChips();
            if (!full) client.Until([] { return !Table()->canPlaceBets; }, 30.0);
        }
        if (!full) return Fail("no round with chips on all four seats");
        // More chips go down while the window runs; the picture is taken late in it.
        client.Until([] { return !Table()->canPlaceBets || SceneUI()->clock < 5.0f; }, 20.0);
        for (int i = 0; i < 20; ++i) client.Frame();  // the chips land
        Shot("mp-betting");
        watching_ = true;
        MultiplayerScenePlayer3D* seat = Room()->LocalSeat();
        const int updates = seat->serverBalanceUpdates;
        client.Until([&] { return payoutShot_ && seat->serverBalanceUpdates > updates && !seat->settling(); }, 90.0);
        watching_ = false;
        // A seated bot's profile, its figures from the server.
        if (!client.Click("Seat2")) return Fail(client.error());
        for (int i = 0; i < 20; ++i) client.Frame();
        Shot("mp-panel");
        client.Click("ProfileClose");
        const bool left = client.Leave();
        engine::Engine::SetRenderCallback(nullptr);
        fe_.reset();
        const bool all = shots_ == 7 && diceShot_ && payoutShot_;
        json::Json summary = json::Json::object();
        summary["screenshots"] = shots_;
        summary["server"] = url;
        summary["left"] = left;
        summary["dir"] = options_.dir;
        json::Json wrapper = json::Json::object();
        wrapper["summary"] = summary;
        out_ << wrapper.dump() << '\n';
        return all && left ? 0 : 1;
    }

private:
    int Fail(const std::string& why) {
        engine::Engine::SetRenderCallback(nullptr);
        fe_.reset();
        out_ << "{\"error\":" << json::Json(why).dump() << "}\n";
        return 1;
    }

    void Watch() {
        if (!watching_) return;
        const MultiplayerSceneTable3D* table = Table();
        const MultiplayerSceneUIHandler3D* ui = SceneUI();
        if (!table || !ui) return;
        if (!diceShot_ && table->diceRolled && ui->currentView == "dice" && ui->UpperLeftDiceParentObject &&
            ui->UpperLeftDiceParentObject->activeSelf()) {
            if (++settle_ >= 8) {
                diceShot_ = true;
                settle_ = 0;
                Shot("mp-dice");
            }
        } else if (diceShot_ && !payoutShot_ && ui->netGain && ui->netGain->activeSelf()) {
            if (++settle_ >= 20) {
                payoutShot_ = true;
                Shot("mp-payout");
            }
        }
    }

    void Shot(const std::string& stage) {
        fe_->BeginFrame();
        fe_->DrawFrame();
        fe_->EndFrame();
        const render::Image picture = fe_->Screenshot();
        const fs::path path = fs::path(options_.dir) / (stage + ".png");
        if (!picture.WritePng(path.string())) return;
        json::Json j = json::Json::object();
        j["shot"] = stage;
        j["file"] = path.string();
        j["scene"] = engine::SceneManager::GetActiveScene().name;
        j["width"] = picture.width();
        j["height"] = picture.height();
        j["balance"] = static_cast<int64_t>(LocalPlayer::balance);
        if (const MultiplayerSceneUIHandler3D* ui = SceneUI()) j["view"] = ui->currentView;
        if (const MultiplayerSceneManager3D* room = Room()) {
            json::Json seats = json::Json::array();
            for (const MultiplayerScenePlayer3D* s : room->roomPlayers)
                if (s && s->occupied()) seats.push_back({{"name", s->playerName}, {"bets", s->SumOfBets()}});
            j["seats"] = seats;
        }
        out_ << j.dump() << '\n';
        out_.flush();
        ++shots_;
        if (!options_.docsDir.empty()) {
            const int w = options_.docsWidth;
            const int h = picture.width() > 0 ? w * picture.height() / picture.width() : w;
            picture.Resized(w, h).WritePng((fs::path(options_.docsDir) / (stage + ".png")).string());
        }
    }

    const DemoOptions& options_;
    std::ostream& out_;
    std::unique_ptr<render::FrontEnd> fe_;
    bool watching_ = false, diceShot_ = false, payoutShot_ = false;
    int settle_ = 0;
    int shots_ = 0;
};

}  // namespace

int RunOnlineDemo(const DemoOptions& options, std::ostream& out) {
    engine::LogSink previous = engine::SetLogSink([](engine::LogLevel level, std::string_view line) {
        if (level != engine::LogLevel::Info) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    const int result = OnlineDemo(options, out).Run();
    engine::SetLogSink(previous);
    return result;
}

}  // namespace sicbo::app
