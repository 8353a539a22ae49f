// The boss controller.
#include "battle/model/BtlBoss.h"

#include <array>
#include <cstdio>
#include <iterator>
#include <vector>

#include "battle/model/BtlSkillEffect.h"
#include "battle/model/BattleContext.h"
#include "battle/model/BtlConstants.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/model/chara/BtlCharaMonster.h"
#include "battle/data/BtlBossTable.h"
#include "core/rules/MonsterDataManager.h"
#include "data/sound/BgmRequest.h"
#include "data/battle/EnemyXml.h"
#include "event/chara/Chara.h"

namespace {

// Controls a boss battle from the boss tables: which monster is the boss, which phase the chain
// count selects, where the body stands, which macros open a phase, break a part or end the fight,
// and when the music changes. setBossByMonster must have found a boss first, since a type of -1
// makes the phase and macro calls return early. Part work goes through m_partsRecord and
// findPartIndex. For music, startMusicSync arms a watch, update checks it, and playPhaseMusic
// changes the piece and disarms it.
struct BossMonster {
    int32_t monster;
    int32_t type;
};
// The boss body monsters (enemy tag order) and their boss types.
constexpr BossMonster kBossMonsters[] = {{0, 1},  {4, 2},  {8, 3},  {12, 4}, {19, 5}, {26, 6},
                                         {31, 7}, {36, 8}, {39, 9}, {42, 9}, {45, 10}};

// Where the phase music may change: column 0 the music id, then ascending sample positions, 0
// after the last. The first row's positions are the first piece's own; the other pieces change at
// the end of every phrase after their opening, phrases of eight bars at the piece's tempo in
// samples at 44.1 kHz.
struct MusicPhrases {
    int32_t music;
    int32_t count;
    // The end of the opening; 705600 samples, for example, are 16 seconds.
    int32_t first;
    // The distance between two positions; 564480 samples are 12.8 seconds, or 32 beats at 150
    // beats a minute.
    int32_t phrase;
};
constexpr MusicPhrases kBossMusicPhrases[BtlBoss::kMusicRowCount - 1] = {
    {31, 18, 705600, 564480}, {33, 13, 1058400, 635040}, {34, 13, 846720, 635040},
    {36, 22, 529200, 470400}, {37, 22, 470400, 470400},  {39, 10, 1411200, 705600},
    {40, 16, 635040, 564480}, {42, 12, 1128960, 661500}, {43, 19, 564480, 529200},
};

using MusicRows = std::array<std::array<int32_t, BtlBoss::kMusicColumns>, BtlBoss::kMusicRowCount>;
constexpr MusicRows makeBossMusicRows() {
    MusicRows rows{};
    const int32_t first[] = {30, 1127832, 2577902, 3222378, 3866853, 4511329, 5155804, 5800280, 6444755};
    for (size_t i = 0; i < std::size(first); ++i)
        rows[0][i] = first[i];
    for (size_t r = 1; r < rows.size(); ++r) {
        const MusicPhrases& p = kBossMusicPhrases[r - 1];
        rows[r][0] = p.music;
        // Music 31 gets 705600, 1270080, 1834560 and so on up to 10301760. The columns behind the
        // last position keep the 0 they were created with.
        for (int32_t k = 0; k < p.count; ++k)
            rows[r][size_t(k) + 1] = p.first + k * p.phrase;
    }
    return rows;
}
// Built at compile time, so a count too large for kMusicColumns stops the build instead of writing
// past the row.
constexpr MusicRows kBossMusicRows = makeBossMusicRows();

constexpr int32_t kBodyFlagBossCore = BTL_FLAG_BOSS_CORE;
constexpr int32_t kPartyIdlePoseVar = 41;
constexpr float kPhaseMusicFade = 0.1f;
constexpr int32_t kMaxResultSkillName = 127;

// Gives null for a null character, another side or another class, so callers need only one test.
const BtlCharaMonster* bossAsMonster(const BtlChara* chara) {
    return chara != nullptr && chara->getSide() == BTL_SIDE_MONSTER ? dynamic_cast<const BtlCharaMonster*>(chara)
                                                                    : nullptr;
}

} // namespace

