#include "scenes/single_player_assets.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>

#include "engine/animator.h"
#include "engine/assets.h"
#include "engine/graphics.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "scenes/ui_kit.h"
#include "tablegui/table_views.h"

namespace sicbo::scenes {

namespace refs {
std::string Table(int index) { return "single/table" + std::to_string(index); }
std::string Floor(int index) { return "single/floor" + std::to_string(index); }
std::string Chip(int model) { return "single/chip" + std::to_string(model); }
std::string ChipPicture(int64_t value) { return "chips/" + std::to_string(value); }
std::string DiceFace(int face) { return "single/dice" + std::to_string(face); }
std::string Avatar(int index) { return "avatars/" + std::to_string(index); }
std::string Felt(const std::string& layoutFile) {
    std::string stem = layoutFile.substr(0, layoutFile.rfind('.'));
    return "felt/" + stem;
}
}  // namespace refs

namespace {

using engine::Color;
using engine::GameObject;
using glm::vec3;

constexpr float kDieSize = 0.03f;
// A chip on the felt: 0.021 across the middle, as thick as a pile's step between chips.
constexpr float kChipRadius = 0.021f;
constexpr float kChipHeight = 0.002f;
constexpr int kFacePixels = 64;

// Pip centres of each face on a 3 x 3 grid (column, row from the top).
const std::array<std::vector<glm::ivec2>, 6> kPips = {{
    {{1, 1}},
    {{0, 0}, {2, 2}},
    {{0, 0}, {1, 1}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {1, 1}, {0, 2}, {2, 2}},
    {{0, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}},
}};

void DrawFace(engine::Texture2D& texture, int ox, int oy, int face, Color body, Color pip) {
    const int n = kFacePixels;
    const float radius = n * 0.09f;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            Color c = body;
            // Rounded corners read as a die even in a small picture.
            const float cx = std::max(0.0f, std::fabs(x + 0.5f - n * 0.5f) - n * 0.38f);
            const float cy = std::max(0.0f, std::fabs(y + 0.5f - n * 0.5f) - n * 0.38f);
            if (cx * cx + cy * cy > (n * 0.12f) * (n * 0.12f)) c = Color::clear();
            for (const glm::ivec2& p : kPips[static_cast<size_t>(face - 1)]) {
                const float px = n * (0.25f + 0.25f * p.x), py = n * (0.75f - 0.25f * p.y);
                const float dx = x + 0.5f - px, dy = y + 0.5f - py;
                if (dx * dx + dy * dy <= radius * radius) c = pip;
            }
            texture.SetPixel(ox + x, oy + y, c);
        }
    }
}

std::shared_ptr<engine::Texture2D> FaceTexture(int face) {
    auto texture = std::make_shared<engine::Texture2D>(kFacePixels, kFacePixels);
    DrawFace(*texture, 0, 0, face, Color::white(), Color::Bytes(20, 20, 20));
    texture->name = "single/diceTexture" + std::to_string(face);
    return texture;
}

// All six faces on one picture, 3 across and 2 down: face n at column (n-1)%3, row (n-1)/3.
std::shared_ptr<engine::Texture2D> DieAtlas() {
    auto texture = std::make_shared<engine::Texture2D>(kFacePixels * 3, kFacePixels * 2);
    for (int face = 1; face <= 6; ++face)
        DrawFace(*texture, ((face - 1) % 3) * kFacePixels, ((face - 1) / 3) * kFacePixels, face,
                 Color::Bytes(245, 245, 240), Color::Bytes(180, 20, 30));
    return texture;
}

// A cube whose sides show the faces: +y 1, +z 2, +x 3, -x 4, -z 5, -y 6 (opposites sum to 7).
std::shared_ptr<engine::Mesh> DieMesh() {
    auto mesh = engine::Mesh::Cube(kDieSize);
    // Mesh::Cube lists its sides as +z, -z, +x, -x, +y, -y, four corners each.
    const std::array<int, 6> faceOfSide = {2, 5, 3, 4, 1, 6};
    for (size_t side = 0; side < 6; ++side) {
        const int face = faceOfSide[side];
        const float col = static_cast<float>((face - 1) % 3), row = static_cast<float>((face - 1) / 3);
        for (size_t k = 0; k < 4; ++k) {
            glm::vec2& uv = mesh->uv[side * 4 + k];
            uv = {(col + uv.x) / 3.0f, (row + uv.y) / 2.0f};
        }
    }
    return mesh;
}

