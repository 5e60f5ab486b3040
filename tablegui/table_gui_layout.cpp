/*
 * Scans the whole database without stopping at a match, so a later entry replaces an earlier
 * choice, even when its layout reference is null.
 */
#include "tablegui/table_gui_layout.h"

namespace Zarnix::Scripts {

TableGUIScriptableObjectPtr TableGUIScriptableObjectDatabase::ChooseFor(const std::string& sceneName) const {
    TableGUIScriptableObjectPtr chosen;
    for (const auto& entry : _tableGUIType) {
        if (!entry.FilterByScene) continue;
        for (const auto& name : entry.SceneName)
            if (name == sceneName) chosen = entry.ScriptableObjectRef;
    }
    return chosen;
}

}  // namespace Zarnix::Scripts
