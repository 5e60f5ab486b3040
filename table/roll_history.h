#pragma once
// The roll history both tables keep: one entry per roll in a scrolling list (newest on top, 19
// kept), the hot and cold numbers (the faces seen most and least, from the third roll on),
// the daily round task, and the panel that shows it. A table's history panel carries it.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"

namespace engine {
class Sprite;
class Text;
}  // namespace engine

namespace sicbo::table_core {

// The hot (most seen) and cold (least seen) face among faces; ties go to the lower face.
struct HotAndCold {
    int hot = 1, cold = 1;
};
HotAndCold HotAndColdOf(const std::vector<int32_t>& faces);

class RollHistory {
public:
    static constexpr int kHotColdFrom = 15;  // faces counted before hot and cold show (3 rolls)

    // Template of one entry: children "dice1".."dice3" (Image), "Roundtext", "roundtotal" (Text).
    engine::GameObject* duplicateHistory = nullptr;
    engine::GameObject* Scrollcontainer = nullptr;               // the list (newest is the first child)
    std::vector<engine::ObjectRef<engine::GameObject>> history;  // entries waiting for the list
    int32_t count = 1;                                           // label number of the next entry
    std::vector<int32_t> HotAndColdNo{1, 2, 3, 4, 5, 6};         // every face seen, one of each to start
    engine::Text* HotNumber = nullptr;
    engine::Text* ColdNumber = nullptr;
    engine::GameObject* panel = nullptr;  // the panel itself (nullptr: the owner's object)

    // Entries in the list now, newest first.
    std::vector<engine::GameObject*> entries() const;

protected:
    ~RollHistory() = default;
    // The owner's object (the panel when none is set).
    virtual engine::GameObject* HistoryObject() const = 0;
    engine::GameObject* Panel() const { return panel ? panel : HistoryObject(); }

    // Counts a roll's faces.
    void CountRoll(int32_t dice1, int32_t dice2, int32_t dice3);
    // A new entry, waiting outside the list (nullptr without a template).
    engine::GameObject* NewEntry() const;
    // An entry's dice pictures (face -> sprite), "Round N" + roundSuffix and the total.
    void FillEntry(engine::GameObject* entry, int32_t dice1, int32_t dice2, int32_t dice3,
                   const std::function<std::shared_ptr<engine::Sprite>(int32_t)>& face,
                   const std::string& roundSuffix) const;
    // After an entry: the next label number, the 20th entry leaves the list at once (so
    // counting the entries never sees it again), and the daily round task.
    void CountEntry();
    // The waiting entries go on top of the list; hot and cold show once enough faces are in.
    void PutEntriesOnTop();
    // Shows or hides the panel with its two arrows.
    void ShowPanel(bool shown, engine::GameObject* openArrow, engine::GameObject* closeArrow);
};

}  // namespace sicbo::table_core
