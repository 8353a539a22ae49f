// The question the support equipment screen asks before leaving: the shared choice dialog with a
// system message and the items "leave" and "stay", the cursor on "stay". The answer (1 leave,
// 0 stay) goes into a byte of the creator, which polls isFinished and then reads it; finished is
// set only once the dialog's close animation has ended.
#pragma once

#include <cstdint>

#include "core/gamemode/UtilMode.h"

class CommonDialogWindow;

class SupportEquipExit {
public:
    static constexpr int32_t kLeaveItem = 0;
    static constexpr int32_t kStayItem = 1;

    SupportEquipExit(int32_t messageNumber, uint8_t* result);
    ~SupportEquipExit();
    SupportEquipExit(const SupportEquipExit&) = delete;
    SupportEquipExit& operator=(const SupportEquipExit&) = delete;

    void update(float dt);
    void draw();
    bool isFinished() const { return m_finished; }
    CommonDialogWindow* getDialog() const { return m_dialog; }
    int32_t getMode() const { return m_modes.currentMode(); }

private:
    void enterOpening();
    int32_t updateOpening(float dt);
    void enterChoosing();
    int32_t updateChoosing(float dt);
    void enterClosing();
    int32_t updateClosing(float dt);

    UtilMode<SupportEquipExit> m_modes{this};
    CommonDialogWindow* m_dialog = nullptr;
    uint8_t* m_result;
    bool m_finished = false;
};
