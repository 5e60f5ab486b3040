#pragma once
// Flips its object's visibility after blinkrate seconds and then every repeatrate seconds,
// until cancleinvoke(). The flipping outlives the object's own inactive phases (a hidden
// object must come back), so it runs as a routine no object owns and ends with the object.
#include "engine/object.h"
#include "engine/routine.h"

namespace sicbo {

class Blinkeobject : public engine::Behaviour {
public:
    float blinkrate = 1.0f;
    float repeatrate = 0.5f;

    void Start() override;
    void OnDestroy() override;
    void cancleinvoke();

private:
    static engine::Routine Blink(engine::ObjectRef<engine::GameObject> target, float first, float every);
    engine::Coroutine blinking_;
};

}  // namespace sicbo
