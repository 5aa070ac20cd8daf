/*
 * Gives the shared tutorial panel its background and two pages, the first varying with the chosen
 * player.
 */
#include "framework/PenaltyGameTutorialHandler.h"

PenaltyGameTutorialHandler* PenaltyGameTutorialHandler::create() {
    return eng::createObject(new PenaltyGameTutorialHandler(), [](PenaltyGameTutorialHandler* h) { return h->init(); });
}

void PenaltyGameTutorialHandler::load() {
    loadPanel(kBackgroundImage, {{"penalty/penalty00.png", true}, {"penalty/penalty01.png"}});
}
