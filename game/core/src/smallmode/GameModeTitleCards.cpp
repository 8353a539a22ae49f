// The chapter and time-zone title cards.
#include "core/smallmode/GameModeTitleCards.h"

#include <cstdio>
#include <string>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

constexpr size_t kAnimationNameBytes = 512;

// An out-of-range value becomes the first one, not the nearest: in a range of 1 to 5, both 0 and 9
// give 1.
int32_t clampOrFirst(int32_t value, int32_t first, int32_t last) {
    return value >= first && value <= last ? value : first;
}

} // namespace

GameModeLayoutTitle::GameModeLayoutTitle(GameModeManager* manager, int32_t type, const char* layoutName,
                                         const char* animationName)
    : GameModeBase(manager, type), m_layoutSystem(ambrix::AXLayoutSystem::getInstance()) {
    m_layout = createGameObject<ambrix::AXLayout>();
    if (m_layout == nullptr)
        return;
    m_layout->load(layoutName);
    // All panes are hidden first, and showAnimatorPanes() then reveals those of the chosen
    // animation, so panes belonging to the layout's other animations do not show.
    if (vxgl::scl::CLayout* layout = m_layout->getLayout())
        for (uint32_t i = 0; i < layout->getPaneCount(); ++i)
            layout->getPane(i)->setVisible(false);
    m_animator = m_layout->createAnimator(animationName);
    if (m_animator != nullptr) {
        vxgl::scl::showAnimatorPanes(m_animator);
        m_animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    }
}

// The animator came from the layout's createAnimator() and is not destroyed separately here.
GameModeLayoutTitle::~GameModeLayoutTitle() { destroyGameObject(m_layout); }

bool GameModeLayoutTitle::update(float dt) {
    // A suspended card returns before its layout is stepped, so the animation stands still and
    // later goes on from the same point instead of running out unseen.
    if (isSuspended())
        return false;
    // The card covers the screen: the buttons the screens beneath it poll are not the player's
    // to press here, so the help line stays out of sight while the card plays.
    if (ButtonHelp* help = ButtonHelp::getInstance())
        help->requestHide();
    if (m_layout != nullptr)
        m_layout->update(dt);
    if (m_animator == nullptr)
        return true;
    // The layout has already been stepped above, so an animation that ends in this update asks for
    // the removal in the same update.
    if (m_animator->isFinished())
        popMode(getLayer());
    return true;
}

bool GameModeLayoutTitle::render() {
    // The same test as in update(), so a card that stands still is not drawn either.
    if (isSuspended())
        return false;
    resetPostEffects();
    if (m_layout != nullptr)
        m_layout->draw();
    // Drawn here, at this mode's place in the render order.
    m_layoutSystem->render(0);
    return true;
}

namespace {

// Builds the name from a two-digit chapter and the flag: chapter 3, if in range, gives
// chapter_title_03_start for flag 0 and chapter_title_03_end for any other value. The name must
// match an animation in the layout.
std::string chapterAnimation(int32_t chapter, int32_t endFlag) {
    char name[kAnimationNameBytes];
    std::snprintf(name, sizeof(name), "chapter_title_%02d_%s",
                  clampOrFirst(chapter, GameModeChapterTitle::kFirstChapter, GameModeChapterTitle::kLastChapter),
                  endFlag != 0 ? "end" : "start");
    return name;
}

// The number is padded to three digits, so an in-range time zone 5 gives Tag_TimeZone_005.
std::string timeZoneAnimation(int32_t timeZone) {
    char name[kAnimationNameBytes];
    std::snprintf(
        name, sizeof(name), "Tag_TimeZone_%03d",
        clampOrFirst(timeZone, GameModeTimeZoneTitle::kFirstTimeZone, GameModeTimeZoneTitle::kLastTimeZone));
    return name;
}

} // namespace

// The animation name is a temporary string that lives only until the base constructor returns, so
// the base may use the pointer while constructing but must not store it.
GameModeChapterTitle::GameModeChapterTitle(GameModeManager* manager, int32_t chapter, int32_t endFlag)
    : GameModeLayoutTitle(manager, GAME_MODE_TYPE_CHAPTER_TITLE, kLayoutName,
                          chapterAnimation(chapter, endFlag).c_str()) {}

GameModeTimeZoneTitle::GameModeTimeZoneTitle(GameModeManager* manager, int32_t timeZone)
    : GameModeLayoutTitle(manager, GAME_MODE_TYPE_TIMEZONE_TITLE, kLayoutName, timeZoneAnimation(timeZone).c_str()) {}

// The card waits while a menu, school map, free space or costume mode is found on any layer.
// Without a manager there is nothing to search, and the card counts as running.
bool GameModeTimeZoneTitle::isSuspended() const {
    GameModeManager* manager = getManager();
    if (manager == nullptr)
        return false;
    for (int32_t type : {GAME_MODE_TYPE_MENU, GAME_MODE_TYPE_SCHOOL_MAP, GAME_MODE_TYPE_FREE_SPACE,
                         GAME_MODE_TYPE_COSTUME})
        if (manager->findModeAnyLayer(type, 0) != nullptr)
            return true;
    return false;
}
