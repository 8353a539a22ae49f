// The field's colour fade core.
#include "field/FMColorFadeCore.h"

#include "ambrix/Model/AXModelBase.h"
#include "event/chara/Chara.h"
#include "field/FMCharacterCore.h"
#include "field/FMGlobal.h"
#include "field/FMICharacter.h"

namespace {

// Fades field models and characters back to full white while keeping the alpha they have.
// onMapChanged() fills the list of map models, and fadeFieldColorsBack() gathers the characters
// with their build flags and hands them to restoreColors(), which treats both groups alike. A
// model whose colour curve is not playing is left as it is.
void restoreModelColor(ambrix::AXModelBase* model, float seconds) {
    if (model == nullptr || !model->m_colorCurve.isPlaying())
        return;
    Vector4 white = model->m_color;
    // A model at (0.2, 0.2, 0.4, 0.5) heads for (1, 1, 1, 0.5).
    white.set(1.0f, 1.0f, 1.0f, model->m_color.w());
    model->fadeColor(white, seconds, 0);
}

} // namespace

void FMColorFadeCore::onMapChanged(int32_t, const std::vector<FMFieldObjectRef>& objects) {
    // The list holds plain pointers to the previous map's models, so it is emptied before the new
    // ones go in.
    m_fadeObjects.clear();
    for (const FMFieldObjectRef& object : objects)
        if (object.model != nullptr && object.name.find("xGL_") != std::string::npos)
            m_fadeObjects.push_back(object.model);
}

void FMColorFadeCore::restoreColors(float seconds, const std::vector<FMColorFadeCharacter>& characters) {
    for (ambrix::AXModelBase* model : m_fadeObjects)
        restoreModelColor(model, seconds);
    for (const FMColorFadeCharacter& character : characters)
        if ((character.flags & kCharacterFadeFlag) != 0)
            restoreModelColor(character.model, seconds);
}

void fadeFieldColorsBack(float seconds) {
    FMColorFadeCore* fades = FMGlobal::getColorFadeCore();
    if (fades == nullptr)
        return;
    std::vector<FMColorFadeCharacter> characters;
    // Without a character core the list stays empty and only the map models fade.
    if (const FMCharacterCore* core = FMGlobal::getCharacterCore()) {
        std::vector<FMICharacter*> all;
        core->collectAll(all);
        for (const FMICharacter* character : all)
            if (Chara* model = character != nullptr ? character->getModel() : nullptr)
                characters.push_back(FMColorFadeCharacter{uint32_t(model->getBuildFlags()), model});
    }
    fades->restoreColors(seconds, characters);
}
