/*
 * Fills a panel that the home scene has already framed, and stores what it makes in fields of
 * HomeSceneGifts for the behaviour to use later. The send page (friend list and gift amounts) and
 * the received page lie over each other in one place under two tabs. Clicks go back through weak
 * references to OnUIButtonClick and OnGiftButtonClick. List rows are not made here: one template
 * of each kind is built under a switched-off node. The panel field must be set before the builder
 * runs.
 */
#include "scenes/friend_gifts_panel.h"

#include <functional>
#include <string>

#include "engine/graphics.h"
#include "engine/ui.h"
#include "home/home_scene_gifts.h"
#include "scenes/home_assets.h"
#include "scenes/ui_kit.h"

namespace sicbo::scenes {
namespace gifts_layout {

using engine::Color;
using engine::GameObject;
namespace art = home_art;

const Color kGiftsNavy = Color::Bytes(40, 62, 84);
const Color kRowFelt = Color::Bytes(12, 70, 40);

// Both pairs are the centre, so x and y count from the middle of the parent and w and h are the
// plain size: At(170, 190, ...) lies to the right of the middle and above it.
ui::Place At(float x, float y, float w, float h) { return {{0.5f, 0.5f}, {0.5f, 0.5f}, {x, y}, {w, h}}; }

engine::Button* GiftButton(GameObject* parent, const std::string& name, const ui::Place& place, const std::string& text,
                           Color fill, int fontSize = 28) {
    engine::Button* button = ui::Button(parent, name, place, text, Color::white(), fontSize);
    auto* image = button->GetComponent<engine::Image>();
    image->sprite = art::GlossButton(fill);
    image->type = engine::Image::Type::Sliced;
    return button;
}

std::function<void()> Tap(HomeSceneGifts* panel, std::function<void(HomeSceneGifts*)> f) {
    // The handler keeps an ObjectRef and not the raw pointer, so a click that arrives after the
    // panel is gone does nothing.
    engine::ObjectRef<HomeSceneGifts> ref = panel;
    return [ref, f] {
        if (ref) f(ref.get());
    };
}

// A round picture in a gold ring: the ring, a holder, the picture (child 0 of child 0).
void PictureSlot(GameObject* row, float x, float size) {
    engine::Image* ring = ui::Panel(row, "PictureRing", At(x, 0.0f, size, size), Color::white());
    ring->sprite = art::Chip(art::kGold);
    // The holder is 12 smaller than the ring, which leaves 6 of gold on each side: a slot of 76
    // holds a picture of 64. Nothing may go in before the holder, or the picture is no longer
    // child 0 of child 0.
    GameObject* holder = ui::Node(ring->gameObject(), "PictureHolder", At(0.0f, 0.0f, size - 12, size - 12));
    ui::Panel(holder, "Picture", At(0.0f, 0.0f, size - 12, size - 12), Color::Bytes(60, 80, 70));
}

// A scrolled list: the view (masked), a viewport, the content (its rows from the top).
GameObject* ScrolledList(GameObject* parent, const std::string& name, const ui::Place& place, bool layout) {
    GameObject* view = ui::Inset(parent, name, place, Color::Bytes(10, 40, 24))->gameObject();
    view->AddComponent<engine::RectMask2D>();
    auto* scroll = view->AddComponent<engine::ScrollRect>();
    GameObject* viewport = ui::Node(view, name + "Viewport", At(0.0f, 0.0f, place.size.x, place.size.y));
    GameObject* content = ui::Node(viewport, name + "Content",
                                   {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -10.0f}, {place.size.x - 40.0f, 0.0f}});
    // With its pivot on the top edge the content grows downwards from 10 below the viewport's top.
    // Its height starts at 0, and its width is 40 less than the list's: 1180 gives 1140, room for
    // rows of 1120.
    content->rectTransform()->pivot = {0.5f, 1.0f};
    auto* rows = content->AddComponent<engine::VerticalLayoutGroup>();
    rows->spacing = 22.5f;  // a quarter of a row: rows of 90 fill 1.25 rows each
    rows->fitContent = layout;
    rows->childAlignment = engine::TextAnchor::UpperCenter;
    scroll->content = content->rectTransform();
    scroll->viewport = viewport->rectTransform();
    return content;
}

}  // namespace gifts_layout

