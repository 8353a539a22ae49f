// The talk-topic gimmick.
#include "field/item/FMGimmickTalkMatter.h"

#include "field/states/FMStateCore.h"

namespace {

// Lets a gimmick offer a talk topic, named by its first parameter, through hooks that all gimmicks
// of this class share: one decides whether the topic can be found, the other is told when it has
// been.
FMTalkTopicServices g_talkTopicServices;

} // namespace

void FMGimmickTalkMatter::setTopicServices(const FMTalkTopicServices& services) { g_talkTopicServices = services; }

const FMTalkTopicServices& FMGimmickTalkMatter::topicServices() { return g_talkTopicServices; }

bool FMGimmickTalkMatter::isAvailable() const {
    const int32_t* p = getParameters();
    // An unset hook makes the gimmick unavailable.
    return p != nullptr && g_talkTopicServices.isFindable != nullptr && g_talkTopicServices.isFindable(p[0]) &&
           m_isAvailable;
}

void FMGimmickTalkMatter::execute() {
    const int32_t* p = getParameters();
    if (!isEnabled() || p == nullptr)
        return;
    int32_t kind = -1;
    int32_t behavior = 0;
    takeExecRequest(kind, behavior);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickReact(getIndex(), behavior);
    // Reported even when no state core took the reaction.
    if (g_talkTopicServices.onFound != nullptr)
        g_talkTopicServices.onFound(p[0]);
}
