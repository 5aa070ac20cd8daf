/*
 * Supplies a one-page panel by passing its single image to the inherited loadPanel.
 */
#include "framework/GoodResultHandler.h"

GoodResultHandler* GoodResultHandler::create() {
    return eng::createObject(new GoodResultHandler(), [](GoodResultHandler* h) { return h->init(); });
}

void GoodResultHandler::load() {
    loadPanel(kBackgroundImage, {"results_good.png"});
}
