// Process-wide values through which the title, the save and load code, event commands and the
// field-map states hand information to the field-map mode across mode changes (the mode that sets
// a value is usually gone before the field mode reads it). The application resets the set at
// initialisation and releases it at shut-down.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// How the next field mode starts.
enum FieldStartKind : int32_t {
    FIELD_START_NONE = -1,
    FIELD_START_LOADED = 0,
    FIELD_START_NEW_GAME = 1,
    FIELD_START_STARTED = 2,
    FIELD_START_LOADED_CLEAR_DATA = 3,
};

class FieldTransition {
public:
    static constexpr int32_t kMapEntryBytes = 24;
    static constexpr int32_t kChangeRequestBytes = 12;
    static constexpr int32_t kMemberCount = 3;

    // The field's gather-point data holder: the field library installs how it is made (its
    // GatherPointData); without a factory reset makes this empty base.
    class GatherHolder {
    public:
        virtual ~GatherHolder() = default;
        virtual void initialize() {}
    };
    using GatherHolderFactory = std::unique_ptr<GatherHolder> (*)();
    static void setGatherHolderFactory(GatherHolderFactory factory);
    static GatherHolder* getGatherHolder();

    // A record of the record list (its users store opaque 32-bit words).
    struct Record {
        int32_t words[4] = {};
    };

    // Both indices -1, the member marks 0, a fresh gather-point holder and an empty record list;
    // the start kind, change request, pending action and map name keep their values.
    static void reset();
    static void release();

    // FIELD_START_NONE at program start; no reset touches it.
    static void setStartKind(int32_t kind);
    static int32_t getStartKind();
    static void setChangeRequest(int32_t kind, int32_t value, int32_t flag);
    static void resetChangeRequest();
    static void getChangeRequest(int32_t& kind, int32_t& value, int32_t& flag);
    static void setChangeRequestBytes(const uint8_t bytes[kChangeRequestBytes]);
    static void getChangeRequestBytes(uint8_t out[kChangeRequestBytes]);
    static void setPendingAction(int32_t value, uint8_t flag);
    static int32_t getPendingAction();
    static void clearPendingAction();
    static bool isPendingAction(int32_t value);
    static uint8_t getPendingFlag();
    static void clearPendingFlag();
    // The 24-byte map entry of the field's last map load (map number -1 before any). No game code
    // reads it back, so the copy-out is built only into the tests.
    static void setLastMapEntry(const uint8_t entry[kMapEntryBytes]);
    static void getLastMapEntry(uint8_t out[kMapEntryBytes]);
    // Set while the field places a map's characters again outside a map load (a command's
    // re-placement, the menu's rebuilt NPCs). The NPC constructor reads it and marks an NPC built
    // while it is up (FMNpc::wasBuiltInBatch); nothing in the field reads that mark, so an NPC
    // behaves the same with the flag up or down.
    static void setNpcBatchFlag(bool on);
    static bool getNpcBatchFlag();
    // Index 0 or 1; others change nothing.
    static void setIndex(int32_t value, int32_t index);
    static int32_t getIndex(int32_t index);
    static void setMemberMark(int32_t slot, uint8_t mark);
    static void setMemberMarkByChara(int32_t characterId, uint8_t mark);
    static uint8_t getMemberMark(int32_t slot);
    static uint8_t getMemberMarkByChara(int32_t characterId);
    static void addRecord(const Record& record);
    static const std::vector<Record>* getRecords();
    static void clearRecords();
    static int32_t getGatherBonus(int32_t) { return 0; }
};
