/*
 * Reads felt layouts from JSON, checks them and gathers them into a database of scenes. Parse and
 * its readers stop at the first structural fault by throwing ParseError, which ParseLayoutText
 * turns into an error text. ValidateLayout then runs a list of checks over the finished layout,
 * sharing one Checked index; each returns its fault as text, and empty text means passed.
 * LoadLayoutText joins both steps, LoadLayout adds the file access and the log, and the database
 * reader calls LoadLayout once for each distinct file.
 */
#include "tablegui/layout_loader.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "common/json_record.h"
#include "engine/log.h"
#include "rules/bet_key.h"
#include "tablegui/table_views.h"

namespace Zarnix::Scripts {
namespace {

using Json = sicbo::json::Json;

// Not derived from std::exception, so ParseLayoutText needs a separate catch for it.
struct ParseError {
    std::string text;
};

// Being noreturn, it lets a reader end a branch with it and use the iterator afterwards without
// another test.
[[noreturn]] void Fail(const std::string& text) { throw ParseError{text}; }

// The fallback stands in for a missing key only. An optional key that is present must still be a
// finite number within range.
float Number(const Json& obj, const char* key, const std::string& where, bool required = true, float fallback = 0.0f) {
    auto it = obj.find(key);
    if (it == obj.end()) {
        if (!required) return fallback;
        Fail(where + ": missing \"" + key + "\"");
    }
    if (!it->is_number()) Fail(where + ": \"" + key + "\" is not a number");
    const double v = it->get<double>();
    if (!std::isfinite(v)) Fail(where + ": \"" + key + "\" is not finite");
    // Reference units stay well below a million; far larger numbers would not even convert
    // to a float (past 3.4e38).
    if (std::fabs(v) >= 1e6) Fail(where + ": \"" + key + "\" is out of range");
    return static_cast<float>(v);
}

// A missing key gives the fallback, but a present colour must be complete: three numbers without
// alpha are refused, not filled up.
VirtualColor ReadColor(const Json& obj, const char* key, const std::string& where, const VirtualColor& fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_array() || it->size() != 4) Fail(where + ": \"" + key + "\" must be [r, g, b, a]");
    float c[4];
    for (int i = 0; i < 4; ++i) {
        const Json& v = (*it)[static_cast<size_t>(i)];
        if (!v.is_number()) Fail(where + ": \"" + key + "\" must hold numbers");
        const double d = v.get<double>();
        if (!(d >= 0.0 && d <= 1.0)) Fail(where + ": \"" + key + "\" values must lie in 0..1");
        c[i] = static_cast<float>(d);
    }
    return VirtualColor(c[0], c[1], c[2], c[3]);
}

std::string Name(const Json& obj, const std::string& where) {
    auto it = obj.find("name");
    // The order of the tests matters: the text is fetched only once the key is known to exist and
    // to hold a string.
    if (it == obj.end() || !it->is_string() || it->get<std::string>().empty()) Fail(where + ": missing \"name\"");
    return it->get<std::string>();
}

// The returned reference points into root, so root must outlive it; Parse keeps its document until
// it returns.
const Json& Array(const Json& root, const char* key) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) Fail(std::string("\"") + key + "\" must be a list");
    return *it;
}

// A rectangle of the file (top-left corner and size) as a virtual rectangle on the felt.
VirtualRectTransform PlaceRect(const std::string& name, float x, float y, float w, float h, glm::vec2 referenceSize,
                               const FeltPose& pose) {
    // On a reference of 1000 by 600, a rectangle at (100, 50) sized 40 by 20 has its file centre
    // at (120, 60), which becomes (-380, 240) in reference space.
    VirtualRectTransform r;
    r.name = name;
    const glm::vec2 centre = FileToLocal({x + w * 0.5f, y + h * 0.5f}, referenceSize);
    r.localPosition = glm::vec3(centre, 0.0f);
    r.position = pose.LocalToWorld(centre);
    r.Rotation = pose.rotation;
    // Relative to the centre, so it starts at minus half the size: (-20, -10) for 40 by 20.
    r.rect = VirtualRect{-w * 0.5f, -h * 0.5f, w, h};
    return r;
}

struct FileRect {
    float x, y, w, h;
};

