/*
 * Builds a page from a texture; the initialiser's false for a null texture makes creation fail.
 */
#include "framework/TutorialPage.h"

TutorialPage* TutorialPage::createFromTexture(eng::Texture* texture, int32_t number) {
    return eng::createObject(new TutorialPage(), [&](TutorialPage* p) {
        if (!texture) return false;
        p->texture = texture;
        p->number = number;
        return true;
    });
}
