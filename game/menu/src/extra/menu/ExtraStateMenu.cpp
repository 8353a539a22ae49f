// The extras' top menu and gallery hub.
#include "menu/extra/menu/ExtraStateMenu.h"

#include <vector>

#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/core/ExtraStateCreators.h"
#include "menu/extra/menu/ExtraMenuPages.h"

// Drives the top menu and the category menu beneath it, both of which poll their page for 0, a
// decision, or 1, a cancel. The top menu pushes the category menu or the movie gallery, and the
// category menu pushes a wallpaper gallery. The stack updates only its top state, so a menu stands
// still while a child is open. On cancel the category menu is popped at its next update, while the
// top menu waits for its exit animation and then ends the extras.
ExtraStateMenu::ExtraStateMenu(ExtraCore* core) : ExtraStateBase(core) {
    if (ExtraMenuTop* top = core != nullptr ? core->getTopPage() : nullptr) {
        top->setEntries(std::vector<int32_t>(std::begin(kEntryTexts), std::end(kEntryTexts)));
        top->enter();
    }
}

bool ExtraStateMenu::update(float) {
    ExtraMenuTop* top = m_core != nullptr ? m_core->getTopPage() : nullptr;
    if (top == nullptr)
        return true;
    if (!m_active) {
        // Leaving: once the page has played its exit, the mode fades out and ends.
        if (top->isExitFinished())
            setExtrasRunning(false);
        return true;
    }
    // Set when a child is pushed. This state isn't updated while the child is on top, so the
    // branch runs once the child is gone and lets the player choose again.
    if (m_returned) {
        m_returned = false;
        top->setDecideEnabled(true);
    }
    switch (top->getResult()) {
    case 0: {
        const int32_t index = top->getCursor();
        UIText* chosen = top->getEntryText(index);
        if (index == kEntryGalleries) {
            // The new state's constructor fills and enters the category page; the title is then
            // copied from the row chosen here.
            m_core->getStateStack().push(createGameObject<ExtraStateCorvane>(m_core));
            if (ExtraMenuArt* categories = m_core->getArtPage())
                categories->setTitleText(chosen);
            m_returned = true;
        } else if (index == kEntryMovies) {
            m_core->getStateStack().push(createExtraState(EXTRA_STATE_MOVIE, *m_core, 0));
            if (ExtraMenuArtSelect* list = m_core->getListPage())
                list->setTitleText(chosen);
            m_returned = true;
        }
        break;
    }
    case 1:
        // The page is still drawn while it plays its exit, so the state stays and polls
        // isExitFinished from the next update on.
        m_active = false;
        top->exit();
        break;
    default:
        break;
    }
    return true;
}

// Fills the category page before entering it, so the rows are there when the entrance plays. Their
// order matters, because the row number is used as the category.
ExtraStateCorvane::ExtraStateCorvane(ExtraCore* core) : ExtraStateBase(core) {
    if (ExtraMenuArt* categories = core != nullptr ? core->getArtPage() : nullptr) {
        categories->setEntries(std::vector<int32_t>(std::begin(kCategoryTexts), std::end(kCategoryTexts)));
        categories->enter();
        categories->setDecideEnabled(true);
    }
}

bool ExtraStateCorvane::update(float) {
    if (!m_active) {
        // Destroys this state: nothing of it may be touched after the pop.
        m_core->getStateStack().pop();
        return true;
    }
    ExtraMenuArt* categories = m_core->getArtPage();
    if (categories == nullptr)
        return true;
    IpuManager* pictures = m_core->getIpuManager();
    switch (categories->getResult()) {
    case 1:
        if (pictures != nullptr)
            pictures->show(-1, false);
        clearPicture();
        categories->exit();
        m_active = false;
        break;
    case 0: {
        if (pictures != nullptr)
            pictures->show(-1, false);
        // The cursor row serves twice: as the category given to the gallery, and as the row whose
        // text becomes the list's title.
        const int32_t category = categories->getCursor();
        ExtraStateBase* gallery = createExtraState(EXTRA_STATE_WALL, *m_core, category);
        // The push comes before onPushed, which looks for this menu beneath the gallery to show
        // the list page.
        m_core->getStateStack().push(gallery);
        if (ExtraMenuArtSelect* list = m_core->getListPage())
            list->setTitleText(categories->getEntryText(category));
        // gallery is null if no creator is registered. push ignores that, but the call here needs
        // its own check.
        if (gallery != nullptr)
            gallery->onPushed();
        break;
    }
    default:
        break;
    }
    return true;
}
