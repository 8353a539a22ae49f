// Release conditions by level or by event progress.
#include "save/party/ReleaseCondition.h"

#include "save/sections/UserDataEvent.h"

bool isReleased(const ReleaseCondition& condition, int32_t level) {
    if (condition.minimum == -1)
        return UserDataEvent::isExecuted(condition.eventA) && !UserDataEvent::isExecuted(condition.eventB);
    return level >= condition.minimum;
}
