#include "table/win_stack.h"

#include "engine/animator.h"

namespace sicbo::table_core {

int WinStackParameter(bool tablet) { return engine::Animator::StringToHash(tablet ? "WinStack IPad" : "WinStack"); }

engine::Routine PlayWinStack(engine::Animator* winStackAnimator, int parameter, std::function<void()> emptyPile) {
    const engine::ObjectRef<engine::Animator> animator = winStackAnimator;
    if (animator) {
        animator->SetBool(parameter, true);
        // The animator takes the new state in its own step of the frame; its length is known then.
        co_await engine::NextFrame{};
        const float length = animator ? animator->GetCurrentAnimatorStateInfo(0).length : 0.0f;
        if (length > 0.0f) co_await engine::WaitForSeconds{length};
    }
    if (emptyPile) emptyPile();
    if (animator) animator->SetBool(parameter, false);
}

}  // namespace sicbo::table_core
