/*
 * Supplies a one-page panel by passing its single image to the inherited loadPanel.
 */
#include "framework/BadResultHandler.h"

BadResultHandler* BadResultHandler::create() {
    return eng::createObject(new BadResultHandler(), [](BadResultHandler* h) { return h->init(); });
}

void BadResultHandler::load() {
    loadPanel(kBackgroundImage, {"results_bad.png"});
}
