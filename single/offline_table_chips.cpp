// Chip objects, piles, flights, stake labels and the clear-mode markers of the table.
#include <glm/gtc/quaternion.hpp>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"
#include "single/offline_sicbo_table_3d.h"

namespace sicbo {
namespace {

void SetLabelText(engine::GameObject* label, const std::string& text) {
    if (!label) return;
    if (auto* t = label->GetComponentInChildren<engine::Text>(true)) t->text = text;
}

const glm::quat kLyingOnFelt = engine::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f));

}  // namespace

OfflineSicbo3DBetStruct* OfflineSicBoTable3D::Record(const std::string& lineName) {
    auto it = tableBets.find(lineName);
    return it == tableBets.end() ? nullptr : &it->second;
}

const OfflineSicbo3DBetStruct* OfflineSicBoTable3D::Record(const std::string& lineName) const {
    auto it = tableBets.find(lineName);
    return it == tableBets.end() ? nullptr : &it->second;
}

int64_t OfflineSicBoTable3D::GetBetValue(const std::string& lineName) const {
    const OfflineSicbo3DBetStruct* record = Record(lineName);
    return record ? record->betValue : 0;
}

glm::vec3 OfflineSicBoTable3D::GetBetPosition(const std::string& lineName) const {
    const OfflineSicbo3DBetStruct* record = Record(lineName);
    if (!record) return glm::vec3(0.0f);
    return record->linePosition + glm::vec3(0.0f, static_cast<float>(record->pileCount() + 1) * chipBreadth, 0.0f);
}

void OfflineSicBoTable3D::SetLineBet(const std::string& lineName, int64_t betValue, bool animate) {
    OfflineSicbo3DBetStruct* record = Record(lineName);
    if (!record) return;
    record->betValue = betValue;
    engine::GameObject* label = record->betDisplayBox.get();
    if (!label) return;
    if (betValue <= 0) {
        // An emptied spot shows no stake label.
        label->SetActive(false);
        return;
    }
    if (!animate) return;
    glm::vec3 at = record->linePosition;
    for (auto it = record->chips.rbegin(); it != record->chips.rend(); ++it) {
        if (*it) {
            at = (*it)->transform()->position();
            break;
        }
    }
    at.y += labelLift;
    label->transform()->SetPosition(at);
    SetLabelText(label, CSharpExtensions::ToKMBT(betValue));
    label->SetActive(true);
    StartCoroutine(BetAnimation(label, betValue, false));
}

engine::Routine OfflineSicBoTable3D::BetAnimation(engine::ObjectRef<engine::GameObject> label, int64_t betValue,
                                                  bool forWin) {
    if (!betBubbleTemplate || !label) co_return;
    engine::ObjectRef<engine::GameObject> bubble = engine::Instantiate(betBubbleTemplate, popUpLayer);
    bubble->SetActive(true);
    bubble->transform()->SetPosition(label->transform()->position() + glm::vec3(0.0f, bubbleLift, 0.0f));
    SetLabelText(bubble.get(), "+$" + CSharpExtensions::ToKMBT(betValue));
    const float rate = forWin ? 0.4f : 0.8f;
    for (float t = 0.0f; bubble && t < 1.0f;) {
        t += engine::Time::deltaTime * rate;
        const float s = engine::Mathf::Lerp(bubbleStartScale, 0.0f, t);
        bubble->transform()->SetLocalScale(glm::vec3(s));
        co_await engine::NextFrame{};
    }
    engine::Destroy(bubble.get());
}

engine::GameObject* OfflineSicBoTable3D::InstantiateChip(int64_t value) {
    if (value < 0) value = selectedChipValue;
    int model = 3;
    if (value <= chipValue1) {
        model = 1;
    } else if (value <= chipValue2) {
        model = 2;
    } else if (value > chipValue3) {
        model = 4;
    }
    engine::GameObject* original = chipModels[static_cast<size_t>(model - 1)];
    engine::GameObject* chip =
        original ? engine::Instantiate(original, chipsRoot) : engine::GameObject::Create("chip", chipsRoot);
    chip->SetActive(true);
    return chip;
}

int32_t OfflineSicBoTable3D::ChipIndex(int64_t chipValue) const {
    if (chipValue < chipValue1) return 0;
    if (chipValue < chipValue2) return 1;
    if (chipValue < chipValue3) return 2;
    return 3;
}

void OfflineSicBoTable3D::SetChips(const std::string& line, engine::GameObject* chip) {
    OfflineSicbo3DBetStruct* record = Record(line);
    if (!chip) return;
    if (!record || record->pileCount() > chipsStackLimit) {
        engine::Destroy(chip);
        return;
    }
    record->chips.emplace_back(chip);
    const int n = record->pileCount();
    chip->transform()->SetPosition(record->linePosition +
                                   glm::vec3(0.0f, static_cast<float>(n - 1) * chipBreadth, 0.0f));
}

