// The skin-cloth extension table: per character base model, reset powers for the particles (cv
// indices) of its skinned cloth objects, in named parameter sets that "assign.xml" assigns to
// motions. Read from plain XML, one folder per base model under
// "Saves/chara/SkinClothExtension/". Beside the data, the registry of live cloth objects: each
// character registers its cloth objects with their numbers, so that the parameters of a cloth
// object can be found from the object itself.
//
// The registry is in use by the characters; the data is read only by an explicit loadAll, and
// until then findResetPowers answers null.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CClothObject;
}

// What the table needs of a character that registers cloth objects.
class SkinClothCharacter {
public:
    virtual ~SkinClothCharacter() = default;
    // The character's CHARA_BASE_ index.
    virtual int32_t getCharaBaseIndex() const = 0;
    // The character's current MOTION_ index.
    virtual int32_t getCurrentMotion() const = 0;
};

// One parameter file: reset powers by cloth object number, then by cv index.
class SkinClothParamSet {
public:
    // Indices beyond these are refused: a model carries far fewer cloth objects, and a cloth
    // object's particles are numbered in 16 bits.
    static constexpr int32_t kMaxClothNumber = 255;
    static constexpr int32_t kMaxCvIndex = 32767;
    static constexpr int kCvAttributeCount = 10;

    // Reads folder + "/" + file (plain XML under "ROOT:") over the current values; the name is
    // the file name up to its first '.'. An unreadable file changes no value.
    void load(const std::string& folder, const std::string& file);
    // The same file again, over the current values.
    void reload();

    const std::string& getName() const { return m_name; }
    // The reset powers of a cloth object number, indexed by cv (0 where the files set none);
    // null beyond the table.
    const std::vector<float>* findResetPowers(int32_t clothNumber) const;
    const std::vector<std::vector<float>>& getResetPowers() const { return m_resetPowers; }

private:
    std::vector<std::vector<float>> m_resetPowers;
    std::string m_name;
    std::string m_folder;
    std::string m_file;
};

// The data of one character base model.
class SkinClothCharaData {
public:
    static constexpr const char* kAssignFile = "assign.xml";

    // Reads every parameter file of the folder (each ".xml" but "assign.xml"), then the
    // assignment file.
    void load(const std::string& folder);
    // Maps each "MOTION_" + motion_tag of folder's "assign.xml" to the first parameter set whose
    // name equals ref_param_set; records naming no set are ignored.
    void loadAssign(const std::string& folder);

    // The parameter set of a MOTION_ index; null when none is assigned.
    const SkinClothParamSet* findParamSet(int32_t motion) const;
    const std::string& getFolder() const { return m_folder; }
    const std::vector<std::unique_ptr<SkinClothParamSet>>& getParamSets() const { return m_paramSets; }

private:
    std::string m_folder;
    std::map<int32_t, const SkinClothParamSet*> m_motions;
    std::vector<std::unique_ptr<SkinClothParamSet>> m_paramSets;
};

// getInstance (from the singleton base) finds the table and never creates it.
class SkinClothExtensionCore : public ambrix::AXSingleton<SkinClothExtensionCore> {
public:
    static constexpr const char* kFolder = "Saves/chara/SkinClothExtension";
    // The origin of the extension parameters.
    static inline const Vector3 kOrigin{0.0f, 0.0f, 0.0f};

    struct Registration {
        vxgl::CClothObject* cloth = nullptr;
        SkinClothCharacter* character = nullptr;
        int32_t clothNumber = 0;
    };

    // The table, created empty when it does not exist yet; null only when no memory is left.
    static SkinClothExtensionCore* createInstance();
    static void releaseInstance();

    SkinClothExtensionCore() = default;

    // Removes every entry of the cloth object, then appends {cloth, character, number}.
    void registerCloth(SkinClothCharacter* character, int32_t clothNumber, vxgl::CClothObject* cloth);
    void unregisterCloth(vxgl::CClothObject* cloth);
    void unregisterCharacter(SkinClothCharacter* character);
    const std::vector<Registration>& getRegistry() const { return m_registry; }

    // Reads every character folder; a folder is kept under its CHARA_BASE_ tag (-1 when none), a
    // later folder of the same tag replacing the earlier.
    void loadAll();
    // Reads every character's folder again.
    void reloadAll();
    // Deletes every character's data; the registry stays.
    void clear();

    const SkinClothCharaData* findCharaData(int32_t charaBase) const;
    // The reset powers (by cv index) of a registered cloth object for its character's current
    // motion; null when the object is not registered, the character has no data, the motion no
    // parameter set or the set no row for the object's number.
    const std::vector<float>* findResetPowers(const vxgl::CClothObject* cloth) const;

private:
    std::map<int32_t, std::unique_ptr<SkinClothCharaData>> m_charas;
    std::vector<Registration> m_registry;
};
