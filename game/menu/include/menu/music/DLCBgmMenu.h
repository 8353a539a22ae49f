// The music selection screen (game mode type 24): the player puts downloaded tracks on the game's
// music targets, up to ten a target. Three list pages (targets, music sources, the tracks of a
// source) over the screen's main UI scene, the information panel beside them, the screen caption,
// and two yes/no questions in a speech balloon (using a whole source; leaving with changes). While
// it runs the chosen target's music plays as a preview; leaving gives back the music that played
// when the screen opened. The rules live in DLCBgmSelection; this mode drives its pages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"
#include "menu/music/DLCBgm.h"
#include "menu/music/DLCBgmSelection.h"
#include "ui/scene/UIDataBase.h"

class Balloon;
class CaptionWheel;
class DLCBgmInfoPanel;
class GAMEMODE_CREATE_DATA;
class SimpleMenuCtrl;
class UIMenu;

// What the music selection screens of a run did, noted as each screen goes: how many went, the
// opener type of the last, and how many tracks each of the first two targets held then. Plain
// storage, read by the run's report.
struct DLCBgmRunRecord {
    int32_t ended = 0;
    int32_t openerType = -1;
    int32_t targetTracks[2] = {0, 0};
};
const DLCBgmRunRecord& dlcBgmRunRecord();
// "music selection: ended once (opened by mode 20); target 0 holds 1 track(s), target 1 holds 0".
std::string describeDLCBgmRun(const DLCBgmRunRecord& record);

class DLCBgmMenu final : public GameModeBase {
public:
    static constexpr const char* kBackgroundScene = "Saves/ui/q26_common/uil_q26_bg01.xml";
    static constexpr const char* kMainScene = "Saves/ui/q26_system/uil_q26_system_bgmselect.xml";

    enum Mode : int32_t {
        kModeTargets = 0,
        kModeSources = 1,
        kModeTracks = 2,
        kModeWholeSource = 3,
        kModeAskWholeSource = 4,
        kModeAskLeave = 5,
    };
    enum Page : int32_t { kPageTargets = 0, kPageSources = 1, kPageTracks = 2, kPageCount = 3 };

    static constexpr int32_t kSeButton = 256;
    // Text numbers of "STR_EXTRA_DEFINE_NNN" and "STR_MENU_DEFINE_NNN".
    static constexpr int32_t kTextLocked = 0;
    static constexpr int32_t kTextMoveCaption = 18;
    static constexpr int32_t kTextPreviewCaption = 19;
    static constexpr int32_t kTextClearCaption = 21;
    static constexpr int32_t kTextWholeCaption = 22;
    static constexpr int32_t kTextAskWholeSource = 23;
    static constexpr int32_t kTextAskLeave = 24;
    static constexpr int32_t kTextYes = 70;
    static constexpr int32_t kTextNo = 71;

    // openerType is the mode type of the screen that opened it (the save menu passes its own);
    // catalogue null takes the application's catalogue, or reads one of its own without it.
    DLCBgmMenu(GameModeManager* manager, int32_t openerType, const DLCBgm* catalogue = nullptr);
    ~DLCBgmMenu() override;

    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    // The factory's creator for type 24 (the request's opener type).
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

    int32_t getMode() const { return m_modes.currentMode(); }
    // Whether the screen still takes input (named apart from the mode's own activity, which the
    // manager reads to decide whether to update it).
    bool isScreenActive() const { return m_active; }
    UIMenu* getPage(int32_t page) const;
    // The target at the targets page's cursor, the source at the sources page's cursor; -1 none.
    int32_t getCurrentTarget() const;
    int32_t getCurrentSource() const;
    const std::vector<int32_t>& getTargets() const { return m_targets; }
    const std::vector<int32_t>& getSources() const { return m_sources; }
    const std::vector<DLCBgmTrackRef>& getTracks() const { return m_tracks; }
    const DLCBgmSelection& getSelection() const { return *m_selection; }
    UIDataBase& getMainScene() { return m_main; }
    SimpleMenuCtrl* getQuestionMenu() const { return m_question.get(); }
    Balloon* getBalloon() const { return m_balloon.get(); }
    CaptionWheel* getCaption() const { return m_caption.get(); }

private:
    // Modes: enter and update of each page and question.
    void enterTargets();
    int32_t updateTargets(float dt);
    void enterSources();
    int32_t updateSources(float dt);
    void enterTracks();
    int32_t updateTracks(float dt);
    void enterWholeSource();
    int32_t updateWholeSource(float dt);
    void enterAskWholeSource();
    void enterAskLeave();
    int32_t updateQuestion(float dt);
    void onModeChange();

    void fillTargets();
    void fillSources();
    void fillTracks();
    // The "checked" marks of a page's lines; clearing hides them all.
    void refreshMarks(int32_t page);
    void clearMarks(int32_t page);
    void setDecideEnabled(int32_t page, bool on);
    void refreshInfo();
    void showSource();
    void playAnimation(const char* path);
    // The page's input step; null (after going to fallbackMode, or leaving when it is -1) when
    // the scene has no such page.
    UIMenu* pageInput(int32_t page, float dt, int32_t fallbackMode);
    // From the targets to the sources page (filled, cursor on its first row) in mode.
    void openSources(int32_t mode);
    void backToTargets();
    // The sources page's entry: its marks shown (choosing tracks) or hidden (a whole source).
    void enterSourcePage(bool marks);
    void askQuestion(int32_t textId, int32_t balloonMode, int32_t frameKind);
    void closeQuestion();
    void leaveScreen();
    // A line cloned from the scene's format node into the page's list; null without either.
    UINode* addLine(int32_t page, const char* format);
    bool isCurrentSourceAssigned() const;

    std::unique_ptr<DLCBgm> m_ownCatalogue;
    const DLCBgm* m_catalogue;
    std::unique_ptr<DLCBgmSelection> m_selection;
    UtilMode<DLCBgmMenu> m_modes;
    UIDataBase m_background;
    UIDataBase m_main;
    UIMenu* m_pages[kPageCount] = {};
    std::unique_ptr<DLCBgmInfoPanel> m_info;
    std::unique_ptr<CaptionWheel> m_caption;
    std::unique_ptr<Balloon> m_balloon;
    std::unique_ptr<SimpleMenuCtrl> m_question;
    std::vector<int32_t> m_targets;
    std::vector<int32_t> m_sources;
    std::vector<DLCBgmTrackRef> m_tracks;
    bool m_active = true;
    bool m_popRequested = false;
    // Leaving gives back the music of the start only when there was a start.
    bool m_started = false;
    int32_t m_openerType;
};

// Installs (true) or removes (false) the creator of type 24.
void installDLCBgmMode(bool install);
