// Shows and hides one named part of a model (a sub-model) as an animated value of the model's
// current model object crosses one half, or keeps it shown when forced.
#pragma once

#include <cstdint>
#include <string>

#include "ambrix/model/AXModelBase.h"

namespace ambrix {

class PartVisibilityBinding {
public:
    static constexpr float kVisibleThreshold = 0.5f;

    // Remembers the model and looks the part up (index -1 when the model has no such part).
    void bind(AXModelBase* model, const std::string& name);
    // Reads the driving value when there is a track (index above 0); answers the visibility.
    bool update();
    // Shows the part when visible or forced, hides it otherwise; nothing without a part.
    void apply();

    std::string name;
    bool visible = true;
    bool forced = false;
    AXModelBase* model = nullptr;
    int32_t trackIndex = -1;
    int32_t partIndex = -1;
};

} // namespace ambrix
