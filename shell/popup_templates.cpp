/*
 * Builds the pop-up templates from plain coloured panels, labels and buttons, and moves finished
 * pop-ups onto a canvas. PopupTemplates::Get is the way in: it looks for the first template by
 * name under the template root, runs Build if it is missing, and otherwise collects the existing
 * objects by name. The tree of named objects is thus the only cache. Children are addressed by
 * position, so the order of the creation calls is part of the contract with the code that uses the
 * copies.
 */
#include "shell/popup_templates.h"

#include <string>

#include "common/settings.h"
#include "engine/assets.h"
#include "engine/ui.h"
#include "shell/exit_dialog.h"
#include "shell/more_games_pop.h"
#include "shell/name_edit_pop.h"
#include "shell/nointernet_dismiss.h"

namespace sicbo {
namespace {

using engine::Color;
using engine::GameObject;
using glm::vec2;

const Color kPanel = Color::Bytes(24, 32, 40, 235);
const Color kGold = Color::Bytes(212, 170, 60);
const Color kYes = Color::Bytes(46, 140, 72);
const Color kNo = Color::Bytes(170, 52, 52);
const Color kFacebook = Color::Bytes(59, 89, 152);

// Creates the object directly under the template root, which is where Built later looks for it by
// name. A panel meant to sit inside another one has to be moved there afterwards.
GameObject* Panel(const std::string& name, vec2 size, Color color) {
    GameObject* go = GameObject::CreateUI(name, engine::Assets::TemplateRoot());
    go->rectTransform()->sizeDelta = size;
    go->AddComponent<engine::Image>()->color = color;
    return go;
}

// Returns the text component rather than its object, so that callers can set the colour in the
// same statement.
engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, vec2 pos, vec2 size,
                    int fontSize) {
    GameObject* go = GameObject::CreateUI(name, parent);
    go->rectTransform()->anchoredPosition = pos;
    go->rectTransform()->sizeDelta = size;
    auto* label = go->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->alignment = engine::TextAnchor::MiddleCenter;
    return label;
}

// The caption is the button's first child and takes the button's full size; the avatar cells below
// rely on finding it at index 0.
GameObject* ButtonWithLabel(GameObject* parent, const std::string& name, const std::string& text, vec2 pos, Color color,
                            vec2 size = {240.0f, 90.0f}) {
    GameObject* go = GameObject::CreateUI(name, parent);
    go->rectTransform()->anchoredPosition = pos;
    go->rectTransform()->sizeDelta = size;
    auto* image = go->AddComponent<engine::Image>();
    image->color = color;
    go->AddComponent<engine::Button>()->targetGraphic = image;
    Label(go, "Text", text, {0.0f, 0.0f}, size, 34);
    return go;
}

// The calls create the children in the fixed order Message 0, Yes 1, No 2, Ok 3. ExitDialog goes
// on last, when all four exist.
GameObject* Dialog(const std::string& name, Color accent, const std::string& message) {
    GameObject* root = Panel(name, {900.0f, 500.0f}, kPanel);
    Label(root, "Message", message, {0.0f, 70.0f}, {820.0f, 260.0f}, 36)->color = accent;
    ButtonWithLabel(root, "Yes", "YES", {-180.0f, -160.0f}, kYes);
    ButtonWithLabel(root, "No", "NO", {180.0f, -160.0f}, kNo);
    // Hidden because it overlaps the other two: it spans x -120 to 120, while Yes reaches in to
    // -60 and No begins at 60. Show either the pair or this one.
    ButtonWithLabel(root, "Ok", "OK", {0.0f, -160.0f}, kYes)->SetActive(false);
    root->AddComponent<ExitDialog>();
    return root;
}

GameObject* Banner(const std::string& name, vec2 size, const std::string& message) {
    GameObject* root = Panel(name, size, kPanel);
    // The text box is 40 narrower and 20 lower than the panel, so a 700 by 300 banner gets a 660
    // by 280 message, centred with a margin of 20 at the sides and 10 above and below.
    Label(root, "Message", message, {0.0f, 0.0f}, size - vec2(40.0f, 20.0f), 34)->color = kGold;
    return root;
}

// Creates a complete new set on every call without looking for an older one; the check against
// duplicates is in PopupTemplates::Get.
PopupTemplates Build() {
    PopupTemplates t;
    t.popDialog = Dialog("GeneralFX.popDialog", Color::white(), "");
    t.popAdDialog = Dialog("GeneralFX.popAdDialog", kGold, "");
    t.StaticDialogpop = Dialog("GeneralFX.StaticDialogpop", Color::white(), kExitQuestion);
    t.FacebookPop = Dialog("GeneralFX.FacebookPop", Color::Bytes(190, 205, 240), "");
    // Dialog paints its root in the common panel colour, so the root image is recoloured
    // afterwards.
    t.FacebookPop->GetComponent<engine::Image>()->color = kFacebook;

    t.popToast = Panel("GeneralFX.popToast", {800.0f, 120.0f}, Color(0, 0, 0, 0.75f));
    Label(t.popToast, "Message", "", {0.0f, 0.0f}, {760.0f, 100.0f}, 32);

    t.Nointernetpop = Banner("GeneralFX.Nointernetpop", {700.0f, 300.0f}, "No internet connection");
    // Child 0 is the message that Banner has just centred. It moves up by 50 to make room for the
    // button, so this must follow Banner and must not depend on a later child.
    t.Nointernetpop->transform()->GetChild(0)->gameObject()->rectTransform()->anchoredPosition = {0, 50};
    ButtonWithLabel(t.Nointernetpop, "Dismiss", "OK", {0.0f, -90.0f}, kYes);
    t.Nointernetpop->AddComponent<NointernetDismiss>();

    t.lvlUnlockpop = Banner("GeneralFX.lvlUnlockpop", {700.0f, 200.0f}, "New table unlocked!");

    t.lvlUpPop = Panel("GeneralFX.lvlUpPop", {700.0f, 300.0f}, kPanel);
    Label(t.lvlUpPop, "Level", "", {0.0f, 50.0f}, {640.0f, 120.0f}, 64)->color = kGold;
    Label(t.lvlUpPop, "Bonus", "", {0.0f, -80.0f}, {640.0f, 80.0f}, 40);

    t.RewardPop = Banner("GeneralFX.RewardPop", {900.0f, 160.0f}, "");

    t.NameeditPop = Panel("GeneralFX.NameeditPop", {1000.0f, 560.0f}, kPanel);
    Label(t.NameeditPop, "Title", "Choose your name and picture", {0.0f, 210.0f}, {920.0f, 80.0f}, 40)->color = kGold;
    {
        GameObject* picture = GameObject::CreateUI("PlayerImage", t.NameeditPop);
        picture->rectTransform()->anchoredPosition = {-300.0f, 20.0f};
        picture->rectTransform()->sizeDelta = {220.0f, 220.0f};
        picture->AddComponent<engine::Image>()->color = Color::white();
        ButtonWithLabel(t.NameeditPop, "EditImage", "CHANGE", {-300.0f, -130.0f}, kGold, {220.0f, 70.0f});
        GameObject* input = GameObject::CreateUI("NameInput", t.NameeditPop);
        input->rectTransform()->anchoredPosition = {150.0f, 20.0f};
        input->rectTransform()->sizeDelta = {560.0f, 90.0f};
        input->AddComponent<engine::Image>()->color = Color::white();
        auto* field = input->AddComponent<engine::InputField>();
        // The field shows its text through a label that is its own child, so the label has to be
        // created after the input object.
        field->textComponent = Label(input, "Text", "", {0.0f, 0.0f}, {540.0f, 80.0f}, 36);
        field->textComponent->color = Color::black();
        // Typed markup is shown as plain characters instead of styling the name.
        field->textComponent->richText = false;
        field->characterLimit = 32;  // room to type a name the check then refuses, with its toast
        ButtonWithLabel(t.NameeditPop, "Submit", "SAVE", {30.0f, -200.0f}, kYes);
        ButtonWithLabel(t.NameeditPop, "Ignore", "LATER", {300.0f, -200.0f}, kNo);
        // The chooser: five avatars, no picture, the social picture; the frame marks the choice.
        GameObject* chooser = Panel("AvatrSelectPanel", {960.0f, 240.0f}, kPanel);
        // Panel left the chooser under the template root. Moving it here makes it child 6 of the
        // pop-up, after the Ignore button, and its position is set once the new parent is in
        // place.
        chooser->transform()->SetParent(t.NameeditPop->transform(), false);
        chooser->rectTransform()->anchoredPosition = {0.0f, 20.0f};
        // The frame is the chooser's child 0, so the cell "Avatar" + i is child i + 1. At 130
        // against a cell's 110 it shows a border of 10 on each side of the chosen cell.
        GameObject* frame = Panel("selector", {130.0f, 130.0f}, kGold);
        frame->transform()->SetParent(chooser->transform(), false);
        // Cells are 130 apart and centred on the chooser: i = 0 gives x = -390, i = 3 gives 0 and
        // i = 6 gives 390. Indices 0 to 4 carry no caption.
        for (int i = 0; i < 7; ++i) {
            const char* caption = i == 5 ? "NONE" : i == 6 ? "SOCIAL" : "";
            GameObject* cell = ButtonWithLabel(chooser, "Avatar" + std::to_string(i), caption,
                                               {-390.0f + 130.0f * static_cast<float>(i), 0.0f},
                                               Color::Bytes(60, 70, 80), {110.0f, 110.0f});
            // The caption is made smaller than the usual 34 to suit the narrow cell.
            cell->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>()->fontSize = 22;
        }
        chooser->SetActive(false);
    }
    t.NameeditPop->AddComponent<NameEditPop>();

    t.MoreGamespop = Panel("GeneralFX.MoreGamespop", {1000.0f, 520.0f}, kPanel);
    Label(t.MoreGamespop, "Title", "More Games", {0.0f, 190.0f}, {900.0f, 90.0f}, 44);
    const auto& apps = Settings::Global().Get("links.siblingApps");
    // Without an object in the settings the pop-up has just its title and the OK button.
    if (apps.is_object()) {
        const float count = static_cast<float>(apps.size());
        // Centres a row with a spacing of 300: one app sits at 0, two at -150 and 150, three at
        // -300, 0 and 300.
        float x = -(count - 1.0f) * 150.0f;
        for (auto it = apps.begin(); it != apps.end(); ++it, x += 300.0f) {
            // The settings key serves as both object name and caption.
            ButtonWithLabel(t.MoreGamespop, it.key(), it.key(), {x, 20.0f}, kGold, {260.0f, 200.0f});
        }
    }
    ButtonWithLabel(t.MoreGamespop, "ok", "OK", {0.0f, -190.0f}, kYes);
    t.MoreGamespop->AddComponent<MoreGamesPop>();
    return t;
}

// Returns null when no template of that name exists, which Get uses as its "not built yet" test.
GameObject* Built(const char* name) {
    engine::Transform* t = engine::Assets::TemplateRoot()->transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

}  // namespace

// Without a canvas in the scene the pop-up is left where it was, with its parent and position
// unchanged.
void OnTopOfCanvas(engine::GameObject* pop) {
    auto* canvas = engine::FindObjectOfType<engine::Canvas>();
    if (!canvas) return;
    engine::Transform* t = pop->transform();
    t->SetParent(canvas->transform(), false);
    // The position is reset after the change of parent because it is relative to the parent.
    t->SetLocalPosition({0.0f, 0.0f, 0.0f});
    t->SetAsLastSibling();
}

// popDialog stands for the whole set, since Build makes all of them in one go. A new template
// needs a line in Build and one below with exactly the same name; if the second is left out, the
// first call returns it and later calls return null for it.
PopupTemplates PopupTemplates::Get() {
    if (!Built("GeneralFX.popDialog")) return Build();
    PopupTemplates t;
    t.popDialog = Built("GeneralFX.popDialog");
    t.popAdDialog = Built("GeneralFX.popAdDialog");
    t.popToast = Built("GeneralFX.popToast");
    t.StaticDialogpop = Built("GeneralFX.StaticDialogpop");
    t.Nointernetpop = Built("GeneralFX.Nointernetpop");
    t.lvlUnlockpop = Built("GeneralFX.lvlUnlockpop");
    t.lvlUpPop = Built("GeneralFX.lvlUpPop");
    t.FacebookPop = Built("GeneralFX.FacebookPop");
    t.RewardPop = Built("GeneralFX.RewardPop");
    t.NameeditPop = Built("GeneralFX.NameeditPop");
    t.MoreGamespop = Built("GeneralFX.MoreGamespop");
    return t;
}

}  // namespace sicbo
