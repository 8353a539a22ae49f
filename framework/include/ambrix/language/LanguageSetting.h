// The language of the game's texts and its language-dependent files. The settings profile chooses
// it once ([Lang] Language: 1 English, 2 Chinese, 3 Japanese; anything else is English); from then
// on file names are made here: the language's resource folder ("Res_EN/" ...), its name suffix
// ("_EN" ...), the layout folder ("RES:Res_EN/Layout/" ...) and the path rewrite that gives each
// "Saves/" and "event/" component its language's folder ("Saves_EN/", "event_EN/" ...).
#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrix {

class IAppProfile;

inline constexpr int32_t kLanguageEnglish = 1;
inline constexpr int32_t kLanguageChinese = 2;
inline constexpr int32_t kLanguageJapanese = 3;
// Where the language is kept in the settings profile.
inline constexpr const char* kLanguageSection = "Lang";
inline constexpr const char* kLanguageKey = "Language";
// Answers are handed out from this many buffers per thread, each holding this many bytes with the
// terminator, so a caller may keep a few answers side by side.
inline constexpr size_t kLocalizedPathBufferCount = 32;
inline constexpr size_t kLocalizedPathBufferSize = 256;

// 1, 2 or 3 as given; any other value is English (1).
int32_t normaliseLanguage(int32_t language);
// The language the settings profile holds ([Lang] Language, 1 when absent, added then), normalised.
int32_t readLanguageSetting(IAppProfile& profile);
// Reads the setting and makes it the language.
int32_t loadLanguageSetting(IAppProfile& profile);

// The language every function here follows (English until set); shared by every thread.
void setLanguage(int32_t language);
int32_t getLanguage();
// The resource folder of the language ("Res_EN/", "Res_CH/", "Res_JP/"); of 0 the empty string.
const char* getResourceFolder();
const char* getResourceFolder(int32_t language);
// The name suffix of the language ("_EN", "_CH", "_JP"); of 0 the empty string.
const char* getLanguageSuffix();
const char* getLanguageSuffix(int32_t language);
// "RES:" + the resource folder + "Layout/", in a result buffer.
const char* getLayoutFolder();

// Splits path after every '/', '\\' or ':' and replaces each component that is exactly "Saves/"
// or "event/" by the language's folder. The answer lives in a rotating buffer of the calling
// thread (valid while at most 31 further answers are handed out on that thread), a path without
// such a component as an equal copy. A path of 256 characters or more with nothing to rewrite is
// answered as given; a rewrite that would not fit the buffer answers the empty path, so nothing
// is read rather than the wrong language's file.
const char* localizePath(const char* path);

} // namespace ambrix
