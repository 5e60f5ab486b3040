// sicbo-verify: checks one round of a shared table with nothing but its messages. The seed
// must hash to the commit sent when betting opened, and the dice follow from the seed and the
// round's id (the rule is in common/fair_roll.h and server/game/README.md).
//   sicbo-verify --commit C --seed S --round-id R [--dice "a b c"]
// Prints the dice the seed gives and whether seed (and dice) match; exit 0 when they do, 1 when
// they do not, 2 for arguments it cannot read.
#include <cctype>
#include <iostream>
#include <sstream>
#include <string>

#include "common/command_line.h"
#include "common/fair_roll.h"

namespace {

bool ReadDice(const std::string& text, sicbo::fair::Dice& dice) {
    std::istringstream in(text);
    for (int& d : dice) {
        if (!(in >> d) || d < 1 || d > 6) return false;
    }
    std::string rest;
    return !(in >> rest);
}

std::string DiceText(const sicbo::fair::Dice& dice) {
    return std::to_string(dice[0]) + " " + std::to_string(dice[1]) + " " + std::to_string(dice[2]);
}

}  // namespace

int main(int argc, char** argv) {
    sicbo::CommandLine app{"Checks a shared-table round: the seed against its commit, and the dice it gives."};
    std::string commit, seedHex, roundId, diceText;
    app.Add("--commit", commit, "ROLL_COMMIT of the round's ROUND_STARTED (64 hex digits)").Required();
    app.Add("--seed", seedHex, "ROLL_SEED of the round's DICE_ROLLED (64 hex digits)").Required();
    app.Add("--round-id", roundId, "ROUND_ID of the round, e.g. \"Table 2:17\"").Required();
    app.Add("--dice", diceText, "the dice shown, e.g. \"3 5 1\": checked against the seed's");
    if (auto exit = app.Parse(argc, argv)) return *exit;

    sicbo::fair::Dice shown{};
    if (!diceText.empty() && !ReadDice(diceText, shown)) {
        std::cerr << "sicbo-verify: --dice takes three dice of 1 to 6, e.g. \"3 5 1\"\n";
        return 2;
    }
    auto seed = sicbo::fair::ParseSeed(seedHex);
    if (!seed) {
        std::cout << "seed: not 64 hex digits\ncommit: does not match\n";
        return 1;
    }
    const sicbo::fair::Dice dice = sicbo::fair::DeriveDice(*seed, roundId);
    std::cout << "dice: " << DiceText(dice) << "\n";
    // Hex of either case is the same commit.
    std::string lowerCommit = commit;
    for (char& c : lowerCommit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool commitMatches = sicbo::fair::CommitOf(*seed) == lowerCommit;
    std::cout << "commit: " << (commitMatches ? "matches" : "does not match") << "\n";
    bool diceMatch = true;
    if (!diceText.empty()) {
        diceMatch = shown == dice;
        std::cout << "dice shown: " << DiceText(shown) << ", " << (diceMatch ? "match" : "do not match") << "\n";
    }
    return commitMatches && diceMatch ? 0 : 1;
}
