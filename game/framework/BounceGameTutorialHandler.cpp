/*
 * Creates the bounce tutorial panel and hands its shared background and two pages, in order, to
 * loadPanel.
 */
#include "framework/BounceGameTutorialHandler.h"

BounceGameTutorialHandler* BounceGameTutorialHandler::create() {
    return eng::createObject(new BounceGameTutorialHandler(), [](BounceGameTutorialHandler* h) { return h->init(); });
}

void BounceGameTutorialHandler::load() {
    loadPanel(kBackgroundImage, {{"bounce/bounce00.png", true}, {"bounce/bounce01.png", true}});
}
