// What the characters ask of the battle's boss, and the one thing they tell it, without knowing
// the boss controller: the boss (BtlBoss) fills these when the mode builds the model. Unset, the
// battle is no boss battle and nobody is the boss.
#pragma once

#include <cstdint>
#include <functional>

class BtlChara;
struct EnemyPartsRecord;

struct BtlBossFacts {
    // The battle is a boss battle (the boss row's main flag).
    std::function<bool()> bossBattle;
    // A fallen part of the boss that its repair brings back.
    std::function<bool(const BtlChara* part)> revivable;
    // The character is the boss body (or, with parts, one of its parts).
    std::function<bool(const BtlChara* chara, bool includeParts)> isBody;
    // The body's character id, -1 without a boss.
    std::function<int32_t()> bodyCharaId;
    // The parts record the character manager chose for the body.
    std::function<void(const EnemyPartsRecord* record)> partsChosen;

    bool isBossBattle() const { return bossBattle && bossBattle(); }
    bool isBossBody(const BtlChara* chara, bool includeParts) const {
        return isBody && isBody(chara, includeParts);
    }
    int32_t getBodyCharaId() const { return bodyCharaId ? bodyCharaId() : -1; }
};
