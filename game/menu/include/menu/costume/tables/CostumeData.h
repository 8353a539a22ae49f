// The costume data of the game: the fifteen costume characters, the 118 costumes and the voice
// lines of the costume screen (constant tables compiled into the program), the working costume
// selection of each character, the switch that turns costume substitution off, and the field
// player's state kept while the costume screen runs.
//
// The saved selection and the per-costume flags live in the "costume" save section; this code
// reaches them only through that section's accessors. installCostumeServices gives the save
// section and the character registry their costume lookups into these tables.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/MenuConstants.h"
#include "vxgl/math/Vector.h"

namespace costume {

inline constexpr int32_t kCharaCount = 15;
inline constexpr int32_t kCostumeCount = 118;
inline constexpr int32_t kVoiceKindCount = 4;
// Character ids run 0..654; base model ids 0..736.
inline constexpr int32_t kCharaIdCount = 655;
inline constexpr int32_t kBaseModelCount = 737;
// Text id groups of the character and costume names.
inline constexpr int32_t kCharaNameTextBase = 0x40001;
inline constexpr int32_t kCostumeNameTextBase = 0x60001;

enum CostumeVoiceKind : int32_t {
    kVoiceGreeting = 0,
    kVoiceNewCostume = 1,
    kVoiceIdle = 2,
    kVoiceZoomedIn = 3,
};

// One costume character (fourteen 32-bit words).
struct CostumeCharaRow {
    int32_t nameText;
    int32_t charaId;
    int32_t secondFormId;
    int32_t defaultCostume;
    int32_t idleMotionSet;
    int32_t idleMotionNumber;
    int32_t reactionMotionSet;
    int32_t reactionMotionNumber;
    float startPosition[3];
    float unusedValues[2];
    int32_t unusedWord;
};

// One costume (twelve 32-bit words).
struct CostumeRow {
    int32_t nameText;
    int32_t owner;
    int32_t normalModel;
    int32_t intermediateModel;
    int32_t fullModel;
    int32_t ownerDefaultModel;
    int32_t extra[4];
    int32_t zero;
    int32_t defaultOwnerMark;
};

// One voice row: {character index, voice A, voice B}.
struct CostumeVoiceRow {
    int32_t chara;
    int32_t voiceA;
    int32_t voiceB;
};

// The field player's state stored when the costume screen starts.
struct CostumePlayerState {
    Vector3 position = menu_constants::kSavedPlayerVectorA;
    Vector3 rotation = menu_constants::kSavedPlayerVectorB;
    int32_t charaId = -1;
    int32_t motionTag = 0;
    int32_t motionNumber = -1;
    float motionSpeed = 1.0f;
};

// ---- tables (every index is range-tested) ----
const CostumeCharaRow* getCostumeCharaRow(int32_t chara);
const CostumeRow* getCostumeRow(int32_t costume);
const CostumeVoiceRow* getCostumeVoiceRows(int32_t kind); // kCharaCount rows, null outside 0..3
int32_t findCostumeChara(int32_t charaId);                 // -1 none
int32_t getCostumeCharaId(int32_t chara);                  // -1 no row
int32_t getDefaultCostume(int32_t chara);                  // -1 outside 0..14
int32_t getCostumeModel(int32_t costume);                  // normal model, -1 for -1 or no row
// The full-variant model when it is a valid base model id, else the normal model.
int32_t getCostumeFullModel(int32_t costume);
// The CHARA id of the owner of the first costume whose normal (full-variant) model is model.
int32_t findCostumeOwnerByModel(int32_t model);
int32_t findCostumeOwnerByFullModel(int32_t model);
bool isCostumeChara(int32_t charaId);
bool isCostumeCharaSecondForm(int32_t charaId);
const CostumeCharaRow* getCostumeCharaRowOf(int32_t charaId);
const CostumeVoiceRow* findCostumeVoice(int32_t chara, int32_t kind);

// ---- the working selection ----
int32_t getSelection(int32_t chara);              // -1 outside 0..14
int32_t setSelection(int32_t chara, int32_t costume); // answers chara (nothing stored outside)
int32_t getSelectionOfChara(int32_t charaId);     // -1 for no costume character
const CostumeRow* getSelectedCostumeRowOfChara(int32_t charaId);
bool isDefaultCostumeSelected(int32_t charaId);
// Working selection = the saved one, flags re-evaluated, unavailable choices repaired. The save
// section runs it after it was read or reset.
void loadSelection();
// Saved selection = the working one. The save section runs it before it is written.
void storeSelection();
void repairSelection();
bool isSelectionChanged();
bool isCharaSelectionChanged(int32_t chara);

// ---- flags of the save section ----
bool isCostumeAvailable(int32_t costume);
bool setCostumeAvailable(int32_t costume);
bool unsetCostumeAvailable(int32_t costume);
void setAllCostumesAvailable();
bool evaluateCostumeAvailable(int32_t costume);
void refreshCostumeFlags();
bool isCostumeNew(int32_t costume);
void setCostumeNew(int32_t costume, bool value);
bool hasNewCostume(int32_t chara);
void collectCostumesOf(int32_t chara, std::vector<int32_t>& out);
// The costume order of the costume menu: the available costumes of chara, in table order.
void collectAvailableCostumesOf(int32_t chara, std::vector<int32_t>& out);

// ---- substitution switch ----
bool isCostumeApplied();
void setCostumeSuppressed(bool on);
bool isCostumeSuppressed();
void setCostumeApplied(bool on);

// ---- the field player's state ----
// The field installs how its player is read; the reader answers false when there is no field
// player with a character model.
using CostumePlayerReader = bool (*)(CostumePlayerState& out);
void setCostumePlayerReader(CostumePlayerReader reader);
// Reads the field player through the installed reader, or stores the defaults.
void storePlayerState();
const CostumePlayerState& getPlayerState();

// The save section's lookups (default costume, availability, working selection) and the
// character registry's costume substitution. The executable calls it before the application
// starts; remove takes both back (tests).
void installCostumeServices();
void removeCostumeServices();

} // namespace costume
