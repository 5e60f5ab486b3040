/*
 * Display() and Hide() set isActive and switch Root(), while showing() asks the object itself,
 * parents included.
 */
#include "home/home_panel.h"

namespace sicbo {

engine::GameObject* HomePanel::Root() const { return panel ? panel : gameObject(); }

void HomePanel::Display() {
    isActive = true;
    Root()->SetActive(true);
}

void HomePanel::Hide() {
    isActive = false;
    Root()->SetActive(false);
}

bool HomePanel::showing() const { return Root()->activeInHierarchy(); }

}  // namespace sicbo
