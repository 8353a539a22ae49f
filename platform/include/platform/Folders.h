// Where the user's files and the program itself lie, as UTF-8 paths without a trailing separator.
#pragma once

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

// The folder of the running executable; empty when it cannot be had.
std::string GetExecutableFolder();

// Turns a path that may use '\' separators into a host path ('\' becomes '/').
std::string toHostPath(const char* path);

// Creates a folder and its missing parents (mode 0700 for new ones). True when it exists after.
bool CreateDirectoryTree(const std::string& path);

// Replaces a file's contents through a temporary file in the same folder and a rename, so readers
// see the old or the new contents and a failure leaves the old file. A link is followed; an
// existing file's permissions are kept, a new file gets 0600. True on success.
bool ReplaceFileContents(const std::string& path, const std::string& content);

} // namespace platform
