// The per-object mode machine: scenarios over an owner that logs every function and hook call.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../GameModeTestSupport.h"
#include "core/gamemode/UtilMode.h"

namespace {

using Log = std::vector<std::string>;

// Owner whose mode functions log a letter and the mode number: "e0" for enter, "u0" for update,
// "x0" for exit. Hooks log a word, so one list shows the order of mode functions and hooks
// together.
struct UtilModeOwner {
    Log log;
    // What each mode's update returns. The default 0 keeps the mode running; the scenarios use 1
    // and 2 to end it.
    int32_t results[4] = {0, 0, 0, 0};
    std::function<void()> onUpdate[4];
    UtilMode<UtilModeOwner>* machine = nullptr;

    template <int N>
    void enter() { log.push_back("e" + std::to_string(N)); }
    template <int N>
    int32_t update(float) {
        // Logged before the callback runs, so a mode change made inside it shows up after "uN".
        // The result is read last, which lets one update both change the mode and end it.
        log.push_back("u" + std::to_string(N));
        if (onUpdate[N])
            onUpdate[N]();
        return results[N];
    }
    template <int N>
    void exit() { log.push_back("x" + std::to_string(N)); }
    void setup() { log.push_back("setup"); }
    void empty() { log.push_back("empty"); }
    void change() { log.push_back("change"); }
    void drawHook() { log.push_back("draw"); }
    void animateHook(float) { log.push_back("animate"); }
    void pre(float) { log.push_back("pre"); }
};

// An owner with modes 0 and 1 (enter, update, exit) and 2 (no enter), and the three-hook form
// with onEmpty and onModeChange.
struct Rig {
    // Declared before the machine, which takes its address and is therefore built after it and
    // destroyed before it.
    UtilModeOwner owner;
    UtilMode<UtilModeOwner> machine{&owner};

    Rig() {
        // Modes are numbered in the order they are added, so these three calls define 0, 1 and 2.
        machine.addMode(&UtilModeOwner::enter<0>, &UtilModeOwner::update<0>, &UtilModeOwner::exit<0>);
        machine.addMode(&UtilModeOwner::enter<1>, &UtilModeOwner::update<1>, &UtilModeOwner::exit<1>);
        machine.addMode(nullptr, &UtilModeOwner::update<2>, &UtilModeOwner::exit<2>);
        owner.machine = &machine;
        machine.setHooks(nullptr, &UtilModeOwner::empty, &UtilModeOwner::change);
    }
    Log take() {
        Log out;
        out.swap(owner.log);
        return out;
    }
};

// Installs a recording host for each test, which counts the input flushes, and removes it again
// before the host is destroyed with the fixture.
class UtilModeTest : public ::testing::Test {
public:
    void SetUp() override { setGameHost(&host); }
    void TearDown() override { setGameHost(nullptr); }
    Log take() { return rig.take(); }