void OfflineSicBoTable3D::ClearChips(const std::string& line) {
    OfflineSicbo3DBetStruct* record = Record(line);
    if (!record) return;
    for (auto& chip : record->chips) engine::Destroy(chip.get());
    record->chips.clear();
}

engine::Routine OfflineSicBoTable3D::MoveChip(engine::ObjectRef<engine::GameObject> chip, glm::vec3 from, glm::vec3 to,
                                              float speedFactor, bool destroyChip) {
    if (!chip) co_return;
    chip->transform()->SetPosition(from);
    float t = 0.0f;
    while (chip && glm::distance(chip->transform()->position(), to) >= 0.001f) {
        // A speed of zero or less would never arrive: such a chip lands at once.
        t = speedFactor > 0.0f ? t + engine::Time::deltaTime * speedFactor : 1.0f;
        chip->transform()->SetPosition(engine::Mathf::Lerp(from, to, t));
        if (t >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    if (chip) chip->transform()->SetPosition(to);
    if (destroyChip) engine::Destroy(chip.get());
}

engine::GameObject* OfflineSicBoTable3D::CopyFirstChip(const OfflineSicbo3DBetStruct& source, glm::vec3& at) {
    if (source.chips.empty() || !source.chips.front()) return nullptr;
    at = source.chips.front()->transform()->position();
    engine::GameObject* copy = engine::Instantiate(source.chips.front().get(), chipsRoot);
    copy->SetActive(true);
    return copy;
}

engine::Routine OfflineSicBoTable3D::MoveLineChips(std::string from, std::string to, float speedFactor, bool animate,
                                                   bool makeChip) {
    OfflineSicbo3DBetStruct* source = Record(from);
    OfflineSicbo3DBetStruct* target = Record(to);
    if (!source || !target) co_return;
    const int64_t value = source->betValue;
    target->betValue = value;
    source->betValue = 0;

    glm::vec3 start = source->linePosition;
    engine::ObjectRef<engine::GameObject> copy = CopyFirstChip(*source, start);
    if (!copy && makeChip) copy = InstantiateChip(value);
    SetLineBet(from, 0, animate);
    ClearChips(from);
    if (copy) co_await MoveChip(copy, start, GetBetPosition(to), speedFactor, true);
    SetLineBet(to, value, animate);
}

engine::Routine OfflineSicBoTable3D::MoveWinLineChips(std::string from, float speedFactor) {
    OfflineSicbo3DBetStruct* source = Record(from);
    OfflineSicbo3DBetStruct* pile = Record("player");
    if (!source || !pile) co_return;
    const int64_t value = source->betValue;
    pile->betValue = value;
    source->betValue = 0;

    glm::vec3 start = source->linePosition;
    engine::ObjectRef<engine::GameObject> copy = CopyFirstChip(*source, start);
    SetLineBet(from, 0, false);
    ClearChips(from);
    if (copy) {
        co_await MoveChip(copy, start, GetBetPosition("player"), speedFactor, false);
        if (copy) {
            if (winStack) copy->transform()->SetParent(winStack->transform(), true);
            SetChips("player", copy.get());
        }
    }
    SetLineBet("player", value, false);
}

engine::Color OfflineSicBoTable3D::GetLineColor(const std::string& lineName) const {
    const OfflineSicbo3DBetStruct* record = Record(lineName);
    if (!record || !record->lineButton) return engine::Color::clear();
    return record->lineButton->virtualImage.Color;
}

void OfflineSicBoTable3D::SetLineColor(const std::string& lineName, const engine::Color& color) {
    OfflineSicbo3DBetStruct* record = Record(lineName);
    if (!record || !record->lineButton) return;
    record->lineButton->virtualImage.Color = color;
}

void OfflineSicBoTable3D::Undo(bool Activate) {
    if (!Activate) {
        for (auto& marker : UndoList) engine::Destroy(marker.get());
        UndoList.clear();
        return;
    }
    if (!undoMarkerTemplate) return;
    for (const std::string& name : tableBetNames) {
        const OfflineSicbo3DBetStruct* record = Record(name);
        if (!record || record->betValue <= 0) continue;
        engine::GameObject* marker = engine::Instantiate(undoMarkerTemplate, chipAnimationLayer);
        marker->SetActive(true);
        marker->transform()->SetPosition(record->linePosition);
        marker->transform()->SetRotation(kLyingOnFelt);
        // The cross rides on top of the pile: its child is lifted by the pile's height.
        ZValueAccToChip = 50.0f * static_cast<float>(record->pileCount()) + 50.0f;
        if (engine::Transform* cross = marker->transform()->GetChild(0))
            cross->SetLocalPosition(
                engine::Mathf::Lerp(record->linePosition, glm::vec3(0.0f, 0.0f, -ZValueAccToChip), 0.1f));
        UndoList.emplace_back(marker);
    }
}

}  // namespace sicbo
