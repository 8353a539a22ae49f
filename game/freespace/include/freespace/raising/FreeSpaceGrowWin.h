// The raising app's one screen: the monster's picture and name, five parameter gauges, the
// monster's talk, a question with three answers and, at the end of a raising, four ending pages.
// Twelve modes run it: the first visit's opening messages and start choice; a later visit's
// message, question (moving the cursor previews the answer on the gauges, SQUARE asks another one,
// deciding applies it); the complete screen and the ending. A missing question, message or ending
// shows nothing, and a visit without a question offers only to close.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ambrix/layout/AXLayout.h"
#include "core/gamemode/UtilMode.h"
#include "freespace/raising/FreeSpaceGrowData.h"

class EffectManager;

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace freespace {

class FSPadConStrID;
class FreeSpaceGrowHost;
class FreeSpaceGrowWinMonsterMove;
class LayoutGrowMovePane;

// Which of a gauge pane's three variants shows, for pane l of a parameter at current, moving to
// target: 1 kept, 2 lost, 3 gained, 0 none.
int32_t growGaugeVariant(int32_t current, int32_t target, int32_t l);

class FreeSpaceGrowWin {
public:
    enum Mode : int32_t {
        kIntro = 0,
        kOpening = 1,
        kStartChoice = 2,
        kIntroClose = 3,
        kFirstQuestion = 4,
        kEntry = 5,
        kRelay = 6,
        kMain = 7,
        kClose = 8,
        kComplete = 9,
        kEnding = 10,
        kEndingClose = 11,
    };
    static constexpr const char* kLayoutName = "17_nurture";
    static constexpr const char* kTextureList = "freespace_ikusei_monster";
    static constexpr int32_t kEvolutionEffect = 1295;
    static constexpr int32_t kMenuCount = 4;
    static constexpr std::array<int32_t, kMenuCount> kMenuItems = {2, 3, 1, 1};

    explicit FreeSpaceGrowWin(FreeSpaceGrowHost* manager);
    ~FreeSpaceGrowWin();
    FreeSpaceGrowWin(const FreeSpaceGrowWin&) = delete;
    FreeSpaceGrowWin& operator=(const FreeSpaceGrowWin&) = delete;

    void start();
    void animate(float dt);
    void update(float dt);
    void draw();
    bool isClosed() const { return m_closed; }

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getMenu() const { return m_menu; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getGameState() const { return m_gameState; }
    int32_t getMonsterTag() const { return m_monsterTag; }
    bool isInputEnabled() const { return m_inputEnabled; }
    bool isQuestionReady() const { return m_questionReady; }
    bool isAnswered() const { return m_answered; }
    bool hasQuestion() const { return m_hasQuestion; }
    const GrowQuestionData& getQuestion() const { return m_question; }
    const std::array<int32_t, kGrowParamCount>& getPreview() const { return m_preview; }
    int32_t getEndingPage() const { return m_endingPage; }
    int32_t getOpeningCounter() const { return m_openingCounter; }
    int32_t getPadResult() const { return m_padResult; }
    int32_t getEffectHandle() const { return m_effectHandle; }
    bool isEffectStarted() const { return m_effectStarted; }
    FreeSpaceGrowWinMonsterMove* getMovement() const { return m_movement.get(); }
    ambrix::AXLayout* getLayout() const { return m_layout.get(); }

private:
    using Panes = std::vector<vxgl::scl::CPaneBase*>;

    void findPanes();
    void setRootVisible(bool visible);
    void setMonsterImages(int32_t image);
    void setAnswerImages();
    void setMenu(int32_t menu);
    void refreshCursor();
    void setCursor(int32_t cursor);
    void hideHighlights();
    void previewAnswer();
    void refreshStatus();
    void askQuestion();
    void showOpeningMessage(int32_t n);
    void showQuestion();
    void showReaction(int32_t answer);
    void showNormalMessage();
    void showEvolutionMessage();
    void showEndingPage(int32_t page);
    void startEvolutionEffect();
    bool isEffectRunning();
    void setText(vxgl::scl::CPaneBase* pane, int32_t textId);
    void setTextureFromList(vxgl::scl::CPaneBase* pane, int32_t entry);

    void enterIntro();
    int32_t updateIntro(float);
    void enterOpening();
    int32_t updateOpening(float);
    void enterStartChoice();
    int32_t updateStartChoice(float);
    void enterIntroClose();
    int32_t updateIntroClose(float);
    void enterFirstQuestion();
    int32_t updateFirstQuestion(float);
    void enterEntry();
    int32_t updateEntry(float);
    void enterRelay() {}
    int32_t updateRelay(float);
    void enterMain();
    int32_t updateMain(float);
    void enterClose();
    int32_t updateClose(float);
    void enterComplete();
    int32_t updateComplete(float);
    void enterEnding();
    int32_t updateEnding(float);
    void enterEndingClose();
    int32_t updateEndingClose(float);

    FreeSpaceGrowHost* m_manager;
    UtilMode<FreeSpaceGrowWin> m_modes{this};
    std::unique_ptr<ambrix::AXLayout> m_layout;
    std::unique_ptr<FSPadConStrID> m_pad;
    std::unique_ptr<LayoutGrowMovePane> m_monsterPane;
    std::unique_ptr<FreeSpaceGrowWinMonsterMove> m_movement;
    EffectManager* m_effects = nullptr;
    int32_t m_effectHandle = -1;
    bool m_effectStarted = false;
    int32_t m_padResult = -1;

    Panes m_roots, m_menuRoots, m_answerRoots;
    // Per menu (0..2) and variant (0 on, 1 off).
    std::array<std::array<Panes, 2>, 3> m_itemTexts, m_itemAccessories;
    std::array<Panes, 3> m_highlights;
    vxgl::scl::CPaneBase* m_monsterImage = nullptr;
    vxgl::scl::CPaneBase* m_monsterImage2 = nullptr;
    vxgl::scl::CPaneBase* m_monsterName = nullptr;
    vxgl::scl::CPaneBase* m_questionText = nullptr;
    vxgl::scl::CPaneBase* m_messageText = nullptr;
    vxgl::scl::CPaneBase* m_talkText = nullptr;
    std::array<std::array<vxgl::scl::CPaneBase*, 2>, 4> m_starPanes{};
    // Per parameter and variant (kept, lost, gained), one pane per point of the maximum.
    std::array<std::array<Panes, 3>, kGrowParamCount> m_gauges;

    vxgl::scl::CAnimatorBase* m_captionIn = nullptr;
    vxgl::scl::CAnimatorBase* m_captionOut = nullptr;
    std::array<vxgl::scl::CAnimatorBase*, 3> m_screenIn{};
    std::array<vxgl::scl::CAnimatorBase*, 3> m_screenOut{};
    vxgl::scl::CAnimatorBase* m_highlight = nullptr;

    int32_t m_gameState = -1;
    int32_t m_menu = -1;
    int32_t m_monsterTag = -1;
    int32_t m_imageNo = -1;
    int32_t m_cursor = 0;
    GrowQuestionData m_question;
    bool m_hasQuestion = false;
    bool m_questionReady = false;
    std::vector<int32_t> m_applied;
    std::array<int32_t, kGrowParamCount> m_preview{};
    bool m_answered = false;
    int32_t m_openingCounter = 0;
    int32_t m_endingPage = -1;
    bool m_inputEnabled = false;
    bool m_closed = false;
};

} // namespace freespace
