// The manager of the game's shader table, as far as start-up needs it today: the rows of
// "Saves/shader/shader.xml" as the data-load table read them, and the loaded flag the boot sequence
// waits on (written on the loading thread, read on the game thread). Building the shaders of the
// rows, the utility shaders and their render targets join it with the shader system.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>


class ShaderManager {
public:
    // One row of the table; integers as read, texts empty when absent.
    struct TableRow {
        int32_t type = 0;
        int32_t id = -1;
        std::string name;
        std::string gbufferName;
        std::string rsmName;
        int32_t autoload = 0;
        int32_t outline = 0;
        int32_t shadowExcluded = 0;
        std::string file;
    };

    // The process's manager: made by initialize (on first use), gone after destroy.
    static ShaderManager* getInstance();
    static ShaderManager* initialize();
    static void destroy();

    // Keeps the rows and raises the loaded flag.
    void setTable(std::vector<TableRow> rows);
    // Forgets the rows and lowers the flag.
    void releaseTable();
    bool isTableLoaded() const { return m_isTableLoaded.load(std::memory_order_acquire); }
    const std::vector<TableRow>& getRows() const { return m_rows; }
    // The row of that name, or null.
    const TableRow* findRow(const char* name) const;

private:
    std::vector<TableRow> m_rows;
    std::atomic<bool> m_isTableLoaded{false};
};

// True when the manager exists and its table has loaded.
bool isShaderTableLoaded();
