// Registration of skin-string controllers with the skin-string table.
#include "data/character/SkinStringController.h"

#include "data/character/SkinStringXml.h"

// Registers the controller while it lives: the table stores raw pointers, so the destructor must
// take its own out again.
SkinStringController::SkinStringController() {
    if (SkinStringXml* table = SkinStringXml::getInstance())
        table->addController(this);
}

SkinStringController::~SkinStringController() {
    if (SkinStringXml* table = SkinStringXml::getInstance())
        table->removeController(this);
}
