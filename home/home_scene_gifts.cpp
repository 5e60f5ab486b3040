/*
 * Runs the gifts panel, which has a received page and a friends page. Display() opens the received
 * page, asks for the friends and starts a refresh loop that fetches the gifts and rebuilds their
 * rows. A received row's buttons lead to Consume(), which settles the gift with the server and
 * loads the list again. A friend row's buttons either ask for a gift at once or store
 * targetFriendFBID and open the amounts page, whose choice reaches OnGiftButtonClick() and then
 * Send(). The counter opening_ ties each refresh loop to one visit.
 */
#include "home/home_scene_gifts.h"

#include <algorithm>
#include <utility>

#include "common/json_record.h"
#include "engine/ui.h"
#include "home/home_scene_ui_handler.h"
#include "player/csharp_extensions.h"
#include "player/game_var.h"
#include "player/local_player.h"
#include "player/table_ledger.h"
#include "shell/general_fx.h"
#include "single/profile_picture.h"
#include "webapi/core_web_api.h"
#include "webapi/text_forms.h"

namespace sicbo {
namespace {

// The child at `path` (positions, from the outside in), or nullptr.
engine::GameObject* ChildAt(engine::GameObject* go, std::initializer_list<int> path) {
    engine::Transform* t = go ? go->transform() : nullptr;
    // Once a step gives null the remaining ones are skipped. The path {1, 0, 0} means the second
    // child, then its first child, then that one's first child.
    for (int index : path) t = t ? t->GetChild(index) : nullptr;
    return t ? t->gameObject() : nullptr;
}

template <class C>
C* ChildComponent(engine::GameObject* go, std::initializer_list<int> path) {
    engine::GameObject* child = ChildAt(go, path);
    return child ? child->GetComponent<C>() : nullptr;
}

void SetText(engine::GameObject* row, std::initializer_list<int> path, const std::string& text) {
    if (auto* label = ChildComponent<engine::Text>(row, path)) {
        label->richText = false;  // names are the players' own text
        label->text = text;
    }
}

// Names a row's button (the driver and the tests reach it by name) and binds it.
void Bind(engine::GameObject* row, int child, const std::string& name, std::function<void()> onClick) {
    engine::GameObject* go = ChildAt(row, {child});
    // A row without this child is left as it is, so a template may omit a button.
    if (!go) return;
    go->name = name;
    if (auto* button = go->GetComponent<engine::Button>()) button->onClick.Subscribe(std::move(onClick));
}

void RemoveRows(engine::GameObject* list) {
    if (!list) return;
    // Gathered first, because detaching a row changes the child list that the loop would be
    // walking.
    std::vector<engine::GameObject*> rows;
    for (engine::Transform* child : list->transform()->children()) rows.push_back(child->gameObject());
    for (engine::GameObject* row : rows) {
        // Out of the list at once, so the new rows are alone in it; gone at the frame's end.
        row->SetActive(false);
        row->transform()->SetParent(nullptr, false);
        engine::Destroy(row);
    }
}

// A gift sent or asked for counts on the rewards track.
void CountGift() {
    RewardData data;
    // The track is kept as JSON text, so the whole record is read, raised and written back; a
    // GiftCount of 4 becomes 5.
    json::FromJsonOverwrite(LocalPlayer::rewarddata, data);
    data.GiftCount += 1;
    LocalPlayer::rewarddata = json::ToJson(data);
}

// An empty id or "0" stands for a person without a picture to fetch.
bool UsableId(const std::string& id) { return !id.empty() && id != "0"; }

// "Ann Lee" gives "Ann"; with no space, find() returns npos and substr() keeps the whole name.
std::string FirstWordOf(const std::string& name) { return name.substr(0, name.find(' ')); }

// Wraps a row's action with a reference that is tested at the click, so a click after the panel is
// destroyed does nothing.
template <class F>
std::function<void()> On(HomeSceneGifts* panel, F f) {
    engine::ObjectRef<HomeSceneGifts> ref = panel;
    return [ref, f] {
        if (ref) f(ref.get());
    };
}

}  // namespace

void HomeSceneGifts::Awake() { Instance = this; }

void HomeSceneGifts::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

void HomeSceneGifts::Toast(const std::string& text, float seconds) {
    if (auto* home = HomeSceneUIHandler::instance)
        home->Toast(text, seconds);
    else if (auto* fx = GeneralFX::instance)
        fx->ShowToast(text, seconds, Root());
}

void HomeSceneGifts::ShowBalance() {
    if (balanceamount) balanceamount->text = "$" + CSharpExtensions::ToKMBT(LocalPlayer::balance);
}

void HomeSceneGifts::ShowFriendList(bool on) {
    // The scroll view holding the rows shows and hides as a whole.
    engine::Transform* view = contentPage ? contentPage->transform()->parent() : nullptr;
    // The scroll view is two levels above contentPage, and either level may be missing.
    if (view) view = view->parent();
    if (view) view->gameObject()->SetActive(on);
}

void HomeSceneGifts::Display() {
    isActive = true;
    HomePanel::Display();
    SelectTab(false);
    // Needed here because SelectTab(false) returns before its own request for friends.
    AskFriends();
    // Each visit gets its own number. If this loop is given 1, Hide() makes the counter 2 and the
    // next Display() 3, so the first loop, waking from its wait, sees a mismatch and ends instead
    // of running beside the new one.
    StartCoroutine(RefreshReceived(++opening_));
    ShowBalance();
}

void HomeSceneGifts::Hide() {
    isActive = false;
    ++opening_;  // ends the refresh
    PlayFx("close_button_sound");
    HomePanel::Hide();
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
}

void HomeSceneGifts::OnUIButtonClick(const std::string& btnName) {
    PlayFx("buttonclick");
    if (btnName == "back")
        Hide();
    else if (btnName == "send")
        SelectTab(true);
    else if (btnName == "recv")
        SelectTab(false);
}

void HomeSceneGifts::SelectTab(bool friendsTab) {
    if (recvPage) recvPage->SetActive(!friendsTab);
    if (sendPage) sendPage->SetActive(friendsTab);
    // TabSprite[0] is the look of the selected tab and TabSprite[1] that of the other; TabImage
    // belongs to the friends tab and RecvTabImage to the received one.
    TabSprite[friendsTab ? 0 : 1].ApplyTo(TabImage);
    TabSprite[friendsTab ? 1 : 0].ApplyTo(RecvTabImage);
    if (!friendsTab) return;  // the received list shows what the last load built
    ShowFriendList(true);
    AskFriends();
    if (giftsPage) giftsPage->SetActive(false);
}

void HomeSceneGifts::AskFriends() {
    RemoveRows(contentPage);
    friends_.clear();
    if (!FriendList) return;
    // The reply can come after the panel is destroyed, so the callback tests this reference first.
    engine::ObjectRef<HomeSceneGifts> self = this;
    FriendList([self](const std::string& reply) {
        if (self) self->OnFriendList(reply);
    });
}

void HomeSceneGifts::OnFriendList(const std::string& reply) {
    auto header = json::FromJson<webapi::Facebookheader>(reply);
    if (!header) {
        GameVar::LogString("friend list: unreadable reply");
        return;
    }
    // Two requests on their way (opening, then the friends tab) build the list once: the last answer.
    RemoveRows(contentPage);
    friends_.clear();
    if (!friendBlock || !contentPage) return;
    for (const webapi::FacebookC& f : header->data) {
        if (friends_.size() == kMaxFriendRows) break;
        PlayerFriend pf{FirstWordOf(f.name), f.id};
        friends_.push_back(pf);
        // Taken after the push, so the names count from 1: FriendRow1, FriendSend1, FriendAsk1.
        const std::string n = std::to_string(friends_.size());
        engine::GameObject* copy = engine::Instantiate(friendBlock, contentPage);
        copy->SetActive(true);
        copy->name = "FriendRow" + n;
        engine::GameObject* row = ChildAt(copy, {0});
        SetText(row, {0}, pf.friendName);
        // The id is copied into the handler, since pf ends with this pass of the loop.
        Bind(row, 2, "FriendSend" + n,
             On(this, [id = pf.friendFacebookID](HomeSceneGifts* p) { p->OnSendButtonClick(id); }));
        Bind(row, 3, "FriendAsk" + n,
             On(this, [pf](HomeSceneGifts* p) { p->OnGiftAskButtonclick(pf.friendFacebookID, pf.friendName); }));
        if (UsableId(pf.friendFacebookID))
            ShowSocialProfilePicture(ChildComponent<engine::Image>(row, {1, 0, 0}), pf.friendFacebookID);
    }
    auto* rect = contentPage->rectTransform();
    const auto* block = friendBlock->rectTransform();
    // The content is sized to its rows with a quarter of a row's height added for each: 8 friends
    // with blocks 100 high give 1000, and none gives 0.
    if (rect && block) rect->sizeDelta.y = static_cast<float>(friends_.size()) * block->sizeDelta.y * 1.25f;
}

void HomeSceneGifts::OnSendButtonClick(const std::string& friendFBID) {
    PlayFx("buttonclick");
    ShowFriendList(false);
    if (giftsPage) giftsPage->SetActive(true);
    // Kept until an amount is chosen, when OnGiftButtonClick() sends to this id.
    targetFriendFBID = friendFBID;
}

void HomeSceneGifts::OnGiftButtonClick(int32_t value) {
    PlayFx("buttonclick");
    if (giftsPage) giftsPage->SetActive(false);
    ShowFriendList(true);
    // A gift of the whole balance is allowed and leaves 0.
    if (LocalPlayer::balance < value) {
        Toast(kNotEnough, 2.0f);
        return;
    }
    webapi::Gift gift{std::to_string(value), LocalPlayer::name, LocalPlayer::facebookID, targetFriendFBID, 0,
                      webapi::kAppId};
    // The chips leave before the server answers, so a second tap is checked against what remains:
    // with 5000 chips, a gift of 3000 leaves 2000 and another 3000 is refused. Send() pays them
    // back if the server refuses.
    LocalPlayer::balance = LocalPlayer::balance - value;
    StartCoroutine(Send(std::move(gift), value));
    if (auto* api = CoreWebAPI::instance) api->StartCoroutine(api->Update_Player_Info());
    ShowBalance();
    CountGift();
    Toast(kSent, 2.0f);
}

// The gift is taken by value, because the coroutine goes on after the click handler that started
// it has returned.
engine::Routine HomeSceneGifts::Send(webapi::Gift gift, int64_t chips) {
    CoreWebAPI* api = CoreWebAPI::instance;
    if (!api) co_return;
    std::string refusal;
    bool refused = false;
    // Named, not made inside the co_await: GCC 12 destroys such a temporary std::function twice.
    std::function<void(const std::string&)> onRefused = [&](const std::string& message) {
        refused = true;
        refusal = message;
    };
    co_await api->SendFriendGift(std::move(gift), onRefused);
    // The server kept nothing: the chips that left with the gift come back.
    if (!refused || chips <= 0) co_return;
    TableLedger::PayBonus(chips);
    api->StartCoroutine(api->Update_Player_Info());
    ShowBalance();
    if (auto* home = HomeSceneUIHandler::instance) home->UpdateSceneUI();
    Toast(refusal, 2.0f);
}

void HomeSceneGifts::OnGiftAskButtonclick(const std::string& FriendFBID, const std::string& FriendName) {
    PlayFx("buttonclick");
    targetFriendFBID = FriendFBID;
    targetFriendName = FriendName;
    PlayFx("buttonclick");
    if (giftsPage) giftsPage->SetActive(false);
    ShowFriendList(true);
    // The name "0" and type 3 mark a request; BuildReceivedRows() tests for the same two values,
    // so they must change together.
    webapi::Gift request{"0", LocalPlayer::name, LocalPlayer::facebookID, FriendFBID, 3, webapi::kAppId};
    CountGift();
    StartCoroutine(Send(std::move(request), 0));
    Toast(kAsked + FriendName, 2.0f);
}

engine::Routine HomeSceneGifts::RefreshReceived(int opening) {
    // Tested again after each wait, so a loop whose visit is over starts no further load. The wait
    // begins when a load ends, which keeps one loop's loads from overlapping.
    while (isActive && opening == opening_) {
        co_await LoadReceivedGifts();
        co_await engine::WaitForSeconds{kRefreshSeconds};
    }
}

engine::Routine HomeSceneGifts::LoadReceivedGifts() {
    // Emptied before the request, so the page stays blank until the answer is in and old rows
    // cannot be tapped meanwhile.
    recievedGifts.clear();
    RemoveRows(RecievContainer);
    CoreWebAPI* api = CoreWebAPI::instance;
    if (!api) co_return;
    co_await api->GetReceivedGifts(LocalPlayer::facebookID);
    // The awaited call leaves its result in the API object, from where it is taken for the rows.
    recievedGifts = api->RecievGift;
    BuildReceivedRows();
}

void HomeSceneGifts::BuildReceivedRows() {
    // Loads that overlapped (the refresh and a consume) show the last answer once.
    RemoveRows(RecievContainer);
    if (!RecievedGiftObject || !RecievContainer) return;
    int n = 0;
    for (const webapi::GiftsPayload& g : recievedGifts) {
        const std::string index = std::to_string(++n);
        engine::GameObject* copy = engine::Instantiate(RecievedGiftObject, RecievContainer);
        copy->SetActive(true);
        copy->name = "GiftRow" + index;
        copy->transform()->SetAsLastSibling();
        engine::GameObject* row = ChildAt(copy, {0});
        auto* picture = ChildComponent<engine::Image>(row, {0, 0, 0});
        if (UsableId(g.giftfrom)) {
            ShowSocialProfilePicture(picture, g.giftfrom);
        } else if (picture) {
            picture->sprite = nullptr;
            // Zero alpha hides the picture, so the template's own image does not pass for the
            // sender's.
            picture->color = engine::Color(0, 0, 0, 0);
        }
        SetText(row, {1}, g.from_username);
        // The name field carries the amount as text: "500" is shown as "$500" and "0" as
        // "Request".
        SetText(row, {2}, g.giftname == "0" ? "Request" : "$" + g.giftname);
        const std::string id = std::to_string(g.giftid);
        Bind(row, 3, "GiftCollect" + index,
             On(this, [id, value = g.giftname](HomeSceneGifts* p) { p->OnGiftCollectButtonClick(id, value); }));
        Bind(row, 4, "GiftIgnore" + index, On(this, [id](HomeSceneGifts* p) { p->OnGiftIgnorebuttonClick(id); }));
        engine::GameObject* sendBack = ChildAt(row, {5});
        if (sendBack) sendBack->SetActive(false);
        // A request has nothing to collect, so the send-back button takes the place of the collect
        // button.
        if (g.gifttype == 3) {
            if (engine::GameObject* collect = ChildAt(row, {3})) collect->SetActive(false);
            if (sendBack) sendBack->SetActive(true);
            Bind(row, 5, "GiftSendBack" + index,
                 On(this, [from = g.giftfrom, id](HomeSceneGifts* p) { p->OnSendButtonClickInRecieve(from, id); }));
        }
    }
}

// The id is taken by value because the reload can remove the row whose handler holds the original.
// A pay of 0 settles the gift without crediting chips.
engine::Routine HomeSceneGifts::Consume(std::string giftid, int64_t pay) {
    CoreWebAPI* api = CoreWebAPI::instance;
    if (!api) co_return;
    bool consumed = false;
    std::function<void(bool)> onDone = [&consumed](bool ok) { consumed = ok; };
    co_await api->ConsumeGift(giftid, onDone);
    // Paid only for the gift the server handed over: a second tap, or another device that
    // collected it first, pays nothing.
    if (pay > 0 && consumed) {
        TableLedger::PayBonus(pay);
        api->StartCoroutine(api->Update_Player_Info());
        ShowBalance();
        if (auto* fx = GeneralFX::instance)
            fx->ShowDialog("You have recieved \n$" + std::to_string(pay) + " Chips", [] {});
    }
    co_await engine::WaitForSeconds{kAfterConsume};
    // Runs whether or not the gift was consumed, so the rows follow what the server now reports.
    co_await LoadReceivedGifts();
}

void HomeSceneGifts::OnGiftCollectButtonClick(const std::string& giftid, const std::string& value) {
    PlayFx("buttonclick");
    // Text that is not a number and negative amounts both become 0, for which Consume() pays
    // nothing: "500" gives 500, "-50" gives 0.
    const int64_t chips = std::max<int64_t>(0, webapi::ParseInt64(value).value_or(0));
    StartCoroutine(Consume(giftid, chips));
}

void HomeSceneGifts::OnGiftIgnorebuttonClick(const std::string& giftId) {
    PlayFx("buttonclick");
    StartCoroutine(Consume(giftId, 0));
}

void HomeSceneGifts::OnSendButtonClickInRecieve(const std::string& TargetFriendId, const std::string& giftid) {
    PlayFx("buttonclick");
    // The request is settled as soon as the player chooses to answer it, before an amount is
    // picked.
    StartCoroutine(Consume(giftid, 0));
    targetFriendFBID = TargetFriendId;
    // Must come before the next two steps: SelectTab(true) shows the friend list and hides the
    // amounts page, and they reverse both so that the player lands on the amounts.
    SelectTab(true);
    ShowFriendList(false);
    if (giftsPage) giftsPage->SetActive(true);
}

}  // namespace sicbo
