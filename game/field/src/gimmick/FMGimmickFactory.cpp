// The gimmick factory.
#include "field/gimmick/FMGimmickFactory.h"

#include <array>
#include <mutex>

#include "field/data/FMDataGimmick.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "vxgl/system/Log.h"

namespace {

constexpr int32_t kKindByTypeOnly = 13;
constexpr int32_t kKindJump = 20;

struct GimmickCreatorTable {
    std::array<FMGimmickFactory::Creator, FMGimmickFactory::kKindCount> byKind{};
    std::array<FMGimmickFactory::Creator, FMDataGimmick::kTypeCount> byType{};
};

GimmickCreatorTable& gimmickCreators() {
    static GimmickCreatorTable table;
    return table;
}

// The field's classes are installed before the first registration or creation, so that a
// registration made later (a test's own class) replaces theirs rather than being replaced. The
// installer registers through the same calls, which must not wait for the install they are part of.
thread_local bool t_installingGimmickClasses = false;

void ensureGimmickClassesInstalled() {
    if (t_installingGimmickClasses)
        return;
    static std::once_flag once;
    std::call_once(once, [] {
        t_installingGimmickClasses = true;
        installFieldGimmickClasses();
        t_installingGimmickClasses = false;
    });
}

// Kinds that are FMGimmickBase by design: no class is missing for them.
bool isBaseKind(int32_t kind) {
    switch (kind) {
    case 4: case 9: case 10: case 15: case 18: case 22: return true;
    default: return kind < 0 || kind >= FMGimmickFactory::kKindCount;
    }
}

} // namespace

namespace FMGimmickFactory {

void registerKind(int32_t kind, Creator creator) {
    ensureGimmickClassesInstalled();
    if (kind >= 0 && kind < kKindCount)
        gimmickCreators().byKind[size_t(kind)] = creator;
}

void registerType(int32_t typeId, Creator creator) {
    ensureGimmickClassesInstalled();
    if (typeId >= 0 && typeId < FMDataGimmick::kTypeCount)
        gimmickCreators().byType[size_t(typeId)] = creator;
}

FMGimmickBase* create(int32_t index, int32_t state, FMGimmickProperty* record) {
    if (record == nullptr)
        return nullptr;
    const FMGimmickTypeRecord* row = findGimmickType(record->gimmickTypeTag);
    if (row == nullptr)
        return nullptr;
    ensureGimmickClassesInstalled();
    const GimmickCreatorTable& table = gimmickCreators();
    const int32_t typeId = record->gimmickTypeTag;
    const int32_t kind = row->kind;
    if (kind == kKindByTypeOnly && typeId != 18 && typeId != 19)
        return nullptr;
    if (kind == kKindJump)
        record->effect = kJumpEffect;
    Creator creator = table.byType[size_t(typeId)];
    // Interactive gimmicks other than the bridge use the interactive base of their kind; the
    // other type-dispatched kind has no kind-wide class.
    if (creator == nullptr && kind != kKindByTypeOnly && kind >= 0 && kind < kKindCount)
        creator = table.byKind[size_t(kind)];
    if (creator != nullptr)
        return creator(index, state, record);
    if (!isBaseKind(kind))
        debugPrintf("field: gimmick %d (%s, kind %d) has no class of its own yet; it is a plain gimmick\n",
                    record->fixID, row->typeName, kind);
    return new FMGimmickBase(index, state, record);
}

} // namespace FMGimmickFactory