void BuildFriendGiftsPanel(HomeSceneGifts* g) {
    using namespace gifts_layout;
    GameObject* v = g->panel;
    g->balanceamount = ui::Label(v, "GiftsBalance", {{0.0f, 1.0f}, {0.0f, 1.0f}, {60.0f, -60.0f}, {360.0f, 60.0f}}, "",
                                 40, engine::TextAnchor::MiddleLeft, art::kGold);
    g->balanceamount->gameObject()->rectTransform()->pivot = {0.0f, 0.5f};

    // The tabs: the chosen one lit in gold.
    engine::Button* friendsTab =
        GiftButton(v, "FriendsTab", At(-170.0f, 190.0f, 320.0f, 70.0f), "FRIENDS", kGiftsNavy, 30);
    friendsTab->onClick.Subscribe(Tap(g, [](HomeSceneGifts* p) { p->OnUIButtonClick("send"); }));
    engine::Button* receivedTab =
        GiftButton(v, "ReceivedTab", At(170.0f, 190.0f, 320.0f, 70.0f), "RECEIVED", kGiftsNavy, 30);
    receivedTab->onClick.Subscribe(Tap(g, [](HomeSceneGifts* p) { p->OnUIButtonClick("recv"); }));
    g->TabImage = friendsTab->GetComponent<engine::Image>();
    g->RecvTabImage = receivedTab->GetComponent<engine::Image>();
    // Entry 0 is the lit look, entry 1 the resting one. Both tabs are built in navy, so neither is
    // lit until one of these looks is applied.
    g->TabSprite = {ButtonLook{art::GlossButton(Color::Bytes(176, 132, 40)), Color::white()},
                    ButtonLook{art::GlossButton(kGiftsNavy), Color::white()}};

    // One place for the friend list, the amounts and the received list, so one can stand in for
    // another. It reaches from 125 down to -315, which clears the tabs, whose lower edge is at
    // 155.
    const ui::Place listPlace = At(0.0f, -95.0f, 1180.0f, 440.0f);
    // Friends: the list, and the page of amounts that replaces it once a friend is chosen.
    g->sendPage = ui::Node(v, "SendPage", At(0.0f, 0.0f, 1300.0f, 760.0f));
    g->contentPage = ScrolledList(g->sendPage, "FriendList", listPlace, false);
    g->giftsPage = ui::Inset(g->sendPage, "GiftAmounts", listPlace, Color::Bytes(10, 40, 24))->gameObject();
    ui::Label(g->giftsPage, "GiftAmountsCaption", At(0.0f, 150.0f, 1000.0f, 60.0f), "CHOOSE THE CHIPS TO SEND", 36,
              engine::TextAnchor::MiddleCenter, art::kGold);
    // Centres the row of amounts whatever their number: five amounts would start at -440 and end
    // at 440.
    const float step = 220.0f, first = -step * static_cast<float>(HomeSceneGifts::kAmounts.size() - 1) / 2.0f;
    for (size_t i = 0; i < HomeSceneGifts::kAmounts.size(); ++i) {
        // Copied into the handler by value, so each button sends its own amount after the loop has
        // ended.
        const int32_t amount = HomeSceneGifts::kAmounts[i];
        const float x = first + step * static_cast<float>(i);
        GameObject* chip =
            ui::Panel(g->giftsPage, "GiftChip" + std::to_string(amount), At(x, 20.0f, 120.0f, 120.0f), Color::white())
                ->gameObject();
        chip->GetComponent<engine::Image>()->sprite = art::Chip(i % 2 ? art::kDeepRed : Color::Bytes(30, 60, 160));
        GiftButton(g->giftsPage, "GiftAmount" + std::to_string(amount), At(x, -110.0f, 190.0f, 80.0f),
                   "$" + std::to_string(amount), art::kGold, 30)
            ->onClick.Subscribe(Tap(g, [amount](HomeSceneGifts* p) { p->OnGiftButtonClick(amount); }));
    }
    g->giftsPage->SetActive(false);

    // Received: gifts and requests, oldest first.
    g->recvPage = ui::Node(v, "RecvPage", At(0.0f, 0.0f, 1300.0f, 760.0f));
    g->RecievContainer = ScrolledList(g->recvPage, "ReceivedList", listPlace, true);

    // The row templates, kept out of the lists.
    GameObject* templates = ui::Node(v, "GiftTemplates", At(0.0f, 0.0f, 0.0f, 0.0f));
    // Switching off the parent hides both templates while each template stays active itself, so a
    // copy put under a visible list needs no switching on.
    templates->SetActive(false);
    {
        GameObject* block = ui::Node(templates, "FriendBlock", At(0.0f, 0.0f, 1120.0f, 90.0f));
        GameObject* row = ui::Inset(block, "FriendRow", At(0.0f, 0.0f, 1120.0f, 90.0f), kRowFelt)->gameObject();
        ui::Label(row, "FriendName", At(-200.0f, 0.0f, 460.0f, 60.0f), "", 34, engine::TextAnchor::MiddleLeft);
        PictureSlot(row, -500.0f, 76.0f);
        GiftButton(row, "FriendSend", At(250.0f, 0.0f, 220.0f, 66.0f), "SEND CHIPS", Color::Bytes(46, 140, 72), 26);
        GiftButton(row, "FriendAsk", At(455.0f, 0.0f, 170.0f, 66.0f), "ASK", kGiftsNavy, 26);
        g->friendBlock = block;
    }
    {
        GameObject* block = ui::Node(templates, "ReceivedGift", At(0.0f, 0.0f, 1120.0f, 90.0f));
        GameObject* row = ui::Inset(block, "GiftRow", At(0.0f, 0.0f, 1120.0f, 90.0f), kRowFelt)->gameObject();
        PictureSlot(row, -500.0f, 76.0f);
        ui::Label(row, "GiftFrom", At(-270.0f, 0.0f, 340.0f, 60.0f), "", 32, engine::TextAnchor::MiddleLeft);
        ui::Label(row, "GiftValue", At(20.0f, 0.0f, 220.0f, 60.0f), "", 34, engine::TextAnchor::MiddleCenter,
                  art::kGold);
        GiftButton(row, "GiftCollect", At(260.0f, 0.0f, 200.0f, 66.0f), "COLLECT", Color::Bytes(46, 140, 72), 26);
        GiftButton(row, "GiftIgnore", At(455.0f, 0.0f, 170.0f, 66.0f), "IGNORE", art::kDeepRed, 26);
        // SEND has the very place and size of COLLECT and starts hidden. Whoever shows it must
        // hide COLLECT, or the two lie over each other.
        GiftButton(row, "GiftSendBack", At(260.0f, 0.0f, 200.0f, 66.0f), "SEND", kGiftsNavy, 26)
            ->gameObject()
            ->SetActive(false);
        g->RecievedGiftObject = block;
    }
}

}  // namespace sicbo::scenes
