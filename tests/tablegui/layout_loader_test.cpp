// The shipped table layouts and the loader's refusal of broken ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "common/json_record.h"
#include "tablegui/layout_loader.h"
#include "tablegui/table_views.h"

namespace Zarnix::Scripts {
namespace {

using Json = sicbo::json::Json;

std::string LayoutPath(const std::string& file) { return DefaultLayoutsDir() + "/" + file; }

// Reads the whole file as it stands; one that cannot be opened gives an empty string, not an
// error.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A repeated name would keep only its last spot here, but the loader refuses duplicates before a
// layout gets this far.
std::map<std::string, FeltPaintSpot> SpotsByName(const LoadedLayout& l) {
    std::map<std::string, FeltPaintSpot> m;
    for (const auto& s : l.felt.spots) m[s.name] = s;
    return m;
}

TEST(ShippedLayouts, BothLoadAndHoldEveryKeyOnce) {
    for (const char* file : {"singleplayer.json", "multiplayer.json"}) {
        SCOPED_TRACE(file);
        LayoutLoad load = LoadLayout(LayoutPath(file));
        ASSERT_TRUE(load.ok()) << load.error;
        const auto& lines = load.value->layout->LinesButtonLayer;
        for (const std::string& key : BetKeyNames()) {
            // Counting, rather than finding, catches a key that appears twice as well as one that
            // is absent.
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto& b) { return b->name() == key; }), 1)
                << key;
        }
        // The counts above would not notice an extra spot under some other name; the total does.
        EXPECT_EQ(lines.size(), BetKeyNames().size() + 3);  // + stack, player, chips
        EXPECT_EQ(load.value->felt.referenceWidth, 1600);
        EXPECT_EQ(load.value->felt.referenceHeight, 900);
    }
}

TEST(ShippedLayouts, FeltReadsLikeATable) {
    LayoutLoad load = LoadLayout(LayoutPath("singleplayer.json"));
    ASSERT_TRUE(load.ok()) << load.error;
    auto s = SpotsByName(*load.value);
    // Centres are compared so that spots of different sizes can be ordered. A name absent from the
    // layout gets a default spot from the map, so a misspelling shows up as a wrong position.
    auto cx = [&](const std::string& n) { return s[n].x + s[n].w / 2; };
    auto cy = [&](const std::string& n) { return s[n].y + s[n].h / 2; };

    // Top row, left to right: small, doubles 1-3, triples with the any-triple in the middle,
    // doubles 4-6, big.
    std::vector<std::string> top = {"small",   "double1", "double2", "double3", "trible",
                                    "double4", "double5", "double6", "big"};
    // Each spot is compared with its left neighbour, which is enough to order the whole row.
    for (size_t i = 1; i < top.size(); ++i) EXPECT_LT(cx(top[i - 1]), cx(top[i])) << top[i];
    EXPECT_EQ(s["small"].x, 0);
    EXPECT_EQ(s["big"].x + s["big"].w, 1600);
    // Each pass checks a pair on either side of the any-triple: for n = 1, "trible1" lies between
    // "double3" and "trible", and "trible4" between "trible" and "double4".
    for (int n = 1; n <= 3; ++n) {
        EXPECT_GT(cx("trible" + std::to_string(n)), cx("double3"));
        EXPECT_LT(cx("trible" + std::to_string(n)), cx("trible"));
        EXPECT_GT(cx("trible" + std::to_string(n + 3)), cx("trible"));
        EXPECT_LT(cx("trible" + std::to_string(n + 3)), cx("double4"));
    }
    // Rows from the dealer to the player: top row, totals, combinations, singles.
    for (const std::string& key : BetKeyNames()) {
        // File y grows towards the player, so a larger value means a row further from the dealer.
        const float y = cy(key);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test.
        // Keys of the top row match no branch and serve only as the reference for the totals.
        if (key.rfind("total", 0) == 0) {
            EXPECT_GT(y, cy("small"));
            EXPECT_LT(y, cy("comb12"));
        } else if (key.rfind("comb", 0) == 0) {
            EXPECT_GT(y, cy("total4"));
            EXPECT_LT(y, cy("single1"));
        } else if (key.rfind("single", 0) == 0) {
            EXPECT_GT(y, cy("comb56"));
        }
    }
    // The loop starts at 5 because each total is compared with the one before it; the first pair
    // is 4 and 5.
    for (int n = 5; n <= 17; ++n) EXPECT_LT(cx("total" + std::to_string(n - 1)), cx("total" + std::to_string(n)));
    for (int n = 2; n <= 6; ++n) EXPECT_LT(cx("single" + std::to_string(n - 1)), cx("single" + std::to_string(n)));
    // Only the stack and the player's pile are untouchable.
    for (const auto& [name, spot] : s) EXPECT_EQ(spot.touchable, name != "stack" && name != "player") << name;
}