// A size of zero passes here; makeButton refuses it later for touchable spots only.
FileRect ReadRect(const Json& obj, const std::string& where) {
    FileRect r{Number(obj, "x", where), Number(obj, "y", where), Number(obj, "w", where), Number(obj, "h", where)};
    if (r.w < 0 || r.h < 0) Fail(where + ": negative size");
    return r;
}

// Returns a whole layout or throws, so a half-built one is not seen outside. The reference size
// has to be read before the lists, because placing a rectangle needs it.
std::shared_ptr<LoadedLayout> Parse(std::string_view text, const FeltPose& pose, std::string_view source) {
    auto parsed = sicbo::json::Parse(text);
    if (!parsed) Fail("malformed JSON");
    const Json& root = *parsed;
    if (!root.is_object()) Fail("the file must hold a JSON object");

    auto out = std::make_shared<LoadedLayout>();
    out->source = std::string(source);
    out->layout = std::make_shared<TableGUIScriptableObject>();

    auto ref = root.find("reference");
    if (ref == root.end() || !ref->is_object()) Fail("missing \"reference\"");
    out->referenceSize = {Number(*ref, "width", "reference"), Number(*ref, "height", "reference")};
    if (!(out->referenceSize.x > 0 && out->referenceSize.y > 0)) Fail("reference: width and height must be above 0");
    // The felt record keeps the file's own coordinates while the layout holds the same spots in
    // reference space; the checks read both.
    out->felt.referenceWidth = out->referenceSize.x;
    out->felt.referenceHeight = out->referenceSize.y;

    const float seats = Number(root, "seats", "seats", false, 0.0f);
    // One digit at most, since SplitSeat takes the seat from the last character of a chip place's
    // name. The floor test refuses fractions such as 2.5.
    if (seats < 0 || seats > 9 || seats != std::floor(seats)) Fail("\"seats\" must be 0..9");
    out->seats = static_cast<int>(seats);

    // One set of colours, copied into each button made below; a colour the file leaves out keeps
    // the default of VirtualButton.
    Scripts::VirtualButton colors;
    if (auto bc = root.find("buttonColors"); bc != root.end()) {
        if (!bc->is_object()) Fail("\"buttonColors\" must be an object");
        colors.Normal = ReadColor(*bc, "Normal", "buttonColors", colors.Normal);
        colors.Highlighted = ReadColor(*bc, "Highlighted", "buttonColors", colors.Highlighted);
        colors.Pressed = ReadColor(*bc, "Pressed", "buttonColors", colors.Pressed);
        colors.Selected = ReadColor(*bc, "Selected", "buttonColors", colors.Selected);
        colors.Disabled = ReadColor(*bc, "Disabled", "buttonColors", colors.Disabled);
    }

    // Shared by spots and highlight panels, which have the same form in the file; isLine decides
    // whether the item also goes into the felt record.
    auto makeButton = [&](const Json& e, const std::string& where, bool isLine) {
        if (!e.is_object()) Fail(where + ": must be an object");
        const std::string name = Name(e, where);
        // From here on a fault carries the name as well as the index, as in lines[3] "small".
        const std::string at = where + " \"" + name + "\"";
        const FileRect fr = ReadRect(e, at);
        bool touchable = true;
        if (auto t = e.find("touchable"); t != e.end()) {
            if (!t->is_boolean()) Fail(at + ": \"touchable\" must be true or false");
            touchable = t->get<bool>();
        }
        auto button = std::make_shared<VirtualButtonObject>();
        // With a zero size PlaceRect would take the corner for the centre: an untouchable spot at
        // x 100 and 40 wide would sit at 100 instead of 120. The branch below therefore sets both
        // positions again.
        button->virtualRectTransform =
            PlaceRect(name, fr.x, fr.y, touchable ? fr.w : 0.0f, touchable ? fr.h : 0.0f, out->referenceSize, pose);
        if (!touchable) {
            // Keep the painted centre; only the touch area collapses.
            const glm::vec2 c = FileToLocal({fr.x + fr.w * 0.5f, fr.y + fr.h * 0.5f}, out->referenceSize);
            button->virtualRectTransform.localPosition = glm::vec3(c, 0.0f);
            button->virtualRectTransform.position = pose.LocalToWorld(c);
        } else if (fr.w <= 0 || fr.h <= 0) {
            Fail(at + ": a touchable spot needs a width and height above 0");
        }
        button->virtualImage.Color = ReadColor(e, "color", at, button->virtualImage.Color);
        if (auto s = e.find("sprite"); s != e.end()) {
            if (!s->is_string()) Fail(at + ": \"sprite\" must be text");
            button->virtualImage.sprite = s->get<std::string>();
        }
        button->VirtualButton = colors;
        // Stores the full painted size even when the touch area has collapsed, so
        // LineInsideReference and ChipPlaceInsideItsSpot still measure what is painted.
        if (isLine) out->felt.spots.push_back({name, fr.x, fr.y, fr.w, fr.h, touchable});
        return button;
    };

    const Json& lines = Array(root, "lines");
    for (size_t i = 0; i < lines.size(); ++i)
        out->layout->LinesButtonLayer.push_back(makeButton(lines[i], "lines[" + std::to_string(i) + "]", true));

    // The list may be absent altogether: none of the checks asks for a highlight panel.
    if (root.contains("highlights")) {
        const Json& highlights = Array(root, "highlights");
        for (size_t i = 0; i < highlights.size(); ++i)
            out->layout->BetPosHighlightPanels.push_back(
                makeButton(highlights[i], "highlights[" + std::to_string(i) + "]", false));
    }

    // Parsing accepts a file without this list, but AllChipPlaces then reports the places it needs
    // as missing.
    if (root.contains("chips")) {
        const Json& chips = Array(root, "chips");
        for (size_t i = 0; i < chips.size(); ++i) {
            const Json& e = chips[i];
            const std::string where = "chips[" + std::to_string(i) + "]";
            if (!e.is_object()) Fail(where + ": must be an object");
            const std::string name = Name(e, where);
            const std::string at = where + " \"" + name + "\"";
            // A chip place is a point: with a width and height of 0, x and y are themselves the
            // centre.
            out->layout->BetChipsLayer.push_back(
                PlaceRect(name, Number(e, "x", at), Number(e, "y", at), 0, 0, out->referenceSize, pose));
        }
    }
    return out;
}