// Matte (low smoothness) for the big surfaces: the wood, the cloth and the floor fill much of
// the screen, and a software rasteriser pays for a highlight on every one of their pixels.
std::shared_ptr<engine::Material> Colored(Color color, float smoothness = 0.5f) {
    auto material = std::make_shared<engine::Material>();
    material->color = color;
    material->smoothness = smoothness;
    return material;
}

GameObject* Box(GameObject* parent, const std::string& name, vec3 position, vec3 scale, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetLocalPosition(position);
    go->transform()->SetLocalScale(scale);
    auto* renderer = go->AddComponent<engine::MeshRenderer>();
    renderer->mesh = engine::Mesh::Cube(1.0f);
    renderer->material = Colored(color, 0.1f);
    return go;
}

// A part of the table in the front end's painted mesh and picture, where both are registered:
// white so the picture shows as painted. False (the part unchanged) otherwise.
bool Dress(GameObject& part, const char* mesh, const char* picture) {
    if (!engine::Assets::Exists(mesh) || !engine::Assets::Exists(picture)) return false;
    auto* renderer = part.GetComponent<engine::MeshRenderer>();
    renderer->mesh = engine::Assets::Get<engine::Mesh>(mesh);
    renderer->material->mainTexture = engine::Assets::Get<engine::Texture2D>(picture);
    renderer->material->color = Color::white();
    return true;
}

// A small world-space label: dark plate, light text, canvas units scaled down to the felt.
// `shift` moves plate and text off the root's point (canvas units; lying on the felt, +y is
// towards the player).
void WorldLabel(GameObject& root, glm::vec2 size, float scale, int fontSize, Color text, Color plate,
                glm::vec2 shift = {0.0f, 0.0f}) {
    root.AddComponent<engine::RectTransform>();
    root.rectTransform()->sizeDelta = size;
    root.transform()->SetLocalScale(vec3(scale));
    GameObject* face = &root;
    if (shift != glm::vec2(0.0f)) face = ui::Node(&root, "Plate", {{0.5f, 0.5f}, {0.5f, 0.5f}, shift, size});
    if (plate.a > 0.0f) face->AddComponent<engine::Image>()->color = plate;
    if (auto* image = face->GetComponent<engine::Image>()) image->raycastTarget = false;
    ui::Label(face, "Text", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, size}, "", fontSize,
              engine::TextAnchor::MiddleCenter, text);
}

engine::AnimationClip EulerClip(std::string name, float length, bool loop,
                                std::vector<engine::AnimationTrack::Key> positions,
                                std::vector<engine::AnimationTrack::Key> eulers) {
    engine::AnimationClip clip;
    clip.name = std::move(name);
    clip.length = length;
    clip.loop = loop;
    engine::AnimationTrack pos{"", engine::AnimationTrack::Property::LocalPosition, std::move(positions)};
    engine::AnimationTrack rot{"", engine::AnimationTrack::Property::LocalEuler, std::move(eulers)};
    clip.tracks = {pos, rot};
    return clip;
}

glm::vec4 V(vec3 v) { return {v.x, v.y, v.z, 0.0f}; }

// The top of a chip: the body colour with eight light inserts round the edge and a thin
// inner ring, as casino chips have (the side shows the same picture as stripes).
std::shared_ptr<engine::Texture2D> ChipTexture(Color body) {
    constexpr int n = 64;
    auto texture = std::make_shared<engine::Texture2D>(n, n);
    const Color light = Color::Lerp(body, Color::white(), 0.85f);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const float turn = std::atan2(dy, dx) / 6.2831853f * 8.0f;  // eighths of the edge
            const bool insert = r > 0.76f && r < 0.97f && std::fabs(turn - std::round(turn)) < 0.18f;
            const bool ring = r > 0.56f && r < 0.62f;
            texture->SetPixel(x, y, insert || ring ? light : body);
        }
    return texture;
}

