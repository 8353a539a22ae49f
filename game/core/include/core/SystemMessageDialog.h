// The shared system-message dialog: a message of the text tables in the common dialog window,
// either a notice or a yes/no question. One dialog serves the whole program; its owner shows a
// message, updates it each frame until it has closed and reads the answer.
#pragma once

#include <cstdint>

class CommonDialogWindow;

inline constexpr int32_t kSystemMessageNotice = 0;
inline constexpr int32_t kSystemMessageYesNo = 1;

// Opens the dialog with the text of the id, each "<CR>" a line break; mode 1 asks yes or no.
void showSystemMessage(int32_t textId, int32_t mode);
// Advances the dialog by one frame; true once it has closed after an answer (or when none is open).
bool updateSystemMessage(float dt);
// The closed dialog was answered with its first choice.
bool isSystemMessageYes();
void renderSystemMessage();
// Destroys the dialog; the next show creates it again.
void releaseSystemMessage();
// The dialog, null before the first show.
CommonDialogWindow* getSystemMessageWindow();
