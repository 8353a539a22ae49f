// The states that hand the screen to a full-screen mode and take the field back when it closes:
// the main menu (the party's companions may change there) and the school map. The save point's
// state is field/facility/FMStateSaveLoad.h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/gamemode/UtilMode.h"
#include "field/states/FMIState.h"

class FMStateMenuMain final : public FMIState {
public:
    static constexpr int32_t kStateId = 30;
    static constexpr int32_t kOpenSound = 260;
    using Companions = std::array<int32_t, 3>;

    explicit FMStateMenuMain(int32_t page);
    ~FMStateMenuMain() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;

    int32_t getPage() const { return m_page; }
    bool wasMenuOpened() const { return m_menuOpened; }
    // Some companion after the menu is not among those before it (order does not matter).
    static bool companionsDiffer(const Companions& before, const Companions& after);
    // The squad's three places (party member indices, -1 empty).
    static Companions currentCompanions();

private:
    void enterMenu();
    int32_t updateMenu(float dt);
    void repairAfterMenu();

    std::unique_ptr<UtilMode<FMStateMenuMain>> m_runner;
    int32_t m_page;
    Companions m_before{-1, -1, -1};
    Companions m_after{-1, -1, -1};
    bool m_menuOpened = false;
};

class FMStateSchoolMap final : public FMIState {
public:
    static constexpr int32_t kOpenSound = 260;

    FMStateSchoolMap();
    ~FMStateSchoolMap() override;

    void initialize() override;
    bool update(float dt) override;
    bool render() override;
    bool wasMapOpened() const { return m_mapOpened; }

private:
    void enterMap();
    int32_t updateMap(float dt);

    std::unique_ptr<UtilMode<FMStateSchoolMap>> m_runner;
    bool m_mapOpened = false;
};
