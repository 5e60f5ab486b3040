/*
 * Drives the UI through real layouts and pointer or key input, checking that hit testing, scaling,
 * scrolling, editing and modal layers agree with what is drawn. The fixture builds a canvas 1920
 * units wide on a 1280 pixel screen, its helpers add panels and buttons, and Px turns canvas units
 * into the pixels that input expects. Buttons made by the helper record their names in the shared
 * clicks list, which most checks read. UI::Click hits a point at once, while injected input needs
 * a harness frame to be processed, so those tests step a frame after an injection before checking
 * its effect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine_loop.h"
#include "engine/input.h"
#include "engine/screen.h"
#include "engine/ui.h"

using namespace engine;

namespace {
struct UiFixture : ::testing::Test {
    Harness h;
    Canvas* canvas = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        Screen::SetResolution(1280, 720);
        GameObject* c = GameObject::CreateUI("Canvas");
        canvas = c->AddComponent<Canvas>();
        auto* scaler = c->AddComponent<CanvasScaler>();
        scaler->referenceResolution = {1920, 1080};
        // With match 0 the height plays no part: the scale is 1280 / 1920 = 2/3, which makes the
        // canvas 720 × 1.5 = 1080 units high.
        scaler->matchWidthOrHeight = 0.0f;  // canvas is 1920 units wide, screen pixels × 1.5
    }

    // Places a panel by its anchors; a null parent means the canvas. The size is added to the span
    // between the anchors: with equal anchors it is the panel's own size, with stretched ones a
    // correction, so -100 on a 1920 wide span gives 1820. The Image is what makes the panel a
    // target for taps, even without a button.
    RectTransform* Panel(const std::string& name, Transform* parent, glm::vec2 amin, glm::vec2 amax, glm::vec2 pivot,
                         glm::vec2 pos, glm::vec2 size) {
        GameObject* go = GameObject::CreateUI(name, parent ? parent : canvas->transform());
        go->AddComponent<Image>();
        RectTransform* rt = go->rectTransform();
        rt->anchorMin = amin;
        rt->anchorMax = amax;
        rt->pivot = pivot;
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return rt;
    }
    Button* MakeButton(const std::string& name, Transform* parent, glm::vec2 amin, glm::vec2 amax, glm::vec2 pivot,
                       glm::vec2 pos, glm::vec2 size) {
        RectTransform* rt = Panel(name, parent, amin, amax, pivot, pos, size);
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The name is captured by value because callers pass temporaries such as "row" +
        // std::to_string(i), which are gone by the time of the click.
        b->onClick.Subscribe([this, name] { clicks.push_back(name); });
        return b;
    }
    // Canvas units to screen pixels for this fixture's scale (1280 / 1920).
    static glm::vec2 Px(float x, float y) { return {x * 1280.0f / 1920.0f, y * 1280.0f / 1920.0f}; }
};
}  // namespace

TEST(CanvasScalerTest, ScaleFactorMatchesWidthOrHeightInLogSpace) {
    struct Case {
        glm::vec2 screen, reference;
        float match;
        float expected;
    };
    // At match 0.5 the two ratios are blended as logarithms, which gives their geometric mean. For
    // 3840x1080 the ratios are 2 and 1, so the result is sqrt(2), about 1.414, where a plain
    // average would give 1.5.
    for (Case c : {Case{{1920, 1080}, {1920, 1080}, 0, 1.0f}, Case{{2340, 1080}, {1920, 1080}, 1, 1.0f},
                   Case{{2340, 1080}, {1920, 1080}, 0, 2340.0f / 1920.0f},
                   Case{{2340, 1080}, {1920, 1080}, 0.5f, std::sqrt(2340.0f / 1920.0f)},
                   Case{{1024, 768}, {2048, 1536}, 1, 0.5f}, Case{{3840, 1080}, {1920, 1080}, 0.5f, std::sqrt(2.0f)}}) {
        // The scaler stands alone without a canvas, since the screen size is passed in as an
        // argument.
        CanvasScaler s;
        s.referenceResolution = c.reference;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ComputeScaleFactor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

TEST_F(UiFixture, AnchoredButtonsAreHitWhereTheyAreDrawn) {
    // Top-right corner button: canvas x 1700..1900, y 960..1060.
    MakeButton("close", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
    // Bottom bar stretched across the width, 50 units in from each side, 150 high.
    MakeButton("bar", nullptr, {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {-100, 150});

    struct Tap {
        glm::vec2 canvasPoint;
        const char* expect;  // "" = nothing
    };
    // The points lie just inside or outside the edges. "close" starts at 1700, 960, so 1701, 961
    // hits and 1690 misses. "bar" covers x 50..1870 and y 0..150, so 40 is too far left and 160
    // too high.
    for (Tap t : {Tap{{1800, 1000}, "close"}, Tap{{1701, 961}, "close"}, Tap{{1690, 1000}, ""}, Tap{{1800, 1070}, ""},
                  Tap{{60, 10}, "bar"}, Tap{{1860, 140}, "bar"}, Tap{{40, 10}, ""}, Tap{{960, 160}, ""}}) {
        clicks.clear();
        Button* b = UI::Click(Px(t.canvasPoint.x, t.canvasPoint.y));
        std::string got = clicks.empty() ? "" : clicks[0];
        EXPECT_EQ(got, t.expect) << t.canvasPoint.x << "," << t.canvasPoint.y;
        // The returned button and the recorded click must agree, so a miss yields both null and an
        // empty list.
        EXPECT_EQ(b != nullptr, std::string(t.expect) != "");
    }

    // On a wider screen the corner button follows the corner.
    Screen::SetResolution(2340, 1080);  // scale 2340/1920, canvas 1920 x 886.15
    clicks.clear();
    float s = 2340.0f / 1920.0f;
    // The canvas height in units, about 886.15. This local hides the harness member h for the rest
    // of the test.
    float h = 1080.0f / s;
    // The button hangs 20 units below the top and is 100 high, so its middle is 70 below the top
    // edge. No frame is stepped after the resolution change, so the click itself must work with
    // the new size.
    UI::Click({1800 * s, (h - 70) * s});
    EXPECT_EQ(clicks, (std::vector<std::string>{"close"}));
}

TEST_F(UiFixture, TopmostTargetTakesTheTapAndBlocksWhatIsBelow) {
    MakeButton("under", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    Button* over = MakeButton("over", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 0}, {200, 200});
    // "under" covers x 760..1160 and "over" x 960..1160, so 1060 lies in both and 810 in "under"
    // alone. "over" was made later and is therefore on top.
    glm::vec2 both = Px(960 + 100, 540), onlyUnder = Px(960 - 150, 540);

    UI::Click(both);
    UI::Click(onlyUnder);
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));

    clicks.clear();
    over->interactable = false;
    EXPECT_EQ(UI::Click(both), nullptr);
    EXPECT_TRUE(clicks.empty()) << "a greyed button on top swallows the tap";
    over->interactable = true;

    // A dialog backdrop (image, no button) covering the screen swallows every tap below it.
    RectTransform* backdrop = Panel("backdrop", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    clicks.clear();
    UI::Click(both);
    UI::Click(onlyUnder);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(UI::IsPointerOverUI(onlyUnder));

    auto* group = backdrop->gameObject()->AddComponent<CanvasGroup>();
    // The image stays in place, but its group lets the tap through to the button below.
    group->blocksRaycasts = false;
    UI::Click(onlyUnder);
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));

    clicks.clear();
    // Blocking is switched back on first, so that the hidden state alone can explain why the next
    // tap gets through.
    group->blocksRaycasts = true;
    backdrop->gameObject()->SetActive(false);
    UI::Click(onlyUnder);
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"})) << "a hidden panel takes nothing";

    // Bringing "under" to the front puts it on top of "over".
    clicks.clear();
    over->transform()->parent()->Find("under")->SetAsLastSibling();
    UI::Click(both);
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST_F(UiFixture, HigherSortingOrderCanvasIsOnTopAndGroupsCanForbidInteraction) {
    // Stretched over its whole canvas, so a tap that "ok" fails to take would land here and show
    // up in clicks.
    MakeButton("low", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    GameObject* top = GameObject::CreateUI("Popups");
    auto* topCanvas = top->AddComponent<Canvas>();
    topCanvas->sortingOrder = 5;
    canvas->transform()->SetAsLastSibling();  // creation and sibling order must not matter
    GameObject* b = GameObject::CreateUI("ok", top);
    b->AddComponent<Image>();
    b->AddComponent<Button>()->onClick.Subscribe([this] { clicks.push_back("ok"); });
    // Centred on 640, 360, the button covers x 590..690 and y 310..410 in pixels.
    b->rectTransform()->sizeDelta = {100, 100};
    b->rectTransform()->anchoredPosition = {0, 0};
    // The popup canvas has no scaler: units are pixels, its centre is the screen's centre.
    UI::Click({640, 360});
    EXPECT_EQ(clicks, (std::vector<std::string>{"ok"}));
    // The group sits on the canvas object and reaches the button below it. The forbidden button
    // still takes the tap, so "low" does not get it either.
    top->AddComponent<CanvasGroup>()->interactable = false;
    clicks.clear();
    EXPECT_EQ(UI::Click({640, 360}), nullptr);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(UiFixture, FrameInputClicksOnReleaseOverThePressedButtonOnly) {
    Button* b = MakeButton("spin", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 300});
    GameObject* label = GameObject::CreateUI("label", b->gameObject());
    label->AddComponent<Text>()->text = "SPIN";  // labels never swallow taps
    glm::vec2 centre = Px(960, 540);

    h.Tap(centre);
    EXPECT_EQ(clicks, (std::vector<std::string>{"spin"}));

    clicks.clear();
    // Press, move and release are spread over separate frames so that the pressed state can be
    // seen in between. The button covers x 810..1110, so the release at 100, 100 is well outside
    // it.
    Input::InjectPointerDown(centre);
    h.Frame();
    EXPECT_TRUE(b->pressed());
    EXPECT_TRUE(clicks.empty()) << "a press alone does not click";
    Input::InjectPointerMove(Px(100, 100));
    h.Frame();
    Input::InjectPointerUp(Px(100, 100));
    h.Frame();
    EXPECT_FALSE(b->pressed());
    EXPECT_TRUE(clicks.empty()) << "released elsewhere";

    // Clicks by name, with no pointer position involved, and returns the button it found.
    EXPECT_EQ(UI::ClickButtonNamed("spin"), b);
    EXPECT_EQ(clicks, (std::vector<std::string>{"spin"}));
}

TEST_F(UiFixture, LocalPositionZeroCentresUnderTheParentAndOffsetsStretch) {
    RectTransform* parent = Panel("parent", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {400, 200});
    RectTransform* dialog = Panel("dialog", parent->transform(), {0, 0}, {0, 0}, {0.5f, 0.5f}, {0, 0}, {50, 50});
    // Sets the position relative to the parent's pivot, not its centre. The parent's pivot is at
    // 100, 100 on the canvas, so that is where the dialog's own pivot lands.
    dialog->transform()->SetLocalPosition({0, 0, 0});
    h.Frame();  // the canvas fits itself to the screen each frame
    // The parent's pivot is its lower left corner: local zero is there.
    EXPECT_EQ(dialog->transform()->localPosition(), glm::vec3(0, 0, 0));
    glm::vec3 world = dialog->transform()->position();
    // World positions are in screen pixels: 100 units × 2/3 is about 66.67.
    EXPECT_NEAR(world.x, 100 * 1280.0f / 1920.0f, 1e-3f);
    EXPECT_NEAR(world.y, 100 * 1280.0f / 1920.0f, 1e-3f);

    RectTransform* fill = Panel("fill", parent->transform(), {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // The offsets move the lower left and upper right corners away from their anchors, so positive
    // minimum and negative maximum values shrink the panel. Here 400 x 200 becomes 360 x 140.
    fill->SetOffsetMin({10, 20});
    fill->SetOffsetMax({-30, -40});
    Rect r = fill->rect();
    EXPECT_FLOAT_EQ(r.width, 400 - 10 - 30);
    EXPECT_FLOAT_EQ(r.height, 200 - 20 - 40);
    glm::vec3 corners[4];
    fill->GetWorldCorners(corners);
    // Corner 0 is the lower left and corner 2 the upper right. The left edge is at 110 units,
    // about 73.33 pixels, and the top at 260 units, about 173.33 pixels.
    EXPECT_NEAR(corners[0].x, (100 + 10) * 1280.0f / 1920.0f, 1e-3f);
    EXPECT_NEAR(corners[2].y, (100 + 200 - 40) * 1280.0f / 1920.0f, 1e-3f);
}

TEST_F(UiFixture, ScrollListClipsTapsAndScrollsOnDrag) {
    RectTransform* view = Panel("view", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 300});
    view->gameObject()->AddComponent<RectMask2D>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    GameObject* content = GameObject::CreateUI("content", view->gameObject());
    RectTransform* crt = content->rectTransform();
    // Anchored along the view's top edge with the pivot at the top, so the content grows downwards
    // as its height increases and row0 stays at the top.
    crt->anchorMin = {0, 1};
    crt->anchorMax = {1, 1};
    crt->pivot = {0.5f, 1};
    crt->sizeDelta = {0, 0};
    auto* layout = content->AddComponent<VerticalLayoutGroup>();
    // The content starts with no height of its own and takes it from its rows: 10 × 100 = 1000.
    layout->fitContent = true;
    // The rows are created with width 0, so without this they would have no area to tap.
    layout->childControlWidth = true;
    scroll->content = crt;
    for (int i = 0; i < 10; ++i) {
        Button* b =
            MakeButton("row" + std::to_string(i), content->transform(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {0, 100});
        (void)b;
    }
    h.Frame();  // layout
    EXPECT_FLOAT_EQ(crt->rect().height, 1000);
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f, 1e-5f) << "starts at the top";

    // View spans canvas y 390..690; rows are 100 high from the top: row0 590..690.
    UI::Click(Px(960, 640));
    UI::Click(Px(960, 440));
    UI::Click(Px(960, 340));  // row3 would be here, but it is outside the view
    EXPECT_EQ(clicks, (std::vector<std::string>{"row0", "row2"}));

    // Drag the list up by 200 canvas units: row2 comes to the top.
    clicks.clear();
    Input::InjectPointerDown(Px(960, 440));
    h.Frame();
    // Four steps of 50 units, one frame each, carry the pointer from 440 to 640. The content
    // follows, so row2 moves from 390..490 to 590..690 and is still under the pointer at release.
    // Only the drag keeps that release from counting as a click.
    for (int i = 1; i <= 4; ++i) {
        Input::InjectPointerMove(Px(960, 440.0f + 50.0f * static_cast<float>(i)));
        h.Frame();
    }
    Input::InjectPointerUp(Px(960, 640));
    h.Frame();
    EXPECT_TRUE(clicks.empty()) << "a drag is not a tap";
    UI::Click(Px(960, 640));
    EXPECT_EQ(clicks, (std::vector<std::string>{"row2"}));
    // The content can travel 1000 - 300 = 700 units, and 1 means the top. After 200 units the
    // position is 1 - 200 / 700, about 0.714.
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1.0f - 200.0f / 700.0f, 1e-4f);

    // Scrolling past the end stops at the end.
    scroll->ScrollBy({0, 5000});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-4f);
    scroll->SetVerticalNormalizedPosition(1.0f);
    clicks.clear();
    UI::Click(Px(960, 640));
    EXPECT_EQ(clicks, (std::vector<std::string>{"row0"}));
}

TEST_F(UiFixture, SliderFollowsThePointerAndInputFieldEditsText) {
    RectTransform* srt = Panel("slider", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 200}, {1000, 50});
    auto* slider = srt->gameObject()->AddComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    std::vector<float> values;
    slider->onValueChanged.Subscribe([&](float v) { values.push_back(v); });
    // The slider covers x 460..1460 at height 540 + 200 = 740. The press is 300 units into its
    // 1000, which on a range of 0 to 10 gives 3. The press alone sets the value, with no move
    // needed.
    Input::InjectPointerDown(Px(960 - 500 + 300, 740));
    h.Frame();
    EXPECT_EQ(slider->value(), 3.0f);
    Input::InjectPointerMove(Px(960 + 600, 740));  // past the end
    h.Frame();
    EXPECT_EQ(slider->value(), 10.0f);
    Input::InjectPointerUp(Px(960 + 600, 740));
    h.Frame();
    // One entry per change: the release leaves the value at 10 and reports nothing more.
    EXPECT_EQ(values, (std::vector<float>{3.0f, 10.0f}));

    RectTransform* frt = Panel("name", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -200}, {600, 80});
    auto* field = frt->gameObject()->AddComponent<InputField>();
    field->characterLimit = 8;
    std::vector<std::string> ended;
    field->onEndEdit.Subscribe([&](const std::string& t) { ended.push_back(t); });
    // The field is centred 200 units below the middle of the canvas, at 540 - 200 = 340. The tap
    // gives it the focus that the injected text needs.
    h.Tap(Px(960, 340));
    EXPECT_TRUE(field->isFocused());
    Input::InjectText("Gästé");
    h.Frame();
    // Five characters are already in, so with a limit of 8 just "Pla" fits and the rest of the
    // text is dropped. The accented letters take two bytes each in UTF-8, so a byte count would
    // have cut it earlier.
    Input::InjectText("Player99");
    h.Frame();
    EXPECT_EQ(field->text(), "GästéPla") << "eight characters, not eight bytes";
    Input::InjectKeyDown(KeyCode::Backspace);
    h.Frame();
    Input::InjectKeyUp(KeyCode::Backspace);
    EXPECT_EQ(field->text(), "GästéPl");
    // Return ends the edit: the field loses focus and onEndEdit reports the final text once.
    Input::InjectKeyDown(KeyCode::Return);
    h.Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended, (std::vector<std::string>{"GästéPl"}));

    // Tapping elsewhere also ends the edit.
    Input::InjectKeyUp(KeyCode::Return);
    h.Tap(Px(960, 340));
    EXPECT_TRUE(field->isFocused());
    // The point lies outside both the field and the slider. The second entry in ended shows that
    // losing focus this way is reported just as Return is.
    h.Tap(Px(100, 100));
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ended.size(), 2u);
}

TEST_F(UiFixture, InstantiatedPopupGetsItsOwnWiring) {
    // A toast template under an inactive holder, copied into the canvas.
    GameObject* templates = GameObject::CreateUI("templates", canvas->transform());
    // Hiding the holder keeps the template off the screen while the template's own active flag
    // stays on, so a copy under the canvas shows at once.
    templates->SetActive(false);
    RectTransform* t =
        Panel("toast", templates->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 100});
    GameObject* text = GameObject::CreateUI("message", t->gameObject());
    text->AddComponent<Text>();
    GameObject* copy = Instantiate(t->gameObject(), canvas->transform());
    // Reaches the message through the copy's own child. The template's text must stay empty, which
    // proves the copy has a Text of its own instead of sharing one.
    copy->transform()->GetChild(0)->gameObject()->GetComponent<Text>()->text = "You won $500";
    EXPECT_EQ(text->GetComponent<Text>()->text, "");
    EXPECT_EQ(copy->rectTransform()->sizeDelta, glm::vec2(300, 100));
    EXPECT_TRUE(UI::IsPointerOverUI(Px(960, 540)));
    Destroy(copy, 2.0f);
    // Runs a little past the 2 second delay so the destruction has happened. The template sits at
    // the same spot but under the inactive holder, so it does not count as UI there.
    h.RunFor(2.1);
    EXPECT_FALSE(UI::IsPointerOverUI(Px(960, 540)));
}

namespace {
// A modal layer that counts its back-key presses, and a behaviour behind it that reads keys.
struct CountingModal : Modal {
    int backs = 0;
    // Counts without closing the layer, so the dialog is still open for the tap on its close
    // button.
    void OnBackKey() override { ++backs; }
};
struct KeyReader : Behaviour {
    int escapes = 0;
    // Polls the key as ordinary game code would, so the count shows whether the key press was
    // visible behind the layer.
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape)) ++escapes;
    }
};
}  // namespace

// While a modal layer is open only its own controls take presses (a tap beside it is
// swallowed, not handed to what lies below), the back key goes to it alone, and a press the
// layer took counts as taken by the screen even when that press closed the layer.
TEST_F(UiFixture, AModalLayerTakesEveryPressAndKeyUntilItCloses) {
    MakeButton("behind", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-600, 0}, {300, 300});
    RectTransform* dialog = Panel("dialog", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 0}, {600, 400});
    auto* modal = dialog->gameObject()->AddComponent<CountingModal>();
    Button* close =
        MakeButton("close", dialog->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100});
    // The second subscriber on this button, after the one that records its name. Deactivating the
    // dialog is what closes the layer, and Modal::front() is null afterwards.
    close->onClick.Subscribe([dialog] { dialog->gameObject()->SetActive(false); });
    auto* reader = GameObject::Create("reader")->AddComponent<KeyReader>();
    // The dialog covers x 860..1460 and y 340..740. "behind" covers x 210..510, so it is beside
    // the dialog and not under it; the empty point at height 1000 is above both.
    const glm::vec2 behind = Px(960 - 600, 540), empty = Px(960, 1000), onClose = Px(960 + 200, 540);
    h.Frame();
    ASSERT_EQ(Modal::front(), modal);

    h.Tap(behind);
    EXPECT_TRUE(clicks.empty()) << "the button behind the dialog took the tap";
    EXPECT_TRUE(UI::PressTakenByScreenUI());
    // The direct click path has to respect the layer too, not just the frame input that Tap goes
    // through.
    EXPECT_EQ(UI::Click(behind), nullptr);
    h.Tap(empty);
    EXPECT_TRUE(UI::PressTakenByScreenUI()) << "a press on nothing while the dialog is open reached the world";

    h.PressKey(KeyCode::Escape);
    EXPECT_EQ(modal->backs, 1);
    EXPECT_EQ(reader->escapes, 0) << "the back key reached what lies behind the dialog";

    h.Tap(onClose);  // closes the layer within the press's own frame
    EXPECT_EQ(clicks, std::vector<std::string>{"close"});
    EXPECT_TRUE(UI::PressTakenByScreenUI()) << "the press that closed the dialog went on to the world";
    EXPECT_EQ(Modal::front(), nullptr);

    // The same taps and key again with the layer closed. They now reach the button, the world and
    // the reader, which shows that the layer alone held them back before.
    clicks.clear();
    h.Tap(behind);
    EXPECT_EQ(clicks, std::vector<std::string>{"behind"});
    h.Tap(empty);
    EXPECT_FALSE(UI::PressTakenByScreenUI());
    h.PressKey(KeyCode::Escape);
    EXPECT_EQ(reader->escapes, 1);
    EXPECT_EQ(modal->backs, 1);
}
