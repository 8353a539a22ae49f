// The library's stack of states and their base. The state on top reads the input and tells the
// windows to open and close; only it is animated, updated and rendered. A push enters the new
// state (a state whose enter answers negative is dropped) and a pop leaves and deletes the top and
// resumes the one below; both ask the mode for another update pass in the same frame, so the new
// top's windows are stepped before the frame is drawn. The pop that empties the stack finishes the
// mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

class GameModeLibrary;
class LibraryStateManager;
class LibraryWinManager;

enum LibraryStateId : int32_t {
    LIBRARY_STATE_FRAG_EPI = 0,
    LIBRARY_STATE_FRAG_EFF = 1,
    LIBRARY_STATE_MONSTER = 2,
    LIBRARY_STATE_ITEM = 3,
    LIBRARY_STATE_WORD = 4,
    LIBRARY_STATE_HELP = 5,
    LIBRARY_STATE_COMMON = 6,
    LIBRARY_STATE_TOP_MENU = 7,
    LIBRARY_STATE_COUNT = 8,
};

class LibraryStateBase {
public:
    explicit LibraryStateBase(GameModeLibrary* owner) : m_owner(owner) {}
    virtual ~LibraryStateBase() = default;
    LibraryStateBase(const LibraryStateBase&) = delete;
    LibraryStateBase& operator=(const LibraryStateBase&) = delete;

    // 0 or more keeps the state on the stack.
    virtual int32_t enter() { return 0; }
    virtual int32_t exit() { return 0; }
    // The state above was popped.
    virtual int32_t resume() { return 0; }
    virtual bool animate(float) { return true; }
    virtual bool update(float) { return true; }
    virtual bool render() { return true; }
    // A window of the state plays an in or out animation.
    virtual bool isBusy() const { return false; }

    GameModeLibrary* getOwner() const { return m_owner; }
    LibraryStateManager* getStateManager() const;
    LibraryWinManager* getWindowManager() const;

private:
    GameModeLibrary* m_owner;
};

class LibraryStateManager {
public:
    explicit LibraryStateManager(GameModeLibrary* owner) : m_owner(owner) {}
    ~LibraryStateManager();
    LibraryStateManager(const LibraryStateManager&) = delete;
    LibraryStateManager& operator=(const LibraryStateManager&) = delete;

    // The state of the id, built with the owner; null outside 0..7 or when no memory is left.
    LibraryStateBase* createState(int32_t id);
    // Builds and enters the state of the id; an id outside 0..7 does nothing.
    void push(int32_t id);
    // Enters a built state (owned from now on); a state whose enter answers negative is deleted.
    void push(LibraryStateBase* state);
    void pop();
    void popAll();
    void replaceTop(int32_t id);
    void replaceTop(LibraryStateBase* state);

    // The top state's steps; nothing on an empty stack. All answer true.
    bool animate(float dt);
    bool update(float dt);
    bool render();

    LibraryStateBase* getTop() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    size_t getDepth() const { return m_stack.size(); }
    bool isFinished() const { return m_finished; }

private:
    void requestRepeat();

    GameModeLibrary* m_owner;
    std::deque<LibraryStateBase*> m_stack;
    bool m_finished = false;
};
