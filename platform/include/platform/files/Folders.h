// Where the user's files and the program itself lie, as UTF-8 paths without a trailing separator.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Environment variable naming the user's Documents folder (the settings and save folder's parent).
constexpr const char* kDocumentsVariable = "NERITH_DOCUMENTS_DIR";

// The user's Documents folder: $NERITH_DOCUMENTS_DIR, else $XDG_DOCUMENTS_DIR, else
// $HOME/Documents (the home folder from the user database when HOME is unset). Empty when none.
// The folder need not exist.
std::string GetDocumentsFolder();

// The full path of the running executable; empty when it cannot be had.
std::string GetModuleFileName();

// Turns a path that may use '\' separators into a host path ('\' becomes '/').
std::string toHostPath(const char* path);

// Creates a folder and its missing parents (mode 0700 for new ones). True when it exists after.
bool CreateDirectoryTree(const std::string& path);

// Replaces a file's contents durably: the contents go to a temporary file in the same folder, are
// flushed to the disk, renamed over the old file, and the folder is flushed, so after a crash or
// power loss the file holds the old or the new contents, and a failure leaves the old file. A link
// is followed; an existing file's permissions are kept, a new file gets 0600. Something other
// than a regular file in its place is not replaced. True on success; otherwise problem (when
// given) says why, as text for the user.
bool ReplaceFileContents(const std::string& path, const std::string& content,
                         std::string* problem = nullptr);

// Removes the temporary files a replacement of path leaves behind when the process is stopped
// between making one and renaming it (path + "." + six letters or digits, beside the file a link
// at path points to): regular files only, never path itself, links to files are left alone. Only
// safe while no other process can be replacing that file. Answers how many were removed.
int RemoveStaleReplaceTemporaries(const std::string& path);

enum class WholeFileRead { Read, Missing, Refused };
// Reads a whole regular file of at most maxBytes into content (files the platform reads whole
// are capped, so a huge or endless file cannot exhaust memory). Missing: nothing at that path
// (content empty). Refused: a folder, a named pipe (opened without waiting for a writer) or
// other non-file, a file over maxBytes, or one that cannot be read; content is empty and problem
// (when given) says which, as text for the user.
WholeFileRead readWholeFile(const std::string& path, uint64_t maxBytes, std::string& content,
                            std::string* problem = nullptr);

} // namespace platform
