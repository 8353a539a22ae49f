// The shader table's rows and its loaded flag.
#include "vxgl/shader/ShaderManager.h"

#include <atomic>

namespace {

std::atomic<ShaderManager*> g_manager{nullptr};

} // namespace

// Null before initialize() and after destroy(). The acquire load pairs with the release store in
// initialize(), so a thread that sees the pointer also sees the constructed object.
ShaderManager* ShaderManager::getInstance() { return g_manager.load(std::memory_order_acquire); }

ShaderManager* ShaderManager::initialize() {
    if (ShaderManager* manager = getInstance())
        return manager;
    ShaderManager* manager = new ShaderManager();
    g_manager.store(manager, std::memory_order_release);
    return manager;
}

void ShaderManager::destroy() { delete g_manager.exchange(nullptr); }

void ShaderManager::setTable(std::vector<TableRow> rows) {
    m_rows = std::move(rows);
    m_isTableLoaded.store(true, std::memory_order_release);
}

void ShaderManager::releaseTable() {
    // Lowered before the rows go, the reverse of setTable(), which raises it once they are in
    // place.
    m_isTableLoaded.store(false, std::memory_order_release);
    m_rows.clear();
}

// Linear scan where the first match wins. The pointer aims into m_rows, so setTable() or
// releaseTable() ends its life.
const ShaderManager::TableRow* ShaderManager::findRow(const char* name) const {
    for (const TableRow& row : m_rows)
        if (row.name == name)
            return &row;
    return nullptr;
}

bool isShaderTableLoaded() {
    const ShaderManager* manager = ShaderManager::getInstance();
    return manager != nullptr && manager->isTableLoaded();
}