bool InsideReference(const FileRect& r, glm::vec2 size) {
    // Borders count as inside, so a spot may run right up to the reference's edge.
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= size.x && r.y + r.h <= size.y;
}

// Open rectangles: a shared border is not an overlap.
bool Overlap(const FeltPaintSpot& a, const FeltPaintSpot& b) {
    // Spots from x 0 to 10 and from x 10 to 20 give 10 < 10, which is false, so they count as
    // apart.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Lines that mark a place and not a bet. LineNameKnown accepts them beside the bet keys, while
// SpotOfChipPlace allows a seat digit on "player" alone.
bool IsSpecial(const std::string& name) { return name == "stack" || name == "player" || name == "chips"; }

// "small3" -> ("small", 3); ("", 0) when the name carries no seat digit.
std::pair<std::string, int> SplitSeat(const std::string& name) {
    // At least two characters, so a base name is never empty when a seat is returned. Just one
    // digit is cut off: "small12" gives ("small1", 2), and "small0" gives no seat.
    if (name.size() < 2) return {"", 0};
    const char last = name.back();
    if (last < '1' || last > '9') return {"", 0};
    return {name.substr(0, name.size() - 1), last - '0'};
}

// Puts each name in quotes with commas between them; an empty list gives an empty text.
std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size(); ++i) s += (i ? ", \"" : "\"") + names[i] + "\"";
    return s;
}

// What the checks of one layout read: the layout, the bet keys, the reference size, and the
// first line, highlight panel and chip place of every name (a later one of the same name is
// a duplicate).
struct Checked {
    explicit Checked(const LoadedLayout& layout)
        : loaded(layout), keys(BetKeyNames()), keySet(keys.begin(), keys.end()), size(layout.referenceSize) {
        // emplace leaves an existing key alone, which is what keeps the first item of a name in
        // the map. The pointers lead into the layout, so it must stay alive and unchanged while
        // this object is used.
        for (const auto& spot : layout.felt.spots) lines.emplace(spot.name, &spot);
        for (const auto& panel : layout.layout->BetPosHighlightPanels)
            highlights.emplace(panel->virtualRectTransform.name, panel.get());
        for (const auto& place : layout.layout->BetChipsLayer) chips.emplace(place.name, &place);
    }

