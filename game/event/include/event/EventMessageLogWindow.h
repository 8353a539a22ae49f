// The scrolling window of the message-log viewer: opened over the calling screen, it lists the
// logged lines (newest at the bottom) and closes on START or CROSS, or on cancel. The press that
// opened it is swallowed until released. Its scene is "Saves/ui/message_log/uil_message_log.xml";
// the rows, portraits and scroll bar are the scene's nodes, filled as the UI toolkit's node tree
// grows; here the window keeps its open state, its cursor over the lines and its sounds.
#pragma once

#include <cstdint>

#include "data/PadConStrID.h"
#include "ui/UIDataBase.h"

class EventMessageLogWindow {
public:
    static constexpr const char* kScenePath = "Saves/ui/message_log/uil_message_log.xml";
    static constexpr int32_t kPageRows = 4;
    static constexpr int32_t kSeOpen = 260;
    static constexpr int32_t kSeClose = 257;
    static constexpr int32_t kTextDecide = 0x400057;
    static constexpr int32_t kTextMove = 0x40003E;
    static constexpr int32_t kTextToggle = 0x400040;

    EventMessageLogWindow();

    void setUp();
    void setOpen(bool open);
    bool isOpen() const { return m_open; }
    void handleInput(float dt);
    void update(float dt);
    void render();
    int32_t getCursor() const { return m_controller.getRow(); }

private:
    bool m_open = false;
    bool m_justOpened = false;
    PadConStrID m_controller;
    UIDataBase m_scene;
};
