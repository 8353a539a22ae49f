// The main menu's stack of states. A push suspends the old top and enters the new one; a pop
// moves the top to a deletion list and resumes the state below at once, and the popped state is
// suspended, left and deleted at the start of the next animate pass, so it may still finish the
// call it popped itself from. Only the top state is animated, updated and drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstddef>
#include <vector>

class MainMenu;
class MainMenuStateBase;

class MainMenuStateManager {
public:
    static constexpr int32_t kStateCount = 10;
    enum StateIndex : int32_t {
        kStateCommon = 0,
        kStateMenu = 1,
        kStateItem = 2,
        kStateMission = 3,
        kStateStatus = 4,
        kStateGrowth = 5,
        kStateFragment = 6,
        kStateSave = 7,
        kStateDatabase = 8,
        kStateOption = 9,
    };

    explicit MainMenuStateManager(MainMenu* owner) : m_owner(owner) {}
    ~MainMenuStateManager();
    MainMenuStateManager(const MainMenuStateManager&) = delete;
    MainMenuStateManager& operator=(const MainMenuStateManager&) = delete;

    // The state of an index, made with the owner; null outside 0..9, for a screen that does not
    // exist yet, or when the allocation fails.
    MainMenuStateBase* createState(int32_t index);
    // Pushes the state of that index; nothing changes when none could be made.
    void changeState(int32_t index);
    // Pushes a made state (owned from now on); null does nothing.
    void pushState(MainMenuStateBase* state);
    void popState();
    // Suspends, leaves and deletes every state of the stack, top first.
    void clearAll();
    void animate(float dt);
    void update(float dt);
    void draw();
    // Stack and deletion list both empty.
    bool isEmpty() const { return m_stack.empty() && m_deleted.empty(); }

    MainMenuStateBase* getTop() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    size_t getDepth() const { return m_stack.size(); }
    size_t getPendingDeletions() const { return m_deleted.size(); }
    MainMenu* getOwner() const { return m_owner; }

private:
    MainMenu* m_owner;
    std::vector<MainMenuStateBase*> m_stack;
    std::vector<MainMenuStateBase*> m_deleted;
};
