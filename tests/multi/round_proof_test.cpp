// The proof mark of a shared-table round, from the two messages as the server sends them: the
// check of each way a round can be wrong, and the history panel that wears the marks.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/fair_roll.h"
#include "engine/engine_loop.h"
#include "engine/object.h"
#include "engine/ui.h"
#include "multi/multiplayer_panels.h"
#include "multi/round_proof.h"
#include "multi/server_message_check.h"
#include "net/server_response_handler.h"
#include "net/zu_response.h"

namespace sicbo {
namespace {

using nlohmann::json;

const fair::ServerSeed kSeed = fair::SeedFrom(crypto::Bytes(fair::kSeedBytes, 9));
const fair::ServerSeed kOtherSeed = fair::SeedFrom(crypto::Bytes(fair::kSeedBytes, 10));
constexpr const char* kId = "Table 1:4";

json Started(const std::string& id) { return {{"type", "ROUND_STARTED"}, {"TYPE", "ROUND_STARTED"}, {"ROUND_ID", id}}; }
json Started(const std::string& id, const json& commit) {
    json j = Started(id);
    j["ROLL_COMMIT"] = commit;
    return j;
}
json Rolled(const fair::Dice& dice) {
    return {
        {"type", "DICE_ROLLED"}, {"TYPE", "DICE_ROLLED"}, {"DICE1", dice[0]}, {"DICE2", dice[1]}, {"DICE3", dice[2]}};
}
json Rolled(const fair::Dice& dice, const std::string& id, const std::string& seed) {
    json j = Rolled(dice);
    j["ROUND_ID"] = id;
    j["ROLL_SEED"] = seed;
    return j;
}
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

ProofMark MarkOf(const std::optional<json>& started, const json& rolled) {
    auto dice = ReadDiceRolled(rolled.dump());
    EXPECT_TRUE(dice) << rolled.dump();
    if (!dice) return ProofMark::None;
    return MarkOfRound(started ? ReadPledge(started->dump()) : std::nullopt, *dice);
}

TEST(RoundProof, EachWayARoundCanBeWrongFailsItsCheck) {
    const fair::Dice dice = fair::DeriveDice(kSeed.seed, kId);
    fair::Dice otherDice = dice;
    otherDice[0] = dice[0] % 6 + 1;
    std::string tampered = kSeed.seedHex;
    tampered[5] = tampered[5] == '0' ? '1' : '0';
    const fair::Dice tamperedDice = fair::DeriveDice(*fair::ParseSeed(tampered), kId);
    // The server names another round in its roll, with the dice the seed gives for that id.
    const std::string otherId = "Table 1:5";
    const fair::Dice otherIdDice = fair::DeriveDice(kSeed.seed, otherId);
    struct Case {
        const char* what;
        std::optional<json> started;
        json rolled;
        ProofMark want;
    };
    const std::vector<Case> cases = {
        {"a proven round", Started(kId, kSeed.commit), Rolled(dice, kId, kSeed.seedHex), ProofMark::Verified},
        {"hex of capitals", Started(kId, Upper(kSeed.commit)), Rolled(dice, kId, Upper(kSeed.seedHex)),
         ProofMark::Verified},
        {"a changed seed", Started(kId, kSeed.commit), Rolled(tamperedDice, kId, tampered), ProofMark::Failed},
        {"other dice", Started(kId, kSeed.commit), Rolled(otherDice, kId, kSeed.seedHex), ProofMark::Failed},
        {"another seed's commit", Started(kId, kOtherSeed.commit), Rolled(dice, kId, kSeed.seedHex), ProofMark::Failed},
        {"the roll names another round", Started(kId, kSeed.commit), Rolled(otherIdDice, otherId, kSeed.seedHex),
         ProofMark::Failed},
        {"the start names another round", Started(otherId, kSeed.commit), Rolled(dice, kId, kSeed.seedHex),
         ProofMark::Failed},
        {"the roll names no round", Started(kId, kSeed.commit), Rolled(dice, "", kSeed.seedHex), ProofMark::Failed},
        {"no seed with the roll", Started(kId, kSeed.commit), Rolled(dice), ProofMark::Failed},
        {"a seed of 63 digits", Started(kId, kSeed.commit), Rolled(dice, kId, kSeed.seedHex.substr(1)),
         ProofMark::Failed},
        {"a seed of 66 digits", Started(kId, kSeed.commit), Rolled(dice, kId, kSeed.seedHex + "00"), ProofMark::Failed},
        {"a seed that is not hex", Started(kId, kSeed.commit), Rolled(dice, kId, std::string(64, 'z')),
         ProofMark::Failed},
        {"a commit of 63 digits", Started(kId, kSeed.commit.substr(1)), Rolled(dice, kId, kSeed.seedHex),
         ProofMark::Failed},
        {"a commit that is not hex", Started(kId, std::string(64, 'x')), Rolled(dice, kId, kSeed.seedHex),
         ProofMark::Failed},
        {"an empty commit", Started(kId, ""), Rolled(dice, kId, kSeed.seedHex), ProofMark::Failed},
        {"a commit that is a number", Started(kId, 12345), Rolled(dice, kId, kSeed.seedHex), ProofMark::Failed},
        {"a start without a commit (an older server)", Started(kId), Rolled(dice), ProofMark::None},
        {"a start with a null commit", Started(kId, nullptr), Rolled(dice, kId, kSeed.seedHex), ProofMark::None},
        {"a seed but no commit", Started(kId), Rolled(dice, kId, kSeed.seedHex), ProofMark::None},
        {"no start seen", std::nullopt, Rolled(dice, kId, kSeed.seedHex), ProofMark::None},
    };
    for (const Case& c : cases) EXPECT_EQ(MarkOf(c.started, c.rolled), c.want) << c.what;
}

TEST(RoundProof, AStartThatIsNotAnObjectPledgesNothing) {
    EXPECT_FALSE(ReadPledge("{not json"));
    EXPECT_FALSE(ReadPledge(R"(["ROLL_COMMIT"])"));
    EXPECT_FALSE(ReadPledge(R"({"type":"ROUND_STARTED"})"));
}

// The panel with an entry template of its own (a "Proof" label, as the scene's), fed the
// messages as the link hands them over.
class ProofPanel : public ::testing::Test {
protected:
    void SetUp() override {
        ServerResponseHandler::Reset();
        engine::GameObject* root = engine::GameObject::Create("History");
        panel_ = root->AddComponent<HistoryPanel3D>();
        panel_->Scrollcontainer = engine::GameObject::Create("Content", root);
        panel_->panel = engine::GameObject::Create("Panel", root);
        engine::GameObject* entry = engine::GameObject::Create("Entry");
        entry->AddComponent<engine::RectTransform>();
        engine::GameObject* proof = engine::GameObject::Create("Proof", entry);
        proof->AddComponent<engine::RectTransform>();
        proof->AddComponent<engine::Text>();
        proof->SetActive(false);
        entry->SetActive(false);
        panel_->duplicateHistory = entry;
        harness_.Frame();  // Start: the panel subscribes
    }
    void TearDown() override { ServerResponseHandler::Reset(); }
    static void Send(const json& message) {
        ServerResponseHandler::DeserializeAndBroadcastResponse(message.dump(), message["type"]);
    }
    // A round as the server plays it: its start, its roll, and the entry the table writes after
    // the dice have landed.
    void Round(const fair::ServerSeed& seed, const std::string& id) {
        const fair::Dice dice = fair::DeriveDice(seed.seed, id);
        Send(Started(id, seed.commit));
        Send(Rolled(dice, id, seed.seedHex));
        panel_->DuplicateHistoryObject(dice[0], dice[1], dice[2]);
    }

