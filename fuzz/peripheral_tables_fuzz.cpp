// The peripheral data tables fed one fuzzed XML text as every one of their files, read through
// the real file system from a temporary game folder: the friend, bonus, day-event, effect-pack
// and shadow tables, the system messages, the skin-string folders with chains built from them on
// a small model, the skin-cloth folders with a registered cloth object, and the dynamics validity
// folder with its answers for every motion it read. Indices and counts
// from the text must never reach past the model or force huge allocations.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGameFolder.h"
#include "PeripheralTables.h"
#include "data/character/SkinStringChain.h"
#include "data/character/SkinStringController.h"
#include "data/tags/TagTables.h"
#include "vxgl/model/ModelObject.h"

namespace {

// Six sizes in bytes: 4 MiB, 1 MiB, 8 MiB and three of 512 KiB, 14.5 MiB in all. They go to the
// temporary game folder once, so every input runs under the same limits.
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 8 << 20, 1 << 19, 1 << 19, 1 << 19};
constexpr int kModelBones = 8;
// The name is used twice, as the folder in the file paths and as the end of the tag
// "CHARA_BASE_PC00_SCL". Both must agree, or the lookups would ask for another character than the
// one whose files were written.
constexpr const char* kSkinFolder = "PC00_SCL";

// One object plays both roles, so the string registry and the cloth registry are given the same
// owner, and both must drop it before it dies.
class FuzzOwner final : public SkinStringController, public SkinClothCharacter {
public:
    FuzzOwner() : m_model(std::vector<vxgl::S_POSE_BONE>(kModelBones, {Vector4(1.0f), Quaternion(0, 0, 0, 1),
                                                                          Vector4(0.0f, -1.0f, 0.0f, 0.0f)})) {
        // The array has one matrix for each of the model's bones. It is a member declared before
        // the model, so it is destroyed after it.
        m_model.setBoneMatrices(m_matrices);
    }
    vxgl::CModelObject* getModelObject() override { return &m_model; }
    // The only place where chains are made: until it has run, step() has nothing to move. Clearing
    // first makes a repeated call replace the chains instead of adding to them.
    void rebuildChains() override {
        m_chains.clear();
        // Done before the chains are created, so they are not built on a pose left by an earlier
        // step().
        m_model.resetBindPose();
        const SkinStringCharaData* data =
            SkinStringXml::getInstance()->findCharaData(findCharaBaseTag((std::string("CHARA_BASE_") + kSkinFolder).c_str()));
        // Without data for this character the owner is left with no chains and the model in its
        // bind pose.
        if (data == nullptr)
            return;
        for (const SkinStringParam& param : data->getParams())
            m_chains.push_back(SkinStringChain::create(this, param, data->getGroups()));
        // A separate pass, because push_back() may move the chains while the vector grows; here
        // their addresses are settled.
        for (SkinStringChain& chain : m_chains)
            chain.resetPose();
    }
    int32_t getCharaBaseIndex() const override { return findCharaBaseTag((std::string("CHARA_BASE_") + kSkinFolder).c_str()); }
    int32_t getCurrentMotion() const override { return findCharaMotionTag("MOTION_WAIT"); }
    // Advances by one frame at 60 Hz, about 16.7 ms.
    void step() {
        for (SkinStringChain& chain : m_chains)
            chain.update(1.0f / 60.0f);
    }

private:
    Matrix4 m_matrices[kModelBones];
    vxgl::CModelObject m_model;
    std::vector<SkinStringChain> m_chains;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are built on the first input and kept for later ones. The sink uses the game's
    // folder, so it must come second; it is then also destroyed first.
    static const fuzzsupport::TempGameFolder game("peripheral_fuzz_", kHeapSizes, false);
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
    // The explicit size keeps zero bytes inside the input, which a plain C string would end at.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string skinString = std::string("Saves/chara/SkinString/") + kSkinFolder + "/";
    const std::string skinCloth = std::string("Saves/chara/SkinClothExtension/") + kSkinFolder + "/";
    for (const char* path : {EventShadowParamTable::kFile, DayEventData::kFile, EffectPackData::kFile,
                             FriendData::kPointFile, FriendData::kPresentBaseFile, FriendData::kSpecialPresentFile,
                             FriendData::kReturnFile, FriendData::kFluctuationFile, FriendData::kMessageFile,
                             SystemMessageXml::kFile})
        sink.addTable(path, text, true);
    // The folder strings already end in a slash, giving for example
    // "Saves/chara/SkinString/PC00_SCL/param.xml".
    for (const std::string& path : {std::string(BonusData::kFile), skinString + "collision.xml", skinString + "param.xml",
                                    skinCloth + "cloth.xml", skinCloth + "assign.xml",
                                    std::string(DynamicsValidityXml::kFolder) + "/" + kSkinFolder + ".xml"})
        sink.addTable(path, text, false);

