// The field's state queue.
#include "field/FMStateCore.h"

#include "field/FMICharacter.h"

FMStateCore::FMStateCore() { s_instance = this; }

FMStateCore::~FMStateCore() {
    if (s_instance == this)
        s_instance = nullptr;
}

void FMStateCore::requestGimmickForceEncount(int32_t first, FMICharacter* character, int32_t last) {
    m_forceEncounts.push_back(ForceEncountRequest{first, character != nullptr ? character->getSerial() : 0u, last});
}

bool FMStateCore::popForceEncount(ForceEncountRequest& out) {
    if (m_forceEncounts.empty())
        return false;
    out = m_forceEncounts.front();
    m_forceEncounts.erase(m_forceEncounts.begin());
    return true;
}

void FMStateCore::requestTalk(FMICharacter* npc) {
    if (npc != nullptr)
        m_talks.push_back(npc->getSerial());
}

void FMStateCore::requestEncount(int32_t fieldId, int32_t encountNo, bool firstStrike, int32_t kind) {
    m_encounts.push_back(EncountRequest{fieldId, encountNo, firstStrike, kind});
}
