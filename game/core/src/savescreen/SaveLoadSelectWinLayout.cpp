// The save menu's window and its in and out animations.
#include "core/savescreen/SaveLoadSelectWinLayout.h"

#include "ambrix/layout/AXLayout.h"
#include "SaveLoadAnimators.h"

// Runs the save menu window as five modes over one layout with an in and an out animator. create()
// loads the layout, builds the machine and starts the opening, so it has to come before the window
// can show anything. Each later update() steps the machine and then the layout, and a mode moves
// on once its animator has stopped.
SaveLoadSelectWinLayout::SaveLoadSelectWinLayout() = default;
SaveLoadSelectWinLayout::~SaveLoadSelectWinLayout() = default;

void SaveLoadSelectWinLayout::create() {
    m_layout = std::make_unique<ambrix::AXLayout>();
    m_layout->load(kLayoutName);
    m_in = m_layout->createAnimator("Tag_saveload_in");
    m_out = m_layout->createAnimator("Tag_saveload_out");
    m_machine = std::make_unique<UtilMode<SaveLoadSelectWinLayout>>(this);
    // addMode takes no index, so the order of these calls has to match the MODE_ constants: open,
    // opening, idle, close, closing.
    m_machine->addMode(&SaveLoadSelectWinLayout::enterOpen, &SaveLoadSelectWinLayout::updateOpen, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectWinLayout::updateOpening, nullptr);
    m_machine->addMode(nullptr, nullptr, nullptr);
    m_machine->addMode(&SaveLoadSelectWinLayout::enterClose, &SaveLoadSelectWinLayout::updateClose, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectWinLayout::updateClosing, nullptr);
    m_machine->changeMode(MODE_OPEN);
}

void SaveLoadSelectWinLayout::enterOpen() {
    // The other animator is stopped first, so that the two do not drive the same layout together.
    saveload::stopAtEnd(m_out);
    saveload::playOnce(m_in);
    m_open = true;
    m_closed = false;
}

int32_t SaveLoadSelectWinLayout::updateOpen(float) {
    m_machine->changeMode(MODE_OPENING);
    return 0;
}

int32_t SaveLoadSelectWinLayout::updateOpening(float) {
    if (!saveload::isPlaying(m_in))
        m_machine->changeMode(MODE_IDLE);
    return 0;
}

void SaveLoadSelectWinLayout::enterClose() {
    saveload::stopAtEnd(m_in);
    saveload::playOnce(m_out);
    // m_closed stays false until the out animation has stopped; while the window closes, both
    // flags are false.
    m_open = false;
}

int32_t SaveLoadSelectWinLayout::updateClose(float) {
    m_machine->changeMode(MODE_CLOSING);
    return 0;
}

int32_t SaveLoadSelectWinLayout::updateClosing(float) {
    if (!saveload::isPlaying(m_out))
        m_closed = true;
    return 0;
}

void SaveLoadSelectWinLayout::update(float dt) {
    if (m_machine != nullptr)
        m_machine->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void SaveLoadSelectWinLayout::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

bool SaveLoadSelectWinLayout::isAnimating() const { return saveload::isPlaying(m_in) || saveload::isPlaying(m_out); }
