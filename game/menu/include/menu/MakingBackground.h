// The animated background the making screens share (the field's crafting station, the craft mode
// and the fragment reinforcement list): the layouts "15_making_bg" and "15_making_top" and ten
// "15_making_box" placed on the background's panes "Null_15_making_box_%02d", each box running
// colour loops. Owners ask for transitions and wait on isBusy; some transitions chain a follow-up
// step that update starts once every transition animation has ended. Layouts, panes and
// animations that are not there are skipped (a missing animation counts as ended).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace ambrix {
class AXLayout;
}
class IpuManager;
namespace vxgl::scl {
class CAnimatorBase;
}

class MakingBackground {
public:
    static constexpr int32_t kBoxCount = 10;
    // The chained follow-up steps.
    enum Step : int32_t {
        kNoStep = -1,
        kStepColourLoops = 0, // after playAllIn
        kStepCraftIn = 1,     // after enterCrt
        kStepMemoryIn = 2,    // after enterMmr
        kStepCraftLeft = 3,   // after leaveCrt: the top menu comes back
        kStepMemoryLeft = 4,  // after leaveMmr: the top menu comes back
    };

    MakingBackground() = default;
    ~MakingBackground();
    MakingBackground(const MakingBackground&) = delete;
    MakingBackground& operator=(const MakingBackground&) = delete;

    // Loads the twelve layouts and finds the animations; loading again starts over.
    void load();
    // The full-screen pictures the owner shows behind the background (not owned; may be null).
    void setPictures(IpuManager* pictures) { m_pictures = pictures; }
    IpuManager* getPictures() const { return m_pictures; }

    // Runs the chained step once no transition plays, then updates the layouts.
    void update(float dt);
    // Background, boxes, top menu.
    void draw();
    // The pictures' draw pass, when pictures are set.
    void drawPictures();
    // A step is pending or a transition (not a colour loop) plays.
    bool isBusy() const;

    // Every request first stops all animations.
    void playAllIn();  // background, top menu and boxes come in; the colour loops follow
    void playAllOut(); // they go out; a pending step stays pending
    void enterCrt();   // background and top menu go out; the craft background follows
    void enterMmr();   // the same for the reinforcement background
    void leaveCrt();   // the craft background goes out backwards; the top menu follows
    void leaveMmr();
    void playCrtMkgIn();
    void reverseCrtMkgIn();
    void playMmrMkgIn();
    void reverseMmrMkgIn();

    int32_t getPending() const { return m_pending; }
    ambrix::AXLayout* getTopLayout() const { return m_top; }
    ambrix::AXLayout* getBackgroundLayout() const { return m_background; }
    ambrix::AXLayout* getBoxLayout(int32_t i) const {
        return i >= 0 && i < kBoxCount ? m_boxes[size_t(i)] : nullptr;
    }

private:
    enum Transition : int32_t {
        kAllIn,
        kAllOut,
        kTopIn,
        kTopOut,
        kMakingOut,
        kCraftIn,
        kMemoryIn,
        kCraftMakingIn,
        kMemoryMakingIn,
        kNamedTransitionCount,
    };
    static constexpr int32_t kColourCount = 3;

    void release();
    void stopAll();
    bool anyTransitionPlaying() const;
    void runPendingStep();

    IpuManager* m_pictures = nullptr;
    ambrix::AXLayout* m_background = nullptr;
    std::array<ambrix::AXLayout*, kBoxCount> m_boxes{};
    ambrix::AXLayout* m_top = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, kNamedTransitionCount> m_transitions{};
    // Per box: "Tag_bg_all_IN" in [0, 10), "Tag_bg_all_OUT" in [10, 20).
    std::array<vxgl::scl::CAnimatorBase*, 2 * kBoxCount> m_boxTransitions{};
    // Colour c of box b at c * 10 + b.
    std::array<vxgl::scl::CAnimatorBase*, kColourCount * kBoxCount> m_colourLoops{};
    int32_t m_pending = kNoStep;
};
