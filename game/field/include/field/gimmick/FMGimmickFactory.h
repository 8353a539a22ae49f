// Turns a placement record into a gimmick of the class its type's kind names. The gimmick classes
// live in their own folders and register their creators here, by class kind or, where one kind
// holds several classes, by type id (a type id's creator goes before its kind's). A kind whose
// class is not registered builds FMGimmickBase itself and says so in the log; the kinds that are
// the base by design (4, 9, 18 and any kind no type uses) build it silently.
//
// Rules of the table that hold whatever is registered: a type id outside 0 .. 37 builds nothing;
// kind 13 builds only for the types 18 and 19; kind 20 gets the jump effect before construction.
#pragma once

#include <cstdint>

class FMGimmickBase;
struct FMGimmickProperty;

namespace FMGimmickFactory {

inline constexpr int32_t kKindCount = 28;
// The visual effect the jump gimmicks show.
inline constexpr int32_t kJumpEffect = 29;

// The gimmick takes ownership of record; null when it cannot be built.
using Creator = FMGimmickBase* (*)(int32_t index, int32_t state, FMGimmickProperty* record);

// Null takes a registration back out. Kinds outside 0 .. 27 and type ids outside 0 .. 37 are
// ignored.
void registerKind(int32_t kind, Creator creator);
void registerType(int32_t typeId, Creator creator);

// The factory: null (record not taken, so the caller still owns it) when no gimmick is built.
FMGimmickBase* create(int32_t index, int32_t state, FMGimmickProperty* record);

} // namespace FMGimmickFactory

// The field's gimmick classes register themselves here; the factory runs it once, on first use.
void installFieldGimmickClasses();