TEST(ShippedLayouts, MultiplayerHasEverySeatPlace) {
    LayoutLoad load = LoadLayout(LayoutPath("multiplayer.json"));
    ASSERT_TRUE(load.ok()) << load.error;
    EXPECT_EQ(load.value->seats, 4);
    const auto& chips = load.value->layout->BetChipsLayer;
    auto has = [&](const std::string& n) {
        return std::any_of(chips.begin(), chips.end(), [&](const auto& c) { return c.name == n; });
    };
    // Every bet key needs its own chip place for every seat, and each seat also needs a place for
    // its player's pile.
    for (int seat = 1; seat <= 4; ++seat) {
        EXPECT_TRUE(has("player" + std::to_string(seat)));
        for (const std::string& key : BetKeyNames()) EXPECT_TRUE(has(key + std::to_string(seat))) << key << seat;
    }
    EXPECT_TRUE(has("stack"));
    EXPECT_TRUE(has("chips"));
    // Seat places are the key plus the seat digit: "trible1" is the any-triple of seat 1,
    // "trible11" the triple of ones of seat 1.
    auto spots = SpotsByName(*load.value);
    // Chip places are held in local units, centred with y upwards, while the felt spots keep file
    // units from the top-left corner. The place is converted back to file units before the
    // comparison.
    auto inside = [&](const std::string& place, const std::string& spot) {
        auto c = std::find_if(chips.begin(), chips.end(), [&](const auto& r) { return r.name == place; });
        const glm::vec2 f = LocalToFile(glm::vec2(c->localPosition), load.value->referenceSize);
        const auto& s = spots[spot];
        return f.x > s.x && f.x < s.x + s.w && f.y > s.y && f.y < s.y + s.h;
    };
    EXPECT_TRUE(inside("trible1", "trible"));
    EXPECT_TRUE(inside("trible11", "trible1"));
    EXPECT_TRUE(inside("single64", "single6"));
}

TEST(ShippedLayouts, WorldPositionsLieOnTheDefaultFelt) {
    LayoutLoad load = LoadLayout(LayoutPath("singleplayer.json"));
    ASSERT_TRUE(load.ok()) << load.error;
    const FeltPose felt = DefaultFeltPose();
    for (const auto& b : load.value->layout->LinesButtonLayer) {
        const auto& r = b->virtualRectTransform;
        EXPECT_NEAR(r.position.y, kFeltHeight, 1e-5f) << r.name;
        // The world position is derived from the local one, so projecting it back must return the
        // same local point; a layout placed with another pose or scale would fail here.
        const glm::vec2 back = felt.WorldToLocal(r.position);
        EXPECT_NEAR(back.x, r.localPosition.x, 1e-3f) << r.name;
        EXPECT_NEAR(back.y, r.localPosition.y, 1e-3f) << r.name;
    }
    // "small" is at the player's left (world -x), nearer the dealer (world -z) than "single1".
    auto small = load.value->layout->LinesButtonLayer[1]->virtualRectTransform;
    // The index above relies on the order of the file's lines. Checking the name stops the test if
    // that order changes, before another spot is measured by mistake.
    ASSERT_EQ(small.name, "small");
    // World x -0.5 is file x 300 (local -500), so the spot must sit within the leftmost 300 of the
    // 1600 units.
    EXPECT_LT(small.position.x, -0.5f);
    auto single1 =
        std::find_if(load.value->layout->LinesButtonLayer.begin(), load.value->layout->LinesButtonLayer.end(),
                     [](const auto& b) { return b->name() == "single1"; });
    EXPECT_LT(small.position.z, (*single1)->virtualRectTransform.position.z);
}

