// The screens of the extras mode are states on the mode's own stack (ExtraStateStack.h); only the
// top one is animated, updated and drawn. A state that opens another pushes it and calls its
// onPushed; a state ends by popping itself (and returning at once: the pop destroys it).
#pragma once

#include <cstdint>

class ExtraCore;

class ExtraStateBase {
public:
    explicit ExtraStateBase(ExtraCore* core) : m_core(core) {}
    virtual ~ExtraStateBase() = default;
    ExtraStateBase(const ExtraStateBase&) = delete;
    ExtraStateBase& operator=(const ExtraStateBase&) = delete;

    // The answers are not used by the mode.
    virtual bool animate(float dt) { return true; }
    virtual bool update(float dt) { return true; }
    virtual bool render() { return true; }
    // Called by the state that pushed this one, right after the push.
    virtual void onPushed() {}
    // The galleries call their own from their destructor.
    virtual void onClose() {}

    // The list page as the galleries use it, on whichever state lies below them (the gallery hub
    // or the top menu): these act on the mode's pages and managers only.
    // Enables the list page's decide button, opens the page and lets its entries be chosen again
    // and again (no freeze after a decision).
    void showListPage();
    // Disables the list page's decide button, closes the page and enables the category page's
    // decide button.
    void hideListPage();
    // Fades the shown picture out over 0.2 s and clears portrait slot 3.
    void clearPicture();

    ExtraCore* getCore() const { return m_core; }
    int32_t getCursor() const { return m_cursor; }
    int32_t getPreviousCursor() const { return m_previousCursor; }

protected:
    ExtraCore* m_core;
    // The list cursor and the one before the last decision.
    int32_t m_cursor = 0;
    int32_t m_previousCursor = -1;
};
