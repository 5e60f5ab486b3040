#pragma once
// Reading the table layouts (assets/layouts/*.json) and the database that assigns them to
// scenes. A layout file is outside input: every problem gives a clear error text, never a
// crash, and a file that breaks the table's rules is refused as a whole.
//
// Layout file (coordinates in reference units, "file" space: origin at the far-left corner of
// the felt, x to the right, y towards the player):
//   {
//     "reference": { "width": 1600, "height": 900 },
//     "seats": 0,                      // 0: single-player; n: chip places per seat 1..n
//     "buttonColors": { "Normal": [r,g,b,a], "Highlighted": ..., "Pressed": ...,
//                       "Selected": ..., "Disabled": ... },      // optional, for every button
//     "lines": [ { "name": "small", "x": 0, "y": 100, "w": 220, "h": 270,
//                  "color": [1,1,1,0], "sprite": "", "touchable": true }, ... ],
//     "highlights": [ { "name": "small", "x": 0, "y": 100, "w": 220, "h": 270 }, ... ],
//     "chips": [ { "name": "small", "x": 110, "y": 235 }, ... ]   // pile centres
//   }
// "lines" are the LinesButtonLayer in order, "highlights" the BetPosHighlightPanels, "chips"
// the BetChipsLayer. A line with "touchable": false ("stack", "player") keeps its position but
// gets an empty touch rectangle, so no touch ever lands on it.
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tablegui/felt_pose.h"
#include "tablegui/table_gui_layout.h"

namespace Zarnix::Scripts {

// The felt as the painter needs it: one rectangle per line, in file space.
struct FeltPaintSpot {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
    bool touchable = true;
};
struct FeltPaintList {
    float referenceWidth = 0;
    float referenceHeight = 0;
    std::vector<FeltPaintSpot> spots;
};

struct LoadedLayout {
    std::string source;  // file name or label, for messages
    glm::vec2 referenceSize{0.0f};
    int seats = 0;
    TableGUIScriptableObjectPtr layout;
    FeltPaintList felt;
};

// Either a layout or the reason there is none.
struct LayoutLoad {
    std::shared_ptr<LoadedLayout> value;
    std::string error;
    bool ok() const { return value != nullptr; }
};

// Reads the structure of a layout (types, sizes, names present) without the table's rules.
// World positions and rotations are placed on the felt at pose.
LayoutLoad ParseLayoutText(std::string_view text, const FeltPose& pose, std::string_view source);

// The table's rules: the 50 bet keys each exactly once among the lines, only known names, no
// two touch areas overlapping (a shared border is not an overlap), every rectangle and chip
// place inside the reference rectangle, each chip place inside its spot, and every chip place
// the table needs present. Empty text when the layout is sound.
std::string ValidateLayout(const LoadedLayout& loaded);

// Parse and validate.
LayoutLoad LoadLayoutText(std::string_view text, const FeltPose& pose, std::string_view source);
LayoutLoad LoadLayout(const std::string& path, const FeltPose& pose);
LayoutLoad LoadLayout(const std::string& path);  // on the default felt (table_views.h)

// Database file (assets/layouts/database.json):
//   { "entries": [ { "layout": "singleplayer.json", "filterByScene": true,
//                    "scenes": ["SinglePlayerScene3D"] }, ... ] }
// Layout names are plain file names inside the database's folder; anything with a path in it
// is refused. Any bad layout refuses the whole database.
struct DatabaseLoad {
    TableGUIScriptableObjectDatabasePtr value;
    std::vector<std::shared_ptr<LoadedLayout>> layouts;  // in entry order
    std::string error;
    bool ok() const { return value != nullptr; }
};
DatabaseLoad LoadTableGUIDatabase(const std::string& databasePath, const FeltPose& pose);
DatabaseLoad LoadTableGUIDatabase(const std::string& databasePath);

// The 50 bet keys as text, in catalogue order (every layout holds each one once).
const std::vector<std::string>& BetKeyNames();

// Folder of the shipped layouts (the source tree's assets/layouts).
std::string DefaultLayoutsDir();

}  // namespace Zarnix::Scripts
