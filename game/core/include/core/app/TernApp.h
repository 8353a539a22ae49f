// The game's application object. The framework drives it: initialize (game thread, during
// start-up) creates the long-lived managers and pushes the boot sequence; loadResources (loading
// thread) mounts the pack archives for the chosen language and loads what the title and the game
// need; every frame beginFrame, animate (which hands over from boot to title once) and
// renderFrame; finalize releases everything in a fixed order, tolerating what was never made.
//
// The game and loading threads meet only through atomic flags this object owns or publishes: the
// boot state (published by the boot sequence, read by the loading thread instead of the sequence
// itself, which the game thread destroys), the install utility's data-ready flag, the title-ready
// flag, the data-tables-settled flag and the framework's own quit and loading-finished flags.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/core/AXSingleton.h"
#include "ambrix/core/Framework.h"
#include "core/app/AppSteps.h"
#include "core/app/SequenceBoot.h"
#include "save/saveload/SaveDataManager.h"

class Title;

namespace ambrix {
class AXLayoutSystem;
class AXSequenceManager;
} // namespace ambrix
class FrameSpeedController;
class InstallUtil;

inline constexpr int32_t kPackArchiveSlots = 6;
// The pack archive mounted into a slot for a language (1 English, 2 Chinese, anything else the
// third set); null for a slot outside 0..5.
const char* getPackArchivePath(int32_t slot, int32_t language);

// The boot state before a boot sequence exists and after start-up failed to make one.
inline constexpr int32_t kNoBootSequence = -1;

class TernApp : public ambrix::AXFramework, public ambrix::AXSingleton<TernApp>, public IBootServices {
public:
    // Pad repeat table entries the game runs with: the menu cursor's sound ids for decide, cancel,
    // move and sound kind 3.
    static constexpr int32_t kPadRepeatParams[4] = {256, 257, 261, 258};

    TernApp();
    ~TernApp() override;

    static TernApp* getInstance() { return ambrix::AXSingleton<TernApp>::getInstance(); }

    int initialize() override;
    int loadResources() override;
    int finalize() override;
    int beginFrame(float dt) override;
    int animate(float dt) override;
    int renderFrame(ambrix::AXGraphicsDevice* device) override;
    // Before the frame's drawing: the registered UI scenes rebuild the primitives of changed nodes.
    void preRender() override;

    // Replaces the boot sequence by the title sequence, once, when the boot has finished and the
    // loading thread has loaded what the title needs; blocks until loading has ended.
    void startTitle();
    // The screen-capture entry: starts the button-help bar's frame, copies the screen for the
    // capture list, then renders the sequences.
    void render();

    InstallUtil* getInstallUtil() const { return m_pInstallUtil; }
    // The frame-speed controller (made by initialize, deleted by finalize): the frame time of every
    // frame passes through it, and the speech balloons' fast-forward switches it.
    FrameSpeedController* getFrameSpeedController() const { return m_pFrameSpeed; }
    // The application's screen-layout service (the framework's one instance, made on first use).
    static ambrix::AXLayoutSystem* getLayoutSystem();
    ambrix::AXSequenceManager* getSequenceManager() const { return m_pSequenceManager; }
    float getLastFrameDelta() const { return m_lastFrameDelta; }

    int32_t getBootState() const { return m_bootState.load(std::memory_order_acquire); }
    bool isTitleReady() const { return m_isTitleReady.load(std::memory_order_acquire); }
    bool isDataTablesSettled() const { return m_dataTablesSettled.load(std::memory_order_acquire); }
    bool hasStartedTitle() const { return m_hasStartedTitle; }

    // What the run went through, for the executable's report and the tests. Step outcomes are
    // written by the thread that ran the step; read them once the loading thread has ended.
    AppStepOutcome getStepOutcome(AppStep step) const;
    // Boot states in the order the boot sequence entered them (game thread). Kept outside the
    // game's heaps, so they can be read after shut-down.
    static constexpr int32_t kBootStateRecordCapacity = 32;
    int32_t getBootStatesPassedCount() const { return m_bootStatesPassedCount; }
    int32_t getBootStatePassed(int32_t index) const;
    // The pack archive that mounted into a slot, or null; written by the loading thread.
    const char* getMountedArchive(int32_t slot) const;
    int32_t getLanguage() const { return m_language.load(); }
    // The save-data manager's final answer to the boot's system data read (3 applied, 4 abandoned,
    // -1 no valid file); pending while none has come.
    int32_t getSystemDataStatus() const { return m_systemDataStatus; }
    // With -1, why the file gave nothing to apply (lastSystemFileProblem as the boot's read left
    // it); empty otherwise.
    const char* getSystemDataProblem() const { return m_systemDataProblem; }
    // The frame on which the title mode was first up; -1 before.
    int32_t getTitleFrame() const { return m_titleFrame; }
    // What the title showed on the last frame it was up (kept after it is gone, so it holds no
    // memory of the heaps, which are gone after the run).
    struct TitleRecord {
        static constexpr int32_t kMaxEntries = 5;
        int32_t mode = -1;     // the title's mode (Title::Mode)
        int32_t menuStep = -1; // the menu's step (TitleMenuCtrl::Step)
        bool continueOffered = false;
        int32_t entryCount = 0; // the menu's entries once built (TitleMenuCtrl::Item)
        int32_t entries[kMaxEntries] = {};
        int32_t cursorItem = -1; // the entry at the cursor once built
        int32_t decidedItem = -1; // the last entry the player decided on, -1 before any
    };
    const TitleRecord& getTitleRecord() const { return m_titleRecord; }

    // IBootServices, over the flags above, a save-data manager of its own and the input.
    bool isDataReady() override;
    bool startSystemDataRead() override;
    int32_t pollSystemDataRead() override;
    void endSystemDataRead() override;
    bool isShaderTableReady() override;
    bool isDecidePressed() override;
    bool isStartPressed() override;
    void publishBootState(int32_t state) override;

private:
    // Runs an installed step and records its outcome.
    AppStepOutcome step(AppStep which);
    bool quitCheck() const { return isQuitRequested(); }
    void mountArchives();
    void recordTitle(const Title& title);
    // Loading step 24: waits while the boot sequence is still before its logos. False on quit.
    bool isBootPastSystemData() const;
    bool waitForBootPastSystemData();

    float m_lastFrameDelta = 0.0f;
    ambrix::AXSequenceManager* m_pSequenceManager = nullptr;
    // False when the task runner took the sequence manager and deletes it at its own shut-down.
    bool m_ownsSequenceManager = true;
    InstallUtil* m_pInstallUtil = nullptr;
    // Lives while the boot sequence reads the system data file.
    SaveDataManager* m_pBootSaveManager = nullptr;
    FrameSpeedController* m_pFrameSpeed = nullptr;
    bool m_hasStartedTitle = false;
    bool m_reportedShaderTableFailure = false;
    int32_t m_titleFrame = -1;
    TitleRecord m_titleRecord;
    int32_t m_systemDataStatus = kSavePollPending;
    char m_systemDataProblem[256] = {};

    std::atomic<int32_t> m_bootState{kNoBootSequence};
    std::atomic<bool> m_isTitleReady{false};
    std::atomic<bool> m_dataTablesSettled{false};
    std::atomic<int32_t> m_language{0};
    std::atomic<int32_t> m_stepOutcomes[APP_STEP_COUNT] = {};
    int32_t m_bootStatesPassed[kBootStateRecordCapacity] = {};
    int32_t m_bootStatesPassedCount = 0;
    std::atomic<bool> m_archiveMounted[kPackArchiveSlots] = {};
};