    EventShadowParamTable::getInstance()->loadAll();
    // Entry 0 is asked for whatever the text held, so a table left empty by the text has to answer
    // too.
    EventShadowParamTable::getInstance()->apply(0, EventShadowValues{});
    DayEventData::getInstance()->loadAll();
    {
        std::vector<SystemMessageRow> rows;
        SystemMessageXml::loadSystemMessage(rows);
    }
    EffectPackData::getInstance()->loadAll();
    EffectPackData::getInstance()->findCharaPack(0);
    BonusData::getInstance()->loadAll();
    FriendData* friends = FriendData::getInstance();
    friends->loadPoint();
    friends->loadPresentBase();
    friends->loadSpecialPresents();
    friends->loadReturn();
    friends->loadFluctuation();
    friends->loadMessage();
    friends->findReactionLevel(0.0f);
    friends->findPresentPoints(0, 0, 0);

    {
        // The inner block sets the owner's lifetime: both registries outlive it, so it has to be
        // unregistered before the closing brace.
        FuzzOwner owner;
        // The controller is added before the load, so it is already known when the data arrives.
        SkinStringXml::createInstance()->addController(&owner);
        SkinStringXml::getInstance()->loadAll();
        owner.step();
        // The registry only keys on the cloth object; no object is needed to drive it.
        SkinClothExtensionCore* core = SkinClothExtensionCore::createInstance();
        core->loadAll();
        core->registerCloth(&owner, 0, nullptr);
        // Uses the same null key as the registration above, so the lookup asks for the entry just
        // made.
        core->findResetPowers(nullptr);
        core->unregisterCharacter(&owner);
        SkinStringXml::getInstance()->removeController(&owner);
    }

    {
        DynamicsValidityXml* validity = DynamicsValidityXml::createInstance();
        validity->load();
        // A null map means the text gave this model no motions, and the queries are skipped.
        if (const DynamicsMotionMap* map = validity->findModel(findCharaBaseTag((std::string("CHARA_BASE_") + kSkinFolder).c_str())))
            for (const auto& [motion, values] : *map)
                for (int32_t n = -1; n <= kDynamicsSlots; ++n) {
                    // The slot number runs from -1 up to and including kDynamicsSlots, so one
                    // value below the range and one past it are tried along with the valid ones.
                    DynamicsValidityXml::clothValidity(values, n);
                    DynamicsValidityXml::swingValidity(values, n);
                }
        // Released only after the loop, since the map pointer came from this instance.
        DynamicsValidityXml::releaseInstance();
    }

    // Dropping the instances makes the next input load its own tables instead of meeting rows from
    // this one.
    EventShadowParamTable::releaseInstance();
    DayEventData::releaseInstance();
    EffectPackData::releaseInstance();
    BonusData::releaseInstance();
    FriendData::releaseInstance();
    SkinStringXml::releaseInstance();
    SkinClothExtensionCore::releaseInstance();
    return 0;
}
