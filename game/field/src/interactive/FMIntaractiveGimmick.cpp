// Two-state gimmicks and the delivery gimmick.
#include "field/interactive/FMIntaractiveGimmick.h"

#include <new>

#include "field/states/FMStateCore.h"
#include "field/gimmick/FMGimmickFactory.h"

// Runs gimmicks that are either on or off, and passes the use of a bridge to the field state core.
// After a change, update calls the enter hook of the current side once and then its update hook in
// the same frame. The install function registers the creators with FMGimmickFactory by kind and by
// type.
void FMIntaractiveGimmickBase::initialize() {
    FMGimmickBase::initialize();
    m_isSwitched = false;
    m_stateChanged = false;
}

void FMIntaractiveGimmickBase::update(float dt) {
    FMGimmickBase::update(dt);
    if (m_isSwitched) {
        if (m_stateChanged) {
            enterOnState();
            m_stateChanged = false;
        }
        updateOnState(dt);
    } else {
        if (m_stateChanged) {
            enterOffState();
            m_stateChanged = false;
        }
        updateOffState(dt);
    }
}

void FMIntaractiveBridge::execute() {
    const int32_t* parameters = getParameters();
    // Any item other than the one in parameter 0 leaves the pending request untaken.
    if (parameters == nullptr || getUseItemId() != parameters[0])
        return;
    int32_t kind = -1;
    int32_t behaviorIndex = 0;
    takeExecRequest(kind, behaviorIndex);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickReactBridge(getIndex(), behaviorIndex);
}

namespace {

template <class T> FMGimmickBase* makeInteractiveGimmick(int32_t index, int32_t state, FMGimmickProperty* record) {
    // Failed allocation yields null instead of an exception.
    return new (std::nothrow) T(index, state, record);
}

} // namespace

void installInteractiveGimmickClasses() {
    FMGimmickFactory::registerKind(FMIntaractiveGimmickBase::kKind, &makeInteractiveGimmick<FMIntaractiveGimmickBase>);
    FMGimmickFactory::registerType(FMIntaractiveBridge::kTypeId, &makeInteractiveGimmick<FMIntaractiveBridge>);
}
