// Registration of skin-string controllers with the skin-string table.
#include "data/SkinStringController.h"

#include "data/SkinStringXml.h"

SkinStringController::SkinStringController() {
    if (SkinStringXml* table = SkinStringXml::getInstance())
        table->addController(this);
}

SkinStringController::~SkinStringController() {
    if (SkinStringXml* table = SkinStringXml::getInstance())
        table->removeController(this);
}
