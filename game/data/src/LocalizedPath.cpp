// The language rewrite of data paths and the language setting it follows.
#include "data/LocalizedPath.h"

#include <atomic>
#include <cstring>

#include "ambrix/system/IAppProfile.h"

namespace {

// The trailing slash is part of the name, because components are compared together with their
// separator. "Saves/a.xml" matches, while "Saves2/a.xml", "Saves\a.xml" and a bare "Saves" do not.
constexpr const char* kPlainSavesFolder = "Saves/";
// Indexed by language - 1.
constexpr const char* kLocalizedSavesFolders[] = {"Saves_EN/", "Saves_CH/", "Saves_JP/"};

// Holds a value already passed through normaliseLanguage, which keeps the folder index in
// localizePath inside the array.
std::atomic<int32_t> g_language{kLanguageEnglish};

// The colon counts too, so in "rom:Saves/a.xml" the folder is still a component of its own.
bool isSeparator(char c) { return c == '/' || c == '\\' || c == ':'; }

// Length of the component starting at text: up to and including the next separator.
size_t componentLength(const char* text) {
    size_t length = 0;
    while (text[length] != '\0') {
        if (isSeparator(text[length++]))
            break;
    }
    return length;
}

} // namespace

int32_t normaliseLanguage(int32_t language) {
    return language >= kLanguageEnglish && language <= kLanguageJapanese ? language : kLanguageEnglish;
}

int32_t readLanguageSetting(ambrix::IAppProfile& profile) {
    return normaliseLanguage(profile.getInt(kLanguageSection, kLanguageKey, kLanguageEnglish));
}

void setDataLanguage(int32_t language) { g_language.store(normaliseLanguage(language)); }
int32_t getDataLanguage() { return g_language.load(); }

// Returns the caller's own pointer when nothing needs replacing. Otherwise the result lies in a
// per-thread ring of buffers and is overwritten after kLocalizedPathBufferCount further rewrites
// on the same thread, so copy it to keep it.
const char* localizePath(const char* path) {
    if (path == nullptr)
        return nullptr;
    const size_t plainLength = std::strlen(kPlainSavesFolder);
    bool found = false;
    for (const char* p = path; *p != '\0';) {
        const size_t length = componentLength(p);
        if (length == plainLength && std::memcmp(p, kPlainSavesFolder, plainLength) == 0) {
            found = true;
            break;
        }
        p += length;
    }
    if (!found)
        return path;

    thread_local char buffers[kLocalizedPathBufferCount][kLocalizedPathBufferSize];
    thread_local size_t next = 0;
    char* out = buffers[next];
    next = (next + 1) % kLocalizedPathBufferCount;

    const char* folder = kLocalizedSavesFolders[getDataLanguage() - 1];
    const size_t folderLength = std::strlen(folder);
    size_t used = 0;
    for (const char* p = path; *p != '\0';) {
        const size_t length = componentLength(p);
        const bool replace = length == plainLength && std::memcmp(p, kPlainSavesFolder, plainLength) == 0;
        const char* piece = replace ? folder : p;
        const size_t pieceLength = replace ? folderLength : length;
        // The >= keeps one byte for the terminator. A result that does not fit becomes an empty
        // string, never a cut-off path that could name another file.
        if (used + pieceLength >= kLocalizedPathBufferSize) {
            out[0] = '\0';
            return out;
        }
        std::memcpy(out + used, piece, pieceLength);
        used += pieceLength;
        p += length;
    }
    out[used] = '\0';
    return out;
}
