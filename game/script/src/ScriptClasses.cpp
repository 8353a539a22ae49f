// Bound classes: their standard slots, their per-VM registrations and their instances.
#include "script/ScriptClasses.h"

#include <array>
#include <cstring>
#include <map>

#include "core/gamemode/GameObjectHeap.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace nspSQ {

namespace {

// Indexed by ScriptClassId, as are kObjectSizes, g_typeTags and each Registration, so the order
// here must follow the enum. A new class needs an entry in both tables.
constexpr const char* kClassNames[SCRIPT_CLASS_COUNT] = {"Vector3", "Vector4", "Matrix4", "FMChara"};
// A size of 0 marks a class whose instances only point at an object they do not own; ownsObject
// tests for it. FMChara is the one such class here.
constexpr size_t kObjectSizes[SCRIPT_CLASS_COUNT] = {sizeof(Vector3), sizeof(Vector4), sizeof(Matrix4), 0};
// One type tag per class: the address of its byte.
char g_typeTags[SCRIPT_CLASS_COUNT];

// Thrown into the script when a read or write names a member without an accessor.
constexpr const char* kMemberMissing = "Member Variable not found";
// These two keys are the contract between beginScriptClass, which makes the tables under them, and
// accessMember, which looks them up by the same text.
constexpr const char* kSetTable = "__setTable";
constexpr const char* kGetTable = "__getTable";

using Registration = std::array<HSQOBJECT, SCRIPT_CLASS_COUNT>;
// Keyed by VM because class objects belong to the VM that made them. The map is a function-local
// static, so it exists from the first call whatever the order of static initialisation.
std::map<HSQUIRRELVM, Registration>& registrations() {
    static std::map<HSQUIRRELVM, Registration> map;
    return map;
}

bool ownsObject(ScriptClassId id) { return kObjectSizes[id] != 0; }

// Used both as Squirrel's release hook and as a direct call from pushScriptInstance when no
// instance could take the object. It frees to the heap that allocateScriptObject takes from, and
// the two must stay paired.
SQInteger releaseObject(SQUserPointer pointer, SQInteger) {
    if (pointer != nullptr)
        freeMemory(pointer, getGameObjectHeap());
    return 1;
}

// Math classes make and own a zeroed object; FMChara makes an instance that refers to nothing.
SQInteger constructInstance(HSQUIRRELVM v) {
    ScriptClassId id;
    // Stack index 1 is 'this', the instance under construction.
    SQUserPointer existing = getScriptInstancePointer(v, 1, id);
    if (!ownsObject(id))
        return 0;
    // An instance that already has its object is having its constructor called again. The object
    // is zeroed and kept, since allocating a second one would leak the first.
    if (existing != nullptr) {
        std::memset(existing, 0, kObjectSizes[id]);
        return 0;
    }
    void* object = allocateScriptObject(id);
    if (object == nullptr)
        return sq_throwerror(v, "out of memory");
    // The pointer and the hook go together: the hook is what frees the object when the VM drops
    // the instance.
    sq_setinstanceup(v, 1, object);
    sq_setreleasehook(v, 1, releaseObject);
    return 0;
}

// Looks the member up in the class's accessor table; an accessor found is called with the
// instance (and the value when writing).
SQInteger accessMember(HSQUIRRELVM v, const char* tableName, bool writing) {
    // On entry index 1 is the instance, 2 the member's name and, for a write, 3 the new value. The
    // saved top lets each failure path drop whatever was pushed since.
    const SQInteger top = sq_gettop(v);
    sq_getclass(v, 1);
    sq_pushstring(v, tableName, -1);
    // sq_rawget replaces the key with the value it finds and bypasses metamethods, so this lookup
    // cannot call _get again and recurse.
    bool found = SQ_SUCCEEDED(sq_rawget(v, -2)) && sq_gettype(v, -1) == OT_TABLE;
    if (found) {
        // The accessor table is now on top; the member's name is copied above it as the key.
        sq_push(v, 2);
        found = SQ_SUCCEEDED(sq_rawget(v, -2));
    }
    if (!found) {
        sq_settop(v, top);
        return sq_throwerror(v, kMemberMissing);
    }
    // The accessor is called like a method: the instance goes in as 'this' and counts as a
    // parameter, so a read passes 1 and a write passes 2.
    sq_push(v, 1);
    SQInteger params = 1;
    if (writing) {
        sq_push(v, 3);
        ++params;
    }
    // sq_call pops the parameters but leaves the closure below the result. A failure is passed on
    // as SQ_ERROR, so the script sees the accessor's own error and not kMemberMissing.
    if (SQ_FAILED(sq_call(v, params, SQTrue, SQTrue))) {
        sq_settop(v, top);
        return SQ_ERROR;
    }
    // Takes out the closure under the result. The class and the table may stay below, because
    // returning 1 hands over just the top value.
    sq_remove(v, -2);
    return 1;
}

SQInteger getMember(HSQUIRRELVM v) { return accessMember(v, kGetTable, false); }
SQInteger setMember(HSQUIRRELVM v) { return accessMember(v, kSetTable, true); }

// Replaces the weakref that Squirrel gives instances: the script gets the instance itself, an
// ordinary reference that keeps it alive.
SQInteger weakReference(HSQUIRRELVM v) {
    sq_push(v, 1);
    return 1;
}

} // namespace

// The class or table that receives the slot must be on top of the stack. Name and closure are
// pushed above it, hence index -3, and sq_newslot pops both, leaving the stack as it was.
void addNativeSlot(HSQUIRRELVM v, const char* name, SQFUNCTION function) {
    sq_pushstring(v, name, -1);
    sq_newclosure(v, function, 0);
    sq_setnativeclosurename(v, -1, name);
    sq_newslot(v, -3, SQFalse);
}

