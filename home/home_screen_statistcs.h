#pragma once
// The player's own profile page on the home screen: name, level and progress, picture,
// balance, tournament winnings, weekly rank and the play figures of PlayerStatistics, and the
// profile editor (a grid of avatars, the social picture, the name).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routine.h"
#include "home/home_panel.h"

namespace engine {
class Image;
class InputField;
class Sprite;
class Text;
}  // namespace engine

namespace sicbo {

namespace statistics {
// TwinAmt x 100 / TBetAmt in whole percent (0 when nothing was bet), without overflow.
int64_t WinRate(int64_t totalBet, int64_t totalWin);
// How many single-player tables the level has unlocked (entries of GameVar::TableLockArray).
int32_t UnlockedTables(int64_t level);
// How many of the tournament entries 10,000, 10,000,000 and 1,000,000,000 the balance reaches.
int32_t UnlockedTournaments(int64_t balance);
}  // namespace statistics

class HomeScreenStatistcs : public HomePanel {
public:
    static inline HomeScreenStatistcs* instance = nullptr;

    engine::Text *TotalRoundsNo = nullptr, *TableSP = nullptr, *TableMP = nullptr, *MaxBetNo = nullptr,
                 *MaxWinNo = nullptr, *WinRate = nullptr, *TotalBets = nullptr, *TotalWIns = nullptr,
                 *TournmentBalance = nullptr, *RewardsCompleteNotext = nullptr, *Playername = nullptr,
                 *PlayerLevel = nullptr, *PlayerBalance = nullptr, *playerrank = nullptr;
    engine::Image* playerimage = nullptr;
    engine::Image* playerlevelprogress = nullptr;
    engine::Text* TaskCompleteText = nullptr;

    // The profile editor.
    engine::InputField* NameInput = nullptr;
    engine::GameObject* ImageSelector = nullptr;
    engine::GameObject* ImageGridParent = nullptr;  // the built-in avatars, then "none", then the social picture
    engine::Image* previewImage = nullptr;
    engine::GameObject* NameEditBtn = nullptr;
    engine::GameObject* EditBox = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> AvtarSprite;
    int32_t AvatarIndex = 0;
    engine::Text* PlayernameEditbox = nullptr;
    engine::GameObject* toastPanel = nullptr;  // where the editor's toast shows

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void Display() override;
    void Hide() override;
    engine::Routine HideRoutine();
    void OnButtonclick(const std::string& btnname);
    void onTaskbuttonClick();
    void DisplayStatistics();
    void setWinRate();
    void GetUnlockTablesNo();
    void rank();

    void onEditBoxDIsplay();
    void onAvatarClick(int Sibligindex);
    void OnNameEditClick();
    void SaveEditChanges();
    void HideEditBox();
    void LoadProfilePicture();
    void LoadProfilePicture(const std::string& fbID);
    void FacbookLoginInStats(int index);

    // The daily-task panel (the rewards module sets it).
    static inline std::function<void()> OpenDailyTasks;

private:
    engine::Routine LoginPrompt();
    void MoveSelector(int cell);
    void ShowSprite(engine::Image* image, std::shared_ptr<engine::Sprite> sprite);
    bool gridBound_ = false;
    int pictureRequest_ = 0;
    bool hiding_ = false;
};

}  // namespace sicbo
