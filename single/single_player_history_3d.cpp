#include "single/single_player_history_3d.h"

#include <array>
#include <string>

#include "engine/transform.h"
#include "engine/ui.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "single/offline_scene_ui_3d.h"

namespace sicbo {
namespace {

void SetChildText(engine::GameObject* obj, const char* child, const std::string& text) {
    if (engine::Transform* t = obj->transform()->Find(child))
        if (auto* label = t->gameObject()->GetComponent<engine::Text>()) label->text = text;
}

}  // namespace

void SinglePlayerHistory3D::Awake() {
    Instance = this;
    HotAndColdNo = {1, 2, 3, 4, 5, 6};
    addtoscroll();
}

void SinglePlayerHistory3D::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void SinglePlayerHistory3D::DuplicateHistoryObject(int32_t dice1, int32_t dice2, int32_t dice3) {
    if (!duplicateHistory) return;
    // The entry waits outside the list until addtoscroll puts it on top.
    engine::GameObject* entry = engine::Instantiate(duplicateHistory, static_cast<engine::Transform*>(nullptr));
    entry->SetActive(true);
    SetDiceHistorySprite(dice1, dice2, dice3, entry);
    history.emplace_back(entry);
    addtoscroll();
}

void SinglePlayerHistory3D::SetDiceHistorySprite(int32_t dice1, int32_t dice2, int32_t dice3, engine::GameObject* obj) {
    const DiceSprites* faces = OfflineSceneUI3D::instance ? OfflineSceneUI3D::instance->CurrentDice() : nullptr;
    HotAndColdNo.push_back(dice1);
    HotAndColdNo.push_back(dice2);
    HotAndColdNo.push_back(dice3);
    if (obj) {
        const std::array<int32_t, 3> dice{dice1, dice2, dice3};
        static constexpr const char* names[3] = {"dice1", "dice2", "dice3"};
        for (size_t i = 0; i < 3; ++i) {
            engine::Transform* t = obj->transform()->Find(names[i]);
            auto* image = t ? t->gameObject()->GetComponent<engine::Image>() : nullptr;
            if (image && faces && dice[i] >= 1 && dice[i] <= 6)
                image->sprite = faces->sprites[static_cast<size_t>(dice[i] - 1)];
        }
        SetChildText(obj, "Roundtext", "Round " + std::to_string(count) + " :");
        SetChildText(obj, "roundtotal", std::to_string(dice1 + dice2 + dice3));
    }
    count += 1;
    if (count > 20 && Scrollcontainer) {
        engine::Transform* list = Scrollcontainer->transform();
        const int n = list->childCount();
        GameVar::LogString("child count is " + std::to_string(n) + " and index of last child is " +
                           std::to_string(n - 1));
        if (engine::Transform* oldest = list->GetChild(n - 1)) {
            // Out of the list at once, so counting the entries never sees it again.
            oldest->SetParent(nullptr, true);
            engine::Destroy(oldest->gameObject());
        }
    }
    if ((count == 20 && LocalPlayer::activetask2 == 2) || (count == 30 && LocalPlayer::activetask2 == 4))
        LocalPlayer::dailyroundtask2 = true;
}

void SinglePlayerHistory3D::addtoscroll() {
    if (history.empty()) {
        GameVar::LogString("history empty ");
    } else {
        for (auto& entry : history) {
            if (!entry) continue;
            if (Scrollcontainer) entry->transform()->SetParent(Scrollcontainer->transform(), false);
            entry->transform()->SetAsFirstSibling();
        }
        history.clear();
    }
    if (HotAndColdNo.size() >= static_cast<size_t>(kHotColdFrom)) {
        std::array<int, 7> counts{};
        for (int32_t face : HotAndColdNo)
            if (face >= 1 && face <= 6) ++counts[static_cast<size_t>(face)];
        int hot = 1, cold = 1;
        for (int face = 2; face <= 6; ++face) {
            if (counts[static_cast<size_t>(face)] > counts[static_cast<size_t>(hot)]) hot = face;
            if (counts[static_cast<size_t>(face)] < counts[static_cast<size_t>(cold)]) cold = face;
        }
        if (HotNumber) HotNumber->text = std::to_string(hot);
        if (ColdNumber) ColdNumber->text = std::to_string(cold);
    }
}

void SinglePlayerHistory3D::Display() {
    engine::GameObject* p = panel ? panel : gameObject();
    p->SetActive(true);
    addtoscroll();
    if (closeArrow) closeArrow->SetActive(true);
    if (openArrow) openArrow->SetActive(false);
}

void SinglePlayerHistory3D::Back() {
    engine::GameObject* p = panel ? panel : gameObject();
    p->SetActive(false);
    if (closeArrow) closeArrow->SetActive(false);
    if (openArrow) openArrow->SetActive(true);
}

bool SinglePlayerHistory3D::IsShown() const {
    const engine::GameObject* p = panel ? panel : gameObject();
    return p->activeInHierarchy();
}

std::vector<engine::GameObject*> SinglePlayerHistory3D::entries() const {
    std::vector<engine::GameObject*> out;
    if (!Scrollcontainer) return out;
    for (engine::Transform* child : Scrollcontainer->transform()->children())
        if (child->gameObject()->alive()) out.push_back(child->gameObject());
    return out;
}

}  // namespace sicbo
