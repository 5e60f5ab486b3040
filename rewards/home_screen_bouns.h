#pragma once
// The daily bonus: a slot machine on the home screen. The lever runs, the reel of amounts
// spins up and stops on the prize, the balance counts up and a toast names the win. The bonus
// is ready two hours (the home scene's bounsHoursOffset) after the last collection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "home/home_panel.h"
#include "rewards/prize_tables.h"

namespace engine {
class Image;
class Sprite;
class Text;
class RectTransform;
}  // namespace engine

namespace sicbo {

class HomeScreenBouns : public HomePanel {
public:
    static inline HomeScreenBouns* instance = nullptr;

    engine::GameObject* contentPage = nullptr;  // the reel; its first child is the entry template
    engine::Image* SlotImage = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    engine::Text* BalanceText = nullptr;
    int64_t valuetoupdate = 0;
    bool canRoll = false;

    // Scene settings: the reel's entries, its speed and where the spin ends (a whole number
    // of entries, so the reel rests with the prize entry in the window).
    int reelEntries = 100;
    float reelSpeed = 1400.0f;
    float reelEnd = 4100.0f;
    int prizeEntry = 2;

    void Awake() override;
    void OnDestroy() override;
    void Display() override;
    void Hide() override;
    void OnUIButtonClick(const std::string& btnName);
    const rewards::BonusRow& GetBounsArray() const;
    engine::Routine BounsPlayProcess();
    engine::Routine BalanceUpdate(int64_t Valuetoupdate);

    // The reel's amount entries (the template left out).
    std::vector<engine::Text*> Entries() const;
    // The running sequence (pull to the panel's close), for tests.
    bool running() const { return running_; }

private:
    void SetEntry(size_t index, int64_t amount);
    std::vector<engine::ObjectRef<engine::Text>> entries_;
    bool running_ = false;
};

}  // namespace sicbo
