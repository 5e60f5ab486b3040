#pragma once
// The pop-up that advertises the sibling apps. Its buttons are named after their icon (the
// keys of the setting "links.siblingApps") or "ok"; each calls OnAppIconClick with its name.
#include <string_view>

#include "engine/object.h"

namespace sicbo {

class MoreGamesPop : public engine::Behaviour {
public:
    // An icon name opens that app's store page and closes the pop-up; "ok" only closes it;
    // any other name does nothing.
    void OnAppIconClick(std::string_view name);

    void Awake() override;
};

}  // namespace sicbo
