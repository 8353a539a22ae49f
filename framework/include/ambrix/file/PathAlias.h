// The framework's path prefixes ("ROOT:", "RES:", ...): the table mapping each prefix to its
// directory, the fixed set registered at loading start, the case normalisation of directories and
// archive names, and the existence test and directory listing that ask the pack archives before
// the disk. The engine file device does the actual conversion of prefixed names; every prefix is
// registered with it and mirrored here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vxgl/file/FileDeviceTypes.h"

namespace ambrix {

inline constexpr const char* kAliasRoot = "ROOT:";
inline constexpr const char* kAliasRes = "RES:";
inline constexpr const char* kAliasDisc = "DISC:";
inline constexpr const char* kAliasDlc = "DLC:";
inline constexpr const char* kAliasRootDlc = "ROOTDLC:";
inline constexpr const char* kAliasResDlc = "RESDLC:";
inline constexpr const char* kAliasSaveData = "SAVEDATA:";

// Folders below ROOT and below the Documents folder.
inline constexpr const char* kResourceSubfolder = "\\Data\\x64";
inline constexpr const char* kDlcSubfolder = "\\DLC\\";
inline constexpr const char* kSaveDataSubfolder = "\\MarlQuint\\NERITH";

// Buffer sizes, terminator included.
inline constexpr size_t kCurrentDirectoryCapacity = 512;
inline constexpr size_t kSaveDataPathCapacity = 520;
inline constexpr size_t kArchiveNameCapacity = 256;
inline constexpr size_t kAliasDirectoryCapacity = 1024;
// What callers pass to resolvePath.
inline constexpr int32_t kResolvedPathCapacity = 256;

// The process's alias table. Created by the file system start-up (User heap when it exists) and
// destroyed at shut-down; every operation below copes with its absence.
bool createPathAliasTable();
void destroyPathAliasTable();
bool hasPathAliasTable();
// Entries in the table (for diagnostics and tests).
size_t getPathAliasCount();

// Registers the seven prefixes in order: ROOT (the current directory), RES, DISC, DLC, ROOTDLC,
// RESDLC and SAVEDATA.
void registerPathAliases();
// Normalises the directory's case, registers it with the file device (the device's answer is not
// used) and stores it in the table, replacing an earlier directory of the prefix.
void registerPathAlias(const char* directory, const char* prefix);
// The directory of a prefix; empty for a prefix that was never registered. Never writes the
// table, so it is safe on any thread once registration is over.
std::string expandPathAlias(const char* prefix);
// The file device's native path of a prefixed path; true on success.
bool resolvePath(const char* path, char* out, int32_t capacity);
// Lowers 'A'..'Z' after the last ':' of source; bytes before it and all other bytes are copied.
// The destination holds at most capacity - 1 bytes and always a terminator.
void normalisePathCase(const char* source, char* destination, size_t capacity);

// True when a mounted pack archive holds a non-empty entry for the name or, failing that, the
// file device's status query succeeds; status (when given) receives the device's answer.
bool fileExists(const char* name, vxgl::S_FILE_INFO* status = nullptr);
// Appends the archive matches of the pattern, in slot order, then, only while the list is still
// empty, the disk's non-directory entries. True when the list is non-empty.
bool listDirectory(const char* pattern, std::vector<std::string>& names);
// True when the disk holds a non-directory entry matching the pattern; archives are not asked.
bool fileMatchExists(const char* pattern);
// The first prefix in key order whose directory equals the text exactly; empty when none.
std::string findPathAliasByDirectory(const char* directory);
// Re-registers a prefix with the device and the table, the directory taken as given.
void reregisterPathAlias(const char* directory, const char* prefix);

} // namespace ambrix
