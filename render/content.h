#pragma once
// The game's art, painted by code at start-up: dice faces, chips by denomination, the felt
// painted from the table layout, avatars, icons and panel pictures. Everything here works
// without a window (pictures in memory); upload happens in the renderer.
#include <cstdint>
#include <string>
#include <vector>

#include "render/image.h"

namespace render {

// ---- dice ----
struct DieStyle {
    Rgba face = Rgba::Bytes(250, 247, 238);
    Rgba edge = Rgba::Bytes(214, 208, 196);
    Rgba pip = Rgba::Bytes(24, 24, 28);
    Rgba redPip = Rgba::Bytes(200, 22, 34);
    bool redOneAndFour = true;  // the one and the four in red, as on Asian dice
};
// Pip centres of a face 1..6 in the unit square (0..1, y down); empty for other values.
std::vector<glm::vec2> PipLayout(int face);
// One face, size × size, with a rounded border (a picture for the UI and the felt).
Image PaintDieFace(int face, int size, const DieStyle& style = {});
// Six faces in a 3 × 2 grid of cells (faces 1 2 3 on the top row, 4 5 6 below), for the
// die mesh (see meshes.h for which face lies on which side).
Image PaintDiceAtlas(int cell, const DieStyle& style = {});

// ---- chips ----
struct ChipStyle {
    Rgba body;
    Rgba insert;  // the edge spots and the inner ring
    Rgba text;
};
ChipStyle ChipStyleFor(int64_t value);
// Short label: 10, 500, 1K, 2.5K, 10M, 1B.
std::string ChipLabel(int64_t value);
// The top of a chip (a disc in a transparent square); the chip mesh maps its side to the
// picture's outer ring, so the edge spots run round the side as well.
Image PaintChip(int64_t value, int size);

// ---- felt ----
// One named rectangle of the table layout in file coordinates: origin at the far-left corner
// of the reference rectangle as the player sees it, x to the right, y towards the player,
// in reference units (exactly as assets/layouts/*.json hold them).
struct FeltSpot {
    std::string name;
    float x = 0, y = 0, w = 0, h = 0;
};
struct FeltLayout {
    float referenceWidth = 1600.0f;
    float referenceHeight = 900.0f;
    std::vector<FeltSpot> spots;
};
struct FeltStyle {
    Rgba felt = Rgba::Bytes(18, 110, 58);
    Rgba feltEdge = Rgba::Bytes(8, 62, 32);  // vignette towards the rim
    Rgba line = Rgba::Bytes(231, 196, 96);   // gold lines
    Rgba text = Rgba::Bytes(255, 255, 255);
    Rgba payout = Rgba::Bytes(250, 222, 130);
    Rgba accent = Rgba::Bytes(160, 28, 36);  // the triples' panels
    float lineWidth = 3.0f;                  // reference units
    uint32_t grainSeed = 7;
};

// What a spot shows, decided from its key (the same keys as the bet catalogue).
struct SpotLabel {
    enum class Kind { Small, Big, Double, AnyTriple, Triple, Total, Combination, Single, Dealer, Player, Tray, Other };
    Kind kind = Kind::Other;
    std::vector<std::string> lines;  // words, top to bottom
    std::vector<int> dice;           // pip pictures to show
    std::string payout;              // "8:1"; empty for places that take no stake
};
SpotLabel DescribeSpot(const std::string& name);

// Where the felt's painter puts each spot's words, payout and dice pictures, in file
// coordinates: the box each is fitted into (a text's box as high as its font), so whatever
// should leave the felt's printing readable keeps out of these.
struct FeltLabelBox {
    std::string spot;
    std::string what;  // the words, or "dice"
    float x = 0, y = 0, w = 0, h = 0;
};
std::vector<FeltLabelBox> FeltLabelBoxes(const FeltLayout& layout);

// The felt at pixelWidth pixels across (height from the reference aspect). Each spot of the
// layout gets its border and label; the picture maps 1:1 onto the reference rectangle.
Image PaintFelt(const FeltLayout& layout, int pixelWidth, const FeltStyle& style = {});

// ---- the room ----
struct RoomStyle {
    Rgba carpet = Rgba::Bytes(84, 34, 36);  // a deep red carpet
    Rgba carpetPattern = Rgba::Bytes(120, 76, 44);
    Rgba pool = Rgba::Bytes(255, 214, 150);  // the lamps' warm light
    Rgba woodLight = Rgba::Bytes(120, 66, 34);
    Rgba woodDark = Rgba::Bytes(66, 32, 16);
    Rgba leather = Rgba::Bytes(30, 18, 14);
    Rgba leatherLight = Rgba::Bytes(62, 38, 26);
    Rgba stitch = Rgba::Bytes(150, 118, 64);
};
// The floor of the room at `metres` from the table's middle: a dark carpet lit in warm pools
// round the table, dark towards the walls (the floor's vertices carry it: no picture).
Rgba FloorColour(glm::vec2 metres, const RoomStyle& style = {});
// Wood with its grain running along the picture's width.
Image PaintWood(int width, int height, const RoomStyle& style = {});
// The rail's leather, a stitched seam along the middle (v runs across the cushion).
Image PaintLeather(int size, const RoomStyle& style = {});

// ---- avatars, icons, panels ----
int AvatarCount();
// Avatar `index` (wraps round), a round portrait in a transparent square.
Image PaintAvatar(int index, int size);

enum class Icon {
    Back,
    Close,
    SoundOn,
    SoundOff,
    Settings,
    History,
    Coin,
    Plus,
    Minus,
    Lock,
    Star,
    Gift,
    Rebet,
    Clear,
    Check,
    Info,
    Chat,
    Home,
    Trophy,
    Count
};
const char* IconName(Icon icon);
// White on transparent, to be tinted by the UI.
Image PaintIcon(Icon icon, int size);

// A rounded panel for 9-slice use: radius pixels of corner; border 0 for none.
Image PaintPanel(int width, int height, float radius, Rgba fill, Rgba border = {0, 0, 0, 0}, float borderWidth = 0);
// A glossy rounded button face.
Image PaintButton(int width, int height, float radius, Rgba top, Rgba bottom);

}  // namespace render
