#pragma once
// The dismiss button of the no-internet pop-up: sits on the pop-up's root and wires its child
// button named "Dismiss"; onDismiss destroys the pop-up.
#include "engine/object.h"

namespace sicbo {

class NointernetDismiss : public engine::Behaviour {
public:
    void Awake() override;
    void onDismiss();
};

}  // namespace sicbo