int32_t BtlBoss::bossTypeOfMonster(int32_t monsterId) {
    for (const BossMonster& entry : kBossMonsters)
        if (entry.monster == monsterId)
            return entry.type;
    return -1;
}

// A monster that is no boss body leaves the present boss as it was.
void BtlBoss::setBossByMonster(int32_t monsterId) {
    const int32_t type = bossTypeOfMonster(monsterId);
    if (type == -1)
        return;
    m_bossType = type;
    m_bossCharaId = MonsterDataManager::getCharaId(monsterId);
}

const BtlBossRow* BtlBoss::getRow() const {
    const BtlBossTable* table = m_bossType != -1 ? BtlBossTable::getInstance() : nullptr;
    return table != nullptr ? table->getBoss(m_bossType) : nullptr;
}

const BtlBossPhase* BtlBoss::getCurrentPhase() const {
    const BtlBossTable* table = m_bossType != -1 ? BtlBossTable::getInstance() : nullptr;
    // The chain count serves as the phase number; without a context phase 0 is read.
    const int32_t chain = m_context != nullptr ? m_context->getChainCount() : 0;
    return table != nullptr ? table->getPhase(m_bossType, chain) : nullptr;
}

BtlChara* BtlBoss::getBossChara() const {
    const BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    return charas != nullptr && m_bossCharaId != -1 ? charas->findByCharaId(m_bossCharaId) : nullptr;
}

// The functions capture the plain pointer, so the boss must outlive the facts made from it. A null
// boss gives facts with none of them set.
BtlBossFacts BtlBoss::factsOf(BtlBoss* boss) {
    BtlBossFacts facts;
    if (boss == nullptr)
        return facts;
    facts.bossBattle = [boss] { return boss->isBossBattle(); };
    facts.revivable = [boss](const BtlChara* part) { return boss->acceptsRevival(part); };
    facts.isBody = [boss](const BtlChara* chara, bool includeParts) {
        return boss->isBossBody(chara, includeParts);
    };
    facts.bodyCharaId = [boss] { return boss->getBossCharaId(); };
    facts.partsChosen = [boss](const EnemyPartsRecord* record) { boss->setPartsRecord(record); };
    return facts;
}

bool BtlBoss::isBossBattle() const {
    const BtlBossRow* row = getRow();
    return row != nullptr && row->main;
}

bool BtlBoss::hasPhase() const { return getCurrentPhase() != nullptr; }

bool BtlBoss::isMob13cBody() const {
    const BtlCharaMonster* body = bossAsMonster(getBossChara());
    return body != nullptr && body->getEnemyIndex() == kSpecialBodyEnemy;
}

bool BtlBoss::isBossBody(const BtlChara* chara, bool includeParts) const {
    const BtlCharaMonster* monster = bossAsMonster(chara);
    if (monster == nullptr)
        return false;
    // The character's own id and the id its enemy index maps to must both be the boss's; one match
    // alone is not enough.
    if (m_bossCharaId != -1 && chara->getCharaId() == m_bossCharaId &&
        MonsterDataManager::getCharaId(monster->getEnemyIndex()) == m_bossCharaId)
        return true;
    // A part is accepted through its body, which is checked without parts, so the search goes one
    // step only.
    return includeParts && chara->getBody() != nullptr && isBossBody(chara->getBody(), false);
}

bool BtlBoss::isBossPart(const BtlChara* chara) const { return isBossBody(chara, true) && !isBossBody(chara, false); }

