// The window of the save menu ("25_saveload"): it plays its in animation when opened and its out
// animation when closed, on a small mode machine (0 open, 1 opening, 2 idle, 3 close, 4 closing).
// It is the save/load select screen's window part (SaveLoadMenuParts.h).
#pragma once

#include <cstdint>
#include <memory>

#include "core/savescreen/SaveLoadMenuParts.h"
#include "core/gamemode/UtilMode.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
}

class SaveLoadSelectWinLayout : public SaveLoadSelectWin {
public:
    static constexpr const char* kLayoutName = "25_saveload";
    enum Mode : int32_t { MODE_OPEN = 0, MODE_OPENING = 1, MODE_IDLE = 2, MODE_CLOSE = 3, MODE_CLOSING = 4 };

    SaveLoadSelectWinLayout();
    ~SaveLoadSelectWinLayout() override;

    void create();
    void open() { m_machine->changeMode(MODE_OPEN); }
    void start() override { create(); }
    void close() override { m_machine->changeMode(MODE_CLOSE); }
    void update(float dt) override;
    void draw() override;
    bool isAnimating() const override;

    bool isOpen() const { return m_open; }
    bool isClosed() const { return m_closed; }
    int32_t getMode() const { return m_machine != nullptr ? m_machine->currentMode() : -1; }
    ambrix::AXLayout* getLayout() const { return m_layout.get(); }

private:
    void enterOpen();
    int32_t updateOpen(float);
    int32_t updateOpening(float);
    void enterClose();
    int32_t updateClose(float);
    int32_t updateClosing(float);

    std::unique_ptr<ambrix::AXLayout> m_layout;
    vxgl::scl::CAnimatorBase* m_in = nullptr;
    vxgl::scl::CAnimatorBase* m_out = nullptr;
    std::unique_ptr<UtilMode<SaveLoadSelectWinLayout>> m_machine;
    bool m_open = false;
    bool m_closed = false;
};
