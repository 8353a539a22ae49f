// The header window of the table chat's talk-topic picker: the name and character icon of the
// table chat the highlighted topic belongs to and the topic's text. It slides in by itself on its
// first update, loops an accent animation while shown, slides out on close, and lends its two
// scroll-bar panes to the topic list beside it.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/UtilMode.h"

struct TalkMatterRecord;

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

class TalkMatterWin {
public:
    static constexpr const char* kLayoutName = "17_tablechat_03";
    enum Mode : int32_t { kOpening = 0, kComingIn = 1, kShown = 2, kClosing = 3, kGoingOut = 4 };

    TalkMatterWin() = default;
    TalkMatterWin(const TalkMatterWin&) = delete;
    TalkMatterWin& operator=(const TalkMatterWin&) = delete;

    // Loads the layout, creates the animators and starts the mode machine at the opening.
    void initialize();
    void animate(float) {}
    void update(float dt);
    void draw() { m_layout.draw(); }

    void open();
    void close();
    bool isAnimating() const;
    bool isFinished() const { return m_finished; }
    // The topic whose texts are shown (null: none); refreshes the texts.
    void setTopic(const TalkMatterRecord* topic);

    vxgl::scl::CPaneBase* getScrollBasePane() const;
    vxgl::scl::CPaneBase* getScrollSliderPane() const;

    int32_t getMode() const { return m_modes.currentMode(); }
    bool isShown() const { return m_shown; }
    bool isAccentStarted() const { return m_accentStarted; }
    ambrix::AXLayout& getLayout() { return m_layout; }

private:
    void enterOpening();
    int32_t updateOpening(float);
    void enterNothing() {}
    int32_t updateComingIn(float);
    int32_t updateShown(float) { return 0; }
    void enterClosing() { close(); }
    int32_t updateClosing(float);
    int32_t updateGoingOut(float);
    void refreshTexts();

    UtilMode<TalkMatterWin> m_modes{this};
    ambrix::AXLayout m_layout;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_accent = nullptr;
    bool m_finished = false;
    bool m_shown = false;
    bool m_accentStarted = false;
    const TalkMatterRecord* m_topic = nullptr;
};

} // namespace freespace
