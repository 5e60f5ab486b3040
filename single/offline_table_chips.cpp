// Chip objects, piles, flights, stake labels and the clear-mode markers of the table.
#include <glm/gtc/quaternion.hpp>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "single/offline_sicbo_table_3d.h"

namespace sicbo {
namespace {

// Holds what lies on each spot and moves it about. Record finds a spot's entry by name, and the
// other methods read or change the stake, label and chips through it. The moving routines shift
// the value between records before the flight, empty the source pile, and write the target's value
// again after landing. Undo puts a marker on each staked spot for clear mode and takes the markers
// away again.
const glm::quat kLyingOnFelt = engine::EulerToQuat(glm::vec3(90.0f, 0.0f, 0.0f));

}  // namespace
// Uses find rather than the index operator, so asking for an unknown name gives null and does not
// create an empty record.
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

// An unknown name yields the origin, so a flight aimed at a missing spot still has a defined end
// point.
glm::vec3 OfflineSicBoTable3D::GetBetPosition(const std::string& lineName) const {
    const OfflineSicbo3DBetStruct* record = Record(lineName);
    return record ? record->FlightSpot() : glm::vec3(0.0f);
}

// Zero or less hides the label whatever animate says. A positive value is shown only with animate
// set; without it the value is stored and the label stays as it was.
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
    table_core::ShowAmountBox(label, record->Top() + glm::vec3(0.0f, table_core::kAmountBoxLift, 0.0f), betValue);
    StartCoroutine(table_core::PlusPop(betBubbleTemplate, popUpLayer,
                                       label->transform()->position() + glm::vec3(0.0f, bubbleLift, 0.0f), betValue,
                                       false));
}

// Assembled on each call, so it follows the chip values that Start sets.
table_core::ChipSet OfflineSicBoTable3D::chipSet() const {
    return table_core::ChipSet{{chipValue1, chipValue2, chipValue3, chipValue4}, chipModels};
}

// A negative value asks for the model of the selected chip. Without a model an empty object named
// "chip" stands in, so the result can still be moved and destroyed like any other chip.
engine::GameObject* OfflineSicBoTable3D::InstantiateChip(int64_t value) {
    engine::GameObject* original = chipSet().ModelOf(value < 0 ? selectedChipValue : value);
    engine::GameObject* chip =
        original ? engine::Instantiate(original, chipsRoot) : engine::GameObject::Create("chip", chipsRoot);
    chip->SetActive(true);
    return chip;
}

// A stake equal to a bound belongs to the step above it. With chip values 10, 50 and 100, a stake
// of 9 gives 0, 10 gives 1, 60 gives 2 and 100 gives 3; chipValue4 plays no part.
int32_t OfflineSicBoTable3D::ChipIndex(int64_t chipValue) const {
    if (chipValue < chipValue1) return 0;
    if (chipValue < chipValue2) return 1;
    if (chipValue < chipValue3) return 2;
    return 3;
}

void OfflineSicBoTable3D::SetChips(const std::string& line, engine::GameObject* chip) {
    OfflineSicbo3DBetStruct* record = Record(line);
    if (!chip) return;
    if (!record) {
        // The caller has handed the chip over, so one with no spot to lie on is destroyed instead
        // of being left in the scene.
        engine::Destroy(chip);
        return;
    }
    record->Lay(chip, kPile);
}

void OfflineSicBoTable3D::ClearChips(const std::string& line) {
    if (OfflineSicbo3DBetStruct* record = Record(line)) record->Clear();
}

// Leaves at unchanged when there is no chip to copy, so callers set it to a fallback position
// first.
engine::GameObject* OfflineSicBoTable3D::CopyFirstChip(const OfflineSicbo3DBetStruct& source, glm::vec3& at) {
    if (source.chips.empty() || !source.chips.front()) return nullptr;
    at = source.chips.front()->transform()->position();
    engine::GameObject* copy = engine::Instantiate(source.chips.front().get(), chipsRoot);
    copy->SetActive(true);
    return copy;
}

