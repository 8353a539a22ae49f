// The memory-check development sequence.
#include "core/devtools/SequenceHeapTest.h"

#include <cstdio>

#include "ambrix/task/AXSequenceManager.h"
#include "ambrix/input/AXPadController.h"
#include "ambrix/input/Input.h"

namespace {

// The framework heaps items 7 to 9 dump.
constexpr int32_t kVxglSystemHeap = 1;
// Heap index that runItem hands unchanged to dumpHeap, as it does with the other two.
constexpr int32_t kSystemHeap = 2;
constexpr int32_t kUserHeapIndex = 3;

} // namespace

SequenceHeapTest::SequenceHeapTest(ambrix::AXSequenceManager& manager, HeapTestServices& services)
    : m_manager(manager), m_services(services) {
    buildList();
}

// The texts are made afresh from the services on each call, since rows three and four show live
// state. The row order has to match the ITEM_ values, because update passes the cursor straight to
// runItem.
std::vector<std::string> SequenceHeapTest::itemTexts() const {
    char counterBreakValue[64];
    // The text around the number takes 33 characters and an int at most 11, so the longest result
    // is 44 plus the terminator, within the 64 bytes.
    std::snprintf(counterBreakValue, sizeof(counterBreakValue), "setup counter-break value (now: %d)",
                  int(m_services.getGpuCounterBreakValue()));
    return {
        "dump GPU heap",
        "clear GPU heap counter",
        m_services.isGpuCounterBreak() ? "disable GPU heap counter-break" : "enable GPU heap counter-break",
        counterBreakValue,
        "free fix chara",
        "mem-check chara",
        "load master chara",
        "dump vxgl system heap",
        "dump system heap",
        "dump user heap",
        "UNLOAD_EFFECT_PACK",
        "DUMP_RESMGR",
    };
}

void SequenceHeapTest::buildList() {
    // The cursor is read before the reset and put back after the new items are in, so a rebuild
    // keeps the selected row.
    const int32_t cursor = m_menu.getCursor();
    m_menu.reset();
    m_menu.setItems(itemTexts(), kTitle, true);
    m_menu.setCursor(cursor);
}

void SequenceHeapTest::runItem(int32_t item) {
    switch (item) {
    case ITEM_DUMP_GPU_HEAP:
        m_services.dumpGpuHeap();
        break;
    case ITEM_CLEAR_GPU_HEAP_COUNTER:
        m_services.clearGpuHeapCounter();
        break;
    case ITEM_TOGGLE_COUNTER_BREAK:
        m_services.setGpuCounterBreak(!m_services.isGpuCounterBreak());
        // The row text depends on the flag just flipped, so the list has to be built again to show
        // it.
        buildList();
        break;
    case ITEM_SET_COUNTER_BREAK_VALUE:
        m_services.breakToSetGpuCounterBreakValue();
        buildList();
        break;
    case ITEM_FREE_FIX_CHARA:
        m_services.freeResidentCharas();
        break;
    case ITEM_MEM_CHECK_CHARA:
        m_services.freeResidentCharas();
        // Readings of an earlier run are dropped, so the indices below start at 0 again.
        m_charaHeapSizes.clear();
        for (int32_t i = 0; i < kMemCheckCharaCount; ++i) {
            // Each character leaves two readings, one before its creation and one after its
            // destruction. Character 3 fills entries 6 and 7; if they differ, the round trip
            // changed the free heap.
            m_charaHeapSizes.push_back(m_services.getFreeHeapSize());
            m_services.createChara(i);
            m_services.destroyChara(i);
            m_charaHeapSizes.push_back(m_services.getFreeHeapSize());
        }
        break;
    case ITEM_LOAD_MASTER_CHARA:
        m_services.loadMasterCharas();
        break;
    case ITEM_DUMP_VXGL_SYSTEM_HEAP:
        m_services.dumpHeap(kVxglSystemHeap);
        break;
    case ITEM_DUMP_SYSTEM_HEAP:
        m_services.dumpHeap(kSystemHeap);
        break;
    case ITEM_DUMP_USER_HEAP:
        m_services.dumpHeap(kUserHeapIndex);
        break;
    case ITEM_DUMP_RESMGR:
        // The dump runs before the release, so it lists the resources as they stood when the item
        // was chosen.
        m_services.dumpResourceManager();
        m_services.releaseEffectPacks();
        break;
    case ITEM_UNLOAD_EFFECT_PACK:
        m_services.releaseEffectPacks();
        break;
    default:
        break;
    }
}

bool SequenceHeapTest::update(float dt) {
    m_menu.updateInput(dt);
    // The result is read once, before runItem can rebuild the list, and the cancel test below uses
    // the same value.
    const int32_t result = m_menu.getResult();
    if (result == ambrix::AXPadController::kResultDecide) {
        runItem(m_menu.getCursor());
        m_menu.setEnabled(true);
    }
    // A cancel, or a fresh press of the cancel button outside the list's input, ends the screen.
    if (result == ambrix::AXPadController::kResultCancel ||
        ambrix::isDirectionInput(ambrix::AXPadController::kInputCancel, 1)) {
        // The pop can delete this sequence, so nothing but a constant return follows it.
        m_manager.popSequence();
        return false;
    }
    return true;
}

bool SequenceHeapTest::animate(float dt) {
    m_menu.update(dt);
    return true;
}

bool SequenceHeapTest::render() {
    m_menu.draw();
    return true;
}
