// The town map's point list for development.
#include "field/townmap/TownMapDebug.h"

#include <string>
#include <vector>

#include "ambrix/input/Input.h"
#include "core/gamemode/GameObjectHeap.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace {

// Shows a development menu of town map points and opens the real town map for the chosen row. Two
// inner modes share m_pMenu and m_row: the list mode builds the menu and polls its result, and the
// open mode turns m_row into a request for the town map game mode. When the inner mode stack runs
// empty, the whole game mode pops itself.
constexpr int32_t kTownDebugListKind = 1;

// The number in a label is text, not the row index: "04." sits at row 4, but "99." is the last
// entry, at row 15. Reordering entries changes which point a row opens.
const char* const kTownDebugLabels[TownMapDebug::kPointRows] = {
    "00. "  "\x8f\x5a\x91\xee\x8a\x58",
    "01. "  "\x93\xa5\x90\xd8",
    "02. "  "\x95\xc0\x96\xd8\x93\xb9",
    "03. "  "\x83\x52\x83\x93\x83\x72\x83\x6a",
    "04. "  "\x8b\xb4",
    "05. "  "\x83\x6f\x83\x58\x92\xe2",
    "06. "  "\x90\x5f\x8e\xd0",
    "07. "  "\x8c\xc3\x95\xad",
    "08. "  "\x83\x4a\x83\x89\x83\x49\x83\x50",
    "09. "  "\x89\x66\x89\xe6\x8a\xd9",
    "10. "  "\x89\x77",
    "11. "  "\x96\x7b\x89\xae",
    "12. "  "\x8e\x47\x89\xdd\x89\xae",
    "13. "  "\x83\x74\x83\x40\x83\x7e\x83\x8c\x83\x58",
    "14. "  "\x83\x71\x83\x8d\x83\x43\x83\x93\x82\xcc\x89\xc6",
    "99. "  "\x8a\x77\x8d\x5a",
};

} // namespace

TownMapDebug::TownMapDebug(GameModeManager* manager) : GameModeBase(manager, GAME_MODE_TYPE_DEBUG_TOWN_MAP) {
    m_scene.reset(true);
    // Order matters: the list is added first and the open step second, and pushMode(0) and
    // pushMode(1) refer to them by those positions.
    m_modes.addMode(&TownMapDebug::enterList, &TownMapDebug::updateList, nullptr);
    m_modes.addMode(&TownMapDebug::enterOpen, &TownMapDebug::updateOpen, nullptr);
    m_modes.setHooks(nullptr, &TownMapDebug::onStackEmpty, &TownMapDebug::onModeChange);
    m_modes.pushMode(0);
}

TownMapDebug::~TownMapDebug() { destroyGameObject(m_pMenu); }

void TownMapDebug::onStackEmpty() { popMode(0); }

// Another update pass in the same frame, so a new mode starts without a frame's gap.
void TownMapDebug::onModeChange() { setRepeat(true); }

bool TownMapDebug::animate(float dt) {
    if (ambrix::isButtonInput(kButtonClose, 1))
        popMode(getLayer());
    if (m_pMenu != nullptr)
        m_pMenu->updateInput(dt);
    return true;
}

bool TownMapDebug::update(float dt) {
    m_modes.update(dt);
    m_scene.update(dt);
    if (m_pMenu != nullptr)
        m_pMenu->update(dt);
    return true;
}

bool TownMapDebug::render() {
    m_scene.render(0, 0);
    if (m_pMenu != nullptr)
        m_pMenu->draw();
    return true;
}

void TownMapDebug::enterList() {
    // m_pMenu is about to be overwritten, so a menu from an earlier entry has to go first.
    destroyGameObject(m_pMenu);
    m_pMenu = createGameObject<SimpleMenuCtrl>(kTownDebugListKind);
    if (m_pMenu == nullptr)
        return;
    m_pMenu->setItems(std::vector<std::string>(std::begin(kTownDebugLabels), std::end(kTownDebugLabels)), "", true);
    m_pMenu->setPosition(Vector3(0.0f, 0.0f, 0.0f));
    m_pMenu->setRows(kVisibleRows);
    m_pMenu->setEnabled(true);
    m_pMenu->setActive(true);
}

int32_t TownMapDebug::updateList(float) {
    if (m_pMenu == nullptr)
        return 2;
    const int32_t result = m_pMenu->getResult();
    if (result == 0) {
        const int32_t row = m_pMenu->getCursor();
        if (row >= 0 && row < kPointRows) {
            m_row = row;
            m_modes.pushMode(1);
        }
        // The menu is switched off but kept alive, so updateOpen can switch the same object on
        // again.
        m_pMenu->setEnabled(false);
        m_pMenu->setActive(false);
    } else if (result == 1) {
        destroyGameObject(m_pMenu);
        // The update, draw and destructor code still reads m_pMenu, so it must not keep pointing
        // at the destroyed menu.
        m_pMenu = nullptr;
        return 2;
    }
    return 0;
}

void TownMapDebug::enterOpen() {
    // Row 15 stands for the school, as the town map's argument 15 does.
    GAMEMODE_CREATE_DATA request;
    request.setTownMap(m_row);
    pushMode(0, request);
}

int32_t TownMapDebug::updateOpen(float) {
    if (m_pMenu != nullptr) {
        m_pMenu->setEnabled(true);
        m_pMenu->setActive(true);
    }
    return 2;
}