// The body itself gets the index right behind the last part: with parts 5, 6 and -1, monster 6
// gives 1 and the body gives 2. With all kPartSlots filled the body gives kPartSlots, which is why
// callers test the upper bound too.
int32_t BtlBoss::findPartIndex(int32_t monsterId) const {
    if (m_partsRecord == nullptr)
        return -1;
    int32_t scanned = 0;
    for (; scanned < kPartSlots && scanned < int32_t(m_partsRecord->partMonster.size()); ++scanned) {
        const int32_t part = m_partsRecord->partMonster[size_t(scanned)];
        if (part == -1)
            break;
        if (part == monsterId)
            return scanned;
    }
    return monsterId == m_partsRecord->monster ? scanned : -1;
}

int32_t BtlBoss::getRepairMacro(const BtlChara* part) const {
    const BtlCharaMonster* monster = bossAsMonster(part);
    if (m_bossType == -1 || monster == nullptr || m_partsRecord == nullptr)
        return -1;
    const int32_t index = findPartIndex(monster->getEnemyIndex());
    return index >= 0 && index < kPartSlots ? m_partsRecord->repairSkill[size_t(index)] : -1;
}

// Has to be called before the actor is replaced, because afterwards getActor no longer leads to
// the old actor's queues.
void BtlBoss::resetActorQueues() const {
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (charas != nullptr && charas->getActor() != nullptr)
        charas->getActor()->resetEventQueues();
}

// True means the phase's enter macro was started. A false return may still have moved the members
// home and set the boss flag, the actor, the target and the boss's position.
bool BtlBoss::startPhase(BtlChara* member0, BtlChara* member1, BtlChara* member2) {
    if (m_bossType == -1)
        return false;
    for (BtlChara* member : {member0, member2, member1}) {
        if (member == nullptr)
            continue;
        member->setModelPosition(member->getModelHomePosition());
        if (Chara* model = member->getModel())
            model->setScale(Vector3(1.0f, 1.0f, 1.0f));
    }
    // Without the body there is nobody to open the phase: the ordinary start plays instead.
    BtlChara* boss = getBossChara();
    BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (boss == nullptr || charas == nullptr)
        return false;
    boss->setFlag(kBodyFlagBossCore, true);
    charas->setActor(boss);
    charas->setTarget(member0);
    placeBossForPhase();
    const BtlBossPhase* phase = getCurrentPhase();
    if (phase == nullptr)
        return false;
    // Set before the macro test, so the variable also follows a phase that has no enter macro.
    m_context->setBattleVar(kPartyIdlePoseVar, phase->partyWait ? 1 : 0);
    if (phase->enterMacro == -1)
        return false;
    btlskill::playMacro(m_context, phase->enterMacro, boss, true, true);
    return true;
}

bool BtlBoss::placeBossForPhase() {
    const BtlBossPhase* phase = getCurrentPhase();
    BtlChara* boss = getBossChara();
    if (m_bossType == -1 || phase == nullptr || boss == nullptr)
        return false;
    const Vector3 position = Vector3::fromVector4(phase->bossPos);
    // Home is set along with the position, so a later return to home keeps the boss at the phase's
    // place.
    boss->setModelHomePosition(position);
    boss->setModelPosition(position);
    return true;
}

bool BtlBoss::createStage(bool loadNow) {
    const BtlBossPhase* phase = getCurrentPhase();
    // A field of -1 keeps the stage as it is.
    if (phase == nullptr || phase->field == -1 || m_context == nullptr)
        return false;
    return m_context->rebuildStage(phase->field, loadNow);
}

bool BtlBoss::playDeadMacro() {
    const BtlBossRow* row = getRow();
    if (row == nullptr || row->deadMacro == -1)
        return false;
    resetActorQueues();
    onHide();
    BtlChara* boss = getBossChara();
    if (BtlCharaMgr* charas = m_context->getCharaMgr())
        charas->setActor(boss);
    btlskill::playMacro(m_context, row->deadMacro, boss, true, false);
    return true;
}

