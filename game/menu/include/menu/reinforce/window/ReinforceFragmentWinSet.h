// The fragment reinforcement mode's window manager: the background (over the making station's
// background the mode was given), the detail window and the fragment list, made in that order
// with the mode and driven every frame in that order. It tracks the fragment the list selects:
// when the selection changes (a cursor move or a tab change in the states' input step, which runs
// before this update) the detail window shows the new fragment in the same frame and its answer
// becomes the list's decidable flag.
#pragma once

#include <array>
#include <cstdint>

#include "core/smallmode/ReinforceFragmentScreens.h"

class GameModeReinforceFragment;
class MakingBackground;
class ReinforceFragmentWinBase;
class ReinforceFragmentWinBG;
class ReinforceFragmentWinInfo;
class ReinforceFragmentWinList;
namespace ambrix {
class AXLayoutSystem;
}

class ReinforceFragmentWinSet final : public ReinforceFragmentWinManager {
public:
    enum Slot : int32_t { kSlotBG = 0, kSlotInfo = 1, kSlotList = 2, kSlotCount = 3 };

    // The background is the station's (not owned; it outlives the mode and may be null).
    explicit ReinforceFragmentWinSet(MakingBackground* background);
    ~ReinforceFragmentWinSet() override;

    // The mode's factory entry: the request's argument is the station's MakingBackground.
    static ReinforceFragmentWinManager* create(int64_t arg);
    // The window set of a running mode; null when the mode runs another window manager.
    static ReinforceFragmentWinSet* of(GameModeReinforceFragment& mode);

    // The mode's passes.
    void start() override { initialize(); }
    void finish() override { finalize(); }
    void update(float dt) override { updateWindows(dt); }
    bool render() override { return draw(); }

    // Takes the application's layout system, initializes the windows in order and shows the
    // list's first fragment in the detail window.
    void initialize();
    // Every window's finalize in order; safe to run again.
    void finalize();
    // The selection check, then the windows in order up to the first that answers false; the
    // layout system steps only when all answered true. The answer is the last window's.
    bool updateWindows(float dt);
    // The windows' draw in order up to the first false; when all answered true, the layout
    // system renders its 2D draw lists.
    bool draw();

    ReinforceFragmentWinBG* getBG() const;
    // Made (and initialized) on the spot when the slot is empty; null only without memory.
    ReinforceFragmentWinInfo* getInfo();
    ReinforceFragmentWinList* getList();
    ReinforceFragmentWinBase* getWindow(int32_t slot) const;
    // The fragment the list selects, -1 before initialize and for an empty list.
    int32_t getSelectedFragment() const { return m_selectedFragment; }
    ambrix::AXLayoutSystem* getLayoutSystem() const { return m_layoutSystem; }

private:
    std::array<ReinforceFragmentWinBase*, kSlotCount> m_windows{};
    ambrix::AXLayoutSystem* m_layoutSystem = nullptr;
    int32_t m_selectedFragment = -1;
};
