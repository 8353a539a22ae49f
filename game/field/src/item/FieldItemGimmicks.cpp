// The item, door, event, topic and enemy gimmick classes offered to the gimmick factory.
#include "field/item/FieldItemGimmicks.h"

#include <new>

#include "field/gimmick/FMGimmickFactory.h"
#include "field/item/FMGimmickAppearEnemy.h"
#include "field/item/FMGimmickEnemyForceAttack.h"
#include "field/item/FMGimmickExecEvent.h"
#include "field/item/FMGimmickFieldMapChange.h"
#include "field/item/FMGimmickItemBox.h"
#include "field/item/FMGimmickItemDMultiple.h"
#include "field/item/FMGimmickTalkMatter.h"

namespace {

// Builds a gimmick of class T for the factory, one instance of this function per class, so each
// class needs a constructor taking index, state and record; when memory runs out the result is
// null, not an exception.
template <class T>
FMGimmickBase* createItemGimmick(int32_t index, int32_t state, FMGimmickProperty* record) {
    // The manager deletes its gimmicks as the factory's own are made.
    return new (std::nothrow) T(index, state, record);
}

} // namespace

// Ties each class's kKind to its creating function. This has to run before the factory is asked
// for one of these kinds, and a new gimmick class of this group needs its own line here.
void installItemGimmickClasses() {
    FMGimmickFactory::registerKind(FMGimmickItemBox::kKind, &createItemGimmick<FMGimmickItemBox>);
    FMGimmickFactory::registerKind(FMGimmickItemDMultiple::kKind, &createItemGimmick<FMGimmickItemDMultiple>);
    FMGimmickFactory::registerKind(FMGimmickFieldMapChange::kKind, &createItemGimmick<FMGimmickFieldMapChange>);
    FMGimmickFactory::registerKind(FMGimmickExecEvent::kKind, &createItemGimmick<FMGimmickExecEvent>);
    FMGimmickFactory::registerKind(FMGimmickTalkMatter::kKind, &createItemGimmick<FMGimmickTalkMatter>);
    FMGimmickFactory::registerKind(FMGimmickEnemyForceAttack::kKind, &createItemGimmick<FMGimmickEnemyForceAttack>);
    FMGimmickFactory::registerKind(FMGimmickAppearEnemy::kKind, &createItemGimmick<FMGimmickAppearEnemy>);
}
