// The background the crafting screens share: the layouts "15_making_bg", "15_making_top" (the tab
// screen the field's crafting state animates) and ten "15_making_box" placed on the top layout's
// panes "Null_15_making_box_%02d", with a small state machine: -1 idle, 0 opening, 1 crafting
// open, 2 reinforcement open, 3 closing, 4 closed. It is busy while any of its animations plays;
// an opening or closing step ends once it is no longer busy. Layouts or animations that are not
// there count as absent (finished).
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
    enum State : int32_t { kIdle = -1, kOpening = 0, kCraftOpen = 1, kReinforceOpen = 2, kClosing = 3, kClosed = 4 };
    static constexpr int32_t kBoxCount = 10;

    MakingBackground() = default;
    ~MakingBackground();
    MakingBackground(const MakingBackground&) = delete;
    MakingBackground& operator=(const MakingBackground&) = delete;

    // Loads the layouts and keeps the full-screen pictures of the screen it opens over (may be
    // null).
    void load(IpuManager* pictures = nullptr);
    // The in animations of the background and the top menu; opening.
    void open();
    // Their out animations; closing.
    void close();
    // A crafting or reinforcement screen took over: the top menu and the background go out.
    void onCraftOpened();
    void onReinforceOpened();
    // Craft screen steps: the screen was left ("Tag_bg_crt_IN" backwards), its count opened
    // ("Tag_bg_crt_mkg_IN") or closed (the same backwards).
    void onCraftLeft();
    void onCraftCountOpened();
    void onCraftCountClosed();
    bool isBusy() const;
    void update(float dt);
    void draw();

    int32_t getState() const { return m_state; }
    IpuManager* getPictures() const { return m_pictures; }
    ambrix::AXLayout* getTopLayout() const { return m_top; }
    ambrix::AXLayout* getBackgroundLayout() const { return m_background; }
    ambrix::AXLayout* getBoxLayout(int32_t i) const { return i >= 0 && i < kBoxCount ? m_boxes[size_t(i)] : nullptr; }

private:
    void release();
    void playOut(State state);

    ambrix::AXLayout* m_background = nullptr;
    ambrix::AXLayout* m_top = nullptr;
    std::array<ambrix::AXLayout*, kBoxCount> m_boxes{};
    vxgl::scl::CAnimatorBase* m_backgroundIn = nullptr;
    vxgl::scl::CAnimatorBase* m_backgroundOut = nullptr;
    vxgl::scl::CAnimatorBase* m_topIn = nullptr;
    vxgl::scl::CAnimatorBase* m_topOut = nullptr;
    vxgl::scl::CAnimatorBase* m_craftIn = nullptr;
    vxgl::scl::CAnimatorBase* m_craftCountIn = nullptr;
    IpuManager* m_pictures = nullptr;
    int32_t m_state = kIdle;
};
