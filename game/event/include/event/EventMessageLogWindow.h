// The scrolling window of the message-log viewer: opened over the calling screen, it lists the
// logged lines (newest at the bottom) and closes on START or CROSS, or on cancel. The press that
// opened it is swallowed until released. Its scene is "Saves/ui/message_log/uil_message_log.xml":
// four rows ("clone_message" and its next three siblings) show a page of lines with the speaker's
// name plate and a sound icon where the line has a voice, which decide replays; a scroll bar shows
// where the page lies in the log.
#pragma once

#include <cstdint>

#include "data/text/PadConStrID.h"
#include "ui/scene/UIDataBase.h"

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
    // Fills the rows for the cursor; the number of rows shown.
    int32_t refresh();
    int32_t getCursor() const { return m_controller.getRow(); }
    const PadConStrID& getController() const { return m_controller; }
    UIDataBase& getScene() { return m_scene; }
    int32_t getHighlight() const { return m_highlight; }
    // The scroll bar's height and top while shown (more than four lines), in the track's units.
    float getBarHeight() const { return m_barHeight; }
    float getBarY() const { return m_barY; }
    bool isScrollBarShown() const { return m_barShown; }
    // The log entry shown on a row 0..3, -1 for a hidden row.
    int32_t getRowEntry(int32_t row) const { return row >= 0 && row < kPageRows ? m_rowEntries[row] : -1; }

    // Name entry 125 is the player's own name as typed: no portrait.
    static constexpr int32_t kNamedPlayerEntry = 125;

private:
    void fillRow(int32_t row, int32_t entry);

    bool m_open = false;
    UINode* m_background = nullptr;
    UINode* m_rows[kPageRows] = {};
    UINode* m_scrollBar = nullptr;
    int32_t m_rowEntries[kPageRows] = {-1, -1, -1, -1};
    int32_t m_highlight = kPageRows - 1;
    int32_t m_lastCursor = 0;
    float m_trackTop = 0.0f;
    float m_trackLength = 100.0f;
    float m_barHeight = 0.0f;
    float m_barY = 0.0f;
    bool m_barShown = false;
    bool m_justOpened = false;
    bool m_savedButtonHelp = false;
    PadConStrID m_controller;
    UIDataBase m_scene;
};
