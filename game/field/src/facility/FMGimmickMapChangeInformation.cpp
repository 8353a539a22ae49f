// The notice-area gimmick.
#include "field/facility/FMGimmickMapChangeInformation.h"

#include <string>

#include "data/text/TextTable.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/mode/FMGlobal.h"

// Shows the text named by parameter 0 in a notice panel, where -1 means no text, and takes it down
// when the player leaves the range. Both calls pass the same panel and gimmick index, so they
// concern the same notice.
void FMGimmickMapChangeInformation::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr || p[0] == -1)
        return;
    FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    if (advertise == nullptr)
        return;
    std::string text;
    TextTable::copyText(p[0], text);
    advertise->showGimmickInfo(panel(), getIndex(), text);
}

void FMGimmickMapChangeInformation::onLeaveRange() {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideGimmickInfo(panel(), getIndex());
}
