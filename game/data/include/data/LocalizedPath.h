// The language rewrite of data paths: the game ships one "Saves/" folder per language
// ("Saves_EN/", "Saves_CH/", "Saves_JP/") and one "event/" folder of event scripts and messages
// ("event_EN/", "event_CH/", "event_JP/"); every data path names the plain folder.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrix {
class IAppProfile;
}

inline constexpr int32_t kLanguageEnglish = 1;
inline constexpr int32_t kLanguageChinese = 2;
inline constexpr int32_t kLanguageJapanese = 3;
// Where the language is kept in the settings profile.
inline constexpr const char* kLanguageSection = "Lang";
inline constexpr const char* kLanguageKey = "Language";
// Rewritten paths are handed out from this many buffers per thread, each holding this many bytes
// with the terminator, so a caller may keep a few answers side by side.
inline constexpr size_t kLocalizedPathBufferCount = 32;
inline constexpr size_t kLocalizedPathBufferSize = 256;

// 1, 2 or 3 as given; any other value is English (1).
int32_t normaliseLanguage(int32_t language);
// The language the settings profile holds ([Lang] Language, 1 when absent), normalised.
int32_t readLanguageSetting(ambrix::IAppProfile& profile);

// The language localizePath rewrites for (English until set); shared by every thread.
void setDataLanguage(int32_t language);
int32_t getDataLanguage();

// Splits path after every '/', '\\' or ':' and replaces each component that is exactly "Saves/"
// or "event/" by the current language's folder. A path without such a component is answered as
// given; a rewritten path lives in a per-thread rotating buffer. A rewrite that would not fit the
// buffer answers the empty path, so nothing is read rather than the wrong language's file.
const char* localizePath(const char* path);
