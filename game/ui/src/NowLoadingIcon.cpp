// The loading indicator's display mode (game thread only).
#include "ui/NowLoadingIcon.h"

namespace {

int32_t g_mode = 0;

} // namespace

void NowLoadingIcon::setMode(int32_t mode) { g_mode = mode; }
int32_t NowLoadingIcon::getMode() { return g_mode; }
