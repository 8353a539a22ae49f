// The extras voice room.
#include "menu/extra/rooms/ExtraStateVoice.h"

#include "data/sound/BgmRequest.h"
#include "data/text/PadConStrID.h"
#include "data/sound/SoundUtil.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/menu/ExtraMenuPages.h"
#include "ui/widgets/UIMenu.h"

// Runs the voice room: it lists the catalog's voices, plays a chosen one at once through a
// BgmRequest and leaves on cancel. The page's rows are filled in the order of m_entries, so the
// cursor is also the index of the entry. The destructor stops the active music channel when the
// room closes. Cancel just closes the page and clears m_active; the next update pops the state.
ExtraStateVoice::ExtraStateVoice(ExtraCore* core) : ExtraStateBase(core) {
    m_core->getCatalog().listVoices(m_entries, false);
    if (ExtraMenuVoice* page = m_core->getVoicePage()) {
        std::vector<int32_t> textIds;
        for (const ExtraEntry& entry : m_entries)
            textIds.push_back(entry.textId);
        page->setEntries(textIds);
        if (UIMenu* menu = page->getMenu()) {
            PadConStrID* pad = menu->getPadController();
            for (int32_t row = 0; row < int32_t(m_entries.size()); ++row)
                if (m_entries[size_t(row)].locked != 0)
                    pad->setCellUndecidable(0, row);
            // The creation data is read, changed in one field and written back, so the menu's
            // other layout values are kept.
            UI_MENU_CREATE_DATA layout = menu->getCreateData();
            layout.disp_lines = kVisibleRows;
            menu->setCreateData(layout);
            page->setFreezeAfterDecision(false);
            page->setDecideEnabled(true);
            pad->setButtonText(kButtonDecide, true, kDecideCaptionId);
        }
        page->enter();
    }
    if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel))
        SoundUtil::fadeOutBgm(kEnterFade, SoundUtil::kActiveBgmChannel);
}

ExtraStateVoice::~ExtraStateVoice() { SoundUtil::stopBgm(SoundUtil::kActiveBgmChannel); }

bool ExtraStateVoice::update(float) {
    if (!m_active) {
        m_core->getStateStack().pop();
        return true;
    }
    ExtraMenuVoice* page = m_core->getVoicePage();
    if (page == nullptr || page->getMenu() == nullptr)
        return true;
    const int32_t result = page->getResult();
    if (result == 0) {
        const int32_t chosen = page->getCursor();
        // A cursor outside the list, as with an empty one, is ignored and leaves both stored
        // cursors as they were.
        if (chosen >= 0 && chosen < int32_t(m_entries.size())) {
            m_previousCursor = m_cursor;
            m_cursor = chosen;
            BgmRequest request;
            request.id = m_entries[size_t(chosen)].e;
            request.play();
        }
    } else if (result == 1) {
        page->exit();
        page->setDecideEnabled(false);
        m_active = false;
    }
    return true;
}