    const LoadedLayout& loaded;
    const std::vector<std::string>& keys;
    // Declared after keys because members are initialised in the order of declaration, and this
    // set is filled from keys.
    const std::set<std::string> keySet;
    const glm::vec2 size;
    std::map<std::string, const FeltPaintSpot*> lines;
    std::map<std::string, const VirtualButtonObject*> highlights;
    std::map<std::string, const VirtualRectTransform*> chips;
};

// A check of one line, highlight panel or chip place: the fault, or "" when it passes.
template <class Item>
using Rule = std::string (*)(const Checked&, const Item&);

// The two overloads let FirstFault walk lists of plain items and lists of shared pointers with the
// same loop.
template <class T>
const T& Itself(const T& item) {
    return item;
}
// Chosen for shared pointers as the more specialised overload; the pointer must not be null.
template <class T>
const T& Itself(const std::shared_ptr<T>& item) {
    return *item;
}

// Each item in its order through the rules in theirs: the first fault.
template <class Item, class Items, size_t N>
std::string FirstFault(const Checked& c, const Items& items, const Rule<Item> (&rules)[N]) {
    // One item passes all its rules before the next is looked at, so a late fault of an early item
    // is reported ahead of an early fault of a later item.
    for (const auto& item : items)
        for (Rule<Item> rule : rules)
            if (std::string fault = rule(c, Itself(item)); !fault.empty()) return fault;
    return {};
}

// Lines: known names (the bet keys, "stack", "player", "chips"), each once, inside the
// reference rectangle.
std::string LineNameKnown(const Checked& c, const FeltPaintSpot& spot) {
    if (!c.keySet.count(spot.name) && !IsSpecial(spot.name)) return "unknown spot name \"" + spot.name + "\"";
    return {};
}

std::string LineOnce(const Checked& c, const FeltPaintSpot& spot) {
    // Compares addresses: a second spot of the same name is not the one the map points to. The
    // lookup with at() finds a key, since the constructor of Checked entered the name of each
    // spot.
    if (c.lines.at(spot.name) != &spot) return "duplicate spot \"" + spot.name + "\"";
    return {};
}

std::string LineInsideReference(const Checked& c, const FeltPaintSpot& spot) {
    if (!InsideReference({spot.x, spot.y, spot.w, spot.h}, c.size))
        return "spot \"" + spot.name + "\" lies outside the reference rectangle";
    return {};
}

// The name is judged first, so a misspelt spot is reported as unknown and not as a duplicate or as
// misplaced.
constexpr Rule<FeltPaintSpot> kLineRules[] = {LineNameKnown, LineOnce, LineInsideReference};

std::string EachLine(const Checked& c) { return FirstFault(c, c.loaded.felt.spots, kLineRules); }

// The 50 bet keys are all among the lines.
std::string AllBetSpots(const Checked& c) {
    // Collects all missing keys into one message, whereas the rules for single items stop at the
    // first fault.
    std::vector<std::string> missing;
    for (const auto& k : c.keys)
        if (!c.lines.count(k)) missing.push_back(k);
    if (!missing.empty()) return "missing bet spots " + Join(missing);
    return {};
}

// The single-player table has the places of the stack, the player and the chip tray.
std::string AllPositions(const Checked& c) {
    // A table with seats is let through here, yet its chip places "stack" and "chips" still need
    // lines of those names, because SpotOfChipPlace looks them up.
    if (c.loaded.seats != 0) return {};
    for (const char* s : {"stack", "player", "chips"})
        if (!c.lines.count(s)) return std::string("missing position \"") + s + "\"";
    return {};
}

// Touch areas are disjoint.
std::string TouchAreasApart(const Checked& c) {
    const auto& spots = c.loaded.felt.spots;
    for (size_t i = 0; i < spots.size(); ++i) {
        if (!spots[i].touchable) continue;
        // Starting after i compares each pair once and keeps a spot from being compared with
        // itself. Untouchable spots may lie across others.
        for (size_t j = i + 1; j < spots.size(); ++j) {
            if (spots[j].touchable && Overlap(spots[i], spots[j]))
                return "spots \"" + spots[i].name + "\" and \"" + spots[j].name + "\" overlap";
        }
    }
    return {};
}

// Highlight panels: one per known spot, inside the reference rectangle.
std::string HighlightForKnownSpot(const Checked& c, const VirtualButtonObject& panel) {
    const std::string& name = panel.virtualRectTransform.name;
    // Looks among the lines and not among the bet keys, so a panel for "stack" passes too if that
    // line exists.
    if (!c.lines.count(name)) return "highlight for unknown spot \"" + name + "\"";
    return {};
}

