#pragma once
// The tournament panel: three tables of rising stakes run by the game server under the names
// "tournment_1".."tournment_3", locked or open by the balance, and the join.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/routine.h"
#include "home/button_look.h"
#include "home/home_panel.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace sicbo {

class LoadingScreenbar;

class HomeSceneTournment : public HomePanel {
public:
    static constexpr size_t kTables = 3;
    static constexpr std::array<int64_t, kTables> kLevels{10000, 10000000, 1000000000};
    static constexpr double kJoinTimeoutSeconds = 30.0;
    static constexpr double kLoadTimeoutSeconds = 30.0;

    engine::GameObject* GridParent = nullptr;  // child k is the button of table k
    LoadingScreenbar* LoadingScreen = nullptr;
    std::array<int64_t, kTables> TourmentMaxArray = kLevels;
    std::array<ButtonLook, kTables> LockTournament, UnlockTournament;
    const char* TournamentName = "tournment_";
    bool JoinRoomClicked = false;
    int JoinNo = 0;
    engine::Text* Balance = nullptr;
    engine::Text* StandingsText = nullptr;  // the standings button's label while the board loads

    void InatializeTournment();
    void Display() override;
    void Hide() override;
    void OnTourmentBtnClick(int tableno);
    // The standings button: the rankings open on their tournament board (without a rankings
    // panel in the scene the button says the board is loading).
    void ShowStandings();
    // Whether table k shows its open look.
    bool ShowsOpen(size_t k) const { return k < kTables && openShown_[k]; }

private:
    void OnJoinReply(const std::string& raw);
    bool LoadingShown() const;
    void CloseLoadingBar();
    engine::Routine JoinTimeout(int attempt);
    engine::Routine EnterTable();
    std::array<bool, kTables> openShown_{};
    bool pending_ = false;
    int joinAttempt_ = 0;
};

}  // namespace sicbo
