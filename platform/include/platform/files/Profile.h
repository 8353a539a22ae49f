// Settings files in the INI format: sections in square brackets, key=value lines. The calls keep
// the file's own order and every line they do not change, and match names without regard to case,
// like the operating-system profile calls the settings code was written against. File names may
// use '\' as separator; it is taken as '/'. Texts are 8-bit, passed through unconverted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A settings file larger than this is not read (nor replaced): every setting the game knows fits
// in about 2 KB, and each call parses the whole file again.
constexpr uint64_t kMaxProfileFileBytes = 64 * 1024;

// True when the calls below can read the file: it is missing (read as empty) or a regular file of
// at most kMaxProfileFileBytes. Otherwise false, and problem says why (a folder, too large,
// unreadable); the read calls then answer 0 and the writes refuse to replace it.
bool checkProfileFile(const char* fileName, std::string* problem);

// Copies the names of the file's sections, in file order, into `buffer` as zero-terminated texts
// one after the other, ended by an empty text. Only whole names are copied. Answers the number of
// characters written, each name's terminator counted and the list's final one not; 0 when the
// file is missing, has no sections or the buffer holds fewer than two bytes.
uint32_t GetPrivateProfileSectionNamesA(char* buffer, uint32_t size, const char* fileName);

// Copies the lines of the first section of that name (any case) as zero-terminated texts
// "key=value" one after the other, ended by an empty text. Blank lines and comment lines (';')
// are left out; blanks around keys and values are removed; a line without '=' is passed as it
// stands. Only whole lines are copied. Answers the count as above; 0 when there is nothing.
uint32_t GetPrivateProfileSectionA(const char* section, char* buffer, uint32_t size,
                                   const char* fileName);

// Sets `key` of `section` to `value` in the file: an existing line (first match, any case) is
// replaced in place, a new key goes after the section's last non-blank line, a new section at the
// end of the file; a missing file is created (its folder is not). Every other line stays as it
// was. The file is replaced as a whole, so a failure leaves the old file. A value ends at its
// first line break. Answers false on a null argument, on a section name holding ']' or a line
// break, on a key holding '=' or a line break, or when the file cannot be written.
bool WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                const char* fileName);

struct ProfileKeyValue {
    const char* section;
    const char* key;
    const char* value;
};

// Sets every key, in order, by the rules of WritePrivateProfileStringA, and replaces the file
// once, durably (ReplaceFileContents): a crash leaves the old or the new file, never a mix. An
// entry with a null text or a name WritePrivateProfileStringA refuses is skipped. Nothing is
// written when the existing file cannot be read (checkProfileFile). False with problem (when
// given) saying why.
bool WritePrivateProfileKeys(const ProfileKeyValue* entries, size_t count, const char* fileName,
                             std::string* problem);

} // namespace platform
