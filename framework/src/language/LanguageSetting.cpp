// The language setting and the language-dependent file names.
#include "ambrix/language/LanguageSetting.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "ambrix/system/IAppProfile.h"
#include "ambrix/system/SettingChecks.h"

namespace ambrix {

namespace {

constexpr const char* kResourceFolders[] = {"", "Res_EN/", "Res_CH/", "Res_JP/"};
constexpr const char* kLanguageSuffixes[] = {"", "_EN", "_CH", "_JP"};

// The language folders: each plain component and its variants, indexed by language - 1.
struct LanguageFolder {
    const char* plain;
    const char* localized[3];
};
constexpr LanguageFolder kLanguageFolders[] = {
    {"Saves/", {"Saves_EN/", "Saves_CH/", "Saves_JP/"}},
    {"event/", {"event_EN/", "event_CH/", "event_JP/"}},
};

std::atomic<int32_t> g_language{kLanguageEnglish};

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

// The language folder a component names exactly; null for any other component.
const LanguageFolder* languageFolder(const char* component, size_t length) {
    for (const LanguageFolder& folder : kLanguageFolders)
        if (length == std::strlen(folder.plain) && std::memcmp(component, folder.plain, length) == 0)
            return &folder;
    return nullptr;
}

char* nextResultBuffer() {
    thread_local char buffers[kLocalizedPathBufferCount][kLocalizedPathBufferSize];
    thread_local size_t next = 0;
    char* out = buffers[next];
    next = (next + 1) % kLocalizedPathBufferCount;
    return out;
}

} // namespace

int32_t normaliseLanguage(int32_t language) {
    return language >= kLanguageEnglish && language <= kLanguageJapanese ? language : kLanguageEnglish;
}

int32_t readLanguageSetting(IAppProfile& profile) {
    IntSettingRule rule;
    rule.minimum = kLanguageEnglish;
    rule.maximum = kLanguageJapanese;
    rule.expected = "1 (English), 2 (Chinese) or 3 (Japanese)";
    rule.refused = kLanguageEnglish;
    rule.consequence = "English is used";
    return readIntSetting(profile, kLanguageSection, kLanguageKey, kLanguageEnglish, rule);
}

int32_t loadLanguageSetting(IAppProfile& profile) {
    setLanguage(readLanguageSetting(profile));
    return getLanguage();
}

void setLanguage(int32_t language) { g_language.store(normaliseLanguage(language)); }
int32_t getLanguage() { return g_language.load(); }

const char* getResourceFolder(int32_t language) {
    return language >= 0 && language <= kLanguageJapanese ? kResourceFolders[language] : "";
}
const char* getResourceFolder() { return getResourceFolder(getLanguage()); }

const char* getLanguageSuffix(int32_t language) {
    return language >= 0 && language <= kLanguageJapanese ? kLanguageSuffixes[language] : "";
}
const char* getLanguageSuffix() { return getLanguageSuffix(getLanguage()); }

const char* getLayoutFolder() {
    char* out = nextResultBuffer();
    std::snprintf(out, kLocalizedPathBufferSize, "RES:%sLayout/", getResourceFolder());
    return out;
}

const char* localizePath(const char* path) {
    if (path == nullptr)
        return nullptr;
    bool found = false;
    for (const char* p = path; *p != '\0' && !found;) {
        const size_t length = componentLength(p);
        found = languageFolder(p, length) != nullptr;
        p += length;
    }
    // A path with nothing to rewrite is answered as a copy, which outlives the caller's text as a
    // rewritten one does. One too long for a buffer is answered as given, never cut to another
    // file's name.
    if (!found) {
        const size_t length = std::strlen(path);
        if (length >= kLocalizedPathBufferSize)
            return path;
        char* copy = nextResultBuffer();
        std::memcpy(copy, path, length + 1);
        return copy;
    }

    char* out = nextResultBuffer();
    const int32_t language = getLanguage();
    size_t used = 0;
    for (const char* p = path; *p != '\0';) {
        const size_t length = componentLength(p);
        const LanguageFolder* folder = languageFolder(p, length);
        const char* piece = folder != nullptr ? folder->localized[language - 1] : p;
        const size_t pieceLength = folder != nullptr ? std::strlen(piece) : length;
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

} // namespace ambrix
