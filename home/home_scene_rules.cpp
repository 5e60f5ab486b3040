/*
 * Builds the text of the rules page: each row pairs a bet with a pay that the settlement works out
 * for a sample roll. The panel part opens the page and closes it with its sounds.
 */
#include "home/home_scene_rules.h"

#include <algorithm>

#include "rules/roll_table.h"
#include "shell/general_fx.h"

namespace sicbo {
namespace {

using rules::BetKey;
using rules::Dice;

// The factor is looked up for a roll as well as a bet, so the caller must pass a roll on which
// that bet wins.
std::string Pays(BetKey key, const Dice& winning) { return std::to_string(rules::FactorOf(winning, key)) + " to 1"; }

}  // namespace

std::vector<RulesPageRow> RulesPageRows() {
    std::vector<RulesPageRow> rows;
    rows.push_back({"Small", "Total 4 to 10, not a triple", Pays(BetKey::small, {1, 2, 3})});
    rows.push_back({"Big", "Total 11 to 17, not a triple", Pays(BetKey::big, {4, 5, 6})});
    rows.push_back({"Double", "Two dice show the number", Pays(rules::DoubleKey(1), {1, 1, 2})});
    rows.push_back({"Any triple", "All three dice the same", Pays(BetKey::trible, {2, 2, 2})});
    rows.push_back({"Triple", "All three dice show the number", Pays(rules::TribleKey(1), {1, 1, 1})});
    // Totals pay alike in pairs around the middle: 4 and 17, 5 and 16, ...
    for (int total = 4; total <= 10; ++total) {
        // Splits the total into three dice, the largest first, leaving at least 1 for each of the
        // others. Total 4 gives c=2, b=1 and the roll {1, 1, 2}; total 10 gives c=6, b=3 and {1,
        // 3, 6}.
        const int c = std::min(6, total - 2), b = std::min(6, total - 1 - c);
        const Dice dice{total - b - c, b, c};
        rows.push_back({"Total " + std::to_string(total) + " or " + std::to_string(21 - total), "The dice add up to it",
                        Pays(rules::TotalKey(total), dice)});
    }
    rows.push_back({"Combination", "Two dice show the two numbers", Pays(rules::CombKey(1, 2), {1, 2, 4})});
    // The single bet pays by how many dice match, so three rolls with one, two and three 1s supply
    // the three figures.
    rows.push_back({"Single", "One, two or three dice show the number",
                    std::to_string(rules::FactorOf({1, 2, 3}, rules::SingleKey(1))) + "/" +
                        std::to_string(rules::FactorOf({1, 1, 3}, rules::SingleKey(1))) + "/" +
                        std::to_string(rules::FactorOf({1, 1, 1}, rules::SingleKey(1))) + " to 1"});
    return rows;
}

void HomeSceneRules::Display() { HomePanel::Display(); }

void HomeSceneRules::Hide() {
    isActive = false;
    PlayFx("close_button_sound");
    HomePanel::Hide();
}

void HomeSceneRules::OnUIButtonClick(const std::string& btnName) {
    PlayFx("buttonclick");
    // The qualified call skips this class's own Hide, and with it the closing sound.
    if (btnName == "back") HomePanel::Hide();
}

}  // namespace sicbo
