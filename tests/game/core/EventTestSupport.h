// A game-mode manager with its event manager over a temporary ROOT: (event scripts are written
// there with the event file writers), the event process data built from a writer image, a frame
// counter for the run record, and an event-driven mode whose claims a test sets.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "EventFileWriter.h"
#include "GameModeTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "ambrix/file/PathAlias.h"
#include "core/gamemode/EventExecGameModeBase.h"
#include "core/event/EventManager.h"
#include "core/event/EventRunLog.h"
#include "event/EventProcessData.h"
#include "event/EventTables.h"
#include "save/sections/UserDataEvent.h"

namespace eventtest {

using Words = std::vector<uint32_t>;
using Log = std::vector<std::string>;

inline int32_t g_frame = 0;

// Claims the codes a test lists; a command takes `frames` updates (1: finishes where it starts).
class ExecMode final : public EventExecGameModeBase {
public:
    ExecMode(GameModeManager* manager, int32_t type, Log* log)
        : EventExecGameModeBase(manager, type), m_log(log) {}

    bool isMyCommand(const EventCmdArgList& cmd) override { return commands.count(cmd.getCode()) != 0; }
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return waits.count(cmd.getCode()) != 0; }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override { return queries.count(cmd.getCode()) != 0; }
    bool execCommand(const EventCmdArgList& cmd) override {
        write("exec " + hex(cmd.getCode()));
        left = frames;
        return cmd.getCode() != refused;
    }
    bool updateCommand(float, const EventCmdArgList& cmd) override {
        write("update " + hex(cmd.getCode()));
        return --left <= 0;
    }
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override {
        write("query " + hex(cmd.getCode()));
        result.value = answer;
        return true;
    }

    static std::string hex(uint32_t code) {
        char text[16];
        std::snprintf(text, sizeof(text), "%08x", code);
        return text;
    }

    std::set<uint32_t> commands;
    std::set<uint32_t> waits;
    std::set<uint32_t> queries;
    uint32_t refused = 0;
    int32_t frames = 1;
    int32_t left = 0;
    int32_t answer = 0;

private:
    void write(const std::string& what) {
        if (m_log != nullptr)
            m_log->push_back(what);
    }
    Log* m_log;
};

class EventTest : public modetest::GameModeTest {
protected:
    void SetUp() override {
        modetest::GameModeTest::SetUp();
        m_root = packtest::makeTempFolder();
        ASSERT_TRUE(ambrix::createPathAliasTable());
        ambrix::registerPathAlias(packtest::drivePath(m_root).c_str(), ambrix::kAliasRoot);
        ASSERT_NE(createEventProcessData(), nullptr);
        UserDataEvent::reset();
        g_frame = 0;
        EventRunLog::clear();
        EventRunLog::setFrameSource([] { return g_frame; });
        events = manager->getEventManager();
    }
    void TearDown() override {
        EventManager::setEventCheck(nullptr);
        EventRunLog::setFrameSource(nullptr);
        EventRunLog::clear();
        destroyEventProcessData();
        ambrix::destroyPathAliasTable();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
        modetest::GameModeTest::TearDown();
    }

    // The script of an event index under the English event folder.
    void writeScript(int32_t eventIndex, const std::vector<Words>& pages) {
        eventfiles::EventScript script;
        for (const Words& words : pages)
            script.pages.push_back({{}, "", "", words});
        std::string path = std::string("Event/") + getEventFilePath(eventIndex);
        path.replace(path.find("/event/"), 7, "/event_EN/");
        const auto file = m_root / path;
        std::filesystem::create_directories(file.parent_path());
        const std::vector<uint8_t> bytes = eventfiles::writeEventScript(script);
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void setProcessLists(const std::vector<std::vector<Words>>& lists) {
        getEventProcessData()->parse(eventfiles::writeEventProcessData(lists));
    }
    // A mode of a type that claims commands (made at once on a layer).
    ExecMode* addExecMode(int32_t layer, int32_t type) {
        auto* mode = createGameObject<ExecMode>(manager, type, &log);
        manager->attachMode(layer, mode);
        return mode;
    }
    void frame(float dt = 1.0f / 60.0f) {
        ++g_frame;
        manager->update(dt);
    }
    // The log lines that contain text.
    Log linesWith(const std::string& text) {
        Log out;
        for (const std::string& line : take())
            if (line.find(text) != std::string::npos)
                out.push_back(line);
        return out;
    }

    std::filesystem::path m_root;
    EventManager* events = nullptr;
};

} // namespace eventtest
