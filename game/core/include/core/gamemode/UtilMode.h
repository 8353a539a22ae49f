// A small phase runner an object keeps for its own phases: each phase (mode) is a triple of the
// owner's member functions {enter, update, exit}; a stack of mode ids says which runs. An update
// result of 1 or 2 ends the current phase; changes and entries flush the input state so the
// press that caused a change is not seen again by the next phase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/gamemode/GameHost.h"

template <class T>
class UtilMode {
public:
    using EnterFunction = void (T::*)();
    using UpdateFunction = int32_t (T::*)(float);
    using ExitFunction = void (T::*)();
    using Hook = void (T::*)();
    using TimedHook = void (T::*)(float);

    explicit UtilMode(T* owner) : m_owner(owner) {}
    // Nothing of the owner runs here, whatever the stack holds.
    virtual ~UtilMode() = default;
    UtilMode(const UtilMode&) = delete;
    UtilMode& operator=(const UtilMode&) = delete;

    void setOwner(T* owner) { m_owner = owner; }

    // Mode ids are the order of addition, from 0.
    void addMode(EnterFunction enter, UpdateFunction update, ExitFunction exit) {
        m_modes.push_back(ModeEntry{int32_t(m_modes.size()), enter, update, exit});
    }

    void setHooks(Hook onSetup, Hook onEmpty, TimedHook onAnimate, TimedHook onPreUpdate, Hook onDraw,
                  Hook onModeChange) {
        m_onSetup = onSetup;
        m_onEmpty = onEmpty;
        m_onAnimate = onAnimate;
        m_onPreUpdate = onPreUpdate;
        m_onDraw = onDraw;
        m_onModeChange = onModeChange;
        m_lastResult = 0;
        call(m_onSetup);
    }
    // Clears onAnimate; keeps onModeChange and the last result.
    void setHooks(Hook onSetup, Hook onEmpty, TimedHook onPreUpdate, Hook onDraw) {
        m_onSetup = onSetup;
        m_onEmpty = onEmpty;
        m_onAnimate = nullptr;
        m_onPreUpdate = onPreUpdate;
        m_onDraw = onDraw;
        call(m_onSetup);
    }
    void setHooks(Hook onSetup, Hook onEmpty, Hook onModeChange) {
        m_onSetup = onSetup;
        m_onEmpty = onEmpty;
        m_onModeChange = onModeChange;
        m_lastResult = 0;
        call(m_onSetup);
    }

    void changeMode(int32_t id) {
        bool mark = false;
        if (!m_stack.empty()) {
            mark = m_stack.back().pushed;
            callExit(current());
            m_stack.pop_back();
        }
        m_stack.push_back(StackEntry{id, mark});
        getGameHost().flushInput();
        m_enterPending = true;
        call(m_onModeChange);
    }

    void pushMode(int32_t id) {
        m_stack.push_back(StackEntry{id, true});
        getGameHost().flushInput();
        m_enterPending = true;
        call(m_onModeChange);
    }

    // Removes modes from the top down to and including the most recently pushed one.
    void popMode() {
        while (!m_stack.empty()) {
            bool pushed = m_stack.back().pushed;
            callExit(current());
            m_stack.pop_back();
            if (pushed)
                break;
        }
        if (m_stack.empty())
            call(m_onEmpty);
    }

    void update(float dt) {
        if (m_owner != nullptr && m_onPreUpdate != nullptr)
            (m_owner->*m_onPreUpdate)(dt);
        // Copied: the enter and update functions may change the table's stack, and the steps
        // below keep using the entry found here.
        const ModeEntry* found = current();
        if (found == nullptr)
            return;
        const ModeEntry entry = *found;
        if (m_enterPending && entry.enter != nullptr) {
            m_enterPending = false;
            getGameHost().flushInput();
            if (m_owner != nullptr)
                (m_owner->*entry.enter)();
        }
        if (entry.update != nullptr) {
            m_lastResult = m_owner != nullptr ? (m_owner->*entry.update)(dt) : 0;
            m_lastUpdatedId = entry.id;
        } else {
            m_lastResult = 0;
        }
        if (m_lastResult == 1 || m_lastResult == 2) {
            getGameHost().flushInput();
            call(m_onModeChange);
            popMode();
        }
    }

    void animate(float dt) {
        if (m_owner != nullptr && m_onAnimate != nullptr)
            (m_owner->*m_onAnimate)(dt);
    }
    void draw() { call(m_onDraw); }

    // The current mode's id; -1 with an empty stack or a top that names no mode.
    int32_t currentMode() const {
        const ModeEntry* entry = current();
        return entry != nullptr ? entry->id : -1;
    }
    int32_t lastUpdatedMode() const { return m_lastUpdatedId; }
    int32_t lastResult() const { return m_lastResult; }
    size_t stackDepth() const { return m_stack.size(); }

private:
    struct StackEntry {
        int32_t id;
        bool pushed;
    };
    struct ModeEntry {
        int32_t id;
        EnterFunction enter;
        UpdateFunction update;
        ExitFunction exit;
    };

    const ModeEntry* current() const {
        if (m_stack.empty())
            return nullptr;
        const int32_t id = m_stack.back().id;
        for (const ModeEntry& entry : m_modes)
            if (entry.id == id)
                return &entry;
        return nullptr;
    }
    void call(Hook hook) {
        if (m_owner != nullptr && hook != nullptr)
            (m_owner->*hook)();
    }
    void callExit(const ModeEntry* entry) {
        if (entry != nullptr)
            call(entry->exit);
    }

    T* m_owner;
    Hook m_onSetup = nullptr;
    Hook m_onEmpty = nullptr;
    TimedHook m_onAnimate = nullptr;
    TimedHook m_onPreUpdate = nullptr;
    Hook m_onDraw = nullptr;
    Hook m_onModeChange = nullptr;
    std::deque<StackEntry> m_stack;
    std::vector<ModeEntry> m_modes;
    bool m_enterPending = true;
    int32_t m_lastResult = 0;
    int32_t m_lastUpdatedId = -1;
};
