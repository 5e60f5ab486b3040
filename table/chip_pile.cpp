/*
 * Lays money amounts on the felt as chips and moves them about. ChipSet breaks an amount into slot
 * numbers and makes one object for each, ChipPile stacks those objects upward from linePosition,
 * and the free routines fly chips and show amounts over a pile. A pile's references turn empty
 * when a chip is destroyed elsewhere, so Lay and LayAmount call Prune before they use its length.
 * The routines run across frames and test their objects again after each wait.
 */
#include "table/chip_pile.h"

#include <algorithm>

#include "engine/mathf.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "player/csharp_extensions.h"

namespace sicbo::table_core {

// Searches from the top slot down, so values must rise with the slot: with 5, 25, 100, 500 an
// amount of 137 gives slot 2. Slot 0 is the fallback and is not tested.
size_t ChipSet::SlotOf(int64_t amount) const {
    for (size_t slot = values.size(); slot-- > 1;)
        if (values[slot] > 0 && amount >= values[slot]) return slot;
    return 0;
}

// Greedy, from the largest chip down: with 5, 25, 100, 500 an amount of 137 gives slots 2, 1, 0,
// 0, and the 2 left over adds one more 0. When most is reached first, the rest of the amount is
// dropped.
std::vector<size_t> ChipSet::SlotsOf(int64_t amount, size_t most) const {
    std::vector<size_t> slots;
    for (size_t slot = values.size(); slot-- > 0 && amount > 0 && slots.size() < most;) {
        const int64_t value = values[slot];
        // A value of 0 would never lower amount, so the loop below would fill the list up to most.
        if (value <= 0) continue;
        while (amount >= value && slots.size() < most) {
            slots.push_back(slot);
            amount -= value;
        }
    }
    if (amount > 0 && slots.size() < most) slots.push_back(0);
    return slots;
}

std::vector<engine::ObjectRef<engine::GameObject>> ChipSet::MakeChips(int64_t amount, size_t most,
                                                                      engine::GameObject* parent) const {
    std::vector<engine::ObjectRef<engine::GameObject>> made;
    for (size_t slot : SlotsOf(amount, most)) {
        engine::GameObject* model = models[slot];
        engine::GameObject* chip =
            model ? engine::Instantiate(model, parent) : engine::GameObject::Create("chip", parent);
        chip->SetActive(true);
        made.emplace_back(chip);
    }
    return made;
}

int ChipPile::Count() const {
    return static_cast<int>(std::count_if(chips.begin(), chips.end(), [](const auto& c) { return bool(c); }));
}

// The height comes from chips.size(), which counts destroyed chips until Prune runs. Three chips
// at a step of 0.002 put the next one 0.006 above linePosition.
glm::vec3 ChipPile::NextSpot(const PileShape& shape) const {
    return linePosition + glm::vec3(0.0f, shape.step * static_cast<float>(chips.size()), 0.0f);
}

glm::vec3 ChipPile::FlightSpot() const {
    return linePosition + glm::vec3(0.0f, kFlightLift * static_cast<float>(Count() + 1), 0.0f);
}

glm::vec3 ChipPile::Top() const {
    for (auto it = chips.rbegin(); it != chips.rend(); ++it)
        if (*it) return (*it)->transform()->position();
    return linePosition;
}

bool ChipPile::Lay(engine::GameObject* chip, const PileShape& shape) {
    if (!chip) return false;
    Prune();
    if (chips.size() >= shape.capacity) {
        engine::Destroy(chip);
        return false;
    }
    chip->transform()->SetPosition(NextSpot(shape));
    chips.emplace_back(chip);
    return true;
}

void ChipPile::LayAmount(int64_t amount, const ChipSet& set, engine::GameObject* parent, const PileShape& shape) {
    Prune();
    // The room left is the limit for MakeChips, so no chip is made only for Lay to destroy it:
    // with 9 chips on a pile of 11, at most 2 are made. The comparison keeps the unsigned
    // subtraction from wrapping.
    const size_t room = shape.capacity > chips.size() ? shape.capacity - chips.size() : 0;
    for (auto& chip : set.MakeChips(amount, room, parent)) Lay(chip.get(), shape);
}

void ChipPile::Clear() {
    for (auto& chip : chips) engine::Destroy(chip.get());
    chips.clear();
}

void ChipPile::Prune() {
    chips.erase(std::remove_if(chips.begin(), chips.end(), [](const auto& c) { return !c; }), chips.end());
}

engine::Routine FlyChip(engine::ObjectRef<engine::GameObject> chip, glm::vec3 from, glm::vec3 to, float speed,
                        bool destroyOnLanding, float maxSeconds) {
    if (!chip) co_return;
    chip->transform()->SetPosition(from);
    float t = 0.0f, elapsed = 0.0f;
    // Other code may destroy the chip during a wait, hence the test on each pass. At speed 2 with
    // frames of 0.25 s, t goes 0.5, 1.0 and the chip lands on the second step.
    while (chip && glm::distance(chip->transform()->position(), to) >= 0.001f && elapsed < maxSeconds) {
        const float dt = engine::Time::deltaTime;
        // A speed of zero or less would never arrive: such a chip lands at once.
        t = speed > 0.0f ? std::min(1.0f, t + dt * speed) : 1.0f;
        elapsed += dt;
        chip->transform()->SetPosition(engine::Mathf::Lerp(from, to, t));
        if (t >= 1.0f) break;
        co_await engine::NextFrame{};
    }
    if (!chip) co_return;
    if (destroyOnLanding) {
        engine::Destroy(chip.get());
    } else {
        // Needed when the time limit or the distance test ended the loop short of the exact spot.
        chip->transform()->SetPosition(to);
    }
}

// shape is held by reference across frames, so it must outlive the flight.
engine::Routine FlyChips(std::vector<engine::ObjectRef<engine::GameObject>> chips, glm::vec3 from, glm::vec3 to,
                         const PileShape& shape, float speed) {
    const auto lift = [&shape](size_t i) { return glm::vec3(0.0f, shape.step * static_cast<float>(i), 0.0f); };
    for (float t = 0.0f; t < 1.0f;) {
        t = speed > 0.0f ? std::min(1.0f, t + engine::Time::deltaTime * speed) : 1.0f;
        bool any = false;
        for (size_t i = 0; i < chips.size(); ++i) {
            if (!chips[i]) continue;
            any = true;
            chips[i]->transform()->SetPosition(engine::Mathf::Lerp(from + lift(i), to + lift(i), t));
        }
        if (!any || t >= 1.0f) break;
        co_await engine::NextFrame{};
    }
}

void SetBoxText(engine::GameObject* box, const std::string& text) {
    if (!box) return;
    if (auto* t = box->GetComponentInChildren<engine::Text>(true)) t->text = text;
}

void ShowAmountBox(engine::GameObject* box, glm::vec3 at, int64_t amount) {
    if (!box) return;
    box->transform()->SetPosition(at);
    SetBoxText(box, CSharpExtensions::ToKMBT(amount));
    box->SetActive(true);
}

engine::Routine PlusPop(engine::GameObject* popTemplate, engine::GameObject* layer, glm::vec3 at, int64_t amount,
                        bool forWin) {
    if (!popTemplate) co_return;
    engine::ObjectRef<engine::GameObject> pop = engine::Instantiate(popTemplate, layer);
    pop->SetActive(true);
    pop->transform()->SetPosition(at);
    SetBoxText(pop.get(), "+$" + CSharpExtensions::ToKMBT(amount));
    // t runs from 0 to 1, so a win's pop lasts 1 / 0.4 = 2.5 seconds and any other 1 / 0.8 = 1.25.
    const float rate = forWin ? 0.4f : 0.8f;
    for (float t = 0.0f; pop && t < 1.0f;) {
        t += engine::Time::deltaTime * rate;
        pop->transform()->SetLocalScale(glm::vec3(engine::Mathf::Lerp(0.001f, 0.0f, t)));
        co_await engine::NextFrame{};
    }
    engine::Destroy(pop.get());
}

}  // namespace sicbo::table_core
