// The graphics settings getters: the screen size of the settings profile ([Graphics]
// ScreenWidth and ScreenHeight, 1280 x 720 when missing). The display layer names the profile
// when it reads its settings; without one the defaults answer.
#pragma once

#include <cstdint>

namespace ambrix {

class IAppProfile;

inline constexpr int32_t kDefaultGraphicsScreenWidth = 1280;
inline constexpr int32_t kDefaultGraphicsScreenHeight = 720;

void setGraphicsSettingsProfile(IAppProfile* profile);
int32_t getScreenWidth();
int32_t getScreenHeight();

} // namespace ambrix
