// Local game modes: finishing, requested and next-mode hand-over, drawing order, nesting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeapTestSupport.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/LocalGameMode.h"

namespace {

using Log = std::vector<std::string>;

// Scripted mode for these tests: it logs its updates, draws, destruction and onResume calls under
// its name, and its public fields tell the next update what to do. The log belongs to the fixture
// and must outlive the screen, since the destructor still writes to it.
class Screen final : public LocalGameModeBase {
public:
    Screen(LocalGameModeBase* parent, std::string name, Log* log) : LocalGameModeBase(parent), m_name(std::move(name)), m_log(log) {}
    ~Screen() override { m_log->push_back(m_name + " destroy"); }

    // The line is logged before finish() or setNextMode(), so whatever the manager does in
    // response comes after it in the log.
    bool update(float) override {
        m_log->push_back(m_name + " update");
        if (finishOnUpdate)
            finish();
        if (follower != nullptr) {
            setNextMode(follower);
            follower = nullptr;
        }
        return true;
    }
    bool draw() override {
        m_log->push_back(m_name + " draw");
        return true;
    }
    // Hands the requested mode over once: the field is cleared before returning, so a second query
    // gets null and the same object is not offered again.
    LocalGameModeBase* getRequestedMode() override {
        LocalGameModeBase* out = requested;
        requested = nullptr;
        return out;
    }
    void onResume() override { m_log->push_back(m_name + " childEnded"); }

    bool finishOnUpdate = false;
    LocalGameModeBase* follower = nullptr;
    LocalGameModeBase* requested = nullptr;

private:
    std::string m_name;
    Log* m_log;
};

class LocalModeOwner final : public LocalGameModeManager {
public:
    // With a null parent the owner is the root that getRoot() answers for the modes below it.
    explicit LocalModeOwner(Log* log) : LocalGameModeManager(nullptr), m_log(log) {}
    void onResume() override { m_log->push_back("owner childEnded"); }

private:
    Log* m_log;
};

class LocalGameModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        // Taken before the owner is created, so the balance checked in TearDown covers the owner
        // as well as its screens.
        m_baseline = getHeapAllocationCount(ambrix::HEAP_KIND_USER);
        owner = createGameObject<LocalModeOwner>(&log);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override {
        // Screens still stacked, such as Menu in the requested-mode test, must be freed along with
        // the owner or the count stays above the baseline.
        destroyGameObject(owner);
        EXPECT_EQ(getHeapAllocationCount(ambrix::HEAP_KIND_USER), m_baseline);
    }
    Screen* screen(const char* name, LocalGameModeBase* parent) { return createGameObject<Screen>(parent, name, &log); }
    // Returns the lines logged since the last call and empties the log, so each expectation covers
    // just its own steps.
    Log take() {
        Log out;
        out.swap(log);
        return out;
    }

    testsupport::SmallFrameworkHeaps m_heaps;
    int64_t m_baseline = 0;
    Log log;
    LocalModeOwner* owner = nullptr;
};

TEST_F(LocalGameModeTest, EmptyManagerFinishesAndAnswersFalse) {
    EXPECT_FALSE(owner->update(0.1f));
    EXPECT_TRUE(owner->isFinished());
    EXPECT_FALSE(owner->animate(0.1f));
}

TEST_F(LocalGameModeTest, FinishedTopUncoversTheOneBelowInTheSameCall) {
    Screen* below = screen("A", owner);
    Screen* top = screen("B", owner);
    owner->pushSubMode(below);
    owner->pushSubMode(top);
    top->finishOnUpdate = true;
    EXPECT_TRUE(owner->update(0.1f));
    // B is destroyed and its parent told before A runs, all in one update. The call answers true
    // because A remains.
    EXPECT_EQ(take(), (Log{"B update", "B destroy", "owner childEnded", "A update"}));
    below->finishOnUpdate = true;
    EXPECT_FALSE(owner->update(0.1f));
    EXPECT_TRUE(owner->isFinished());
    take();
}

TEST_F(LocalGameModeTest, RequestedModeRunsAboveTheRequester) {
    Screen* menu = screen("Menu", owner);
    owner->pushSubMode(menu);
    // Dialog's parent is Menu, not the owner, so its end is later reported as "Menu childEnded".
    menu->requested = screen("Dialog", menu);
    EXPECT_TRUE(owner->update(0.1f));
    EXPECT_EQ(take(), (Log{"Menu update", "Dialog update"}));
    EXPECT_EQ(owner->getStackSize(), 2u);
    EXPECT_TRUE(owner->draw());
    EXPECT_EQ(take(), (Log{"Menu draw", "Dialog draw"}));
    static_cast<Screen*>(owner->getTop())->finishOnUpdate = true;
    owner->update(0.1f);
    EXPECT_EQ(take(), (Log{"Dialog update", "Dialog destroy", "Menu childEnded", "Menu update"}));
}

TEST_F(LocalGameModeTest, NextModeReplacesWithoutTellingTheParent) {
    Screen* first = screen("First", owner);
    owner->pushSubMode(first);
    // Created without a parent: the hand-over makes the owner its parent, and the log shows no
    // "owner childEnded" for First.
    Screen* second = screen("Second", nullptr);
    first->follower = second;
    EXPECT_TRUE(owner->update(0.1f));
    EXPECT_EQ(take(), (Log{"First update", "First destroy", "Second update"}));
    EXPECT_EQ(second->getParent(), owner);
    EXPECT_EQ(second->getRoot(), owner);
    EXPECT_EQ(owner->getStackSize(), 1u);
}

TEST_F(LocalGameModeTest, NestedManagersAndTermDeleteTopFirst) {
    LocalGameModeManager* inner = createGameObject<LocalGameModeManager>(owner);
    ASSERT_NE(inner, nullptr);
    inner->pushSubMode(screen("X", inner));
    inner->pushSubMode(screen("Y", inner));
    owner->pushSubMode(screen("Base", owner));
    owner->pushSubMode(inner);
    owner->update(0.1f);
    EXPECT_EQ(take(), (Log{"Y update"}));
    owner->term();
    // Inner is on top, so its screens go first. Its own removal gives the first "owner
    // childEnded", Base's the second; inner is a plain manager and logs nothing itself.
    EXPECT_EQ(take(), (Log{"Y destroy", "X destroy", "owner childEnded", "Base destroy", "owner childEnded"}));
    EXPECT_EQ(owner->getStackSize(), 0u);
}

} // namespace