// One chip stands for the whole pile in flight. The target's value is replaced, not added to:
// moving 300 onto a spot holding 200 leaves 300. The names are taken by value so that they survive
// the wait.
engine::Routine OfflineSicBoTable3D::MoveLineChips(std::string from, std::string to, float speedFactor, bool animate,
                                                   bool makeChip) {
    OfflineSicbo3DBetStruct* source = Record(from);
    OfflineSicbo3DBetStruct* target = Record(to);
    if (!source || !target) co_return;
    // Read before anything is zeroed; the label at the end of the flight still needs it.
    const int64_t value = source->betValue;
    target->betValue = value;
    source->betValue = 0;

    glm::vec3 start = source->linePosition;
    // The copy has to be made before ClearChips empties the pile it is taken from.
    engine::ObjectRef<engine::GameObject> copy = CopyFirstChip(*source, start);
    // With makeChip a spot that had no chip still sends one, chosen by the value moved; otherwise
    // the value changes place without a flight.
    if (!copy && makeChip) copy = InstantiateChip(value);
    SetLineBet(from, 0, animate);
    ClearChips(from);
    if (copy) co_await table_core::FlyChip(copy, start, GetBetPosition(to), speedFactor, true);
    SetLineBet(to, value, animate);
}

// Works like MoveLineChips, but the flying copy stays and becomes part of the "player" pile, which
// WinStackAnimRoutine later hands over for emptying.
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
        co_await table_core::FlyChip(copy, start, GetBetPosition("player"), speedFactor, false);
        // Tested again because the chip may have been destroyed during the flight.
        if (copy) {
            // Parented with its world position kept, so the chip does not jump and from then on
            // moves with the win stack.
            if (winStack) copy->transform()->SetParent(winStack->transform(), true);
            SetChips("player", copy.get());
        }
    }
    SetLineBet("player", value, false);
}

// The value written to the target comes from the "stack" record, while the chips that fly are made
// up from credit.
engine::Routine OfflineSicBoTable3D::PayOutToLine(std::string to, int64_t credit, float speedFactor) {
    OfflineSicbo3DBetStruct* stack = Record("stack");
    OfflineSicbo3DBetStruct* target = Record(to);
    if (!stack || !target) co_return;
    const int64_t value = stack->betValue;
    target->betValue = value;
    stack->betValue = 0;

    // Taken while the stack's pile is still there, since ClearChips empties it before the flight
    // begins.
    const glm::vec3 start = stack->FlightSpot();
    std::vector<engine::ObjectRef<engine::GameObject>> chips = chipSet().MakeChips(credit, kPile.capacity, chipsRoot);
    SetLineBet("stack", 0, false);
    ClearChips("stack");
    co_await table_core::FlyChips(chips, start, target->NextSpot(kPile), kPile, speedFactor);
    // If the target is gone by now, SetChips destroys the chips.
    for (auto& chip : chips) SetChips(to, chip.get());
    SetLineBet(to, value, false);
}

// A spot without a button reports the clear colour, and SetLineColor ignores such a spot.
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

// True adds markers and false removes them all. True does not look for markers already present, so
// a refresh has to call false first, as ClearLineBet does.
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
        // Lerp at 0.1 gives nine tenths of linePosition plus a tenth of the lift. For three chips
        // the lift is 50 * 3 + 50 = 200, which adds -20 to the local z.
        if (engine::Transform* cross = marker->transform()->GetChild(0))
            cross->SetLocalPosition(
                engine::Mathf::Lerp(record->linePosition, glm::vec3(0.0f, 0.0f, -ZValueAccToChip), 0.1f));
        // Kept in the list because Undo(false) destroys exactly what is listed here.
        UndoList.emplace_back(marker);
    }
}

}  // namespace sicbo
