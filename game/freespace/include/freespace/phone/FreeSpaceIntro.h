// The phone's opening and closing: the lowest sub-mode of the phone. While its opening animation
// plays, a worker thread builds the home screen; when the first step ends the thread is joined and
// the home screen is pushed above. It plays the closing steps when the home screen closes and
// finishes after the last, which empties the phone's stack.
#pragma once

#include <cstdint>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/LocalGameMode.h"

class GameModeManager;

namespace vxgl {
class CDX11SimpleThread;
}
namespace vxgl::scl {
class CAnimatorBase;
}

namespace freespace {

class FreeSpaceTop;

class FreeSpaceIntro : public LocalGameModeBase {
public:
    enum Phase : int32_t { kPhaseNone = -1, kPhaseIn0 = 0, kPhaseIn1 = 1, kPhaseOut0 = 2, kPhaseOut1 = 3 };
    static constexpr const char* kLayoutName = "17_freespe_intro";
    static constexpr const char* kStepNames[4] = {"Tag_freespe_intro_in_00", "Tag_freespe_intro_in_01",
                                                  "Tag_freespe_intro_out_00", "Tag_freespe_intro_out_01"};
    static constexpr uint32_t kThreadStackSize = 0x20000;
    static constexpr int32_t kThreadPriority = 2;
    static constexpr const char* kThreadName = "loadFreeSpaceTop";
    static constexpr int32_t kOpenSound = 331;
    static constexpr float kOpenSoundDelay = 1.2f;

    FreeSpaceIntro(LocalGameModeBase* parent, int32_t variant, GameModeManager* manager);
    // Waits for a loader thread still running and deletes a home screen never handed over.
    ~FreeSpaceIntro() override;

    // Loads the layout, plays the first step, starts the loader thread (or, when it cannot be
    // started, builds the home screen here) and plays the opening sound.
    void init() override;
    bool animate(float) override { return true; }
    bool update(float dt) override;
    bool draw() override;
    LocalGameModeBase* getRequestedMode() override { return m_requested; }
    // The home screen was destroyed: it is never pushed again.
    void onResume() override { m_requested = nullptr; }

    void playStep(int32_t n);
    int32_t getPhase() const { return m_phase; }
    bool isReady() const { return m_ready; }
    int32_t getVariant() const { return m_variant; }
    GameModeManager* getGameModeManager() const { return m_manager; }
    ambrix::AXLayout& getLayout() { return m_layout; }
    // Whether the home screen was built on the game thread because no thread could be started.
    bool builtWithoutThread() const { return m_builtWithoutThread; }

    // The loader thread's entry: builds and initialises the home screen.
    static uint32_t loadTopThread(vxgl::CDX11SimpleThread* thread, void* intro);
    // Where the loader thread comes from: the engine system (null, the default) or a stand-in,
    // such as a test's that fails to start one.
    using ThreadSource = vxgl::CDX11SimpleThread* (*)(FreeSpaceIntro* intro);
    static void setThreadSource(ThreadSource source);

private:
    // A new home screen, initialised; null when it could not be allocated.
    FreeSpaceTop* buildTop();
    void joinLoader();
    void endStep();

    ambrix::AXLayout m_layout;
    vxgl::scl::CAnimatorBase* m_step = nullptr;
    LocalGameModeBase* m_requested = nullptr;
    // Written by the loader thread, read by the game thread only after the join.
    FreeSpaceTop* m_loaded = nullptr;
    int32_t m_phase = kPhaseNone;
    vxgl::CDX11SimpleThread* m_thread = nullptr;
    int32_t m_variant;
    GameModeManager* m_manager;
    bool m_ready = false;
    bool m_builtWithoutThread = false;
};

} // namespace freespace
