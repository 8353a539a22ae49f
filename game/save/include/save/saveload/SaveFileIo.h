// Whole-file transfers of the save files through the platform's file calls. Writing is durable:
// the bytes go to a temporary sibling (the name + ".tmp"), every count is checked, the file is
// flushed to the disk and only then renamed over the old file, and the rename is flushed with its
// folder; on any failure the old file stays as it was and the temporary file is removed. Reading
// takes what the file holds up to the fixed size (SaveFiles.h has the rule).
#pragma once

#include <cstdint>
#include <string>

// Suffix of the temporary sibling a file is written to before it replaces the real one.
inline constexpr const char16_t* kSaveTemporarySuffix = u".tmp";

// Creates the folder (and its parents) when missing; true when it exists afterwards.
bool createSaveFolder(const std::u16string& folder);
// Writes size bytes as the whole file at path, durably; false (and the old file untouched) on
// any failure. With replace false a file that is at path by the time the new one would take its
// place (made meanwhile by another program) is kept and the write fails: *existed is then set.
bool writeFileDurably(const std::u16string& path, const uint8_t* data, uint32_t size, bool replace = true,
                      bool* existed = nullptr);

// What a file is at one moment: whether it is there, its size, its last write time and a hash
// of its first kSaveStampHashBytes bytes (a write within the file system's time step still
// changes the bytes of a save, whose header holds its save time). Two stamps differ when the
// file was made, removed or written in between.
inline constexpr uint32_t kSaveStampHashBytes = 1u << 20;
struct SaveFileStamp {
    bool exists = false;
    uint64_t size = 0;
    uint64_t written = 0;
    uint64_t hash = 0;
    bool operator==(const SaveFileStamp&) const = default;
};
SaveFileStamp stampSaveFile(const std::u16string& path);
// Reads the file at path into dest, at most size bytes. A shorter file fills only the front of
// dest and leaves the rest as the caller set it (the save readers clear it first), so the
// archive's own checks judge what is there; a longer one is read up to size. Either is said in
// one log line. False when the file cannot be opened or read (dest may then hold part of it).
// `stored` (may be null) receives the bytes read.
bool readFileUpTo(const std::u16string& path, uint8_t* dest, uint32_t size, uint32_t* stored = nullptr);
// True when path names an existing file (not a folder).
bool saveFileExists(const std::u16string& path);
// Why the last of the calls above failed, as text for the user ("writing failed: No space left on
// device"); empty before the first failure.
const char* lastSaveFileProblem();
// Records why a file that was read cannot be used, for lastSaveFileProblem.
void setSaveFileProblem(const char* problem);
