// The short loading indicator: a small looping layout animation that the framework's
// loading-screen thread draws while the game thread is busy (start-up loading, battle entry and
// exit, saves), optionally over a full-screen picture.
//
// The application makes one and hands it to the framework. Everything but setMode runs on the
// loading-screen thread under the framework's loading-screen, frame, render and GPU locks; the
// game thread sets the mode before showing the icon. Hiding puts the mode back to 0, so a user
// that wants the plain icon sets mode 1 every time before showing it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "ambrix/core/NowLoading.h"

namespace ambrix {
class AXLayout;
class AXLayoutManager;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
}

// The full-screen picture drawn behind the icon in mode 0; the application supplies it.
class NowLoadingPicture {
public:
    virtual ~NowLoadingPicture() = default;
    virtual void update(float dt) = 0;
    // Shows the loading picture (picture 0), reloading it.
    virtual void show() = 0;
    virtual void render() = 0;
};

class NowLoadingIcon : public ambrix::AXNowLoading {
public:
    static constexpr const char* kLayoutName = "99_cmn_short_loading";
    static constexpr const char* kAnimatorName = "Tag_short_loading";
    // The layout system's draw list the loading-screen thread renders.
    static constexpr int32_t kLoadingDrawList = 4;
    static constexpr int32_t kModeWithPicture = 0;
    static constexpr int32_t kModeIconOnly = 1;
    static constexpr uint32_t kBlendWord = 0x554400;

    // Takes the layout system in use and makes its own layout manager on the loading list; the
    // picture may be null.
    explicit NowLoadingIcon(std::unique_ptr<NowLoadingPicture> picture);
    ~NowLoadingIcon() override;

    // Advances the picture; loads the layout and starts its loop when that has not happened yet
    // (a layout that is not there yet is tried again at the next update); advances the layout and
    // keeps the button-help bar hidden at once.
    int update(float dt) override;
    // The picture first in mode 0, then the graphics states made ready for the icon (the defaults,
    // blending on, no depth test or write, no alpha test, the alpha blend word for every target),
    // then the icon from the loading draw list.
    int render(ambrix::AXGraphicsDevice* device) override;
    // Drawing starts: the picture is shown afresh.
    void onStart() override;
    // Drawing stops: back to mode 0.
    void onStop() override;

    // The mode of the application's icon (there is one), so game code sets it without holding
    // the icon; read and written from both threads.
    static void setMode(int32_t mode) { s_mode.store(mode); }
    static int32_t getMode() { return s_mode.load(); }

    ambrix::AXLayout* getLayout() const { return m_layout; }
    vxgl::scl::CAnimatorBase* getAnimator() const { return m_animator; }
    NowLoadingPicture* getPicture() const { return m_picture.get(); }

private:
    static void prepareStates();

    static inline std::atomic<int32_t> s_mode{kModeWithPicture};

    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    ambrix::AXLayoutManager* m_layoutManager = nullptr;
    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_animator = nullptr;
    std::unique_ptr<NowLoadingPicture> m_picture;
};
