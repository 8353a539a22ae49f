// A tool for the people who build the event data: lists the event groups (missions) and their
// events with their executed state, marks events executed or not (one at a time, or a whole group
// with TRIANGLE / SELECT) and starts an event's pre- and post-process lists as a test event
// (START). The factory builds it from type 39; no game path asks for it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/gamemode/GameModeBase.h"
#include "core/gamemode/UtilMode.h"

class IpuManager;
class PadConStrID;
class SimpleMenuCtrl;

class EventCheckDebugMode final : public GameModeBase {
public:
    enum Mode : int32_t { kModeMissions = 0, kModeEvents = 1, kModeDetail = 2, kModeToggle = 3 };
    static constexpr int32_t kVisibleRows = 15;
    static constexpr int kButtonTriangle = 3;
    static constexpr int kButtonSelect = 10;
    static constexpr int kButtonStart = 11;

    explicit EventCheckDebugMode(GameModeManager* manager);
    ~EventCheckDebugMode() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;
    void start() override;

    // The row texts, for the lists and their tests.
    static std::string missionRowText(int32_t mission);
    static std::string eventRowText(int32_t eventIndex);
    static std::string detailRowText(int32_t eventIndex);
    // Marks every event of a mission; the stored condition numbers stay.
    static void markMission(int32_t mission, bool executed);

    int32_t getMode() const { return m_modes.currentMode(); }
    int32_t getMissionRow() const { return m_missionRow; }
    int32_t getEventIndex() const { return m_eventIndex; }
    const std::vector<int32_t>& getRowEvents() const { return m_rowEvents; }
    SimpleMenuCtrl* getMissionMenu() const { return m_pMissionMenu; }
    SimpleMenuCtrl* getEventMenu() const { return m_pEventMenu; }
    SimpleMenuCtrl* getDetailMenu() const { return m_pDetailMenu; }

private:
    void enterMissions();
    int32_t updateMissions(float dt);
    void enterEvents();
    int32_t updateEvents(float dt);
    void enterDetail();
    int32_t updateDetail(float dt);
    void enterToggle();
    int32_t updateToggle(float dt);
    void drawLists();

    // Runs a list's input and update; answers its result (0 decided, 1 cancelled).
    static int32_t runList(SimpleMenuCtrl* list, float dt);
    static void fillList(SimpleMenuCtrl* list, const std::vector<std::string>& rows);
    void startTestEvent();
    bool justChanged();

    int32_t m_missionRow = -1;
    int32_t m_eventIndex = -1;
    std::vector<int32_t> m_rowEvents;
    SimpleMenuCtrl* m_pMissionMenu = nullptr;
    PadConStrID* m_pSavedCursor = nullptr;
    SimpleMenuCtrl* m_pEventMenu = nullptr;
    SimpleMenuCtrl* m_pDetailMenu = nullptr;
    IpuManager* m_pPictures = nullptr;
    UtilMode<EventCheckDebugMode> m_modes{this};
    int32_t m_lastSeenMode = -1;
};
