// The list of table writers the generator runs, in order.
#include "DemoTables.h"

namespace demodata {

// Pairs a label with the address of each listed writer function and hands the pairs out as one
// fixed sequence. Nothing is written when the list is fetched: data is produced only once a caller
// walks the entries and calls their pointers with a DemoDataSet. The writers share that set and
// return void, so what they add, and a failure such as an encoder's refusal in writeStereoVovs,
// travels through the set and not through a return value.
const std::vector<TableWriterEntry>& tableWriters() {
    // Built on the first call and kept until the program ends, so later calls get the same vector
    // without building it again. The braces fix the run order: "shader tables" is element 0 and
    // "project scripts" element 1, and a row put between them would move the scripts to element 2.
    // Taking a writer's address here means it must be defined somewhere in the program, or the
    // link fails.
    static const std::vector<TableWriterEntry> writers = {
        {"shader tables", &writeShaderTables},
        {"project scripts", &writeProjectScripts},
        {"core tables", &writeCoreTables},
        {"text tables", &writeTextTables},
        {"curve data", &writeCurveTables},
        {"goal definitions", &writeGoalTables},
        {"events", &writeEventTables},
        {"effect packages", &writeEffectPackages},
        {"post-effect pack", &writePostEffectPack},
        {"camera shake patterns", &writeCameraQuakeTables},
        {"screen-effect scripts", &writeScreenEffectScripts},
        {"field path data", &writeFieldPathData},
        {"field occluders", &writeFieldOccluders},
        {"field scenes", &writeFieldScenes},
        {"field environments", &writeFieldEnvironments},
        {"character database", &writeCharaTables},
        {"model files", &writeDemoModels},
        {"battle model files", &writeDemoBattleModels},
        {"field sound maps", &writeFieldSoundMaps},
        {"field override environment", &writeFieldOverrideEnvironment},
        {"field data tables", &writeFieldDataTables},
        {"free-time tables", &writeFreeTimeTables},
        {"voice series", &writeVoiceSeries},
        {"sound-effect banks", &writeSoundEffectBanks},
        {"title music", &writeTitleMusic},
        {"run music", &writeRunMusic},
        {"streamed effects", &writeStreamedEffects},
        {"battle skill files", &writeBattleSkillFiles},
        {"texture files", &writeDemoTextures},
        {"layout font set", &writeDemoFontsets},
        {"UI fonts", &writeDemoUiFonts},
        {"layout files", &writeDemoLayouts},
        {"sprite sheets", &writeDemoSpriteSheets},
        {"support equipment layouts", &writeSupportEquipLayouts},
        {"craft layouts", &writeCraftLayouts},
        {"reinforcement layouts", &writeReinforceLayouts},
        {"movie channel layouts", &writeMovieChannelLayouts},
        {"main menu layouts", &writeMainMenuLayouts},
        {"growth layouts", &writeGrowthLayouts},
        {"item screen data", &writeItemScreenData},
        {"fragment layouts", &writeFragmentLayouts},
        {"library layouts", &writeLibraryLayouts},
        {"option layouts", &writeOptionLayouts},
        {"costume layouts", &writeCostumeLayouts},
        {"school map layouts", &writeSchoolMapLayouts},
        {"head-up layouts", &writeHudLayouts},
        {"shader files", &writeDemoShaderFiles},
        {"movies", &writeDemoMovies},
        {"menu scenes", &writeMenuScenes},
        {"system messages", &writeSystemMessages},
        {"menu tables", &writeMenuTableFiles},
        {"cleared documents", &writeClearedDocuments},
    };
    // Returned by reference without a copy, which is valid only because the vector is static; an
    // ordinary local would be gone by the time the caller read it.
    return writers;
}

} // namespace demodata