const char* getScriptClassName(ScriptClassId id) { return kClassNames[id]; }
size_t getScriptClassObjectSize(ScriptClassId id) { return kObjectSizes[id]; }

// Recognises a bound class by comparing the address of its type tag, so the bytes in g_typeTags
// are never read. The id is written only when the result is true.
bool getScriptInstanceClass(HSQUIRRELVM v, SQInteger idx, ScriptClassId& id) {
    if (sq_gettype(v, idx) != OT_INSTANCE)
        return false;
    HSQOBJECT object;
    SQUserPointer tag = nullptr;
    if (SQ_FAILED(sq_getstackobj(v, idx, &object)) || SQ_FAILED(sq_getobjtypetag(&object, &tag)))
        return false;
    for (int32_t i = 0; i < SCRIPT_CLASS_COUNT; ++i) {
        if (tag == &g_typeTags[i]) {
            id = ScriptClassId(i);
            return true;
        }
    }
    return false;
}

// Null has two meanings: the value is not an instance of a bound class, or it is one whose pointer
// is null. In the second case id has been set, which is how constructInstance knows what to
// allocate.
SQUserPointer getScriptInstancePointer(HSQUIRRELVM v, SQInteger idx, ScriptClassId& id) {
    if (!getScriptInstanceClass(v, idx, id))
        return nullptr;
    SQUserPointer pointer = nullptr;
    // No type tag is passed for checking, since getScriptInstanceClass has just matched it.
    if (SQ_FAILED(sq_getinstanceup(v, idx, &pointer, nullptr)))
        return nullptr;
    return pointer;
}

// On success the new class is left on top of the stack, so the caller can add methods and then
// store it with sq_newslot. The caller pushes the class's name before this call, as
// registerFieldChara does.
bool beginScriptClass(HSQUIRRELVM v, ScriptClassId id) {
    if (SQ_FAILED(sq_newclass(v, SQFalse)))
        return false;
    sq_settypetag(v, -1, &g_typeTags[id]);
    addNativeSlot(v, "constructor", constructInstance);
    // Static, so the (shared, empty) tables are not copied into every instance.
    for (const char* table : {kSetTable, kGetTable}) {
        sq_pushstring(v, table, -1);
        sq_newtable(v);
        sq_newslot(v, -3, SQTrue);
    }
    addNativeSlot(v, "_set", setMember);
    addNativeSlot(v, "_get", getMember);
    addNativeSlot(v, "weakref", weakReference);

    // The first class registered for a VM creates its entry with zeroed handles; a zero _type is
    // not OT_CLASS, so such a slot counts as unregistered.
    Registration& registration = registrations().try_emplace(v).first->second;
    // Registering the same class again in this VM gives up the reference to the earlier class
    // object before its handle is overwritten.
    if (registration[id]._type == OT_CLASS)
        sq_release(v, &registration[id]);
    sq_resetobject(v, &registration[id]);
    sq_getstackobj(v, -1, &registration[id]);
    // sq_getstackobj copies the handle without counting it. This reference keeps the class alive
    // for pushScriptInstance even if a script deletes the slot that names it.
    sq_addref(v, &registration[id]);
    return true;
}

// Takes over the object for a class that owns its objects: it ends up in the new instance or is
// freed on each failing path, so the caller must not use it after false. An FMChara pointer is
// never freed here.
bool pushScriptInstance(HSQUIRRELVM v, ScriptClassId id, SQUserPointer pointer) {
    auto found = registrations().find(v);
    if (found == registrations().end() || found->second[id]._type != OT_CLASS) {
        if (ownsObject(id))
            releaseObject(pointer, 0);
        return false;
    }
    sq_pushobject(v, found->second[id]);
    // sq_createinstance does not run the constructor, so no zeroed object is allocated that the
    // given pointer would then replace.
    const bool created = SQ_SUCCEEDED(sq_createinstance(v, -1));
    // After success the class lies under the instance; after failure it is itself on top. Either
    // way it is removed, leaving just the instance or nothing.
    sq_remove(v, created ? -2 : -1);
    if (!created) {
        if (ownsObject(id))
            releaseObject(pointer, 0);
        return false;
    }
    sq_setinstanceup(v, -1, pointer);
    if (ownsObject(id))
        sq_setreleasehook(v, -1, releaseObject);
    return true;
}

// Gives a zeroed object from the game object heap, or null when the class owns no objects, the
// heap does not exist or the allocation fails.
void* allocateScriptObject(ScriptClassId id) {
    if (!ownsObject(id))
        return nullptr;
    vxgl::IMemoryAllocator* heap = getGameObjectHeap();
    if (heap == nullptr)
        return nullptr;
    void* object = allocateMemory(kObjectSizes[id], heap, gameObjectTag());
    if (object != nullptr)
        std::memset(object, 0, kObjectSizes[id]);
    return object;
}

// Must run while the VM is still open, because sq_release works on it; ScriptCore::close calls it
// before sq_close.
void discardScriptClassRegistrations(HSQUIRRELVM v) {
    auto found = registrations().find(v);
    if (found == registrations().end())
        return;
    for (HSQOBJECT& object : found->second)
        if (object._type == OT_CLASS)
            sq_release(v, &object);
    // The key is only an address. Left in place, the entry would offer dead handles to a later VM
    // opened at the same address.
    registrations().erase(found);
}

} // namespace nspSQ
