// A script host on a real file system for the script tests: an engine system whose file device
// has the game's configuration, framework heaps large enough for the VM, the alias table with
// ROOT: on a folder, the archive slots, the framework's VM hooks and an open script core. The
// folder is a fresh temporary one unless a test names another (the project's data folder).
#pragma once

#include <gtest/gtest.h>

#include <squirrel.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/ScriptVmHooks.h"
#include "event/chara/CharaDataTable.h"
#include "script/ScriptCore.h"
#include "vxgl/system/System.h"

namespace scripttest {

inline const vxgl::S_FILE_DEVICE_CONFIG kGameFileDevice(0x20002, 12, 7, 1, 0, 0);

inline constexpr ambrix::FrameworkHeapSizes kScriptHeapSizes = {
    4 << 20,  // VXGL-System: whole script files
    16 << 20, // System: the VM (its stack alone is 4 MB)
    4 << 20,  // User: game objects, cache entries, bound instances
    1 << 19, 1 << 19, 1 << 19,
};

// The device's drive form of a host folder (Z: is the host root).
inline std::string drivePath(const std::filesystem::path& host) {
    std::string text = "Z:" + host.string();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    return text;
}

class ScriptHostTest : public ::testing::Test {
protected:
    // The folder mounted as ROOT:; empty makes a fresh temporary folder.
    virtual std::filesystem::path rootFolder() const { return {}; }

    void SetUp() override {
        m_root = rootFolder();
        if (m_root.empty()) {
            std::random_device seed;
            m_root = std::filesystem::temp_directory_path() / ("scripttest_" + std::to_string(seed()) + std::to_string(seed()));
            std::filesystem::create_directories(m_root);
            m_ownsRoot = true;
        }
        m_block = std::malloc(kEngineBlockBytes);
        const vxgl::S_SYSTEM_DESC desc(kGameFileDevice, nullptr);
        m_system = vxgl::createSystem(m_block, kEngineBlockBytes, &desc);
        ASSERT_NE(m_system, nullptr);
        ASSERT_TRUE(ambrix::createFrameworkHeaps());
        m_heaps = true;
        ambrix::allocateHeapMemory(kScriptHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(drivePath(m_root).c_str(), ambrix::kAliasRoot);
        ambrix::setupArchiveSlots();
        ambrix::installScriptVmHooks();
        m_core = std::make_unique<nspSQ::ScriptCore>();
        m_core->open();
        ASSERT_TRUE(m_core->isOpen());
    }

    void TearDown() override {
        m_core.reset();
        ambrix::removeScriptVmHooks();
        ambrix::destroyArchiveSlots();
        ambrix::destroyPathAliasTable();
        // A field character made in the test made the character table in the heaps that go now.
        CharaDataTable::destroy();
        if (m_heaps) {
            ambrix::freeHeapMemory();
            setDefaultHeap(nullptr, nullptr, 0);
            ambrix::destroyFrameworkHeaps();
        }
        if (m_system != nullptr)
            m_system->release();
        std::free(m_block);
        if (m_ownsRoot) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }

    void writeFile(const std::string& relative, const std::string& bytes) const {
        const auto path = m_root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void writeScript(const std::string& name, const std::string& source) const {
        writeFile("Script/" + name + ".nut", source);
    }

    HSQUIRRELVM vm() const { return m_core->getVm(); }

    // The value of an expression (run in the root table), as text: empty for null, numbers, "true",
    // "false" or the text of a string; "ERROR: " and the error's text when it raised one.
    std::string eval(const std::string& expression) {
        const std::string source =
            "__result <- null; __error <- null; try { __result = (" + expression + "); } catch (e) { __error = e; }";
        if (m_core->runScriptSource(source) != nspSQ::kScriptOk)
            return "ERROR: did not run";
        std::string error = slotText("__error");
        if (!error.empty())
            return "ERROR: " + error;
        return slotText("__result");
    }
    // Runs statements in the root table; the script core's result code.
    int32_t run(const std::string& source) { return m_core->runScriptSource(source); }

    static constexpr size_t kEngineBlockBytes = 8 << 20;
    std::filesystem::path m_root;
    bool m_ownsRoot = false;
    void* m_block = nullptr;
    vxgl::CDX11System* m_system = nullptr;
    bool m_heaps = false;
    std::unique_ptr<nspSQ::ScriptCore> m_core;

private:
    // Empty when the slot does not exist or holds null.
    std::string slotText(const char* name) {
        const SQInteger top = sq_gettop(vm());
        sq_pushroottable(vm());
        sq_pushstring(vm(), name, -1);
        std::string text;
        if (SQ_SUCCEEDED(sq_rawget(vm(), -2)) && sq_gettype(vm(), -1) != OT_NULL) {
            if (sq_gettype(vm(), -1) == OT_BOOL) {
                SQBool b = SQFalse;
                sq_getbool(vm(), -1, &b);
                text = b ? "true" : "false";
            } else {
                sq_tostring(vm(), -1);
                const SQChar* s = nullptr;
                sq_getstring(vm(), -1, &s);
                text = s != nullptr ? s : "";
            }
        }
        sq_settop(vm(), top);
        return text;
    }
};

} // namespace scripttest
