// sicbo-odds: the exact chance to win, return and house edge of every spot, for fair dice
// and for the computer dealer's weighted dice.
#include <cstdio>
#include <iostream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/command_line.h"
#include "rules/catalogue.h"
#include "rules/odds.h"

namespace {

using namespace sicbo::rules;

// Finds the factor by the key's position, which works because the catalogue keeps each group of
// spots in one unbroken run. A key that matches no earlier test is a single, so a new group needs
// its own test before the last return.
std::string FactorText(BetKey key) {
    const std::size_t i = Index(key);
    if (key == BetKey::small || key == BetKey::big) return std::to_string(kSmallBigFactor);
    if (key == BetKey::trible) return std::to_string(kAnyTribleFactor);
    if (i >= Index(BetKey::double1) && i <= Index(BetKey::double6)) return std::to_string(kDoubleFactor);
    if (i >= Index(BetKey::trible1) && i <= Index(BetKey::trible6)) return std::to_string(kTribleFactor);
    // The table is indexed by the sum of the dice, so the position within the run is shifted by 4:
    // total9 lies 5 after total4 and reads entry 9, which is 6.
    if (i >= Index(BetKey::total4) && i <= Index(BetKey::total17))
        return std::to_string(kTotalsFactor[4 + (i - Index(BetKey::total4))]);
    if (i >= Index(BetKey::comb12) && i <= Index(BetKey::comb56)) return std::to_string(kCombFactor);
    return "1/2/3";  // singles: by how many dice show the number
}

// The ordered JSON type keeps insertion order, so the spots come out in catalogue order instead of
// sorted by name. Fractions become doubles only here.
nlohmann::ordered_json OddsJson(const CatalogueOdds& odds) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (const BetKey key : kAllBetKeys) {
        const SpotOdds& spot = odds[Index(key)];
        out[std::string(KeyName(key))] = {
            {"win_probability", spot.winProbability.ToDouble()},
            {"return", spot.expectedReturn.ToDouble()},
            {"house_edge", spot.houseEdge.ToDouble()},
        };
    }
    return out;
}

void PrintTable(const CatalogueOdds& fair, const CatalogueOdds& weighted) {
    std::printf("Exact odds over the 216 outcomes of three dice.\n");
    std::printf("Return: chips credited per chip staked, stake included. House edge: 1 - return.\n");
    std::printf("Weighted: the dealer's dice, faces 1 and 6 at 5/26, faces 2..5 at 4/26.\n\n");
    std::printf("%-9s %-6s | %-27s | %s\n", "", "", "fair dice", "weighted dice");
    std::printf("%-9s %-6s | %9s %8s %8s | %9s %8s %8s\n", "spot", "factor", "win", "return", "edge", "win", "return",
                "edge");
    // Returns a string of its own because one printf below uses two cells at once, and the local
    // buffer ends with each call.
    auto cells = [](const SpotOdds& s) {
        char text[64];
        // A cell is 7 + 3 + 8 + 1 + 6 + 2 = 27 characters wide, matching the heading columns;
        // change both together. Win and edge are percentages, return stays a ratio.
        std::snprintf(text, sizeof text, "%7.3f %% %8.6f %6.2f %%", 100.0 * s.winProbability.ToDouble(),
                      s.expectedReturn.ToDouble(), 100.0 * s.houseEdge.ToDouble());
        return std::string(text);
    };
    for (const BetKey key : kAllBetKeys) {
        const std::size_t i = Index(key);
        // printf needs terminated text, which a string_view does not promise, hence the copy. The
        // temporary strings live until the whole call has ended.
        std::printf("%-9s %-6s | %s | %s\n", std::string(KeyName(key)).c_str(), FactorText(key).c_str(),
                    cells(fair[i]).c_str(), cells(weighted[i]).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    sicbo::CommandLine app{
        "Exact chance to win, return to player and house edge of every Sic Bo spot, "
        "for fair dice and for the dealer's weighted dice."};
    bool json = false;
    app.Flag("--json", json,
             "Print {\"fair\": {KEY: {\"win_probability\", \"return\", \"house_edge\"}, ...}, "
             "\"weighted\": {...}} as fractions of one stake");
    // A value from Parse is the exit code and ends the run before any odds are computed.
    if (auto exit = app.Parse(argc, argv)) return *exit;

    const auto fair = ComputeOdds(kFairFaces);
    const auto weighted = ComputeOdds(kDealerFaces);
    // Both built-in weight sets pass the checks of ComputeOdds; this catches a later edit that
    // breaks them, before the empty results are dereferenced.
    if (!fair || !weighted) {
        std::cerr << "sicbo-odds: face weights out of range\n";
        return 1;
    }
    if (json) {
        nlohmann::ordered_json out;
        out["fair"] = OddsJson(*fair);
        out["weighted"] = OddsJson(*weighted);
        std::cout << out.dump(2) << '\n';
    } else {
        PrintTable(*fair, *weighted);
    }
    return 0;
}