    modetest::RecordingHost host;
    Rig rig;
    // These references point into rig, so they must stay declared after it.
    UtilModeOwner& owner = rig.owner;
    UtilMode<UtilModeOwner>& machine = rig.machine;
};

TEST_F(UtilModeTest, IdleMachineRunsOnlyThePreUpdateHook) {
    // In this four-hook form the third argument is the pre-update hook. The empty hook is set too,
    // to show that idling does not call it.
    machine.setHooks(nullptr, &UtilModeOwner::empty, &UtilModeOwner::pre, nullptr);
    machine.update(0.1f);
    EXPECT_EQ(take(), (Log{"pre"}));
    EXPECT_EQ(machine.currentMode(), -1);
    EXPECT_EQ(machine.lastUpdatedMode(), -1);
}

TEST_F(UtilModeTest, Scenarios) {
    struct Scenario {
        const char* name;
        std::function<void(Rig&)> run;
        Log expected;
        int32_t current;
    };
    // Each scenario gives its steps, the full expected log and the mode that must be current at
    // the end.
    const std::vector<Scenario> scenarios = {
        {"enter once, then update only",
         [](Rig& t) {
             // The change hook runs at once, but enter waits for the next update: "change" is
             // logged here, "e0" by the first update.
             t.machine.changeMode(0);
             t.machine.update(0.1f);
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "u0"}, 0},
        {"change from an update exits at once, enters at the next call",
         [](Rig& t) {
             t.owner.onUpdate[0] = [&t] {
                 // Exit and the change hook run inside this call, so "x0" and "change" directly
                 // follow "u0", and currentMode() already answers 1 while mode 0's update is still
                 // running.
                 t.machine.changeMode(1);
                 EXPECT_EQ(t.machine.currentMode(), 1);
             };
             t.machine.changeMode(0);
             t.machine.update(0.1f);
             t.owner.onUpdate[0] = nullptr;
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "x0", "change", "e1", "u1"}, 1},
        {"result 1 with nothing pushed empties the stack",
         [](Rig& t) {
             // Ending by result logs the change hook before the exit, the reverse of changeMode().
             // The second update finds no mode and adds nothing.
             t.owner.results[0] = 1;
             t.machine.changeMode(0);
             t.machine.update(0.1f);
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "change", "x0", "empty"}, -1},
        {"pop returns below a pushed mode replaced by change, without re-entering",
         [](Rig& t) {
             t.machine.changeMode(0);
             t.machine.update(0.1f);
             t.machine.pushMode(1);
             // Replacing the pushed mode keeps the depth at 2, so mode 0 still lies beneath it.
             t.owner.onUpdate[1] = [&t] { t.machine.changeMode(3); };
             t.machine.update(0.1f);
             t.owner.onUpdate[1] = nullptr;
             EXPECT_EQ(t.machine.stackDepth(), 2u);
             // 3 names no mode: stuck; change to 1 (pushed mark kept) runs no exit for it.
             t.machine.update(0.1f);
             t.machine.changeMode(1);
             // Result 2 removes the replacement and uncovers mode 0. The pending enter was used up
             // by "e1", so the last update logs just "u0".
             t.owner.results[1] = 2;
             t.machine.update(0.1f);
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "change", "e1", "u1", "x1", "change", "change", "e1", "u1", "change", "x1", "u0"}, 0},
        {"two pushes: one pop removes only the upper",
         [](Rig& t) {
             t.machine.changeMode(0);
             t.machine.pushMode(1);
             t.machine.pushMode(2);
             // popMode() runs the exit without the change hook, and "x2" appears although mode 2
             // was never entered or updated. Mode 1 stays on top of mode 0.
             t.machine.popMode();
         },
         {"change", "change", "change", "x2"}, 1},
        {"a mode without enter leaves the enter pending for the mode it uncovers",
         [](Rig& t) {
             t.machine.changeMode(0);
             t.machine.update(0.1f);
             // The push leaves an enter pending, and mode 2 has no function to use it up. After
             // the pop mode 0 takes it, so "e0" is logged a second time.
             t.machine.pushMode(2);
             t.machine.update(0.1f);
             t.machine.popMode();
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "change", "u2", "x2", "e0", "u0"}, 0},
        {"results other than 1 and 2 keep the mode",
         [](Rig& t) {
             t.machine.changeMode(0);
             t.owner.results[0] = 3;
             t.machine.update(0.1f);
             t.owner.results[0] = -1;
             t.machine.update(0.1f);
         },
         {"change", "e0", "u0", "u0"}, 0},
        {"popping an empty stack calls the empty hook again",
         [](Rig& t) {
             // With nothing stacked there is no exit and no change hook, just the empty hook, once
             // per call.
             t.machine.popMode();
             t.machine.popMode();
         },
         {"empty", "empty"}, -1},
        {"change and result in one update pop the new mode",
         [](Rig& t) {
             t.machine.changeMode(0);
             t.machine.pushMode(1);
             t.owner.onUpdate[1] = [&t] { t.machine.changeMode(0); };
             // The result is applied after the callback has already put mode 0 in place of mode 1.
             // The pop therefore runs "x0" for that replacement, and the mode 0 underneath becomes
             // current.
             t.owner.results[1] = 1;
             t.machine.update(0.1f);
         },
         {"change", "change", "e1", "u1", "x1", "change", "change", "x0"}, 0},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // A new Rig per scenario keeps modes, results and callbacks from leaking into the next.
        // The callbacks capture it by reference and are stored inside it, so they do not outlive
        // it.
        Rig fresh;
        scenario.run(fresh);
        EXPECT_EQ(fresh.take(), scenario.expected);
        EXPECT_EQ(fresh.machine.currentMode(), scenario.current);
    }
}

TEST_F(UtilModeTest, ChangesEntriesAndEndingsFlushInput) {
    machine.changeMode(0);          // 1
    machine.update(0.1f);           // 2: before the enter function
    machine.pushMode(1);            // 3
    owner.results[1] = 1;
    machine.update(0.1f);           // 4 (enter) and 5 (before the pop)
    // The two changes, the two enters and the pop make five; mode 0, uncovered by the pop, has not
    // run again and adds none.
    EXPECT_EQ(host.flushes, 5);
    // Still 1 although the pop made mode 0 current: this value follows the last update that ran,
    // not the top of the stack.
    EXPECT_EQ(machine.lastUpdatedMode(), 1);
}

TEST_F(UtilModeTest, HookFormsKeepAndClearTheRightHooks) {
    // The setup hook runs inside this call, which is why "setup" is the first line. The pre hook
    // never shows because the test makes no update.
    machine.setHooks(&UtilModeOwner::setup, &UtilModeOwner::empty, &UtilModeOwner::animateHook, &UtilModeOwner::pre, &UtilModeOwner::drawHook, &UtilModeOwner::change);
    machine.animate(0.1f);
    machine.draw();
    machine.setHooks(nullptr, nullptr, nullptr, &UtilModeOwner::drawHook);
    machine.animate(0.1f); // cleared by the four-hook form
    machine.changeMode(0); // onModeChange kept
    machine.draw();
    EXPECT_EQ(take(), (Log{"setup", "animate", "draw", "change", "draw"}));
}

TEST_F(UtilModeTest, DeletingRunsNoExitFunctions) {
    auto* own = new UtilMode<UtilModeOwner>(&owner);
    own->addMode(&UtilModeOwner::enter<0>, &UtilModeOwner::update<0>, &UtilModeOwner::exit<0>);
    own->changeMode(0);
    // Mode 0 now lies on the stack twice. No hooks are set and no update runs, so an exit function
    // called by the delete would be the only possible line.
    own->pushMode(0);
    delete own;
    EXPECT_TRUE(take().empty());
}

TEST_F(UtilModeTest, NullOwnerSkipsEverythingUntilSet) {
    UtilMode<UtilModeOwner> later(nullptr);
    later.addMode(&UtilModeOwner::enter<0>, &UtilModeOwner::update<0>, &UtilModeOwner::exit<0>);
    // The change is recorded even without an owner, so mode 0 is ready to update once setOwner()
    // supplies one.
    later.changeMode(0);
    later.update(0.1f);
    EXPECT_TRUE(take().empty());
    later.setOwner(&owner);
    later.update(0.1f);
    // The enter already counted as run while the owner was missing.
    EXPECT_EQ(take(), (Log{"u0"}));
}

} // namespace
