// The save files in the user's folder (the folder of the "SAVEDATA:" alias): up to 100 game save
// files "GAMEDATA00.pcsave" to "GAMEDATA99.pcsave" below its "SAVEDATA" folder, each one
// unencoded game archive of exactly 768,000 bytes, and "SYSTEM.DAT", the 51,200-byte system
// archive passed through the system data scrambler. Writes are durable (SaveFileIo.h) and report
// failure through the save-cancelled flag, never as written.
//
// The size rule of reads: a file shorter than its fixed size (768,000 bytes, 51,200 for
// SYSTEM.DAT) fills the front of the zeroed buffer and leaves the rest zero, as the padding of a
// whole file is; a longer file is read as its first 768,000 (51,200) bytes, since a later version
// of the game or a copy tool may leave trailing bytes and the archive ends at its fixed size. Each
// says so in one log line. A short game file whose end cuts one of its records is refused (its
// zeros would be applied as saved values and the later sections lost); a short system file fails
// the scrambler's check. A refused or unreadable file leaves a zero buffer, which the archive's
// header check rejects.
#pragma once

#include <string>

#include "save/saveload/SaveFileIo.h"

class ByteBuffer;

// The buffers the file operations and the file screen work on (owned by a save-data manager).
struct SaveFileObject {
    ByteBuffer* game = nullptr;
    ByteBuffer* system = nullptr;
};

inline constexpr int kSaveSlotCount = 100;
// Path limits in characters, terminator included.
inline constexpr size_t kSaveFolderPathCapacity = 512;
inline constexpr size_t kSaveSlotPathCapacity = 2048;

// The user folder, the save folder (user folder + "\SAVEDATA\") and the files in it, as drive
// paths; empty when the "SAVEDATA:" alias is not registered, its folder is empty, or a path would
// not fit its buffer. getGameDataPath is empty for a slot outside 0 to 99.
std::u16string getUserDataFolder();
std::u16string getSaveDataFolder();
std::u16string getSystemDataPath();
std::u16string getGameDataPath(int slot);

// True when a game save file exists for any slot (tried from 0; the first found ends the test).
bool hasAnySaveFile();
// Records hasAnySaveFile for the title, removes temporary files left by interrupted saves and
// raises the ready flag.
void checkSaveFilesReady();
// Removes "<save file>.tmp" siblings that an interrupted save left; answers how many.
int removeStaleSaveTemporaries();

// Sizes buffer to 768,000 bytes and reads the file at path into it (its first 768,000 bytes when
// longer, zeros after its end when shorter). On any failure (missing, a failed read, a short file
// that cuts a record) the buffer holds 768,000 zero bytes and the answer is false.
bool readGameFile(const std::u16string& path, ByteBuffer& buffer);
// Writes the 768,000-byte game buffer as the slot's file (creating the save folder first); false
// for another buffer size, a bad slot or a failed write, with the old file left intact. A failed
// write is said on standard error.
bool writeGameFile(int slot, const ByteBuffer& buffer);

// What writeGameFileIfUnchanged did.
enum class SlotWrite { Written, Failed, ChangedMeanwhile };
// How the slot's file stands now (SaveFileIo.h); a slot outside 0 to 99 is never there.
SaveFileStamp stampGameSlot(int slot);
// writeGameFile, unless the slot's file is no longer as `seen` (taken when the file screen listed
// the slots): another game running on the same folder made or wrote it since. That file is kept,
// nothing is written, one line says so, and the answer is ChangedMeanwhile. A file made in the
// moment between the check and the write is caught too: a new slot's file never replaces one.
SlotWrite writeGameFileIfUnchanged(int slot, const ByteBuffer& buffer, const SaveFileStamp& seen);

// The file screen's completion of a load: reads the slot into the file object's game buffer and
// raises game file read, also after a failed read: the zero buffer then makes the load report a
// rejected archive.
bool loadGameSlot(const SaveFileObject& files, int slot);
// What this process did with the slots, for the run's summary: game files written whole
// (writeGameFile), writes that failed, and files read by a load (loadGameSlot), with the
// slot of the last of each (-1 none).
struct SaveSlotActivity {
    int written = 0;
    int lastWrittenSlot = -1;
    int failedWrites = 0;
    int lastFailedSlot = -1;
    // Saves refused because another game wrote the slot's file after it was listed.
    int refusedChanged = 0;
    int read = 0;
    int lastReadSlot = -1;
    // The slot of the last load and whether its file was read (all it holds, its records whole).
    int lastLoadSlot = -1;
    bool lastLoadReadWhole = false;
};
const SaveSlotActivity& saveSlotActivity();
// Says on standard error that the last load's file was refused: why it could not be read, or
// (read) `archiveProblem`.
void noticeRefusedGameLoad(const char* archiveProblem);

// Sizes the system buffer to 51,200 bytes; when SYSTEM.DAT exists, reads it and unscrambles
// it in place (a damaged file leaves zeros). Raises the system-file-read and ready flags, and
// records what it found (below).
void readSystemFile(const SaveFileObject& files);
// Of the last readSystemFile: whether a SYSTEM.DAT was there, and why it left no archive to apply,
// as text for the user ("its check words do not match its contents"; "none in the
// save folder" when there was no file); empty when the file was read and unscrambled.
// noteSystemArchiveRefused records an unscrambled archive that failed the archive's own checks.
// The text is kept in place, not in a heap.
bool lastSystemFileFound();
const char* lastSystemFileProblem();
void noteSystemArchiveRefused(const char* problem);
// Says on standard error that SYSTEM.DAT was there but refused, with lastSystemFileProblem.
void noticeRefusedSystemFile();
// Sizes the system buffer to 51,200 bytes, scrambles it in place (it stays scrambled) and writes
// SYSTEM.DAT. Raises save written on success; on failure raises save cancelled and answers false
// (a failed write is said on standard error).
bool writeSystemFile(const SaveFileObject& files);
