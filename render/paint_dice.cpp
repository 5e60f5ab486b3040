// Dice faces: ivory faces with pips, the one and the four in red.
#include <cmath>

#include "render/content.h"

namespace render {

std::vector<glm::vec2> PipLayout(int face) {
    constexpr float a = 0.25f, m = 0.5f, b = 0.75f;
    switch (face) {
        case 1: return {{m, m}};
        case 2: return {{b, a}, {a, b}};
        case 3: return {{b, a}, {m, m}, {a, b}};
        case 4: return {{a, a}, {b, a}, {a, b}, {b, b}};
        case 5: return {{a, a}, {b, a}, {m, m}, {a, b}, {b, b}};
        case 6: return {{a, a}, {b, a}, {a, m}, {b, m}, {a, b}, {b, b}};
        default: return {};
    }
}

namespace {
void PaintFaceAt(Image& img, int face, float x, float y, float size, const DieStyle& style) {
    Painter p(img);
    float r = size * 0.16f;
    p.FillRoundedRect(x, y, size, size, r, style.edge);
    float inset = size * 0.04f;
    glm::vec2 centre(x + size * 0.5f, y + size * 0.5f);
    // A soft dome: lighter in the middle, like light on a slightly rounded face.
    p.FillShapeShaded(
        {x, y}, {x + size, y + size},
        [&](glm::vec2 q) { return sdf::RoundedBox(q, centre, glm::vec2(size * 0.5f - inset), r * 0.8f); },
        [&](glm::vec2 q) {
            float d = glm::length(q - centre) / (size * 0.7f);
            return Rgba::Mix(style.face, style.edge, std::min(1.0f, d * d * 0.6f));
        });
    bool red = style.redOneAndFour && (face == 1 || face == 4);
    Rgba pipColour = red ? style.redPip : style.pip;
    float pipR = size * (face == 1 ? 0.12f : 0.085f);
    for (glm::vec2 c : PipLayout(face)) {
        glm::vec2 at(x + c.x * size, y + c.y * size);
        p.FillCircle(at + glm::vec2(0, size * 0.01f), pipR * 1.05f, pipColour.Scaled(0.55f).WithAlpha(0.6f));
        p.FillCircle(at, pipR, pipColour);
    }
}
}  // namespace

Image PaintDieFace(int face, int size, const DieStyle& style) {
    Image img(size, size);
    PaintFaceAt(img, face, 0, 0, static_cast<float>(size), style);
    return img;
}

Image PaintDiceAtlas(int cell, const DieStyle& style) {
    Image img(cell * 3, cell * 2, style.edge);
    for (int face = 1; face <= 6; ++face) {
        int col = (face - 1) % 3, row = (face - 1) / 3;
        // The mesh's rounded edges take the outer part of each cell: paint the face flat to
        // the cell's border so no transparent corner shows on the cube.
        Painter(img).FillRect(col * cell, row * cell, cell, cell, style.face);
        PaintFaceAt(img, face, col * cell + cell * 0.02f, row * cell + cell * 0.02f, cell * 0.96f, style);
    }
    return img;
}

}  // namespace render
