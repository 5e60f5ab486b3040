#pragma once
// The rankings of the home screen: the weekly board (by balance) and the tournament board (by
// tournament winnings), each of all players and of the player's social friends, from the web
// API. A row opens the player's card beside the list; the first row opens by itself 2 s after
// the list is shown. The global boards show the player's own rank in a fixed row, and the
// weekly board counts down to the end of its week.
//
// Board numbers (also the selector of a clicked row): 0 weekly all players, 1 weekly friends,
// 2 tournament all players, 3 tournament friends.
//
// A board answer is used only when every row is what the server writes (ranking::CheckBoard);
// any other answer is refused whole, and the board stays empty with its loading label.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "home/button_look.h"
#include "home/home_panel.h"
#include "player/records.h"
#include "webapi/records.h"

namespace engine {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

namespace ranking {
// Most rows a board answer may hold (the server sends its board size, 100 unless set).
inline constexpr size_t kMaxBoardRows = 1000;
// Most friends sent for a friends board (the server takes 5001 ids: the friends and the player).
inline constexpr size_t kMaxFriends = 5000;

// The name a row shows: the first word of the name; when that word has two characters or
// fewer and the second has more than two, the second word.
std::string ShownName(const std::string& name);
// Why a board answer cannot be shown ("" when every row can): too many rows, a name above
// 64 bytes, a level or balance that is not a whole number of its range, an avatar outside
// -2..99, a social id that is not one, statistics above 1024 bytes.
std::string CheckBoard(const webapi::DashboardHeader& board);
// The friend list sent for a friends board: the friends' ids in the reply's order, then the
// player's own id, as a JSON list of texts. nullopt when the reply is not a friend list.
std::optional<std::string> FriendListFor(const std::string& graphReply, const std::string& ownId);
}  // namespace ranking

// One row of a board (also the two fixed own-rank rows).
class RankElement : public engine::Behaviour {
public:
    std::array<std::shared_ptr<engine::Sprite>, 3> rankBackground;  // the medals of ranks 1 to 3
    engine::Image* rannkbgobject = nullptr;                         // the image that shows a medal
    engine::Image* playerimg = nullptr;
    engine::Text *playername = nullptr, *playerlevel = nullptr, *playerbalance = nullptr, *playerrank = nullptr;
    engine::Button* InfoBtn = nullptr;
    bool PlayerRank = false;  // true for the fixed own-rank rows

    void SetBlockInfo(int32_t rank, const std::string& fbID, const std::string& name, const std::string& level,
                      const std::string& balance, int32_t avatarID, bool istounment, const std::string& serverid);
    void SetSocialBlockInfo(int32_t rank, const std::string& fbID, const std::string& name, const std::string& level,
                            const std::string& balance, int32_t avatarID, bool istounment, const std::string& serverid);
    void OnCloned(const engine::CloneMap& map) override;
    // A hidden or removed row forgets its pending automatic opening.
    void OnDisable() override;

private:
    void Fill(int32_t rank, const std::string& fbID, const std::string& name, const std::string& level,
              const std::string& balance, int32_t avatarID, const std::string& serverid, bool social, int type);
    engine::Routine OpenLater(int32_t rank, std::string serverid, std::string fbID, int type);
    int pictureRequest_ = 0;
};

class HomeSceneRanking : public HomePanel {
public:
    static inline HomeSceneRanking* instance = nullptr;
    // The social network's friend list ("/me/friends" reply text) to the callback; the sign-in
    // module sets it. Never answers without a signed-in user.
    static inline std::function<void(std::function<void(const std::string&)>)> GetPlayerFriendsData;
    static constexpr const char* kNeedSignIn = "To use this feature you need to login with Facebook.";

    bool isWsocial = true;
    bool istournment = false;
    bool isDataLoaded = false;
    engine::GameObject* loadingtext = nullptr;

    // Tabs: the two tab buttons' images (0 weekly, 1 tournament) and their looks (0 chosen,
    // 1 not); the pages; the inner tabs of each page (0 friends, 1 all players) and their looks.
    std::array<engine::Image*, 2> TabsImage{};
    std::array<ButtonLook, 2> TabSprites;
    std::array<engine::GameObject*, 2> TabsObject{};
    std::array<engine::Image*, 2> WeekelyIneerTabImage{}, TournmentIneerTabimage{};
    std::array<ButtonLook, 2> IneerTabSprites;
    engine::GameObject *WGLobalTab = nullptr, *WSocialTab = nullptr, *TGLobalTab = nullptr, *TSocialTab = nullptr;

    engine::Text *timeLeftHrText = nullptr, *timeLeftMinText = nullptr, *timeLeftSecText = nullptr,
                 *dayLeftText = nullptr;

    engine::GameObject* rankingElement = nullptr;  // the row template
    RankElement *localRank = nullptr, *Tournmentrank = nullptr;
    engine::GameObject *WGlobalContainer = nullptr, *WSocialContainer = nullptr, *TGlobalContainer = nullptr,
                       *TSocialContainer = nullptr;

    engine::Text *otherplayerRank = nullptr, *otherPlayerName = nullptr, *otherPlayerLevel = nullptr,
                 *otherPlayerBalance = nullptr, *otherRoundsPlayedNo = nullptr, *otherBetAmount = nullptr,
                 *otherWinAmount = nullptr, *otherWinRate = nullptr, *otherRewardsCompleteNo = nullptr;
    engine::Image* OtherPlayerImage = nullptr;
    PlayerStatistics OtherplayerStats;
    std::vector<webapi::DashboardPayload> Playerinfo;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    void Display() override;
    void Hide() override;
    void onTabClick(int tabindex);
    void onIneerTabClickWeekly(int index);
    void onIneerTabClickTournment(int index);
    void OnRankingBtnClick(const std::string& btnName);
    void OnSocialRankeingLeaderBoard(const webapi::DashboardHeader& header);
    void OnSocialTournmentRankeingLeaderBoard(const webapi::DashboardHeader& header);
    void OnPlayerInfoClick(int32_t Rank, const std::string& serverid, const std::string& Fbid, int type);

    // The built-in avatars (the home screen's), for rows and the card.
    const std::vector<std::shared_ptr<engine::Sprite>>& Avatars() const;
    // The board whose answer is awaited (-1: none); an answer for another board is dropped.
    int pendingBoard() const { return pending_; }

private:
    void InnerTab(bool tournament, int index);
    void OnRankingReady(const webapi::DashboardHeader& header);
    void OnTournmentRankingReady(const webapi::DashboardHeader& header);
    void BuildBoard(int board, const webapi::DashboardHeader& header);
    void OnFriendList(bool weekly, const std::string& reply);
    engine::GameObject* Container(int board) const;
    void ClearRows(engine::GameObject* container);
    void ClearCard();
    void FillCard(int32_t r);
    void FillOwnRank(RankElement* row, int32_t rank, bool tournament);
    engine::Routine WeekCountdown(std::string timeleft);
    engine::Routine CardPictureLater(int request, int32_t avatar);

    int pending_ = -1;
    int countdown_ = 0;
    int cardPicture_ = 0;
};

}  // namespace sicbo
