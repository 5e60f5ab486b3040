#pragma once
// The rules page of the home screen: every bet of the table and what it pays. The pay of each
// row is read from the settlement itself (rules/), on a roll the row names, so the page and the
// tables can never disagree.
#include <string>
#include <vector>

#include "home/home_panel.h"

namespace sicbo {

struct RulesPageRow {
    std::string bet;     // "Small", "Total 4 or 17", ...
    std::string winsOn;  // when it wins
    std::string pays;    // "1 to 1", "50 to 1", "1/2/3 to 1"
};

// The rows in the order of the table's catalogue.
std::vector<RulesPageRow> RulesPageRows();

class HomeSceneRules : public HomePanel {
public:
    void Display() override;
    void Hide() override;
    void OnUIButtonClick(const std::string& btnName);
};

}  // namespace sicbo
