// The portrait effect layers driven by their two commands: defaults of a short start command,
// y turned upwards, the drawing group, keys replaced and stopped.
#include "camera/portrait/BucEffectManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "EffectTestSupport.h"
#include "camera/effect/EffectManager.h"
#include "camera/portrait/BucCommands.h"

namespace {

using namespace effecttest;

// Commands are built as lists of words, code first, and handed to BucEffectManager, which picks a
// layer by the first argument and starts or stops the effect stored there under a key. Checks go
// through the layer: findEffect and getHandle follow a key to its current effect, while the
// layer's own EffectManager is asked by handle for effects that no key reaches any more. Handles
// therefore have to be saved before a key is replaced or stopped.
EventCmdArgList bucEffectCommand(std::vector<uint32_t> words) {
    return EventCmdArgList(std::move(words));
}

// Command words are unsigned, so -1 travels as 0xFFFFFFFF and is read back as -1 on the signed
// side.
uint32_t bucEffectWord(int32_t value) { return uint32_t(value); }

class BucEffectManagerTest : public EffectServiceTest {};

TEST_F(BucEffectManagerTest, AShortStartPlaysOnLayerZeroWithTheDefaults) {
    BucEffectManager effects;
    EXPECT_TRUE(effects.isMyCommand(bucEffectCommand({kBucEffectPlay})));
    EXPECT_TRUE(effects.isMyCommand(bucEffectCommand({kBucEffectStop})));
    EXPECT_FALSE(effects.isMyCommand(bucEffectCommand({kBucCmdFocus, 0})));
    // Layers are numbered 0 and 1; any check on a layer beyond them has to expect null.
    EXPECT_EQ(effects.getLayer(2), nullptr);

    // The command stops after the effect word: layer 0, key 7, an unused word, the effect. What is
    // missing reads as 0, scale and colour included, except the group flag, which defaults to 1.
    EXPECT_TRUE(effects.execCommand(bucEffectCommand({kBucEffectPlay, 0, 7, bucEffectWord(-1), kFireEffect})));
    BucEffectLayer& layer = *effects.getLayer(0);
    const EffectObject* effect = layer.findEffect(7);
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getPlayRecord().effectId, kFireEffect);
    EXPECT_EQ(effect->getPlayRecord().group, layer.getManager()->groups()[0]) << "group flag 1: the first group";
    EXPECT_FLOAT_EQ(effect->getPlayRecord().lifeTime, 0.0f);
    EXPECT_FLOAT_EQ(effect->getPosition().getX(), 0.0f);
    EXPECT_FLOAT_EQ(effect->getScale().getX(), 0.0f);
    EXPECT_FLOAT_EQ(effect->getPlayRecord().colour.getX(), 0.0f);
    EXPECT_EQ(effects.getLayer(1)->getKeyCount(), 0u);

    // Here even the effect word is missing, and effect 251 is played in its place.
    effects.execCommand(bucEffectCommand({kBucEffectPlay, 1, 3}));
    const EffectObject* byDefault = effects.getLayer(1)->findEffect(3);
    ASSERT_NE(byDefault, nullptr);
    EXPECT_EQ(byDefault->getPlayRecord().effectId, 251);
}

TEST_F(BucEffectManagerTest, PositionYIsTurnedUpAndTheGroupFlagPicksTheGroup) {
    BucEffectManager effects;
    // layer, key, unused, effect, position, scale, value1, value2, colour, alpha, unused, group flag
    effects.execCommand(bucEffectCommand({kBucEffectPlay, 0, 1, bucEffectWord(-1), kSmokeEffect, 10, 150, 20, 100,
                                          200, 300, 250, 0, 50, 60, 70, 80, bucEffectWord(-1), 0}));
    BucEffectLayer& layer = *effects.getLayer(0);
    const EffectObject* effect = layer.findEffect(1);
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->getPosition().getX(), 0.1f);
    EXPECT_FLOAT_EQ(effect->getPosition().getY(), -1.5f);
    EXPECT_FLOAT_EQ(effect->getScale().getZ(), 3.0f);
    EXPECT_FLOAT_EQ(effect->getPlayRecord().lifeTime, 2.5f);
    EXPECT_FLOAT_EQ(effect->getPlayRecord().colour.w(), 0.8f);
    EXPECT_EQ(effect->getPlayRecord().group, layer.getManager()->groups()[1]) << "group flag 0: the second group";
}

TEST_F(BucEffectManagerTest, StoppingRemovesTheKeyAndItsEffectOnce) {
    BucEffectManager effects;
    const EventCmdArgList stop = bucEffectCommand({kBucEffectStop, 0, 5});
    // The command counts as handled although the key was never played; the layer's own stop is
    // what tells whether something was removed.
    EXPECT_TRUE(effects.execCommand(stop));
    EXPECT_FALSE(effects.getLayer(0)->stop(5)) << "never played";

    effects.execCommand(bucEffectCommand({kBucEffectPlay, 0, 5, bucEffectWord(-1), kFireEffect}));
    BucEffectLayer& layer = *effects.getLayer(0);
    const int32_t first = layer.getHandle(5);
    // Starting on a key in use gives it a new handle and does not end the old effect, which from
    // then on can be reached by its saved handle but not by the key.
    effects.execCommand(bucEffectCommand({kBucEffectPlay, 0, 5, bucEffectWord(-1), kFireEffect}));
    const int32_t second = layer.getHandle(5);
    EXPECT_NE(first, second);
    EXPECT_NE(layer.getManager()->getEffectObject(first), nullptr) << "a replaced key's effect plays on";

    effects.execCommand(stop);
    EXPECT_EQ(layer.getHandle(5), -1);
    EXPECT_EQ(layer.getManager()->getEffectObject(second), nullptr);
    EXPECT_FALSE(layer.stop(5));
    EXPECT_FLOAT_EQ(layer.getEffectTime(5), 0.0f);

    // Clearing the keys ends no effect. The replaced effect, long without a key, survives this and
    // goes with killAll.
    effects.clearKeys();
    EXPECT_NE(layer.getManager()->getEffectObject(first), nullptr);
    effects.killAll();
    EXPECT_EQ(layer.getManager()->getEffectObject(first), nullptr);
}

} // namespace