bool BtlBoss::playPartBreak(BtlChara* part) {
    const BtlCharaMonster* monster = bossAsMonster(part);
    // Only a part that is already dead can break.
    if (m_bossType == -1 || monster == nullptr || part->isAlive() || m_partsRecord == nullptr)
        return false;
    resetActorQueues();
    // The queues are reset by now, even if no break macro is found below.
    const int32_t index = findPartIndex(monster->getEnemyIndex());
    if (index < 0 || index >= kPartSlots || m_partsRecord->breakSkill[size_t(index)] == -1)
        return false;
    BtlChara* boss = getBossChara();
    if (BtlCharaMgr* charas = m_context->getCharaMgr()) {
        // The body performs the break, with the broken part as its target.
        charas->setActor(boss);
        charas->setTarget(part);
    }
    btlskill::playMacro(m_context, m_partsRecord->breakSkill[size_t(index)], boss, true, true);
    return true;
}

void BtlBoss::applyPartEmissive(BtlChara* chara) {
    const BtlCharaMonster* monster = bossAsMonster(chara);
    if (m_bossType == -1 || monster == nullptr || m_partsRecord == nullptr)
        return;
    // The body's own index can pick an emissive group too, as long as the parts leave a slot for
    // it.
    const int32_t index = findPartIndex(monster->getEnemyIndex());
    if (index < 0 || index >= kPartSlots)
        return;
    const int32_t emissive = m_partsRecord->emissiveGroup[size_t(index)];
    Chara* model = chara->getModel();
    if (emissive == -1 || model == nullptr)
        return;
    // A part shares its body's model, so the highlight shows on the body.
    if (chara->isAlive())
        model->resetEmissiveParam(emissive);
    else
        model->setEmissiveParam(emissive, 0.0f, 0.0f);
}

void BtlBoss::refreshPartEmissives() {
    const BtlCharaMgr* charas = m_context != nullptr ? m_context->getCharaMgr() : nullptr;
    if (charas == nullptr)
        return;
    std::vector<BtlChara*> monsters;
    charas->collectCharas(monsters, BtlCharaMgr::kSelectMonsters, 0);
    for (BtlChara* monster : monsters)
        applyPartEmissive(monster);
}

bool BtlBoss::resultSkillName(int32_t bossType, int32_t chainCount, char* out, int32_t size) {
    const char* tag = bossType >= 1 && bossType <= 3   ? "MONSTER_MOB10A_BODY"
                      : bossType == 4 || bossType == 5 ? "MONSTER_MOB11A_BODY"
                      : bossType == 6 || bossType == 7 ? "MONSTER_MOB12A_BODY"
                      : bossType == 8 || bossType == 9 ? "MONSTER_MOB13A_BODY"
                      : bossType == 10                 ? "MONSTER_MOB14_BODY"
                                                       : nullptr;
    // Chain counts 0, 1 and 2 give 13, 14 and 15, and others give 0. Type 4 with chain count 1
    // makes skill/Skill_MONSTER_MOB11A_BODY_14.ebd.
    const int32_t number = chainCount >= 0 && chainCount <= 2 ? 13 + chainCount : 0;
    if (tag == nullptr || out == nullptr || size <= 0) {
        // A failed call still leaves an empty string when there is room for one.
        if (out != nullptr && size > 0)
            out[0] = '\0';
        return false;
    }
    const int written = std::snprintf(out, size_t(size), "skill/Skill_%s_%d.ebd", tag, number);
    // snprintf returns the full length it needed, so a value of size or more means the name was
    // cut.
    return written > 0 && written < size;
}

bool BtlBoss::playResultSkill() {
    if (m_bossType == -1 || m_context == nullptr)
        return false;
    // The result state waits for the file's event: without the file there would be nothing to
    // end the wait, so the ordinary result plays instead.
    char name[kMaxResultSkillName + 1];
    if (!resultSkillName(m_bossType, m_context->getChainCount(), name, int32_t(sizeof name)) ||
        !btlskill::effectFileExists(name))
        return false;
    resetActorQueues();
    if (BtlCharaMgr* charas = m_context->getCharaMgr()) {
        charas->setTarget(charas->findByCharaId(0));
        charas->setActor(getBossChara());
    }
    btlskill::playSkillEffectFile(m_context, name);
    return true;
}

