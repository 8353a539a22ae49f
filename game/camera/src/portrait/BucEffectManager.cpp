// The portrait effect layers and their two commands.
#include "camera/portrait/BucEffectManager.h"

#include "camera/portrait/BucCommands.h"

// Owns the portrait effect layers and turns the play and stop commands into calls on them. Both
// commands begin with a layer flag and a key; play goes on with the effect's full description. The
// layers are created in the constructor, so the loops here use them without a null test.
BucEffectManager::BucEffectManager() {
    for (auto& layer : m_layers)
        layer = std::make_unique<BucEffectLayer>();
}

BucEffectManager::~BucEffectManager() = default;

bool BucEffectManager::update(float dt) {
    for (auto& layer : m_layers)
        layer->update(dt);
    return true;
}

BucEffectLayer* BucEffectManager::getLayer(int32_t index) {
    // An index out of range gives null, and drawLayer then draws nothing.
    return index >= 0 && index < kLayerCount ? m_layers[size_t(index)].get() : nullptr;
}

void BucEffectManager::drawLayer(int32_t index, vxgl::CDX11SynergisticGraphicsContext& context) {
    if (BucEffectLayer* layer = getLayer(index))
        layer->draw(context);
}

void BucEffectManager::killAll() {
    for (auto& layer : m_layers)
        layer->killAll();
}

void BucEffectManager::clearKeys() {
    for (auto& layer : m_layers)
        layer->clearKeys();
}

bool BucEffectManager::isMyCommand(const EventCmdArgList& cmd) {
    return cmd.getCode() == kBucEffectPlay || cmd.getCode() == kBucEffectStop;
}

bool BucEffectManager::execCommand(const EventCmdArgList& cmd) {
    // Word 0 holds the code, so reading starts at 1. The reads share this cursor, and their order
    // has to match the command's layout.
    int32_t cursor = 1;
    int32_t layerFlag = 0;
    int32_t key = -1;
    cmd.readInt(cursor, layerFlag);
    cmd.readInt(cursor, key);
    // Any flag other than 0 picks layer 1, so a flag of 5 cannot index past the array.
    BucEffectLayer& layer = *m_layers[layerFlag != 0 ? 1 : 0];
    // Stop needs no more than the flag and the key, so it is handled before the play arguments are
    // read.
    if (cmd.getCode() == kBucEffectStop) {
        layer.stop(key);
        return true;
    }
    if (cmd.getCode() != kBucEffectPlay)
        return true;
    BucEffectLayer::Play play;
    play.key = key;
    int32_t unused = -1;
    // This value is not used, but reading it moves the cursor on to the effect id. The same holds
    // for the read between alpha and the group flag.
    cmd.readInt(cursor, unused);
    cmd.readInt(cursor, play.effectId);
    cmd.readVector3(cursor, play.position);
    cmd.readVector3(cursor, play.scale);
    cmd.readFloat(cursor, play.value1);
    cmd.readFloat(cursor, play.value2);
    Vector3 colour(0.0f, 0.0f, 0.0f);
    cmd.readVector3(cursor, colour);
    float alpha = 0.0f;
    cmd.readFloat(cursor, alpha);
    play.colour = Vector4(colour.getX(), colour.getY(), colour.getZ(), alpha);
    cmd.readInt(cursor, unused);
    cmd.readInt(cursor, play.groupFlag);
    layer.play(play);
    return true;
}
