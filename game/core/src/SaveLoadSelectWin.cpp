// The save menu's window and its in and out animations.
#include "core/SaveLoadSelectWin.h"

#include "ambrix/AXLayout.h"
#include "SaveLoadAnimators.h"

SaveLoadSelectWin::SaveLoadSelectWin() = default;
SaveLoadSelectWin::~SaveLoadSelectWin() = default;

void SaveLoadSelectWin::create() {
    m_layout = std::make_unique<ambrix::AXLayout>();
    m_layout->load(kLayoutName);
    m_in = m_layout->createAnimator("Tag_saveload_in");
    m_out = m_layout->createAnimator("Tag_saveload_out");
    m_machine = std::make_unique<UtilMode<SaveLoadSelectWin>>(this);
    // addMode takes no id, so the order of these calls (open, opening, idle, close, closing) has
    // to agree with the MODE_ values. The idle mode has no handlers; the window rests there until
    // another mode is asked for.
    m_machine->addMode(&SaveLoadSelectWin::enterOpen, &SaveLoadSelectWin::updateOpen, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectWin::updateOpening, nullptr);
    m_machine->addMode(nullptr, nullptr, nullptr);
    m_machine->addMode(&SaveLoadSelectWin::enterClose, &SaveLoadSelectWin::updateClose, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectWin::updateClosing, nullptr);
    m_machine->changeMode(MODE_OPEN);
}

// The out animation is stopped before the in animation plays, so the two do not run against each
// other. The window counts as open from here, not from the end of the animation.
void SaveLoadSelectWin::enterOpen() {
    saveload::stopAtEnd(m_out);
    saveload::playOnce(m_in);
    m_open = true;
    m_closed = false;
}

// Entering the mode started the animation; this moves on to the mode that waits for its end.
int32_t SaveLoadSelectWin::updateOpen(float) {
    m_machine->changeMode(MODE_OPENING);
    return 0;
}

int32_t SaveLoadSelectWin::updateOpening(float) {
    if (!saveload::isPlaying(m_in))
        m_machine->changeMode(MODE_IDLE);
    return 0;
}

// While the out animation runs, the window is neither open nor closed: m_closed rises only in
// updateClosing.
void SaveLoadSelectWin::enterClose() {
    saveload::stopAtEnd(m_in);
    saveload::playOnce(m_out);
    m_open = false;
}

int32_t SaveLoadSelectWin::updateClose(float) {
    m_machine->changeMode(MODE_CLOSING);
    return 0;
}

int32_t SaveLoadSelectWin::updateClosing(float) {
    if (!saveload::isPlaying(m_out))
        m_closed = true;
    return 0;
}

// The null tests allow calls before create.
void SaveLoadSelectWin::update(float dt) {
    if (m_machine != nullptr)
        m_machine->update(dt);
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void SaveLoadSelectWin::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}