    engine::Harness harness_;
    HistoryPanel3D* panel_ = nullptr;
};

TEST_F(ProofPanel, EachEntryWearsTheMarkOfItsOwnRound) {
    Round(kSeed, "Table 1:1");
    Round(kOtherSeed, "Table 1:2");
    // A roll that comes without a start of its own (the start was missed) uses no older pledge.
    const fair::Dice third = fair::DeriveDice(kSeed.seed, "Table 1:3");
    Send(Rolled(third, "Table 1:3", kSeed.seedHex));
    panel_->DuplicateHistoryObject(third[0], third[1], third[2]);
    // A round whose roll shows another seed than the one committed to.
    const fair::Dice fourth = fair::DeriveDice(kOtherSeed.seed, "Table 1:4");
    Send(Started("Table 1:4", kSeed.commit));
    Send(Rolled(fourth, "Table 1:4", kOtherSeed.seedHex));
    panel_->DuplicateHistoryObject(fourth[0], fourth[1], fourth[2]);
    // An older server's round.
    Send(Started("Table 1:5"));
    Send(Rolled({2, 3, 4}));
    panel_->DuplicateHistoryObject(2, 3, 4);
    EXPECT_EQ(panel_->marks(), (std::vector<ProofMark>{ProofMark::None, ProofMark::Failed, ProofMark::None,
                                                       ProofMark::Verified, ProofMark::Verified}));
}

TEST_F(ProofPanel, AnEntryForOtherDiceThanTheCheckedRollShowsNoMark) {
    const fair::Dice dice = fair::DeriveDice(kSeed.seed, kId);
    Send(Started(kId, kSeed.commit));
    Send(Rolled(dice, kId, kSeed.seedHex));
    panel_->DuplicateHistoryObject(dice[0] % 6 + 1, dice[1], dice[2]);
    // The check is used once: a second entry of the same dice has none either.
    panel_->DuplicateHistoryObject(dice[0], dice[1], dice[2]);
    EXPECT_EQ(panel_->marks(), (std::vector<ProofMark>{ProofMark::None, ProofMark::None}));
}

}  // namespace
}  // namespace sicbo
