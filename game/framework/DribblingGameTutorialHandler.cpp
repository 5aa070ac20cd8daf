/*
 * Creates the dribbling tutorial panel through the engine's createObject and hands its background
 * and two pages, in order, to loadPanel.
 */
#include "framework/DribblingGameTutorialHandler.h"

DribblingGameTutorialHandler* DribblingGameTutorialHandler::create() {
    return eng::createObject(new DribblingGameTutorialHandler(),
                             [](DribblingGameTutorialHandler* h) { return h->init(); });
}

void DribblingGameTutorialHandler::load() {
    loadPanel(kBackgroundImage, {{"dribbling/dribbling00.png", true}, {"dribbling/dribbling01.png", true}});
}