std::string HighlightOnce(const Checked& c, const VirtualButtonObject& panel) {
    const std::string& name = panel.virtualRectTransform.name;
    if (c.highlights.at(name) != &panel) return "duplicate highlight \"" + name + "\"";
    return {};
}

std::string HighlightInsideReference(const Checked& c, const VirtualButtonObject& panel) {
    const auto& r = panel.virtualRectTransform;
    // Panels are kept in reference space only, so the file rectangle is worked out again: on 1000
    // by 600 the centre (-380, 240) gives (120, 60), and taking off half of 40 by 20 gives the
    // corner (100, 50). An untouchable panel has no size left, so just its centre is tested.
    const glm::vec2 file = LocalToFile(glm::vec2(r.localPosition), c.size);
    const FileRect fr{file.x - r.rect.width * 0.5f, file.y - r.rect.height * 0.5f, r.rect.width, r.rect.height};
    if (!InsideReference(fr, c.size)) return "highlight \"" + r.name + "\" lies outside the reference rectangle";
    return {};
}

constexpr Rule<VirtualButtonObject> kHighlightRules[] = {HighlightForKnownSpot, HighlightOnce,
                                                         HighlightInsideReference};

std::string EachHighlight(const Checked& c) {
    return FirstFault(c, c.loaded.layout->BetPosHighlightPanels, kHighlightRules);
}

glm::vec2 FileCentre(const Checked& c, const VirtualRectTransform& place) {
    return LocalToFile(glm::vec2(place.localPosition), c.size);
}

// The line a chip place belongs to; "" when there is none. At a table with seats every place
// but "stack" and "chips" is a spot or "player" followed by the seat digit; "trible1" there is
// the any-triple of seat 1.
std::string SpotOfChipPlace(const Checked& c, const VirtualRectTransform& place) {
    const bool seated = c.loaded.seats > 0 && place.name != "stack" && place.name != "chips";
    // Without seats the name must be a line as it stands, and the same holds for "stack" and
    // "chips" at a table with seats.
    if (!seated && c.lines.count(place.name)) return place.name;
    auto [base, seat] = SplitSeat(place.name);
    // With four seats "small3" gives "small", while "small5" and a plain "small" give nothing.
    // "stack1" is refused as a special name, and "player1" passes even without a "player" line.
    if (!seated || seat < 1 || seat > c.loaded.seats ||
        !((c.lines.count(base) && !IsSpecial(base)) || base == "player"))
        return {};
    return base;
}

// Chip places: each once, inside the reference rectangle, of a known spot and inside it.
std::string ChipPlaceOnce(const Checked& c, const VirtualRectTransform& place) {
    if (c.chips.at(place.name) != &place) return "duplicate chip place \"" + place.name + "\"";
    return {};
}

std::string ChipPlaceInsideReference(const Checked& c, const VirtualRectTransform& place) {
    const glm::vec2 file = FileCentre(c, place);
    // A size of 0 turns the rectangle test into a test of a point, for which the border still
    // counts as inside.
    if (!InsideReference({file.x, file.y, 0, 0}, c.size))
        return "chip place \"" + place.name + "\" lies outside the reference rectangle";
    return {};
}

std::string ChipPlaceOfKnownSpot(const Checked& c, const VirtualRectTransform& place) {
    if (SpotOfChipPlace(c, place).empty()) return "chip place for unknown spot \"" + place.name + "\"";
    return {};
}

std::string ChipPlaceInsideItsSpot(const Checked& c, const VirtualRectTransform& place) {
    const std::string spotName = SpotOfChipPlace(c, place);
    auto it = c.lines.find(spotName);
    // Only places of bet keys are held to their spot; those of "stack", "player" and "chips" may
    // lie elsewhere on the felt.
    if (it == c.lines.end() || !c.keySet.count(spotName)) return {};
    const FeltPaintSpot& s = *it->second;
    const glm::vec2 file = FileCentre(c, place);
    // Strict on all four sides, unlike the reference test: a place on the border shared by two
    // spots would belong to neither clearly.
    if (!(file.x > s.x && file.x < s.x + s.w && file.y > s.y && file.y < s.y + s.h))
        return "chip place \"" + place.name + "\" lies outside its spot";
    return {};
}

