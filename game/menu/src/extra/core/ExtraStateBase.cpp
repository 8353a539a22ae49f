// The list-page operations the galleries share, on the mode's pages and managers.
#include "menu/extra/core/ExtraStateBase.h"

#include "camera/portrait/BucManager.h"
#include "core/picture/IpuManager.h"
#include "menu/extra/core/ExtraCore.h"
#include "menu/extra/menu/ExtraMenuPages.h"

namespace {

// Shows and hides the shared list page and clears the picture and portrait, reaching everything
// through m_core and skipping whatever is null. Showing and hiding are a pair: hiding also hands
// decide input back to the category page.
constexpr float kExtraPictureFadeSeconds = 0.2f;
constexpr int32_t kExtraClearedPortrait = 3;

} // namespace

void ExtraStateBase::showListPage() {
    ExtraMenuArtSelect* list = m_core != nullptr ? m_core->getListPage() : nullptr;
    if (list == nullptr)
        return;
    list->setDecideEnabled(true);
    list->enter();
    // The list keeps taking input after a decision, so several rows can be chosen in one visit.
    list->setFreezeAfterDecision(false);
}

void ExtraStateBase::hideListPage() {
    if (m_core == nullptr)
        return;
    if (ExtraMenuArtSelect* list = m_core->getListPage()) {
        list->setDecideEnabled(false);
        list->exit();
    }
    // Done even when there is no list page, so the categories can be chosen from again either way.
    if (ExtraMenuArt* categories = m_core->getArtPage())
        categories->setDecideEnabled(true);
}

void ExtraStateBase::clearPicture() {
    if (m_core == nullptr)
        return;
    if (IpuManager* pictures = m_core->getIpuManager())
        if (Ipu* front = pictures->getFront())
            front->fadeOut(kExtraPictureFadeSeconds);
    if (BucManager* portraits = m_core->getBucManager())
        portraits->setPortrait(kExtraClearedPortrait, -1);
}