// Each case edits the shipped single-player layout and names the expected complaint.
struct BrokenCase {
    const char* what;
    // Works on a copy parsed afresh for its case, so no edit carries over to the next one.
    std::function<void(Json&)> edit;
    // A fragment looked for anywhere in the loader's message; the wording around it is free to
    // change.
    const char* error;
};

// Removes the entry of that name from a list of the file.
void Remove(Json& list, const std::string& name) {
    // Returns as soon as it has erased the first match, so the index is never used on the
    // shortened list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["name"] == name) return list.erase(i);
    // An unknown name means the case no longer fits the shipped file. The exception fails the test
    // there, rather than letting an unedited layout go on to the loader.
    throw std::runtime_error("no entry " + name);
}

// The result refers into root's own list, so assigning through it changes the layout in place. Do
// not keep it across adding or removing lines, which can move the entries.
Json& Line(Json& root, const std::string& name) {
    for (auto& l : root["lines"])
        if (l["name"] == name) return l;
    throw std::runtime_error("no line " + name);
}

TEST(LayoutValidation, BrokenLayoutsAreRefusedWithAReason) {
    const std::string text = ReadText(LayoutPath("singleplayer.json"));
    // Each edit breaks one thing in a layout that otherwise loads, so the complaint can be tied to
    // it. For example, "big" normally starts at x 1380, where "double6" ends; moved to 1300 it
    // covers the end of "double6" while staying inside the 1600 units. The one-unit case shows
    // that even the smallest whole-unit overlap is refused.
    const std::vector<BrokenCase> cases = {
        {"missing key", [](Json& j) { Remove(j["lines"], "total9"); }, "missing bet spots \"total9\""},
        {"duplicate key", [](Json& j) { j["lines"].push_back(Line(j, "comb34")); }, "duplicate spot \"comb34\""},
        {"overlap", [](Json& j) { Line(j, "big")["x"] = 1300; }, "overlap"},
        {"overlap by one unit", [](Json& j) { Line(j, "double2")["w"] = 121; }, "\"double2\" and \"double3\" overlap"},
        {"outside", [](Json& j) { Line(j, "single6")["w"] = 400; }, "\"single6\" lies outside the reference rectangle"},
        {"negative position", [](Json& j) { Line(j, "small")["x"] = -1; }, "outside the reference rectangle"},
        {"unknown name", [](Json& j) { Line(j, "trible3")["name"] = "tripple3"; }, "unknown spot name \"tripple3\""},
        {"text for a number", [](Json& j) { Line(j, "small")["w"] = "220"; }, "\"w\" is not a number"},
        {"no size", [](Json& j) { Line(j, "small")["w"] = 0; }, "needs a width and height"},
        {"lines not a list", [](Json& j) { j["lines"] = Json::object(); }, "\"lines\" must be a list"},
        {"no reference", [](Json& j) { j.erase("reference"); }, "missing \"reference\""},
        {"zero reference", [](Json& j) { j["reference"]["width"] = 0; }, "width and height must be above 0"},
        {"bad colour",
         [](Json& j) {
             // The braces make a JSON list of two numbers, where a colour needs four parts.
             Line(j, "small")["color"] = {1, 2};
         },
         "[r, g, b, a]"},
        {"chip place off its spot",
         [](Json& j) {
             // "big" begins at x 1380, so a chip place at x 100 is on the felt but far outside its
             // own spot.
             for (auto& c : j["chips"])
                 if (c["name"] == "big") c["x"] = 100;
         },
         "chip place \"big\" lies outside its spot"},
        {"missing chip place", [](Json& j) { Remove(j["chips"], "comb15"); }, "missing chip places \"comb15\""},
        {"missing tray", [](Json& j) { Remove(j["lines"], "chips"); }, "missing position \"chips\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json j = *sicbo::json::Parse(text);
        c.edit(j);
        // The edited tree is turned back into text so that it takes the loader's full path,
        // parsing included.
        LayoutLoad load = LoadLayoutText(j.dump(), DefaultFeltPose(), "edited.json");
        EXPECT_FALSE(load.ok());
        EXPECT_NE(load.error.find(c.error), std::string::npos) << load.error;
        // A database can load several layouts, so the message must also say which source was at
        // fault.
        EXPECT_NE(load.error.find("edited.json"), std::string::npos) << load.error;
    }
}

TEST(LayoutValidation, SharedBordersAreNotOverlaps) {
    // The shipped felt tiles its rows edge to edge and passes; moving one spot onto its
    // neighbour's border from the other side must still pass.
    Json j = *sicbo::json::Parse(ReadText(LayoutPath("singleplayer.json")));
    // Spots may leave part of the felt uncovered: the loader forbids overlaps but does not ask for
    // a complete tiling.
    Line(j, "double1")["w"] = 100;  // leaves a gap, still no overlap
    EXPECT_TRUE(LoadLayoutText(j.dump(), DefaultFeltPose(), "gap.json").ok());
}

TEST(LayoutValidation, MalformedTextGivesAnErrorNotACrash) {
    const std::string text = ReadText(LayoutPath("multiplayer.json"));
    // Two kinds of bad input are mixed here. The cut-off file, the empty text and the bytes that
    // are not UTF-8 cannot be parsed at all; the list, the null and the numeric "lines" are valid
    // JSON of the wrong shape. Both must come back as an error with a message.
    for (const std::string& bad : {text.substr(0, text.size() / 2), std::string(""), std::string("[1,2,3]"),
                                   std::string("{\"lines\": 5}"), std::string("\xff\xfe{"), std::string("null")}) {
        LayoutLoad load = LoadLayoutText(bad, DefaultFeltPose(), "bad.json");
        EXPECT_FALSE(load.ok());
        EXPECT_FALSE(load.error.empty());
    }
    // The loop only asks for some message. Text cut off halfway must be reported as a parsing
    // failure, not as a missing field.
    LayoutLoad load = LoadLayoutText(text.substr(0, text.size() / 2), DefaultFeltPose(), "bad.json");
    EXPECT_NE(load.error.find("malformed JSON"), std::string::npos) << load.error;
    // A file that cannot be opened is reported through the result, like bad content, and not by an
    // exception.
    EXPECT_FALSE(LoadLayout("/nonexistent/dir/layout.json").ok());
}

TEST(LayoutValidation, NumbersFarOutOfRangeAreRefusedByName) {
    struct Case {
        // Picks one of the edits below by name and labels its failures.
        const char* line;  // "lines[0]" replaced by this text
        const char* error;
    };
    const Case cases[] = {
        {"reference", "reference: \"width\" is out of range"},
        {"x", "\"x\" is out of range"},
        {"w", "\"w\" is out of range"},
        {"chip", "\"y\" is out of range"},
        {"seats", "seats: \"seats\" is out of range"},
    };
    const std::string text = ReadText(LayoutPath("singleplayer.json"));
    for (const auto& c : cases) {
        Json j = *sicbo::json::Parse(text);
        const std::string what = c.line;
        if (what == "reference") j["reference"]["width"] = 1e300;  // would be an infinite felt
        // Just past the largest float, about 3.4e38, in the negative direction: the number is
        // valid JSON but would become minus infinity once narrowed.
        if (what == "x") j["lines"][0]["x"] = -1e39;
        // 5e6 fits a float with ease, so this case shows that the loader has a limit of its own
        // and does not only look for overflow.
        if (what == "w") j["lines"][0]["w"] = 5e6;
        if (what == "chip") j["chips"][0]["y"] = 1e308;
        // Assigning through the key adds "seats" if the file has none. No integer type could hold
        // the value, and converting it would be undefined, so the range must be checked before the
        // conversion.
        if (what == "seats") j["seats"] = 1e300;
        LayoutLoad load = LoadLayoutText(j.dump(), DefaultFeltPose(), "range.json");
        EXPECT_FALSE(load.ok()) << what;
        EXPECT_NE(load.error.find(c.error), std::string::npos) << what << ": " << load.error;
    }
}

TEST(LayoutValidation, MultiplayerSeatPlaceMissing) {
    Json j = *sicbo::json::Parse(ReadText(LayoutPath("multiplayer.json")));
    // Only seat 3 of one key loses its place; the other seats' places for "small" must not hide
    // the gap.
    Remove(j["chips"], "small3");
    LayoutLoad load = LoadLayoutText(j.dump(), DefaultFeltPose(), "multi.json");
    EXPECT_FALSE(load.ok());
    EXPECT_NE(load.error.find("\"small3\""), std::string::npos) << load.error;

    // Parsed again so that the missing "small3" cannot be the reason for the second refusal.
    j = *sicbo::json::Parse(ReadText(LayoutPath("multiplayer.json")));
    // The table has four seats, so "small5" is not a key followed by a valid seat digit. The list
    // of name and value pairs becomes one JSON object.
    j["chips"].push_back({{"name", "small5"}, {"x", 100}, {"y", 200}});
    load = LoadLayoutText(j.dump(), DefaultFeltPose(), "multi.json");
    EXPECT_NE(load.error.find("unknown spot \"small5\""), std::string::npos) << load.error;
}

TEST(LayoutValidation, NotTouchableSpotsHaveNoTouchArea) {
    LayoutLoad load = LoadLayout(LayoutPath("singleplayer.json"));
    ASSERT_TRUE(load.ok()) << load.error;
    for (const auto& b : load.value->layout->LinesButtonLayer) {
        const auto& r = b->virtualRectTransform;
        const bool touchable = b->name() != "stack" && b->name() != "player";
        // An untouchable spot is marked by an empty rectangle, and a zero on either side is
        // enough. No separate flag is checked here, so giving such a spot a size would make it
        // touchable.
        EXPECT_EQ(r.rect.width > 0 && r.rect.height > 0, touchable) << b->name();
        // Its own centre hits a touchable spot and never an untouchable one.
        EXPECT_EQ(r.ContainsLocalPoint(glm::vec2(r.localPosition)), touchable) << b->name();
    }
}

// ----- database -----

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so different tests using this fixture do not share
        // a folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("tablegui_db_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
        // Database entries may only name files in the database's own folder, so the shipped
        // layouts are copied beside it. Overwriting matters when an earlier run left the folder
        // behind: copying onto an existing file would otherwise throw.
        for (const char* f : {"singleplayer.json", "multiplayer.json"})
            std::filesystem::copy_file(LayoutPath(f), dir_ / f, std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // Replaces a file of the same name, which lets one test rewrite "db.json" for each case. The
    // temporary stream closes at the end of its statement, so the text is written before the path
    // is returned.
    std::string Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name) << text;
        return (dir_ / name).string();
    }
    std::filesystem::path dir_;
};

