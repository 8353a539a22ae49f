// A main-menu window over one screen layout with the common way of opening and closing: an
// opening animation ("_in") played once from its start on open (at its end frame at once with
// skip intro), a closing animation ("_out") played once on close, an optional loop animation
// started once the window is open and the opening animation has ended, and a root pane shown on
// open. The window is busy while the animation of its current direction plays and finished once
// the finished request is set and the closing animation no longer plays. A window that owns its
// layout updates and queues it each frame; one that shows panes of another window's layout
// borrows it and leaves that to its owner. Missing panes and animations are skipped.
#pragma once

#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class MainMenuLayoutWindow : public MainMenuWinBase {
public:
    // Names of the window's root pane and animations; null or absent: none.
    struct Names {
        const char* root = nullptr;
        const char* in = nullptr;
        const char* out = nullptr;
        const char* loop = nullptr;
    };

    // Loads the layout of that name and owns it.
    MainMenuLayoutWindow(const char* layoutName, const Names& names);
    // Shows panes of a layout another window owns.
    MainMenuLayoutWindow(ambrix::AXLayout* borrowed, const Names& names);
    ~MainMenuLayoutWindow() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;

    bool isBusy() const;
    bool isLoopStarted() const { return m_loopStarted; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    bool ownsLayout() const { return m_ownsLayout; }
    vxgl::scl::CPaneBase* getRoot() const { return m_root; }
    vxgl::scl::CAnimatorBase* getInAnimator() const { return m_in; }
    vxgl::scl::CAnimatorBase* getOutAnimator() const { return m_out; }
    vxgl::scl::CAnimatorBase* getLoopAnimator() const { return m_loop; }

protected:
    // Extra animations a window stops when it opens or closes.
    virtual void onOpen() {}
    virtual void onClose() {}

private:
    void bind(const Names& names);

    ambrix::AXLayout* m_layout = nullptr;
    bool m_ownsLayout = false;
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_loop = nullptr;
    bool m_loopStarted = false;
};