// The painted chip mesh (radius 1, height 0.1) brought to the size of a chip on the felt.
std::shared_ptr<engine::Mesh> FeltChipMesh(const engine::Mesh& unit) {
    auto mesh = std::make_shared<engine::Mesh>(unit);
    const vec3 scale{kChipRadius, kChipHeight / 0.1f, kChipRadius};
    for (vec3& v : mesh->vertices) v *= scale;
    for (vec3& n : mesh->normals) n = glm::normalize(n / scale);
    return mesh;
}

// A small button picture: a light frame around a fill, optionally crossed out.
std::shared_ptr<engine::Sprite> ButtonSprite(const std::string& name, Color fill, bool crossed) {
    constexpr int n = 32;
    auto texture = std::make_shared<engine::Texture2D>(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool frame = x < 2 || y < 2 || x >= n - 2 || y >= n - 2;
            const bool cross = crossed && (std::abs(x - y) <= 1 || std::abs(x + y - (n - 1)) <= 1);
            texture->SetPixel(x, y, frame ? Color(1, 1, 1, 0.9f) : cross ? Color::Bytes(200, 30, 30) : fill);
        }
    texture->name = name;
    return engine::Sprite::Create(texture, {}, {0.5f, 0.5f}, name);
}

// Where the parts of a roll history entry sit (canvas units, from the entry's left edge).
struct HistoryEntryLayout {
    float width;
    float labelX, labelWidth;
    int labelFont;
    float diceX;       // the first die's left edge; the dice are 34 wide, 38 apart
    float totalWidth;  // the total, right-aligned 6 from the right edge
    float proofWidth;  // the proof mark, 6 from the left edge; 0: none
};
// The single-player table's entry ("Round 19 :" on one line, the total clear of the third die),
// and the shared table's, with its proof mark before the label.
constexpr HistoryEntryLayout kTableEntry{290.0f, 8.0f, 122.0f, 20, 134.0f, 38.0f, 0.0f};
constexpr HistoryEntryLayout kSharedTableEntry{300.0f, 32.0f, 112.0f, 20, 146.0f, 34.0f, 24.0f};

void BuildHistoryEntry(GameObject& root, const HistoryEntryLayout& at) {
    root.AddComponent<engine::RectTransform>();
    root.rectTransform()->sizeDelta = {at.width, 52.0f};
    root.AddComponent<engine::Image>()->color = Color(0.0f, 0.0f, 0.0f, 0.35f);
    root.GetComponent<engine::Image>()->raycastTarget = false;
    const glm::vec2 left{0.0f, 0.5f};
    if (at.proofWidth > 0.0f)
        ui::Label(&root, "Proof", {left, left, {6.0f, 0.0f}, {at.proofWidth, 44.0f}}, "", 24)
            ->gameObject()
            ->SetActive(false);
    ui::Label(&root, "Roundtext", {left, left, {at.labelX, 0.0f}, {at.labelWidth, 44.0f}}, "", at.labelFont,
              engine::TextAnchor::MiddleLeft);
    for (int d = 1; d <= 3; ++d)
        ui::Panel(&root, "dice" + std::to_string(d), {left, left, {at.diceX + 38.0f * (d - 1), 0.0f}, {34.0f, 34.0f}},
                  Color::white());
    ui::Label(&root, "roundtotal", {{1.0f, 0.5f}, {1.0f, 0.5f}, {-6.0f, 0.0f}, {at.totalWidth, 44.0f}}, "", 22,
              engine::TextAnchor::MiddleRight);
}

}  // namespace

glm::vec3 FaceUpEuler(int face) {
    switch (face) {
        case 2: return {-90.0f, 0.0f, 0.0f};
        case 3: return {0.0f, 0.0f, 90.0f};
        case 4: return {0.0f, 0.0f, -90.0f};
        case 5: return {90.0f, 0.0f, 0.0f};
        case 6: return {180.0f, 0.0f, 0.0f};
        default: return {0.0f, 0.0f, 0.0f};
    }
}