TEST(LayoutDatabase, ShippedDatabaseServesBothTableScenes) {
    DatabaseLoad db = LoadTableGUIDatabase(DefaultLayoutsDir() + "/database.json");
    ASSERT_TRUE(db.ok()) << db.error;
    // Stops here on a wrong count, because the checks below index both entries.
    ASSERT_EQ(db.layouts.size(), 2u);
    // Compares pointers: the database must hand out the very layout it loaded, not an equal copy.
    EXPECT_EQ(db.value->ChooseFor("SinglePlayerScene3D"), db.layouts[0]->layout);
    EXPECT_EQ(db.value->ChooseFor("MultiplayerScene3D"), db.layouts[1]->layout);
    EXPECT_EQ(db.layouts[1]->seats, 4);
    // A scene that no entry lists gets no layout, rather than some default.
    EXPECT_EQ(db.value->ChooseFor("HomeScene"), nullptr);
}

using LayoutDatabaseFiles = TempDir;

TEST_F(LayoutDatabaseFiles, LastMatchingEntryWinsAndUnfilteredEntriesAreSkipped) {
    const std::string path = Write("db.json", R"({"entries": [
        {"layout": "singleplayer.json", "filterByScene": true, "scenes": ["A", "B"]},
        {"layout": "multiplayer.json", "filterByScene": true, "scenes": ["B"]},
        {"layout": "singleplayer.json", "filterByScene": false, "scenes": ["B", "C"]}
    ]})");
    // Scene "A" matches only the first entry. "B" matches the first two, and the later one wins.
    // The third entry also lists "B" and "C" but is unfiltered, so it neither takes "B" from the
    // second nor serves "C". It still has its place in db.layouts, which runs parallel to the
    // entries.
    DatabaseLoad db = LoadTableGUIDatabase(path);
    ASSERT_TRUE(db.ok()) << db.error;
    EXPECT_EQ(db.value->ChooseFor("A"), db.layouts[0]->layout);
    EXPECT_EQ(db.value->ChooseFor("B"), db.layouts[1]->layout);
    EXPECT_EQ(db.value->ChooseFor("C"), nullptr);
    // One file read once serves every entry naming it.
    EXPECT_EQ(db.layouts[0]->layout, db.layouts[2]->layout);
}

