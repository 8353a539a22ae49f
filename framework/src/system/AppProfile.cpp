// Settings profile: the file read whole into a list of sections and keys, written back whole.
#include "ambrix/system/AppProfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/files/Folders.h"
#include "platform/files/Profile.h"

namespace ambrix {
namespace {

// Keeps settings in memory as a linked list of sections, each with its own linked list of keys,
// and moves them to and from one .ini file. The constructor only settles the path; load fills the
// list and save writes it out, so changes made in between stay in memory until save is called.
// Lookups that miss add the default to the list, which means reading a setting can also create it.
// Names and values sit in fixed-size fields, so storing and comparing both go through the same
// cutting rule.
constexpr const char* kProfileFolderFormat = "%s\\MarlQuint\\NERITH\\%s.ini";

// Length of `text` cut to at most `maxLength` bytes without splitting a UTF-8 sequence: user
// input longer than a field is shortened, never allowed to overrun it.
size_t cutLength(const char* text, size_t maxLength) {
    // Looking one byte past the limit is enough to tell a text that fits from one that is too
    // long, without scanning all of it.
    size_t length = strnlen(text, maxLength + 1);
    if (length <= maxLength)
        return length;
    length = maxLength;
    // Steps back while the first byte left out is a UTF-8 continuation byte. For "aé" (61 C3 A9)
    // and a limit of 2, text[2] is A9, so length drops to 1; text[1] is C3, a lead byte, and the
    // result is "a".
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    return length;
}

void copyCut(char* field, size_t fieldSize, const char* text) {
    const size_t length = cutLength(text, fieldSize - 1);
    // memmove, since the text may already lie in this field, as when a value got from getString is
    // set again on the same key.
    std::memmove(field, text, length);
    field[length] = '\0';
}

// Compares a stored name with a requested one as the field would hold it.
bool sameName(const char* stored, const char* requested, size_t fieldSize) {
    // The request is cut as the stored name was; otherwise an overlong name would never match its
    // own entry and each lookup would append another. The terminator test keeps "Vol" from
    // matching "Volume".
    const size_t length = cutLength(requested, fieldSize - 1);
    return std::strncmp(stored, requested, length) == 0 && stored[length] == '\0';
}

ProfileKey* findKey(ProfileSection* section, const char* key) {
    for (ProfileKey* entry = section->keys; entry; entry = entry->next)
        if (sameName(entry->key, key, ProfileKey::kKeySize))
            return entry;
    return nullptr;
}

ProfileKey* appendKey(ProfileSection* section, const char* key, const char* value) {
    ProfileKey* entry = new (std::nothrow) ProfileKey;
    if (!entry)
        return nullptr;
    copyCut(entry->key, sizeof entry->key, key);
    copyCut(entry->value, sizeof entry->value, value);
    // Walks the links rather than the entries, so an empty list needs no special case. Adding at
    // the end keeps the file's order for save and lets the first of two equal keys win in findKey.
    ProfileKey** tail = &section->keys;
    while (*tail)
        tail = &(*tail)->next;
    *tail = entry;
    return entry;
}

} // namespace

int32_t parseProfileInt(const char* text) {
    if (!text)
        return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\v' || *p == '\f' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // One more than the largest int32_t, the magnitude of the smallest one. Capping at each digit
    // keeps long input from overflowing: "2147483648" gives 2147483647, "-2147483648" is exact,
    // "12ab" gives 12, and text without leading digits gives 0.
    constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        magnitude = std::min<int64_t>(magnitude * 10 + (*p - '0'), kLimit);
    if (negative)
        return static_cast<int32_t>(-magnitude);
    return static_cast<int32_t>(std::min<int64_t>(magnitude, kLimit - 1));
}

AppProfile::AppProfile(const char* name) {
    if (name) {
        const std::string documents = platform::GetDocumentsFolder();
        if (documents.empty())
            return;
        char path[kPathSize];
        const int length =
            std::snprintf(path, sizeof path, kProfileFolderFormat, documents.c_str(), name);
        // snprintf returns the length the full text needs, so a value at or above the buffer size
        // means the path was cut, and it is dropped.
        if (length > 0 && static_cast<size_t>(length) < sizeof path)
            setPath(path);
        return;
    }
    // The executable's own path with its extension replaced.
    std::string path = platform::GetModuleFileName();
    if (path.empty())
        return;
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // Only a dot after the last slash starts an extension: "bin/game.exe" becomes "bin/game.ini",
    // while "app.d/game" keeps its folder name and becomes "app.d/game.ini".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        path.erase(dot);
    path += ".ini";
    setPath(path.c_str());
}

AppProfile::~AppProfile() { clear(); }

void AppProfile::setPath(const char* path) {
    m_path[0] = '\0';
    if (!path)
        return;
    const size_t length = strnlen(path, kPathSize);
    // A cut path would name another file: one that does not fit is not used at all.
    if (length < kPathSize)
        std::memcpy(m_path, path, length + 1);
}

int AppProfile::removeStaleTemporaries() const {
    if (m_path[0] == '\0')
        return 0;
    return platform::RemoveStaleReplaceTemporaries(platform::toHostPath(m_path));
}

ProfileSection* AppProfile::findSection(const char* name) const {
    for (ProfileSection* section = m_sections; section; section = section->next)
        if (sameName(section->name, name, ProfileSection::kNameSize))
            return section;
    return nullptr;
}

// maxLength must be below the size of the name field, because the terminator goes at name[length].
ProfileSection* AppProfile::appendSection(const char* name, size_t maxLength) {
    ProfileSection* section = new (std::nothrow) ProfileSection;
    if (!section)
        return nullptr;
    const size_t length = cutLength(name, maxLength);
    std::memcpy(section->name, name, length);
    section->name[length] = '\0';
    ProfileSection** tail = &m_sections;
    while (*tail)
        tail = &(*tail)->next;
    *tail = section;
    return section;
}

int AppProfile::load() {
    // Drops the old list first, so loading again replaces the settings instead of appending them a
    // second time.
    clear();
    if (m_path[0] == '\0')
        return 0;
    char names[kSectionNamesBufferSize] = {};
    const uint32_t namesLength =
        platform::GetPrivateProfileSectionNamesA(names, sizeof names, m_path);
    if (namesLength == 0)
        return 0;
    const char* const namesEnd = names + sizeof names;
    // The names lie end to end, each with its terminator, and an empty name ends the list: in
    // "Video", "Sound", "" the walk goes from offset 0 to 6 and stops at 12.
    for (const char* name = names; name < namesEnd && *name; name += strnlen(name, namesEnd - name) + 1) {
        ProfileSection* section = appendSection(name, ProfileSection::kMaxLoadedNameLength);
        if (!section)
            break;
        char lines[kSectionBufferSize] = {};
        // A section with no lines stays in the list without keys.
        if (platform::GetPrivateProfileSectionA(name, lines, sizeof lines, m_path) == 0)
            continue;
        const char* const linesEnd = lines + sizeof lines;
        for (char* line = lines; line < linesEnd && *line;) {
            const size_t length = strnlen(line, linesEnd - line);
            // The next line is found from the length measured before '=' is overwritten, since the
            // new terminator makes the line look shorter. Only the first '=' splits, so "path=a=b"
            // gives the key "path" and the value "a=b".
            char* next = line + length + 1;
            // A line without '=' holds no setting; it stays in the file untouched.
            if (char* equals = std::strchr(line, '=')) {
                *equals = '\0';
                appendKey(section, line, equals + 1);
            }
            line = next;
        }
    }
    // This is the length reported for the name list, not a count of sections.
    return static_cast<int>(namesLength);
}

void AppProfile::save() {
    // Both results are reset first, so an earlier save's outcome never shows through.
    m_saved = false;
    m_saveProblem[0] = '\0';
    if (m_path[0] == '\0') {
        copyCut(m_saveProblem, sizeof m_saveProblem, "the settings file has no path (no Documents folder)");
        return;
    }
    // Every key in one replacement of the file: a stop half-way leaves the old file or the new.
    std::vector<platform::ProfileKeyValue> entries;
    for (ProfileSection* section = m_sections; section; section = section->next)
        for (ProfileKey* key = section->keys; key; key = key->next)
            entries.push_back({section->name, key->key, key->value});
    std::string problem;
    m_saved = platform::WritePrivateProfileKeys(entries.data(), entries.size(), m_path, &problem);
    if (!m_saved)
        copyCut(m_saveProblem, sizeof m_saveProblem, problem.empty() ? "the file could not be written" : problem.c_str());
}

// Each node is unlinked before it is deleted, so no freed link is read and m_sections ends up
// null. Pointers handed out by getString are dead after this, and load calls it too.
void AppProfile::clear() {
    while (ProfileSection* section = m_sections) {
        m_sections = section->next;
        while (ProfileKey* key = section->keys) {
            section->keys = key->next;
            delete key;
        }
        delete section;
    }
}

const char* AppProfile::getString(const char* section, const char* key, const char* defaultValue) {
    if (section && key) {
        if (ProfileSection* entry = findSection(section))
            if (ProfileKey* found = findKey(entry, key))
                return found->value;
    }
    // Stores the default so that the next save writes it; with a null section or key this does
    // nothing and the default is still returned.
    setString(section, key, defaultValue);
    return defaultValue;
}

int32_t AppProfile::getInt(const char* section, const char* key, int32_t defaultValue) {
    char number[kNumberBufferSize];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(defaultValue));
    // The result may point at number itself, so it is parsed while that buffer is alive. A stored
    // value that is not numeric gives 0, not the default.
    return parseProfileInt(getString(section, key, number));
}

// A null argument leaves the list unchanged. An existing value is overwritten in place, so a
// pointer from getString to it then shows the new text.
void AppProfile::setString(const char* section, const char* key, const char* value) {
    if (!section || !key || !value)
        return;
    ProfileSection* entry = findSection(section);
    if (!entry)
        entry = appendSection(section, ProfileSection::kNameSize - 1);
    if (!entry)
        return;
    if (ProfileKey* found = findKey(entry, key))
        copyCut(found->value, sizeof found->value, value);
    else
        appendKey(entry, key, value);
}

void AppProfile::setInt(const char* section, const char* key, int32_t value) {
    char number[kNumberBufferSize];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    setString(section, key, number);
}

// Gives null when memory runs out. The caller owns the object and must call load to read the file.
AppProfile* createAppProfile(const char* name) { return new (std::nothrow) AppProfile(name); }

} // namespace ambrix
