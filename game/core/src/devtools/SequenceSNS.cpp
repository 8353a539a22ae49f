// The channel-screen development sequence.
#include "core/devtools/SequenceSNS.h"

#include "ambrix/task/AXSequenceManager.h"
#include "ambrix/input/Input.h"
#include "core/gamemode/GameHost.h"
#include "ui/widgets/UIMenu.h"
#include "ui/text/UIText.h"

// Loads a scene, adds one text item to its menu and runs the scene until R3 is pressed. The
// constructor does all the building; update, animate and render then only forward to the scene. If
// the scene has no root or no such menu, the item is left out and the scene still runs.
SequenceSNS::SequenceSNS(ambrix::AXSequenceManager& manager) : m_manager(manager) {
    getGameHost().setClearColor(0);
    m_scene.load(kScenePath);
    if (UIMenu* menu = m_scene.getRoot() != nullptr ? m_scene.getRoot()->findMenu(kMenuName) : nullptr) {
        // The scene creates the node, and the menu receives it only once its text is set.
        UINode* item = m_scene.createNodeOfKind(UI_NODE_KIND_TEXT);
        item->asText()->setString(kItemText);
        menu->addItem(item);
    }
}

SequenceSNS::~SequenceSNS() { getGameHost().setClearColor(0); }

bool SequenceSNS::update(float dt) {
    m_scene.handleInputs(dt);
    if (ambrix::isButtonInput(ambrix::INPUT_R3, 1)) {
        // Deletes this sequence: nothing of it is touched afterwards.
        m_manager.popSequence();
        return false;
    }
    return true;
}

bool SequenceSNS::animate(float dt) {
    m_scene.update(dt);
    return true;
}

bool SequenceSNS::render() {
    m_scene.render(0, 0);
    return true;
}
