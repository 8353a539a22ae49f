// The facility gimmick classes' registration.
#include "field/facility/FacilityGimmickClasses.h"

#include <new>

#include "field/dungeon/FMGimmickDungeonEntrance.h"
#include "field/facility/FMGimmickBox.h"
#include "field/facility/FMGimmickCall.h"
#include "field/facility/FMGimmickJump.h"
#include "field/facility/FMGimmickMapChangeInformation.h"
#include "field/facility/FMGimmickMessage.h"
#include "field/facility/FMGimmickObjectChara.h"
#include "field/facility/FMGimmickObjectEffect.h"
#include "field/facility/FMGimmickObjectIcon.h"
#include "field/facility/FMGimmickShop.h"
#include "field/facility/FMGimmickSimpleEvent.h"
#include "field/facility/FMGimmickStateDoors.h"
#include "field/facility/FMGimmickWorldMapChange.h"
#include "field/gimmick/FMGimmickFactory.h"

namespace {

// Connects the factory's numbers with the facility gimmick classes. One template makes a creator
// function for each class, and installFacilityGimmickClasses hands these to the factory together
// with the makers of the visual objects, so it has to run before the factory is asked for one of
// them.
template <class T>
FMGimmickBase* makeFacilityGimmick(int32_t index, int32_t state, FMGimmickProperty* record) {
    // Without memory this gives null instead of throwing, so a null result has to be expected.
    // Each registered class needs a constructor taking these three arguments.
    return new (std::nothrow) T(index, state, record);
}

FMIGimmickObject* makeCharaObject(FMGimmickBase& gimmick, int32_t variant) {
    return new (std::nothrow) FMGimmickObjectChara(gimmick, variant);
}
FMIGimmickObject* makeEffectObject(FMGimmickBase& gimmick, float value) {
    return new (std::nothrow) FMGimmickObjectEffect(gimmick, value);
}
FMIGimmickObject* makeIconObject(FMGimmickBase& gimmick) { return new (std::nothrow) FMGimmickObjectIcon(gimmick); }

} // namespace

// The numbers are lookup keys, so their gaps and order here carry no meaning, but a changed number
// ties the class to other gimmicks.
void installFacilityGimmickClasses() {
    using namespace FMGimmickFactory;
    // The visual objects that show something.
    FMGimmickBase::setObjectMakers(FMGimmickObjectMakers{&makeCharaObject, &makeEffectObject, &makeIconObject});
    registerKind(0, &makeFacilityGimmick<FMGimmickBox>);
    registerKind(2, &makeFacilityGimmick<FMGimmickWorldMapChange>);
    registerKind(3, &makeFacilityGimmick<FMGimmickMessage>);
    registerKind(5, &makeFacilityGimmick<FMGimmickShop>);
    registerKind(6, &makeFacilityGimmick<FMGimmickCall>);
    registerKind(7, &makeFacilityGimmick<FMGimmickSaveAndLoad>);
    registerKind(8, &makeFacilityGimmick<FMGimmickMapChangeInformation>);
    // Numbers 18 and 19 are registered by type and not by kind, unlike the rest, so they must not
    // be folded into the registerKind calls.
    registerType(18, &makeFacilityGimmick<FMGimmickLeaveSchool>);
    registerType(19, &makeFacilityGimmick<FMGimmickBed>);
    registerKind(14, &makeFacilityGimmick<FMGimmickMotionAndMessage>);
    registerKind(17, &makeFacilityGimmick<FMGimmickContainer>);
    registerKind(20, &makeFacilityGimmick<FMGimmickJump>);
    registerKind(21, &makeFacilityGimmick<FMGimmickMakingSystem>);
    registerKind(25, &makeFacilityGimmick<FMGimmickDungeonEntrance>);
    registerKind(27, &makeFacilityGimmick<FMGimmickSimpleEvent>);
}