// ChipPlaceOfKnownSpot has to come before ChipPlaceInsideItsSpot, which passes a place without a
// spot silently.
constexpr Rule<VirtualRectTransform> kChipPlaceRules[] = {ChipPlaceOnce, ChipPlaceInsideReference, ChipPlaceOfKnownSpot,
                                                          ChipPlaceInsideItsSpot};

std::string EachChipPlace(const Checked& c) { return FirstFault(c, c.loaded.layout->BetChipsLayer, kChipPlaceRules); }

// Every chip place the table needs: one per bet key; at a table with seats one per bet key
// and seat, each seat's "player", and "stack" and "chips".
std::string AllChipPlaces(const Checked& c) {
    // With 50 bet keys, a table of four seats needs 4 * 51 + 2 = 206 places, and one without seats
    // needs 50.
    std::vector<std::string> needed;
    if (c.loaded.seats == 0) {
        needed.assign(c.keys.begin(), c.keys.end());
    } else {
        for (int seat = 1; seat <= c.loaded.seats; ++seat) {
            for (const auto& k : c.keys) needed.push_back(k + std::to_string(seat));
            needed.push_back("player" + std::to_string(seat));
        }
        needed.push_back("stack");
        needed.push_back("chips");
    }
    std::vector<std::string> missing;
    for (const auto& n : needed)
        if (!c.chips.count(n)) missing.push_back(n);
    if (!missing.empty()) return "missing chip places " + Join(missing);
    return {};
}

// The checks of a layout, in the order its faults are reported.
using LayoutCheck = std::string (*)(const Checked&);
// The lines come first because the later checks look names up among them; a misspelt spot would
// otherwise surface as a fault of a chip place or a highlight.
constexpr LayoutCheck kLayoutChecks[] = {EachLine,      AllBetSpots,   AllPositions, TouchAreasApart,
                                         EachHighlight, EachChipPlace, AllChipPlaces};

}  // namespace

LayoutLoad ParseLayoutText(std::string_view text, const FeltPose& pose, std::string_view source) {
    try {
        return {Parse(text, pose, source), {}};
    } catch (const ParseError& e) {
        return {nullptr, "layout " + std::string(source) + ": " + e.text};
    } catch (const std::exception& e) {
        // Exceptions of the standard library, such as a failed allocation, end as an error text
        // too instead of reaching the caller.
        return {nullptr, "layout " + std::string(source) + ": " + e.what()};
    }
}

std::string ValidateLayout(const LoadedLayout& loaded) {
    // Built once for all checks. It refers into loaded and lives no longer than this call.
    const Checked checked(loaded);
    for (LayoutCheck check : kLayoutChecks)
        if (std::string fault = check(checked); !fault.empty()) return "layout " + loaded.source + ": " + fault;
    return {};
}

LayoutLoad LoadLayoutText(std::string_view text, const FeltPose& pose, std::string_view source) {
    LayoutLoad load = ParseLayoutText(text, pose, source);
    if (!load.ok()) return load;
    // The layout is dropped along with the fault, so a caller cannot go on with one that failed
    // its checks.
    if (std::string error = ValidateLayout(*load.value); !error.empty()) return {nullptr, error};
    return load;
}

namespace {
bool ReadFile(const std::string& path, std::string& text) {
    // Binary mode keeps the bytes as they are in the file, without translating line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    // An empty file counts as read and gives empty text, so judging it is left to the JSON parser.
    return !in.bad();
}
}  // namespace

LayoutLoad LoadLayout(const std::string& path, const FeltPose& pose) {
    std::string text;
    // Once the file is read, faults name only the file, without its folder; a file that cannot be
    // read is reported with its full path.
    LayoutLoad load = ReadFile(path, text) ? LoadLayoutText(text, pose, std::filesystem::path(path).filename().string())
                                           : LayoutLoad{nullptr, "layout " + path + ": cannot read the file"};
    if (!load.ok()) engine::LogError(load.error);
    return load;
}

LayoutLoad LoadLayout(const std::string& path) { return LoadLayout(path, DefaultFeltPose()); }

