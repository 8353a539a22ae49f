// The installed cross-fade starter, apart from the cameras that start it.
#include "camera/CameraCrossFade.h"

namespace {

CameraCrossFadeStarter g_crossFadeStarter = nullptr;

} // namespace

void setCameraCrossFadeStarter(CameraCrossFadeStarter starter) { g_crossFadeStarter = starter; }

void startCameraCrossFade(float seconds) {
    if (g_crossFadeStarter != nullptr)
        g_crossFadeStarter(seconds);
}
