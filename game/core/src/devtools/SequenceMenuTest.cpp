// The simple-menu development sequence.
#include "core/devtools/SequenceMenuTest.h"

#include "ambrix/task/AXSequenceManager.h"
#include "ambrix/input/Input.h"
#include "core/gamemode/GameHost.h"
#include "ui/text/UIText.h"

// Shows a simple menu of kItemCount identical rows until R3 is pressed. The constructor builds the
// rows once; afterwards update feeds input to the menu, animate advances it and render draws it.
// On R3 update pops the sequence and returns false without touching a member again.
SequenceMenuTest::SequenceMenuTest(ambrix::AXSequenceManager& manager) : m_manager(manager) {
    getGameHost().setClearColor(0);
    m_menu.setup(kRows, 0.0f, false, kStyleName);
    for (int32_t i = 0; i < kItemCount; ++i) {
        UINode* row = m_menu.addItemString(kItemText);
        // A row that was not created, or has no count node, is left without a count.
        if (UIText* count = row != nullptr ? row->findText(kCountNodeName) : nullptr)
            count->setString(kCountText);
    }
    m_menu.setPosition(Vector3(0.0f, 0.0f, 0.0f));
}

bool SequenceMenuTest::update(float dt) {
    m_menu.handleInputs(dt);
    if (ambrix::isButtonInput(ambrix::INPUT_R3, 1)) {
        m_manager.popSequence();
        return false;
    }
    return true;
}

bool SequenceMenuTest::animate(float dt) {
    m_menu.update(dt);
    return true;
}

bool SequenceMenuTest::render() {
    m_menu.render(0, 0);
    return true;
}
