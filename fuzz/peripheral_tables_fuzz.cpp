// The peripheral data tables fed one fuzzed XML text as every one of their files, read through
// the real file system from a temporary game folder: the friend, bonus, day-event, effect-pack
// and shadow tables, the system messages, the skin-string folders with chains built from them on
// a small model, and the skin-cloth folders with a registered cloth object. Indices and counts
// from the text must never reach past the model or force huge allocations.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PeripheralTables.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "data/DataFileSystem.h"
#include "data/LocalizedPath.h"
#include "data/SkinStringChain.h"
#include "data/SkinStringController.h"
#include "data/TagTables.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/model/ModelObject.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 4 << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 8 << 20, 1 << 19, 1 << 19, 1 << 19};
constexpr int kModelBones = 8;
constexpr const char* kSkinFolder = "PC00_SCL";

// A game folder with the file device, the heaps and the English data access, made once.
std::filesystem::path makeGameFolder() {
    const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
    const vxgl::S_SYSTEM_DESC desc(device, nullptr);
    vxgl::createSystem(std::malloc(kEngineBlockBytes), kEngineBlockBytes, &desc);
    ambrix::createFrameworkHeaps();
    ambrix::allocateHeapMemory(kHeapSizes);
    setDefaultHeap(nullptr, nullptr, 0);
    ambrix::createPathAliasTable();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("peripheral_fuzz_" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    std::string drive = "Z:" + folder.string();
    for (char& c : drive)
        c = c == '/' ? '\\' : c;
    ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
    ambrix::setupArchiveSlots();
    installDataFileSystemAccess(kLanguageEnglish);
    return folder;
}

// Takes the game folder away when the fuzzer ends.
struct FolderRemover {
    std::filesystem::path folder;
    ~FolderRemover() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

class FuzzOwner final : public SkinStringController, public SkinClothCharacter {
public:
    FuzzOwner() : m_model(std::vector<vxgl::S_POSE_BONE>(kModelBones, {Vector4(1.0f), Quaternion(0, 0, 0, 1),
                                                                          Vector4(0.0f, -1.0f, 0.0f, 0.0f)})) {
        m_model.setBoneMatrices(m_matrices);
    }
    vxgl::CModelObject* getModelObject() override { return &m_model; }
    void rebuildChains() override {
        m_chains.clear();
        m_model.resetBindPose();
        const SkinStringCharaData* data =
            SkinStringXml::getInstance()->findCharaData(findCharaBaseTag((std::string("CHARA_BASE_") + kSkinFolder).c_str()));
        if (data == nullptr)
            return;
        for (const SkinStringParam& param : data->getParams())
            m_chains.push_back(SkinStringChain::create(this, param, data->getGroups()));
        for (SkinStringChain& chain : m_chains)
            chain.resetPose();
    }
    int32_t getCharaBaseIndex() const override { return findCharaBaseTag((std::string("CHARA_BASE_") + kSkinFolder).c_str()); }
    int32_t getCurrentMotion() const override { return findCharaMotionTag("MOTION_WAIT"); }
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
    static const FolderRemover game{makeGameFolder()};
    static FolderTableSink sink(game.folder, {"Saves_EN"});
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string skinString = std::string("Saves/chara/SkinString/") + kSkinFolder + "/";
    const std::string skinCloth = std::string("Saves/chara/SkinClothExtension/") + kSkinFolder + "/";
    for (const char* path : {EventShadowParamTable::kFile, DayEventData::kFile, EffectPackData::kFile,
                             FriendData::kPointFile, FriendData::kPresentBaseFile, FriendData::kSpecialPresentFile,
                             FriendData::kReturnFile, FriendData::kFluctuationFile, FriendData::kMessageFile,
                             SystemMessageXml::kFile})
        sink.addTable(path, text, true);
    for (const std::string& path : {std::string(BonusData::kFile), skinString + "collision.xml", skinString + "param.xml",
                                    skinCloth + "cloth.xml", skinCloth + "assign.xml"})
        sink.addTable(path, text, false);

    EventShadowParamTable::getInstance()->loadAll();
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
        FuzzOwner owner;
        SkinStringXml::createInstance()->addController(&owner);
        SkinStringXml::getInstance()->loadAll();
        owner.step();
        vxgl::CClothObject cloth(4);
        SkinClothExtensionCore* core = SkinClothExtensionCore::createInstance();
        core->loadAll();
        core->registerCloth(&owner, 0, &cloth);
        core->findResetPowers(&cloth);
        core->unregisterCharacter(&owner);
        SkinStringXml::getInstance()->removeController(&owner);
    }

    EventShadowParamTable::releaseInstance();
    DayEventData::releaseInstance();
    EffectPackData::releaseInstance();
    BonusData::releaseInstance();
    FriendData::releaseInstance();
    SkinStringXml::releaseInstance();
    SkinClothExtensionCore::releaseInstance();
    return 0;
}
