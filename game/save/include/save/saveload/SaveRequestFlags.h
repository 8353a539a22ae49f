// The process-wide completion flags of save and load requests: one byte each, shared by every
// save-data manager and the file screen, set when an outcome is ready and cleared by the poll that
// reports it. Game thread only, so no lock.
#pragma once

#include <cstdint>

struct SaveRequestFlags {
    uint8_t saveWritten = 0;    // a save finished
    uint8_t saveCancelled = 0;  // a save was abandoned or failed
    uint8_t gameFileRead = 0;   // a game archive waits in the game buffer
    uint8_t loadCancelled = 0;  // a load was abandoned
    uint8_t systemFileRead = 0; // a system archive waits in the system buffer
    uint8_t ready = 0;          // the save data can be used
    uint8_t anySaveFile = 0;    // a game save file exists
};

SaveRequestFlags& saveRequestFlags();

void setSaveReady(bool ready);
bool isSaveReady();
// Whether checkSaveFilesReady found a game save file (the title offers continue by it).
bool hasSaveFileRecorded();
