// The chapter title (type 34) and the time-zone title (type 35): each shows one full-screen
// layout animation once and then asks for its own removal. Both hide every pane of their layout,
// show the panes the computed animation drives and play it once from its first frame. A layout
// without that animation leaves the mode up until something else removes it. While a card plays
// the button-help line is kept hidden.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

namespace ambrix {
class AXLayout;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
}

// The part both title cards share: the layout, its animation and the passes.
class GameModeLayoutTitle : public GameModeBase {
public:
    ~GameModeLayoutTitle() override;
    bool animate(float dt) override { return true; }
    bool update(float dt) override;
    bool render() override;

    ambrix::AXLayout* getLayout() const { return m_layout; }
    vxgl::scl::CAnimatorBase* getAnimator() const { return m_animator; }

protected:
    GameModeLayoutTitle(GameModeManager* manager, int32_t type, const char* layoutName, const char* animationName);
    // True while the card must neither advance nor draw.
    virtual bool isSuspended() const { return false; }

private:
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_animator = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem;
};

class GameModeChapterTitle final : public GameModeLayoutTitle {
public:
    static constexpr const char* kLayoutName = "52_chapter_title";
    static constexpr int32_t kFirstChapter = 1;
    static constexpr int32_t kLastChapter = 17;

    // Chapters outside 1..17 show chapter 1; a non-zero end flag plays the chapter's end card.
    GameModeChapterTitle(GameModeManager* manager, int32_t chapter, int32_t endFlag);
};

class GameModeTimeZoneTitle final : public GameModeLayoutTitle {
public:
    static constexpr const char* kLayoutName = "52_timezone";
    static constexpr int32_t kFirstTimeZone = 1;
    static constexpr int32_t kLastTimeZone = 13;

    // Time zones outside 1..13 show time zone 1.
    GameModeTimeZoneTitle(GameModeManager* manager, int32_t timeZone);

protected:
    // Frozen and invisible while a menu, the school map, the free-time screen or the costume
    // screen is open on layer 0.
    bool isSuspended() const override;
};
