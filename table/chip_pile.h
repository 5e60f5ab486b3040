#pragma once
// The chips lying on a table, as both tables pile them: the four chips of a table and the
// model each lies as, the denominations an amount is laid as (largest first), a pile on one
// place of the felt, a chip's flight between two places, and the amount box with its "+$"
// pop over a pile.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/routine.h"

namespace sicbo::table_core {

// The four chips of a table, lowest first, and the template each one lies on the felt as.
struct ChipSet {
    std::array<int64_t, 4> values{};
    std::array<engine::GameObject*, 4> models{};

    // The slot (0..3) of the largest chip an amount covers; 0 when it covers none.
    size_t SlotOf(int64_t amount) const;
    engine::GameObject* ModelOf(int64_t amount) const { return models[SlotOf(amount)]; }
    // The slots an amount is laid as, largest denominations first, at most `most` of them. A
    // remainder below the smallest chip lies as one smallest chip; nothing for 0 or less.
    std::vector<size_t> SlotsOf(int64_t amount, size_t most) const;
    // A live copy of each chip SlotsOf gives, under parent (a plain object where a model is missing).
    std::vector<engine::ObjectRef<engine::GameObject>> MakeChips(int64_t amount, size_t most,
                                                                 engine::GameObject* parent) const;
};

// How a table piles: the height of one chip and how many chips a pile holds.
struct PileShape {
    float step = 0.002f;
    size_t capacity = 11;
};

// Height above the top chip where a chip in the air arrives or leaves.
inline constexpr float kFlightLift = 0.002f;
// Height of an amount box above the top chip.
inline constexpr float kAmountBoxLift = 0.0017f;

// The chips on one place of the felt, bottom first.
struct ChipPile {
    glm::vec3 linePosition{0.0f};  // world; the place on the felt, where the bottom chip lies
    std::vector<engine::ObjectRef<engine::GameObject>> chips;

    // Chips still alive on the pile.
    int Count() const;
    // Where the next chip lies.
    glm::vec3 NextSpot(const PileShape& shape) const;
    // Where a chip in the air arrives at or leaves the pile.
    glm::vec3 FlightSpot() const;
    // The top chip's position, or the place of an empty pile.
    glm::vec3 Top() const;
    // Puts chip on top; a full pile destroys it instead (false).
    bool Lay(engine::GameObject* chip, const PileShape& shape);
    // Lays the denominations of amount, largest first, as far as the pile has room.
    void LayAmount(int64_t amount, const ChipSet& set, engine::GameObject* parent, const PileShape& shape);
    // Destroys every chip of the pile.
    void Clear();
    // Forgets chips destroyed elsewhere.
    void Prune();
};

// Flies chip from `from` to `to` at speed (a fraction of the way per second; 0 or less lands
// at once), for at most maxSeconds; destroys it on landing when asked.
engine::Routine FlyChip(engine::ObjectRef<engine::GameObject> chip, glm::vec3 from, glm::vec3 to, float speed,
                        bool destroyOnLanding, float maxSeconds = std::numeric_limits<float>::infinity());
// Flies a small pile the same way: chip i rides i steps above the bottom one.
engine::Routine FlyChips(std::vector<engine::ObjectRef<engine::GameObject>> chips, glm::vec3 from, glm::vec3 to,
                         const PileShape& shape, float speed);

// The amount box over a pile: the text of its Text (below it) and where it stands.
void SetBoxText(engine::GameObject* box, const std::string& text);
void ShowAmountBox(engine::GameObject* box, glm::vec3 at, int64_t amount);
// The "+$amount" pop at `at` that shrinks away (slower for a win), a copy of popTemplate under
// layer. Nothing without a template.
engine::Routine PlusPop(engine::GameObject* popTemplate, engine::GameObject* layer, glm::vec3 at, int64_t amount,
                        bool forWin);

}  // namespace sicbo::table_core