std::shared_ptr<const engine::AnimatorController> DiceController(const SinglePlayerSceneSettings& settings) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "Dice";
    const vec3 rest{0.0f, kDieSize * 0.5f, 0.0f};
    const vec3 high{0.0f, 0.16f, 0.0f};
    const float air = settings.diceAirLength, land = settings.diceLandLength;

    auto idle = std::make_shared<engine::AnimationClip>(
        EulerClip("Idle", 1.0f, true, {{0.0f, V(rest)}}, {{0.0f, V(FaceUpEuler(1))}}));
    controller->AddState("Idle", 1.0f, true, idle);
    // Tumbling in the air until the result is known.
    auto tumble = std::make_shared<engine::AnimationClip>(EulerClip(
        "Air", air, true, {{0.0f, V(high)}, {air * 0.5f, V(high + vec3(0.0f, 0.03f, 0.0f))}, {air, V(high)}},
        {{0.0f, V({0.0f, 0.0f, 0.0f})}, {air * 0.5f, V({180.0f, 90.0f, 180.0f})}, {air, V({360.0f, 180.0f, 360.0f})}}));
    controller->AddState("Air", air, true, tumble);
    controller->AddParameter("Start", engine::AnimatorParameterType::Trigger);
    controller->AddParameter("Reset", engine::AnimatorParameterType::Trigger);
    controller->AddTransition({"", "Air", {{"Start", engine::AnimatorCondition::Mode::If}}});
    controller->AddTransition({"", "Idle", {{"Reset", engine::AnimatorCondition::Mode::If}}});
    for (int face = 1; face <= 6; ++face) {
        const std::string name = "Result" + std::to_string(face);
        const vec3 up = FaceUpEuler(face);
        auto clip = std::make_shared<engine::AnimationClip>(
            EulerClip(name, land, false, {{0.0f, V(high)}, {land, V(rest)}},
                      {{0.0f, V(up + vec3(360.0f, 180.0f, 0.0f))}, {land, V(up)}}));
        controller->AddState(name, land, false, clip);
        controller->AddParameter(name, engine::AnimatorParameterType::Trigger);
        controller->AddTransition({"Air", name, {{name, engine::AnimatorCondition::Mode::If}}});
    }
    return controller;
}

std::shared_ptr<const engine::AnimatorController> WinStackController(const SinglePlayerSceneSettings& settings,
                                                                     glm::vec3 restPosition) {
    auto controller = std::make_shared<engine::AnimatorController>();
    controller->name = "WinStack";
    const float length = settings.winStackLength;
    const vec3 out = restPosition + vec3(0.0f, 0.0f, 0.25f);  // over the player's edge
    auto idle = std::make_shared<engine::AnimationClip>(
        EulerClip("Idle", 1.0f, true, {{0.0f, V(restPosition)}}, {{0.0f, V(vec3(0.0f))}}));
    controller->AddState("Idle", 1.0f, true, idle);
    for (const char* name : {"WinStack", "WinStack IPad"}) {
        auto slide = std::make_shared<engine::AnimationClip>(
            EulerClip(name, length, false, {{0.0f, V(restPosition)}, {length, V(out)}}, {{0.0f, V(vec3(0.0f))}}));
        controller->AddState(name, length, false, slide);
        controller->AddParameter(name, engine::AnimatorParameterType::Bool);
        controller->AddTransition({"Idle", name, {{name, engine::AnimatorCondition::Mode::If}}});
        controller->AddTransition({name, "Idle", {{name, engine::AnimatorCondition::Mode::IfNot}}});
    }
    return controller;
}

std::vector<std::shared_ptr<engine::Sprite>> AvatarSprites() {
    std::vector<std::shared_ptr<engine::Sprite>> out;
    for (int i = 0; engine::Assets::Exists(refs::Avatar(i)); ++i) {
        auto sprite = engine::Assets::Get<engine::Sprite>(refs::Avatar(i));
        if (!sprite) break;
        out.push_back(std::move(sprite));
    }
    return out;
}

