// A development sequence: a simple-menu list of memory checks (graphics heap counters, resident
// characters, heap dumps, effect packs, the resource manager). A decision runs the check at the
// cursor and offers the list again; a cancel ends the sequence. No part of the game creates it.
//
// The checks act on services of the graphics library, the character system, the framework heaps
// and the effect system; the developer who pushes the sequence hands them in as
// HeapTestServices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ambrix/task/AXSequenceBase.h"
#include "ui/widgets/SimpleMenuCtrl.h"

namespace ambrix {
class AXSequenceManager;
}

class HeapTestServices {
public:
    virtual ~HeapTestServices() = default;
    virtual void dumpGpuHeap() = 0;
    virtual void clearGpuHeapCounter() = 0;
    virtual bool isGpuCounterBreak() const = 0;
    virtual void setGpuCounterBreak(bool on) = 0;
    virtual int32_t getGpuCounterBreakValue() const = 0;
    // Stops in the debugger, where the developer sets the value, then applies it.
    virtual void breakToSetGpuCounterBreakValue() = 0;
    virtual void freeResidentCharas() = 0;
    virtual void createChara(int32_t index) = 0;
    virtual void destroyChara(int32_t index) = 0;
    virtual uint64_t getFreeHeapSize() const = 0;
    // Makes character list 0 active.
    virtual void loadMasterCharas() = 0;
    // Asks framework heap 1, 2 or 3 for a dump.
    virtual void dumpHeap(int32_t heap) = 0;
    // Releases every loaded effect pack that is not resident.
    virtual void releaseEffectPacks() = 0;
    virtual void dumpResourceManager() = 0;
};

class SequenceHeapTest final : public ambrix::AXSequenceBase {
public:
    enum Item : int32_t {
        ITEM_DUMP_GPU_HEAP,
        ITEM_CLEAR_GPU_HEAP_COUNTER,
        ITEM_TOGGLE_COUNTER_BREAK,
        ITEM_SET_COUNTER_BREAK_VALUE,
        ITEM_FREE_FIX_CHARA,
        ITEM_MEM_CHECK_CHARA,
        ITEM_LOAD_MASTER_CHARA,
        ITEM_DUMP_VXGL_SYSTEM_HEAP,
        ITEM_DUMP_SYSTEM_HEAP,
        ITEM_DUMP_USER_HEAP,
        ITEM_UNLOAD_EFFECT_PACK,
        ITEM_DUMP_RESMGR,
        ITEM_COUNT,
    };
    static constexpr int32_t kPlacement = 1;
    static constexpr const char* kTitle = "test";
    static constexpr int32_t kMemCheckCharaCount = 14;

    SequenceHeapTest(ambrix::AXSequenceManager& manager, HeapTestServices& services);

    bool update(float dt) override;
    bool animate(float dt) override;
    bool render() override;

    SimpleMenuCtrl& getMenu() { return m_menu; }
    // The item texts as the list shows them now.
    std::vector<std::string> itemTexts() const;
    // Free heap sizes before and after each character of the last character memory check.
    const std::vector<uint64_t>& getCharaHeapSizes() const { return m_charaHeapSizes; }

private:
    void buildList();
    void runItem(int32_t item);

    ambrix::AXSequenceManager& m_manager;
    HeapTestServices& m_services;
    SimpleMenuCtrl m_menu{kPlacement};
    std::vector<uint64_t> m_charaHeapSizes;
};