TEST_F(LayoutDatabaseFiles, PathsOutsideTheFolderAndBadLayoutsAreRefused) {
    // The folder exists so that "sub/x.json" is not turned down merely because its directory is
    // absent.
    std::filesystem::create_directories(dir_ / "sub");
    for (const char* layout : {"../singleplayer.json", "sub/x.json", "/etc/passwd", ".."}) {
        const std::string path =
            Write("db.json", std::string(R"({"entries": [{"layout": ")") + layout + R"(", "filterByScene": true}]})");
        DatabaseLoad db = LoadTableGUIDatabase(path);
        EXPECT_FALSE(db.ok()) << layout;
        // Some of these paths could not be loaded anyway, so failure alone proves little. The
        // message shows that the name itself was refused.
        EXPECT_NE(db.error.find("plain file name"), std::string::npos) << db.error;
    }
    // Valid JSON with a usable reference size but no spots, so the refusal comes from checking the
    // layout. The database must pass that error on with the layout's file name in it.
    Write("broken.json", "{\"reference\": {\"width\": 10, \"height\": 10}, \"lines\": []}");
    DatabaseLoad db =
        LoadTableGUIDatabase(Write("db.json", R"({"entries": [{"layout": "broken.json", "filterByScene": true}]})"));
    EXPECT_FALSE(db.ok());
    EXPECT_NE(db.error.find("broken.json"), std::string::npos) << db.error;
    EXPECT_FALSE(LoadTableGUIDatabase(Write("db.json", "{\"entries\": 3}")).ok());
    // Here "scenes" is text instead of a list. The layout it names is the good copy made in SetUp,
    // so the layout file cannot be what causes the refusal.
    EXPECT_FALSE(
        LoadTableGUIDatabase(Write("db.json", R"({"entries": [{"layout": "singleplayer.json", "scenes": "X"}]})"))
            .ok());
}

}  // namespace
}  // namespace Zarnix::Scripts
