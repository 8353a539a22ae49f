// The graphics settings getters: the screen size of the settings profile ([Graphics]
// ScreenWidth and ScreenHeight, 1280 x 720 when missing). The display layer names the profile
// when it reads its settings; without one the defaults answer. A size outside 1..16384 (or text
// that is no number) is named once and replaced by the default in the profile, so the window,
// the render targets and every other reader take the same size.
#pragma once

#include <cstdint>

namespace ambrix {

class IAppProfile;

inline constexpr int32_t kDefaultGraphicsScreenWidth = 1280;
inline constexpr int32_t kDefaultGraphicsScreenHeight = 720;
// Configured sizes beyond this are taken as a mistake in the settings file.
inline constexpr int32_t kMaxGraphicsScreenDimension = 16384;

// Reads [Graphics] key as a screen size, with the check above.
int32_t readScreenDimensionSetting(IAppProfile& profile, const char* key, int32_t fallback);

void setGraphicsSettingsProfile(IAppProfile* profile);
int32_t getScreenWidth();
int32_t getScreenHeight();

} // namespace ambrix