engine::GameObject* ChipTemplate(int model, int64_t value) {
    const std::string ref = "single/paintedChip" + std::to_string(value);
    if (GameObject* made = engine::Assets::Exists(ref) ? engine::Assets::PrefabTemplate(ref) : nullptr) return made;
    const auto sprite = engine::Assets::Get<engine::Sprite>(refs::ChipPicture(value));
    const auto unit = engine::Assets::Get<engine::Mesh>(refs::kChipMesh);
    if (!sprite || !sprite->texture || !unit) return engine::Assets::PrefabTemplate(refs::Chip(model));
    auto material = Colored(Color::white());
    material->mainTexture = sprite->texture;
    engine::Assets::RegisterPrefab(ref, [mesh = FeltChipMesh(*unit), material](GameObject& root) {
        auto* renderer = root.AddComponent<engine::MeshRenderer>();
        renderer->mesh = mesh;
        renderer->material = material;
    });
    return engine::Assets::PrefabTemplate(ref);
}

void RegisterSinglePlayerAssets(const SinglePlayerSceneSettings& settings) {
    if (engine::Assets::Exists(refs::kDie)) return;

    for (int face = 1; face <= 6; ++face) {
        engine::Assets::Register(refs::DiceFace(face), [face] {
            return engine::Sprite::Create(FaceTexture(face), {}, {0.5f, 0.5f}, refs::DiceFace(face));
        });
    }

    const std::array<std::tuple<const char*, Color, bool>, 5> buttons = {{
        // The bar's buttons in their own colours (drawn untinted): plain in the bar's blue, lit in
        // gold, so the clear button's active look stands out and its normal look matches the bar.
        {refs::kButtonPlain, Color::Bytes(40, 62, 84), false},
        {refs::kButtonLit, Color::Bytes(255, 210, 70), false},
        {refs::kButtonCrossed, Color::Bytes(40, 62, 84), true},
        {refs::kTableOpen, Color::Bytes(40, 150, 80), false},
        {refs::kTableLocked, Color::Bytes(90, 90, 90), true},
    }};
    for (const auto& [ref, fill, crossed] : buttons) {
        const std::string name = ref;
        engine::Assets::Register(name,
                                 [name, fill = fill, crossed = crossed] { return ButtonSprite(name, fill, crossed); });
    }

    // Dealer's side is -z; the felt's top is at the table height.
    for (int i = 0; i < 11; ++i) {
        const Color felt = settings.feltColors[static_cast<size_t>(i)];
        engine::Assets::RegisterPrefab(refs::Table(i), [felt, i](GameObject& root) {
            const float top = Zarnix::Scripts::kFeltHeight;
            // The front end's wood and padded rail where it paints them; plain boxes otherwise.
            GameObject* body = Box(&root, "Body", {0.0f, top * 0.5f - 0.004f, 0.0f}, {1.9f, top - 0.008f, 1.2f},
                                   Color::Bytes(92, 52, 28));
            if (Dress(*body, "mesh/table_body", "room/wood"))
                body->transform()->SetLocalScale({1.0f, top - 0.008f, 1.0f});
            GameObject* rail =
                Box(&root, "Rail", {0.0f, top - 0.006f, 0.0f}, {1.76f, 0.012f, 1.06f}, Color::Bytes(60, 32, 18));
            if (Dress(*rail, "mesh/rail", "room/leather")) {
                rail->transform()->SetLocalPosition({0.0f, top - 0.004f, 0.0f});
                rail->transform()->SetLocalScale(vec3(1.0f));
            }
            Box(&root, "Felt", {0.0f, top - 0.002f, 0.0f}, {1.64f, 0.004f, 0.94f}, felt);
            // Shadows fall on the felt's plane: what stands under or level with it casts none
            // there (the body's and the rail's would only darken the felt's edge, at the cost
            // of a second pass over every pixel they cover).
            for (GameObject* part : {body, rail}) part->GetComponent<engine::MeshRenderer>()->castShadows = false;
            root.name = "Table" + std::to_string(i);
        });
        const Color floor = Color::Lerp(Color::Bytes(70, 58, 48), Color::Bytes(40, 44, 60), i / 10.0f);
        engine::Assets::Register(refs::Floor(i), [floor, i] {
            auto material = Colored(floor, 0.1f);
            // The front end's carpet (its light in the floor's vertices), tinted towards the
            // table's own floor.
            if (engine::Assets::Exists("mesh/floor"))
                material->color = Color::Lerp(Color::white(), Color::Lerp(floor, Color::white(), 0.5f), 0.5f);
            material->name = refs::Floor(i);
            return material;
        });
    }

    const std::array<Color, 4> chipColors = {Color::Bytes(230, 230, 230), Color::Bytes(200, 40, 40),
                                             Color::Bytes(40, 90, 200), Color::Bytes(20, 20, 20)};
    for (int model = 1; model <= 4; ++model) {
        const Color color = chipColors[static_cast<size_t>(model - 1)];
        auto material = Colored(Color::white());
        material->mainTexture = ChipTexture(color);
        engine::Assets::RegisterPrefab(refs::Chip(model), [material](GameObject& root) {
            auto* renderer = root.AddComponent<engine::MeshRenderer>();
            renderer->mesh = engine::Mesh::Cylinder(kChipRadius, kChipHeight, 24);
            renderer->material = material;
        });
    }

    engine::Assets::RegisterPrefab(refs::kBetLabel, [](GameObject& root) {
        // Over the near rim of the pile, clear of the value painted in the middle of the top chip.
        constexpr float kUnits = 0.0004f;
        WorldLabel(root, {130.0f, 48.0f}, kUnits, 30, Color::white(), Color(0.0f, 0.0f, 0.0f, 0.6f),
                   {0.0f, kChipRadius / kUnits});
        root.transform()->SetLocalRotation(engine::EulerToQuat({90.0f, 0.0f, 0.0f}));
    });
    engine::Assets::RegisterPrefab(refs::kBetBubble, [](GameObject& root) {
        WorldLabel(root, {160.0f, 50.0f}, 0.001f, 34, Color::Bytes(255, 225, 90), Color::clear());
        root.transform()->SetLocalRotation(engine::EulerToQuat({90.0f, 0.0f, 0.0f}));
    });
    engine::Assets::RegisterPrefab(refs::kProfitPop, [](GameObject& root) {
        WorldLabel(root, {220.0f, 56.0f}, 0.0004f, 38, Color::Bytes(255, 215, 60), Color(0.0f, 0.0f, 0.0f, 0.5f));
    });
    // The cross is sized in marker units of 0.0004: 50 units lift it by one chip.
    engine::Assets::RegisterPrefab(refs::kUndoMarker, [](GameObject& root) {
        root.transform()->SetLocalScale(vec3(0.0004f));
        GameObject* cross = GameObject::Create("Cross", &root);
        for (float angle : {45.0f, -45.0f}) {
            GameObject* bar = Box(cross, "Bar", vec3(0.0f), {70.0f, 12.0f, 4.0f}, Color::Bytes(220, 30, 30));
            bar->transform()->SetLocalEulerAngles({0.0f, 0.0f, angle});
        }
    });
    engine::Assets::RegisterPrefab(refs::kHistoryEntry, [](GameObject& root) { BuildHistoryEntry(root, kTableEntry); });
    engine::Assets::RegisterPrefab(refs::kSharedHistoryEntry,
                                   [](GameObject& root) { BuildHistoryEntry(root, kSharedTableEntry); });
    engine::Assets::RegisterPrefab(refs::kDie, [](GameObject& root) {
        auto* renderer = root.AddComponent<engine::MeshRenderer>();
        renderer->mesh = DieMesh();
        renderer->material = Colored(Color::white());
        renderer->material->mainTexture = DieAtlas();
    });
}

}  // namespace sicbo::scenes
