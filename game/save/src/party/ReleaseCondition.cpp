// Release conditions by level or by event progress.
#include "save/ReleaseCondition.h"

#include "save/UserDataEvent.h"

bool isReleased(const ReleaseCondition& condition, int32_t level) {
    if (condition.minimum == -1)
        return UserDataEvent::isExecuted(condition.eventA) && !UserDataEvent::isExecuted(condition.eventB);
    return level >= condition.minimum;
}
