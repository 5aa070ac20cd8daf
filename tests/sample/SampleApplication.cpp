// A small application that exercises the engine through the hosts until the game's own
// start-up exists: a background, sprites, a pulsing logo, a label with a tap counter and a
// menu whose button moves a ball. The hosts and the automation protocol are tested on it.

#include "actions/Actions.h"
#include "app/Application.h"
#include "director/Director.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"
#include "ui/Label.h"
#include "ui/Menu.h"

#include <string>

namespace {

// 2048 / 480 is about 4.27 pixels per point. The layer divides pixel rectangles by this factor, so
// a 150 px picture takes up about 35 points.
constexpr float kArtScale = 2048.0f / 480.0f;  // pixels of the art per point on large frames
constexpr float kPulseSec = 0.8f;
constexpr float kBallMoveSec = 0.5f;
constexpr int kBallTag = 32;

class SampleLayer : public eng::Layer {
public:
    static SampleLayer* create() {
        return eng::createObject(new SampleLayer(), [](SampleLayer* l) { return l->init(); });
    }

    // Reads the visible area and the scale factor from the director once, so the director must be
    // set up before the layer is created. Positions are fractions of the visible area added to its
    // origin.
    bool init() override {
        if (!Layer::init()) return false;
        auto* d = eng::Director::getInstance();
        const eng::Vec2 o = d->getVisibleOrigin();
        const eng::Size v = d->getVisibleSize();
        const float k = d->getContentScaleFactor();

        if (auto* bg = eng::Sprite::create("mainmenu/04-Home_menu_1665.jpg")) {
            bg->setPosition(o.x + v.width / 2, o.y + v.height / 2);
            // Matches the height only; the width follows from the picture's own proportions.
            bg->setScale(v.height / bg->getContentSize().height);
            addChild(bg, 0);
        }
        // The rectangle is in points, hence the division by k. If the sprite can't be created it
        // is left out and the rest of the layer is still built.
        if (auto* ball = eng::Sprite::create("pass/passlevel.png", {0, 0, 150 / k, 150 / k})) {
            ball->setPosition(o.x + v.width / 2, o.y + v.height * 0.35f);
            addChild(ball, 2, kBallTag);
        }
        if (auto* bonus = eng::Sprite::create("bonus.png", {0, 0, 292 / k, 292 / k})) {
            bonus->setPosition(o.x + v.width * 0.25f, o.y + v.height * 0.6f);
            bonus->setScale(0.5f);
            bonus->setRotation(15);
            // Grows to 0.6 and shrinks back to 0.5, 0.8 s each way. The cycle ends at the scale
            // set above, so it repeats without a jump.
            bonus->runAction(eng::RepeatForever::create(eng::Sequence::create(
                {eng::ScaleTo::create(kPulseSec, 0.6f), eng::ScaleTo::create(kPulseSec, 0.5f)})));
            addChild(bonus, 2);
        }
        label_ = eng::Label::createWithTTF("Pralvio", "fonts/riffic.otf", 24);
        label_->setPosition(o.x + v.width / 2, o.y + v.height * 0.85f);
        addChild(label_, 3);

        auto* normal = eng::SpriteFrame::create("buttons.png", {2 / k, 191 / k, 440 / k, 158 / k});
        auto* pressed = eng::SpriteFrame::create("buttons.png", {2 / k, 1 / k, 440 / k, 158 / k});
        // The callback captures this, so the item must not outlive the layer; it sits in a menu
        // that is the layer's child.
        auto* item = eng::MenuItemImage::createWithFrames(normal, pressed, nullptr, [this](eng::Ref*) { onTap(); });
        if (item) {
            item->setTag(1);
            item->setPosition(o.x + v.width / 2, o.y + v.height * 0.12f);
            auto* menu = eng::Menu::createWithItems({item});
            addChild(menu, 4);
        }
        return true;
    }

private:
    // Counts first, so the first tap shows 1 and moves the ball 40 points right, the second 40
    // points left. The ball is looked up by tag because init may have left it out.
    void onTap() {
        ++taps_;
        label_->setString("Pralvio " + std::to_string(taps_));
        if (auto* ball = getChildByTag(kBallTag)) {
            const float dx = (taps_ % 2 ? 1.0f : -1.0f) * 40.0f;
            ball->runAction(eng::MoveBy::create(kBallMoveSec, {dx, 0}));
        }
    }

    eng::Label* label_ = nullptr;
    int taps_ = 0;
};

class SampleApplication : public eng::Application {
public:
    bool applicationDidFinishLaunching() override {
        auto* d = eng::Director::getInstance();
        d->setViewName("Pralvio");
        d->setAnimationInterval(1.0f / 60);
        d->setDesignResolutionSize({480, 320});
        // Must come before SampleLayer::create, whose init reads the design size and this factor.
        d->setContentScaleFactor(kArtScale);
        auto* scene = eng::Scene::create();
        scene->addChild(SampleLayer::create());
        d->runWithScene(scene);
        return true;
    }
    void applicationDidEnterBackground() override { eng::Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { eng::Director::getInstance()->startAnimation(); }
};

} // namespace

eng::Application* eng::createApplication() { return new SampleApplication(); }
