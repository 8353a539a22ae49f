// The school map screen (type 25), pushed on layer 0 above the field: its menu reports the
// player's choice and the mode turns it into a request: travel to the chosen place (through the
// map link table), open the costume mode, or close. A place the link table blocks closes the
// screen without travelling.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

namespace ambrix {
class AXLayoutSystem;
}

class IpuManager;
class SchoolMapMenu;

class GameModeSchoolMap final : public GameModeBase {
public:
    // The link-table key kind of school-map places.
    static constexpr int32_t kLinkKeyKind = 3;
    static constexpr int32_t kPictureOwner = GAME_MODE_TYPE_SCHOOL_MAP;

    // Asks the running field to change to a destination (from the current map, options -1, 0, 1);
    // false when no field runs. Installed by the field.
    using FieldMapChanger = bool (*)(const FieldMapDestination& destination);
    static void setFieldMapChanger(FieldMapChanger changer);

    explicit GameModeSchoolMap(GameModeManager* manager);
    ~GameModeSchoolMap() override;

    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    bool isDone() const { return m_done != 0; }
    const MapLinkEntry& getDestination() const { return m_destination; }
    SchoolMapMenu* getController() const { return m_pController; }

private:
    void handleChoice();

    uint8_t m_done = 0;
    // A change of layer 0 was requested: the screen's group goes with it.
    bool m_replaced = false;
    SchoolMapMenu* m_pController = nullptr;
    MapLinkEntry m_destination;
    ambrix::AXLayoutSystem* m_pLayoutSystem;
    IpuManager* m_pIpuManager = nullptr;
};
