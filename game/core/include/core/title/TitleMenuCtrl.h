// The title screen's own presentation and menu: the title animation, the prompt that waits for
// any button, the menu (new game, load game, options, extra channel, end game) with its cursor
// animations, and the final decision. The title mode feeds it the pad input and the frame time,
// draws it and reads the decided entry; what follows a decision is the title mode's work. Its
// steps run on a mode machine: title in, prompt, menu in, select, decided.
#pragma once

#include <cstdint>
#include <vector>

#include "core/gamemode/UtilMode.h"
#include "data/text/PadConStrID.h"

namespace ambrix {
class AXLayout;
class AXLayoutSystem;
} // namespace ambrix

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class Contrast;
class TitleObserver;

class TitleMenuCtrl {
public:
    static constexpr const char* kLayoutName = "12_title";
    static constexpr int32_t kEntryCount = 5;
    enum Item : int32_t { ITEM_NEW_GAME = 0, ITEM_LOAD_GAME = 1, ITEM_CONFIG = 2, ITEM_EXTRA = 3, ITEM_END = 4 };
    enum Step : int32_t { STEP_TITLE_IN = 0, STEP_PROMPT = 1, STEP_MENU_IN = 2, STEP_SELECT = 3, STEP_DECIDED = 4 };
    static constexpr int32_t kSeEnter = 268;
    static constexpr int32_t kTextDecide = 0x40003F;
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr float kFadeSeconds = 0.3f;

    explicit TitleMenuCtrl(TitleObserver* observer);
    ~TitleMenuCtrl();
    TitleMenuCtrl(const TitleMenuCtrl&) = delete;
    TitleMenuCtrl& operator=(const TitleMenuCtrl&) = delete;

    // Builds the screen and starts the title animation; the fader is the title mode's.
    void load(Contrast* contrast);
    void setHasSaveData(bool flag) { m_hasSaveData = flag; }
    void setInputActive(bool flag) { m_inputActive = flag; }

    // From the title's animate: reads the pad while input is active.
    void updateInput(float dt);
    void update(float dt);
    void draw();
    void drawContrast();

    int32_t getDecidedItem() const;
    bool isContrastBusy() const;

    // ---- state, for the title mode and tests ----
    int32_t getStep() const { return m_modeMachine != nullptr ? m_modeMachine->currentMode() : -1; }
    const std::vector<int32_t>& getEntries() const { return m_entries; }
    int32_t getCursor() const { return m_cursor; }
    bool isDecided() const { return m_decided; }
    bool isInputActive() const { return m_inputActive; }
    ambrix::AXLayout* getLayout() const { return m_layout; }
    // The name of the title-in animation chosen by load.
    const char* getTitleInName() const { return m_titleInName; }

private:
    enum EntryState : int32_t { STATE_ON = 0, STATE_OFF = 1, STATE_ENTER = 2, kStateCount = 3 };

    void enterTitleIn();
    int32_t updateTitleIn(float dt);
    void enterPrompt();
    int32_t updatePrompt(float dt);
    void enterMenuIn();
    void closeExtrasRow();
    int32_t updateMenuIn(float dt);
    void enterSelect();
    int32_t updateSelect(float dt);
    void enterDecided() {}
    int32_t updateDecided(float dt);

    vxgl::scl::CAnimatorBase* entryAnimator(int32_t item, int32_t state) const;

    ambrix::AXLayout* m_layout = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem;
    vxgl::scl::CPaneBase* m_rootPane = nullptr;
    vxgl::scl::CPaneBase* m_versionPane = nullptr;
    vxgl::scl::CPaneBase* m_promptPane = nullptr;
    vxgl::scl::CPaneBase* m_entryPanes[2][kEntryCount] = {};
    vxgl::scl::CAnimatorBase* m_titleIn = nullptr;
    vxgl::scl::CAnimatorBase* m_titleOut = nullptr;
    vxgl::scl::CAnimatorBase* m_promptIn = nullptr;
    vxgl::scl::CAnimatorBase* m_promptLoop = nullptr;
    vxgl::scl::CAnimatorBase* m_promptEnter = nullptr;
    vxgl::scl::CAnimatorBase* m_menuIn[2] = {};
    vxgl::scl::CAnimatorBase* m_entryAnimators[kStateCount][kEntryCount] = {};
    UtilMode<TitleMenuCtrl>* m_modeMachine = nullptr;
    Contrast* m_contrast = nullptr;
    PadConStrID* m_pad = nullptr;
    int32_t m_lastPadResult = -1;
    std::vector<int32_t> m_entries;
    int32_t m_entryCount = -1;
    bool m_inputActive = false;
    bool m_loopStarted = false;
    bool m_enterStarted = false;
    int32_t m_cursor = 0;
    bool m_hasSaveData = false;
    bool m_decided = false;
    TitleObserver* m_observer;
    char m_titleInName[64] = {};
};
