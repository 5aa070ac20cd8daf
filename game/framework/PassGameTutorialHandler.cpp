/*
 * Feeds the shared tutorial panel two pages, the first preferring a picture of the chosen player.
 */
#include "framework/PassGameTutorialHandler.h"

PassGameTutorialHandler* PassGameTutorialHandler::create() {
    return eng::createObject(new PassGameTutorialHandler(), [](PassGameTutorialHandler* h) { return h->init(); });
}

void PassGameTutorialHandler::load() {
    loadPanel(kBackgroundImage, {{"pass/pass00.png", true}, {"pass/pass01.png"}});
}
