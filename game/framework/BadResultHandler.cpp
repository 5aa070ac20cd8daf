/*
 * Keeps the defeat line's text and shows it on the panel's page through one label, made on first
 * use and rewritten by later calls.
 */
#include "framework/BadResultHandler.h"

#include "director/Director.h"
#include "ui/Label.h"

void BadResultHandler::setReason(const std::string& text) {
    reason = text;
    eng::Sprite* page = getPageSprite();
    // Without a page the text is still kept in reason, but nothing is drawn.
    if (!page) return;
    if (!reasonLabel) {
        reasonLabel = eng::Label::createWithTTF("", kReasonFont, kReasonFontSize);
        if (!reasonLabel) return;
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        reasonLabel->setAnchorPoint({0.5f, 0.5f});
        reasonLabel->setPosition(page->getContentSize().width / 2,
                                 page->getContentSize().height - kReasonFromTopPx / k);
        reasonLabel->setTextColor({20, 40, 90, 255});
        page->addChild(reasonLabel, 1);
    }
    reasonLabel->setString(reason);
}
