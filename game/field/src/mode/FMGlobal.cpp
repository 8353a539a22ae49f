// Registry of the current field objects.
#include "field/mode/FMGlobal.h"

// Nulls the registered pointers without destroying the objects behind them, so lookups through the
// registry find nothing afterwards.
void FMGlobal::clear() {
    s_world = nullptr;
    s_stage = nullptr;
    s_elementCore = nullptr;
    s_fieldCamera = nullptr;
    s_cameraHelper = nullptr;
    s_colorFadeCore = nullptr;
    s_advertiseCore = nullptr;
    s_characterCore = nullptr;
    s_elementHelper = nullptr;
    s_gimmickManager = nullptr;
    s_player = nullptr;
}
