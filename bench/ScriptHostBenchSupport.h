// The script host over the project's data folder for benchmarks that run the project's own
// scripts: an engine system reading through "ROOT:" = data/, the framework heaps, the archive
// slots and the script VM hooks, and a script core with the scripts preloaded. Ready once
// "ai_wait" and "ai_move" are cached. The program defines NERITH_DATA_DIR.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/ScriptVmHooks.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "script/ScriptCore.h"
#include "vxgl/system/System.h"

namespace scriptbench {

class DataFolderScriptHost {
public:
    DataFolderScriptHost() {
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
        const vxgl::S_SYSTEM_DESC desc(device, nullptr);
        m_system = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        if (m_system == nullptr || !ambrix::createFrameworkHeaps())
            return;
        ambrix::allocateHeapMemory({4 << 20, 16 << 20, 4 << 20, 1 << 19, 1 << 19, 1 << 19});
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        std::string root = std::string("Z:") + NERITH_DATA_DIR;
        for (char& c : root)
            if (c == '/')
                c = '\\';
        ambrix::registerPathAlias(root.c_str(), ambrix::kAliasRoot);
        ambrix::setupArchiveSlots();
        ambrix::installScriptVmHooks();
        m_core = std::make_unique<nspSQ::ScriptCore>();
        m_core->open();
        m_core->preloadScripts();
        m_ready = m_core->isCached("ai_wait") && m_core->isCached("ai_move");
    }
    ~DataFolderScriptHost() {
        m_core.reset();
        ambrix::removeScriptVmHooks();
        ambrix::destroyArchiveSlots();
        ambrix::destroyPathAliasTable();
        ambrix::freeHeapMemory();
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::destroyFrameworkHeaps();
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
    }
    bool ready() const { return m_ready; }
    nspSQ::ScriptCore& core() { return *m_core; }

private:
    static constexpr size_t kEngineBlockBytes = 8 << 20;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    std::unique_ptr<nspSQ::ScriptCore> m_core;
    bool m_ready = false;
};

} // namespace scriptbench
