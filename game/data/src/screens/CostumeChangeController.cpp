// The costume change controller: preparing the field, forwarding to the menu, applying.
#include "data/screens/CostumeChangeController.h"

namespace {
CostumeChangeServices g_none;
// Not owned: whoever installs the services keeps them alive while they are set. With null, g_none
// answers, so callers need no null check.
CostumeChangeServices* g_services = nullptr;
} // namespace

void setCostumeChangeServices(CostumeChangeServices* services) { g_services = services; }
CostumeChangeServices& getCostumeChangeServices() { return g_services != nullptr ? *g_services : g_none; }

// The menu goes back through the services installed at this moment, so those that created it
// should still be set.
CostumeMenuHolder::~CostumeMenuHolder() {
    if (m_menu != nullptr)
        getCostumeChangeServices().destroyMenu(m_menu);
}

void CostumeMenuHolder::open() {
    m_menu = getCostumeChangeServices().createMenu(m_mode);
    if (m_menu != nullptr)
        m_menu->start();
}

// Only the holder is made here; the menu itself is created by start through open.
CostumeChangeController::CostumeChangeController(void* costumeMode) : m_holder(new CostumeMenuHolder(costumeMode)) {}

CostumeChangeController::~CostumeChangeController() { delete m_holder; }

// The player state is saved before the field is cleared; applyCostumes ends with the matching
// restorePlayer.
void CostumeChangeController::start() {
    CostumeChangeServices& services = getCostumeChangeServices();
    services.saveCostumePlayerState();
    services.clearFieldCharas();
    if (m_holder != nullptr)
        m_holder->open();
}

void CostumeChangeController::animate(float dt) {
    if (m_holder != nullptr && m_holder->getMenu() != nullptr)
        m_holder->getMenu()->animate(dt);
}

// True is answered once, on the call that applies the costumes. Later calls find no holder and
// answer false, while m_finished stays set.
bool CostumeChangeController::update(float dt) {
    // After the costumes were applied the holder is gone and nothing runs again.
    if (m_holder == nullptr)
        return false;
    if (m_holder->getMenu() != nullptr)
        m_holder->getMenu()->update(dt);
    if (!m_holder->isMenuFinished())
        return false;
    applyCostumes();
    getCostumeChangeServices().updateFieldWorld(dt);
    m_finished = true;
    return true;
}

void CostumeChangeController::drawBefore() {
    if (m_holder != nullptr && m_holder->getMenu() != nullptr)
        m_holder->getMenu()->drawBefore();
}

void CostumeChangeController::drawAfter() {
    if (m_holder != nullptr && m_holder->getMenu() != nullptr)
        m_holder->getMenu()->drawAfter();
}

// A changed slot is listed without asking existsChara; an unchanged one is listed only if its
// character exists. With slot 0 changed, slot 1 unchanged but present and the others empty, two
// entries result.
void CostumeChangeController::applyCostumes() {
    CostumeChangeServices& services = getCostumeChangeServices();
    services.showLoading();
    m_applied.clear();
    for (int32_t slot = 0; slot < CostumeChangeServices::kSlotCount; ++slot) {
        const int32_t chara = services.getSlotChara(slot);
        if (services.isCostumeChanged(slot))
            m_applied.push_back(CostumeChangeEntry{chara, true, false});
        else if (services.existsChara(chara))
            m_applied.push_back(CostumeChangeEntry{chara, false, false});
    }
    // The slots are read before this point and the field is rebuilt after it, so the menu is
    // destroyed in between.
    delete m_holder;
    m_holder = nullptr;
    if (!m_applied.empty())
        services.rebuildFieldCharas(m_applied);
    services.restorePlayer();
}