// ---- music ----

const int32_t* BtlBoss::getMusicRowData(int32_t row) {
    return row >= 0 && row < kMusicRowCount ? kBossMusicRows[size_t(row)].data() : nullptr;
}

bool BtlBoss::update(float) {
    if (m_musicSyncArmed)
        checkMusicBoundary();
    return true;
}

// In row 0, position 2000000 lies between 1127832 and 2577902 and gives 2577902. Before the first
// position and from the last one on the answer is 0, in the second case because the next column
// holds 0.
int32_t BtlBoss::findNextBoundary(const int32_t* row, int32_t pos) {
    if (row == nullptr)
        return 0;
    for (int32_t i = 1; i < kMusicColumns - 1; ++i)
        if (row[i] <= pos && pos < row[i + 1])
            return row[i + 1];
    return 0;
}

void BtlBoss::startMusicSync() {
    const int32_t music = SoundUtil::getCurrentBgm(btl::kBattleBgmSlot);
    for (int32_t r = 0; r < kMusicRowCount; ++r)
        if (kBossMusicRows[size_t(r)][0] == music) {
            m_musicRow = r;
            break;
        }
    // Music without a row, and none found before: nothing to wait for.
    if (m_musicRow == -1)
        return;
    m_lastSamplePos = SoundUtil::getBgmPositionSamples(btl::kBattleBgmSlot);
    m_nextBoundary = findNextBoundary(m_lastSamplePos);
    m_musicSyncArmed = true;
    // Counted up when the watch is armed, so the piece at the boundary is that of the next phase;
    // playPhaseMusic reads this counter and not the chain count.
    ++m_musicPhase;
}

void BtlBoss::checkMusicBoundary() {
    const int32_t pos = SoundUtil::getBgmPositionSamples(btl::kBattleBgmSlot);
    // 0 means no boundary is known yet, for example during the opening, so the search is repeated
    // until the position has reached the row's first entry.
    if (m_nextBoundary == 0) {
        m_nextBoundary = findNextBoundary(pos);
        if (m_nextBoundary == 0)
            return;
    }
    // The boundary counts as crossed only if the last position was still before it: for 2577902,
    // the readings 2577000 and then 2578000 trigger the change.
    if (pos >= m_nextBoundary && m_lastSamplePos < m_nextBoundary) {
        playPhaseMusic();
        return;
    }
    m_lastSamplePos = pos;
}

bool BtlBoss::playPhaseMusic() {
    const BtlBossTable* table = m_bossType != -1 ? BtlBossTable::getInstance() : nullptr;
    const BtlBossPhase* phase = table != nullptr ? table->getPhase(m_bossType, m_musicPhase) : nullptr;
    if (phase == nullptr || phase->bgm == -1)
        return false;
    // Later phases switch over from the running piece with a fade, while phase 0 starts the battle
    // music with a request.
    if (m_musicPhase > 0) {
        SoundUtil::switchBgmAt(phase->bgm, kPhaseMusicFade, btl::kBattleBgmSlot, 0);
    } else {
        // The field music goes on without a break when the boss uses the same piece.
        float start = 0.0f;
        if (SoundUtil::isBgmPlaying(SoundUtil::kFieldBgmChannel) &&
            SoundUtil::getCurrentBgm(SoundUtil::kFieldBgmChannel) == phase->bgm)
            start = SoundUtil::getBgmPosition(SoundUtil::kFieldBgmChannel);
        BgmRequest request;
        request.id = phase->bgm;
        request.channel = btl::kBattleBgmSlot;
        request.startSeconds = start;
        request.play();
    }
    // Only a played piece ends the watch, and the next phase needs startMusicSync again.
    m_musicSyncArmed = false;
    return true;
}
