/*
 * Keeps the list of past rolls and works out the hot and cold faces from them. A derived class
 * counts the faces, makes and fills an entry, and advances the label number with CountEntry.
 * Entries in history stay outside the scrolling list until PutEntriesOnTop moves them, which
 * ShowPanel triggers on opening.
 */
#include "table/roll_history.h"

#include "engine/transform.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"

namespace sicbo::table_core {
namespace {

void SetChildText(engine::GameObject* obj, const char* child, const std::string& text) {
    if (engine::Transform* t = obj->transform()->Find(child))
        if (auto* label = t->gameObject()->GetComponent<engine::Text>()) label->text = text;
}

}  // namespace

// Values outside 1 to 6 are ignored. Both answers start at face 1 and change only on a strictly
// higher or lower count, which gives ties to the lower face. Faces 1, 2, 3, 4, 5, 6, 3, 3, 5 give
// hot 3 and cold 1; an empty list gives 1 and 1.
HotAndCold HotAndColdOf(const std::vector<int32_t>& faces) {
    std::array<int, 7> counts{};
    for (int32_t face : faces)
        if (face >= 1 && face <= 6) ++counts[static_cast<size_t>(face)];
    HotAndCold out;
    for (int face = 2; face <= 6; ++face) {
        if (counts[static_cast<size_t>(face)] > counts[static_cast<size_t>(out.hot)]) out.hot = face;
        if (counts[static_cast<size_t>(face)] < counts[static_cast<size_t>(out.cold)]) out.cold = face;
    }
    return out;
}

std::vector<engine::GameObject*> RollHistory::entries() const {
    std::vector<engine::GameObject*> out;
    if (!Scrollcontainer) return out;
    for (engine::Transform* child : Scrollcontainer->transform()->children())
        if (child->gameObject()->alive()) out.push_back(child->gameObject());
    return out;
}

void RollHistory::CountRoll(int32_t dice1, int32_t dice2, int32_t dice3) {
    HotAndColdNo.push_back(dice1);
    HotAndColdNo.push_back(dice2);
    HotAndColdNo.push_back(dice3);
}

engine::GameObject* RollHistory::NewEntry() const {
    if (!duplicateHistory) return nullptr;
    // The entry waits outside the list until PutEntriesOnTop puts it there.
    engine::GameObject* entry = engine::Instantiate(duplicateHistory, static_cast<engine::Transform*>(nullptr));
    entry->SetActive(true);
    return entry;
}

// Labels the entry with the current count, so it must run before CountEntry raises it. A missing
// child, component or sprite leaves that part as the template has it.
void RollHistory::FillEntry(engine::GameObject* entry, int32_t dice1, int32_t dice2, int32_t dice3,
                            const std::function<std::shared_ptr<engine::Sprite>(int32_t)>& face,
                            const std::string& roundSuffix) const {
    if (!entry) return;
    const std::array<int32_t, 3> dice{dice1, dice2, dice3};
    static constexpr const char* names[3] = {"dice1", "dice2", "dice3"};
    for (size_t i = 0; i < dice.size(); ++i) {
        engine::Transform* t = entry->transform()->Find(names[i]);
        auto* image = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
        if (image && face)
            if (auto sprite = face(dice[i])) image->sprite = sprite;
    }
    SetChildText(entry, "Roundtext", "Round " + std::to_string(count) + roundSuffix);
    SetChildText(entry, "roundtotal", std::to_string(dice1 + dice2 + dice3));
}

void RollHistory::CountEntry() {
    count += 1;
    // count starts at 1 and is already raised here, so the first removal comes with the 20th call,
    // when it reaches 21. From then on each call takes the last child, the oldest entry, off the
    // list.
    if (count > 20 && Scrollcontainer) {
        engine::Transform* list = Scrollcontainer->transform();
        const int n = list->childCount();
        GameVar::LogString("child count is " + std::to_string(n) + " and index of last child is " +
                           std::to_string(n - 1));
        if (engine::Transform* oldest = n > 0 ? list->GetChild(n - 1) : nullptr) {
            oldest->SetParent(nullptr, true);
            engine::Destroy(oldest->gameObject());
        }
    }
    if ((count == 20 && LocalPlayer::activetask2 == 2) || (count == 30 && LocalPlayer::activetask2 == 4))
        LocalPlayer::dailyroundtask2 = true;
}

// Each waiting entry becomes the first child in turn, so the last one in history ends on top: A
// then B gives B, A. Clearing history keeps them from being moved again at the next opening.
void RollHistory::PutEntriesOnTop() {
    for (auto& entry : history) {
        if (!entry) continue;
        if (Scrollcontainer) entry->transform()->SetParent(Scrollcontainer->transform(), false);
        entry->transform()->SetAsFirstSibling();
    }
    history.clear();
    // The six starting faces count too: 6 + 9 = 15 after three rolls, while two rolls give only
    // 12. Being one of each, they don't change which face leads.
    if (HotAndColdNo.size() < static_cast<size_t>(kHotColdFrom)) return;
    const HotAndCold hc = HotAndColdOf(HotAndColdNo);
    if (HotNumber) HotNumber->text = std::to_string(hc.hot);
    if (ColdNumber) ColdNumber->text = std::to_string(hc.cold);
}

// Panel() must not give null here. Entries are moved only on opening; while the panel is hidden
// they keep waiting in history.
void RollHistory::ShowPanel(bool shown, engine::GameObject* openArrow, engine::GameObject* closeArrow) {
    Panel()->SetActive(shown);
    if (shown) PutEntriesOnTop();
    if (closeArrow) closeArrow->SetActive(shown);
    if (openArrow) openArrow->SetActive(!shown);
}

}  // namespace sicbo::table_core
