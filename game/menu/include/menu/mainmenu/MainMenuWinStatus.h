// The status screen's windows over the layout "02x_statusmenu": the select window (slot 12), which
// owns the layout, plays the frame's in and out animations and holds the two-entry selector that
// leads to growth (key 0, "grw") and fragments (key 1, "frg"); and the status window (slot 11),
// which shows one page per party member who has joined, with the figures, the equipment bonuses,
// four attribute grades and the growth graph, and switches pages with L1 and R1.
//
// Pages are listed members; the background and its tabs speak of party numbers. The window maps
// between the two through its list of party numbers, so a party whose numbers are not 0 .. count-1
// still shows the page of the member the background shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "menu/mainmenu/MainMenuWinBase.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl
class MainMenuWinStatusBackGround;
class PadConStrID;
class PartyMember;
class StatusPanelPanes;

class StatusSelectEntry {
public:
    enum AnimState : int32_t { kIdle = -1, kIn = 0, kLoop = 1, kOut = 2 };

    StatusSelectEntry(ambrix::AXLayout* layout, int32_t key);

    void select();
    void deselect();
    void animate(float dt);
    // Recomputes the "new" mark and shows its pane exactly when it is set.
    void refreshNew();

    int32_t getKey() const { return m_key; }
    bool isNew() const { return m_isNew; }
    bool isSelected() const { return m_selected; }
    int32_t getAnimState() const { return m_animState; }

private:
    int32_t m_key;
    bool m_isNew = true;
    bool m_selected = false;
    int32_t m_animState = kIdle;
    vxgl::scl::CPaneBase* m_newPane = nullptr;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    vxgl::scl::CAnimatorBase* m_loop = nullptr;
    vxgl::scl::CAnimatorBase* m_enter = nullptr;
};

class StatusSelectList {
public:
    static constexpr int32_t kEntryCount = 2;
    static constexpr const char* kTags[kEntryCount] = {"grw", "frg"};

    explicit StatusSelectList(ambrix::AXLayout* layout);
    ~StatusSelectList();

    // One pad pass; a move highlights the new entry. Answers the pad's result.
    int32_t input(float dt);
    void highlightCursor();
    void unhighlightCursor();
    void moveHighlight(int32_t index);
    void refreshNewMarks();
    void animate(float dt);

    int32_t getLastResult() const { return m_lastResult; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getSelectedKey() const;
    bool isAnyReleased() const { return m_anyReleased; }
    StatusSelectEntry& getEntry(int32_t i) { return *m_entries[size_t(i)]; }
    PadConStrID* getPad() const { return m_pad.get(); }

private:
    std::vector<std::unique_ptr<StatusSelectEntry>> m_entries;
    std::unique_ptr<PadConStrID> m_pad;
    int32_t m_lastResult = -1;
    int32_t m_cursor = 0;
    bool m_anyReleased = false;
};

class MainMenuWinStatusSelect final : public MainMenuWinBase {
public:
    static constexpr const char* kLayout = "02x_statusmenu";

    MainMenuWinStatusSelect();
    ~MainMenuWinStatusSelect() override;

    void animate(float dt) override;
    void draw(MainMenuWindowRegistry& registry) override;
    void open() override;
    void close(bool finishedRequest) override;
    bool isFinished() const override;

    int32_t input(float dt);
    int32_t getLastResult() const;
    int32_t getSelectedKey() const;
    bool isBusy() const;
    ambrix::AXLayout* getLayout() const { return m_layout; }
    StatusSelectList* getList() const { return m_list.get(); }

private:
    int32_t m_phase = -1;
    int32_t m_step = 0;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::unique_ptr<StatusSelectList> m_list;
    bool m_entryShown = false;
    ambrix::AXLayout* m_layout = nullptr;
};

class MainMenuWinStatus final : public MainMenuWinBase {
public:
    // The caption of the shoulder buttons (logical buttons 4 and 7) that switch pages.
    static constexpr int32_t kPageCaption = 0x400003;
    static constexpr int32_t kPageSound = 261;

    MainMenuWinStatus(ambrix::AXLayout* layout, MainMenuWindowRegistry* registry);
    ~MainMenuWinStatus() override;

    void open() override;
    void close(bool finishedRequest) override;

    void switchPage(float dt);
    void showPage(int32_t index);

    ambrix::AXLayout* getLayout() const { return m_layout; }
    int32_t getPageCount() const { return int32_t(m_pages.size()); }
    int32_t getCurrentPage() const { return m_currentPage; }
    const std::vector<int32_t>& getPartyNumbers() const { return m_partyNumbers; }
    // The page of a party number; -1 when no page shows it.
    int32_t findPage(int32_t number) const;

    // The "+%3d" bonus text of a value above 0, else the empty text.
    static std::string bonusText(int32_t value);
    // The grade sprite names of the four attribute slots from a member's attribute codes.
    static std::array<std::string, 4> gradeNames(const std::vector<int32_t>& codes);
    // A growth level's gauge factor: 0.25 at level 0 up to 1.0 at 30.
    static float graphFactor(int32_t level);

private:
    void fillPage(int32_t index);
    void fillValues(const StatusPanelPanes& page, PartyMember& member);
    void fillGrades(const StatusPanelPanes& page, const PartyMember& member);
    void fillGraph(const StatusPanelPanes& page, const PartyMember& member);

    ambrix::AXLayout* m_layout;
    std::vector<std::unique_ptr<StatusPanelPanes>> m_pages;
    std::vector<int32_t> m_partyNumbers;
    int32_t m_currentPage = 0;
    MainMenuWinStatusBackGround* m_background = nullptr;
};
