#pragma once
// The contents of the friends-and-gifts panel of the home screen (behaviour in
// home/home_scene_gifts.h): the balance, the two tabs, the friend list with its row template,
// the page of gift amounts, and the received gifts with theirs. It fills a panel the home scene
// made (framed, titled, with its close button).
namespace sicbo {
class HomeSceneGifts;
}

namespace sicbo::scenes {

void BuildFriendGiftsPanel(HomeSceneGifts* gifts);

}  // namespace sicbo::scenes
