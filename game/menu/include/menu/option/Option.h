// The options screen's game mode (type 6): owns one option page chosen by its page number (0 the
// title's, 1 the main menu's, 2 the master-select page, any other the save menu's), forwards the
// frame to it and runs the application's layout system while it is shown. The factory builds it
// from a request's option page; the main menu builds one with page 1 itself and drives it.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeBase.h"

class GAMEMODE_CREATE_DATA;
class OptionBase;
namespace ambrix {
class AXLayoutSystem;
}

class Option final : public GameModeBase {
public:
    Option(GameModeManager* manager, int32_t page);
    ~Option() override;

    // Builds the page afresh (a new page with a new copy of the settings).
    void start() override;
    bool animate(float dt) override;
    bool update(float dt) override;
    bool render() override;

    bool isFinished() const;
    int32_t getPage() const { return m_page; }
    OptionBase* getOptionPage() const { return m_optionPage; }

    // The factory's creator for type 6 (the request's option page).
    static IGameMode* create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data);

private:
    void createPage();

    int32_t m_page;
    OptionBase* m_optionPage = nullptr;
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
};

// Installs (true) or removes (false) the options mode's creator and the entry through which the
// option volumes reach the sound players.
void installOptionMode(bool install);
// Hands the option volumes (0..1) to the players: music on every music channel, effects to the
// effect player and the streamed-effect channel, the environment copy to the environment channel,
// voices to the voice player.
void applyOptionVolumes(float bgm, float se, float env, float voice);
