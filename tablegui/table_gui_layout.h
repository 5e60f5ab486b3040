#pragma once
// A table layout (the scene's virtual buttons) and the database that picks one per scene.
#include <memory>
#include <string>
#include <vector>

#include "tablegui/virtual_button.h"

namespace Zarnix::Scripts {

class TableGUIScriptableObject {
public:
    std::vector<VirtualRectTransform> BetChipsLayer;            // where chip piles lie
    std::vector<VirtualButtonObjectPtr> BetPosHighlightPanels;  // highlight panels of the spots
    std::vector<VirtualButtonObjectPtr> LinesButtonLayer;       // touchable spots, layout order

    // Shallow: the copy's lists hold the same buttons as this layout.
    std::shared_ptr<TableGUIScriptableObject> Clone() const {
        return std::make_shared<TableGUIScriptableObject>(*this);
    }
};

using TableGUIScriptableObjectPtr = std::shared_ptr<TableGUIScriptableObject>;

struct TableGUIType {
    TableGUIScriptableObjectPtr ScriptableObjectRef;
    bool FilterByScene = false;
    std::vector<std::string> SceneName;
    bool TableGUITypeFold = false;  // authoring-tool view state only
    bool SceneFilterFold = false;   // authoring-tool view state only
};

class TableGUIScriptableObjectDatabase {
public:
    std::vector<TableGUIType> _tableGUIType;

    std::shared_ptr<TableGUIScriptableObjectDatabase> Clone() const {
        return std::make_shared<TableGUIScriptableObjectDatabase>(*this);
    }

    // The layout for a scene: every entry that filters by scene and names it makes its layout
    // the choice, so the last matching entry wins. Null when no entry names the scene.
    TableGUIScriptableObjectPtr ChooseFor(const std::string& sceneName) const;
};

using TableGUIScriptableObjectDatabasePtr = std::shared_ptr<TableGUIScriptableObjectDatabase>;

}  // namespace Zarnix::Scripts