namespace {
// Stops at the first fault. The value is set only at the very end, so on a fault it stays unset,
// although layouts may already hold the entries read before.
DatabaseLoad ReadDatabase(const std::string& databasePath, const FeltPose& pose) {
    DatabaseLoad out;
    const std::string prefix = "layout database " + databasePath + ": ";
    std::string text;
    if (!ReadFile(databasePath, text)) {
        out.error = prefix + "cannot read the file";
        return out;
    }
    auto root = sicbo::json::Parse(text);
    if (!root || !root->is_object() || !root->contains("entries") || !(*root)["entries"].is_array()) {
        out.error = prefix + "expected an object with a list \"entries\"";
        return out;
    }
    const std::filesystem::path dir = std::filesystem::path(databasePath).parent_path();
    auto db = std::make_shared<TableGUIScriptableObjectDatabase>();
    // Entries that name the same file share one loaded layout, so the file is read and checked
    // once and a change to that layout shows in all of them.
    std::map<std::string, std::shared_ptr<LoadedLayout>> byFile;
    size_t index = 0;
    for (const Json& e : (*root)["entries"]) {
        const std::string where = prefix + "entries[" + std::to_string(index++) + "]: ";
        if (!e.is_object() || !e.contains("layout") || !e["layout"].is_string()) {
            out.error = where + "needs a \"layout\" file name";
            return out;
        }
        const std::string file = e["layout"].get<std::string>();
        // Only a plain name in the layouts folder: the file must not steer us elsewhere.
        if (file.empty() || file.find_first_of("/\\") != std::string::npos || file == "." || file == ".." ||
            file.find('\0') != std::string::npos) {
            out.error = where + "\"layout\" must be a plain file name";
            return out;
        }
        // A key the entry leaves out keeps the default of TableGUIType; a key of the wrong type
        // ends the whole load.
        TableGUIType type;
        if (auto f = e.find("filterByScene"); f != e.end()) {
            if (!f->is_boolean()) {
                out.error = where + "\"filterByScene\" must be true or false";
                return out;
            }
            type.FilterByScene = f->get<bool>();
        }
        if (auto s = e.find("scenes"); s != e.end()) {
            if (!s->is_array()) {
                out.error = where + "\"scenes\" must be a list of scene names";
                return out;
            }
            for (const Json& n : *s) {
                if (!n.is_string()) {
                    out.error = where + "\"scenes\" must be a list of scene names";
                    return out;
                }
                type.SceneName.push_back(n.get<std::string>());
            }
        }
        // The index operator adds a null entry for a file not met before, and that null is the
        // sign to load it.
        auto& loaded = byFile[file];
        if (!loaded) {
            LayoutLoad load = LoadLayout((dir / file).string(), pose);
            if (!load.ok()) {
                // Passed on without the database prefix, which tells LoadTableGUIDatabase that
                // LoadLayout has logged it already.
                out.error = load.error;
                return out;
            }
            loaded = load.value;
        }
        type.ScriptableObjectRef = loaded->layout;
        db->_tableGUIType.push_back(std::move(type));
        // Added for each entry, even when the file repeats, so layouts[i] belongs to
        // _tableGUIType[i].
        out.layouts.push_back(loaded);
    }
    out.value = db;
    return out;
}
}  // namespace

DatabaseLoad LoadTableGUIDatabase(const std::string& databasePath, const FeltPose& pose) {
    DatabaseLoad out = ReadDatabase(databasePath, pose);
    // Searching backwards from position 0 tests just the start of the text. Faults of the database
    // itself begin this way and are logged here; those of a layout file were logged when it was
    // loaded.
    if (!out.ok() && out.error.rfind("layout database", 0) == 0) engine::LogError(out.error);
    return out;
}

DatabaseLoad LoadTableGUIDatabase(const std::string& databasePath) {
    return LoadTableGUIDatabase(databasePath, DefaultFeltPose());
}

const std::vector<std::string>& BetKeyNames() {
    // Built on the first call and kept until the program ends, so the reference held in
    // Checked::keys stays valid.
    static const std::vector<std::string> keys(sicbo::rules::kBetKeys.begin(), sicbo::rules::kBetKeys.end());
    return keys;
}

// SICBO_SOURCE_DIR is joined in at compile time, so the folder is fixed by the build and not
// searched for at run time.
std::string DefaultLayoutsDir() { return std::string(SICBO_SOURCE_DIR) + "/assets/layouts"; }

}  // namespace Zarnix::Scripts
