// Touch delivery (front-most node first, swallowing, claiming, only the running scene hears)
// and menus (pressed look, firing on release inside the same item, disabled and hidden items).

#include "support/EngineFixture.h"

#include "input/EventListener.h"
#include "scene/Sprite.h"
#include "ui/Menu.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using eng::Node;
using Phase = eng::EventDispatcher::TouchPhase;

// Sends touches to the director and compares what listeners and menus record with the expected
// order. The base fixture logs each callback as a string, and the fixtures built on it put a menu
// in front of a logging background, record the positions of screen touches, or drive the menu
// focus by mouse position and steps. Their set-up calls the base one first, because they need the
// running scene it creates. A touch is offered from the front of the draw order to the back;
// whoever claims its start gets the rest of it, and a swallowing claimer keeps it from those
// behind.
class TouchTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }

    /// Registers a listener on node that logs "name began/moved/ended" and claims when told to.
    eng::TouchListener* listen(Node* node, const std::string& name, bool claim = true, bool swallow = false) {
        auto* l = eng::TouchListener::create();
        l->setSwallowTouches(swallow);
        // The name is captured by value because the callbacks run long after listen() has
        // returned. The returned value decides whether this listener is sent the moves and the
        // end.
        l->onTouchBegan = [this, name, claim](eng::Touch*, eng::Event*) {
            heard_.push_back(name + " began");
            return claim;
        };
        l->onTouchMoved = [this, name](eng::Touch*, eng::Event*) { heard_.push_back(name + " moved"); };
        l->onTouchEnded = [this, name](eng::Touch*, eng::Event*) { heard_.push_back(name + " ended"); };
        // Ties the listener to the node, so its turn follows the node's place in the scene and
        // changes when the node is reordered or removed.
        director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // One call of each phase, so a claiming listener logs exactly three entries. The one-point
    // move stays inside a 40 x 20 item when the tap starts at its middle.
    void tap(float x = 10, float y = 10) {
        touch(Phase::Began, x, y);
        touch(Phase::Moved, x + 1, y);
        touch(Phase::Ended, x + 1, y);
    }

    eng::Scene* scene_ = nullptr;
    std::vector<std::string> heard_;
};

using Heard = std::vector<std::string>;

// The order heard is the draw order reversed. Drawn are behind, parent, a, aChild, b, so b is
// asked first and behind last.
TEST_F(TouchTest, FrontMostNodeInDrawOrderHearsFirst) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* behind = Node::create();
    Node* aChild = Node::create();
    scene_->addChild(parent);
    parent->addChild(a);           // z 0
    parent->addChild(b);           // z 0, added later: drawn over a
    parent->addChild(behind, -1);  // drawn before its parent
    a->addChild(aChild);           // drawn after a, before b
    // No listener claims, so the touch is offered to all five. Only the first entry spells out the
    // pair type; the braced ones take theirs from it.
    for (auto [node, name] : {std::pair{parent, "parent"}, {a, "a"}, {b, "b"}, {behind, "behind"}, {aChild, "aChild"}})
        listen(node, name, false);

    touch(Phase::Began, 10, 10);
    EXPECT_EQ(heard_, (Heard{"b began", "aChild began", "a began", "parent began", "behind began"}));

    // Raising a above b brings it and its child to the front.
    heard_.clear();
    // The draw order becomes behind, parent, b, a, aChild: a child moves with its parent, though
    // its own z stays 0.
    a->setLocalZOrder(3);
    touch(Phase::Began, 10, 10);
    EXPECT_EQ(heard_, (Heard{"aChild began", "a began", "b began", "parent began", "behind began"}));
}

// Both nodes have z 0, so the one added later lies in front and is asked first.
TEST_F(TouchTest, SwallowingClaimerHidesTheTouchFromListenersBehind) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene_->addChild(back);
    scene_->addChild(front);
    listen(back, "back");
    eng::TouchListener* frontListener = listen(front, "front", true, true);
    tap();
    EXPECT_EQ(heard_, (Heard{"front began", "front moved", "front ended"}));

    // Without swallowing both claim, and both follow the touch.
    heard_.clear();
    // Changed on a listener already registered; the next touch goes by the new value.
    frontListener->setSwallowTouches(false);
    tap();
    // The phases interleave: both listeners get one phase, front first, before the next phase is
    // sent.
    EXPECT_EQ(heard_, (Heard{"front began", "back began", "front moved", "back moved", "front ended", "back ended"}));
}

// Here the front listener swallows but does not claim, and the touch still reaches the back. It
// hears the start and nothing after it.
TEST_F(TouchTest, OnlyAClaimerHearsMovedAndEnded) {
    Node* back = Node::create();
    Node* front = Node::create();
    scene_->addChild(back);
    scene_->addChild(front);
    listen(back, "back", true);
    listen(front, "front", false, true);  // declines: swallowing does not matter then
    tap();
    EXPECT_EQ(heard_, (Heard{"front began", "back began", "back moved", "back ended"}));

    // A finished touch is forgotten: a stray move of it reaches nobody.
    heard_.clear();
    touch(Phase::Moved, 5, 5);
    EXPECT_TRUE(heard_.empty());
}

// Registering a listener is not enough: its node must hang below the running scene. One node here
// has no parent and another sits in a scene that is never run.
TEST_F(TouchTest, ListenersOutsideTheRunningSceneHearNothing) {
    Node* detached = Node::create();
    eng::Scene* other = eng::Scene::create();
    Node* inOther = Node::create();
    other->addChild(inOther);
    Node* hidden = Node::create();  // in the running scene: the only one that should hear
    scene_->addChild(hidden);
    listen(detached, "detached");
    listen(inOther, "other scene");
    listen(hidden, "running");
    tap();
    EXPECT_EQ(heard_, (Heard{"running began", "running moved", "running ended"}));

    // A node that leaves the scene mid-touch stops hearing it.
    heard_.clear();
    // Keeps the node alive across its removal from the parent, until the release at the end.
    hidden->retain();
    touch(Phase::Began, 1, 1);
    // Removed without clean-up, so the silence that follows has to come from leaving the scene and
    // not from clean-up.
    hidden->removeFromParentAndCleanup(false);
    touch(Phase::Moved, 2, 2);
    touch(Phase::Ended, 2, 2);
    EXPECT_EQ(heard_, (Heard{"running began"}));
    hidden->release();
}

// --- Menus -----------------------------------------------------------------------------------

class MenuTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        normal_ = makeTexture(40, 20, {0, 0, 255, 255}, "normal");
        pressed_ = makeTexture(40, 20, {255, 0, 0, 255}, "pressed");
        // A listener behind the menu tells whether the menu claimed a touch.
        Node* background = Node::create();
        // Far behind the menu, which is added at z 0, so the background is offered a touch only
        // after the menu has let it pass.
        scene_->addChild(background, -10);
        listen(background, "background");
        menu_ = eng::Menu::create();
        menu_->setPosition(100, 100);
        scene_->addChild(menu_);
    }

    void TearDown() override {
        // Members live until the fixture's destructor, which runs after the base tear-down.
        // Clearing them here drops the textures before it.
        normal_ = {};
        pressed_ = {};
        TouchTest::TearDown();
    }

    /// An item centred at (x, y) in the menu, 40 x 20 points, counting its fires.
    eng::MenuItemSprite* addItem(float x, float y, int& fires) {
        // The callback keeps a reference to the caller's counter, so the item must not be fired
        // after that counter has gone out of scope.
        auto* item = eng::MenuItemSprite::create(eng::Sprite::createWithTexture(normal_.get()),
                                                 eng::Sprite::createWithTexture(pressed_.get()), nullptr,
                                                 [&fires](eng::Ref*) { ++fires; });
        // Relative to the menu, which stands at (100, 100): an item at (0, 50) is centred on (100,
        // 150) in the world.
        item->setPosition(x, y);
        menu_->addItem(item);
        return item;
    }

    bool backgroundHeard() const {
        // Looking for the start is enough: the background claims what it is offered, so this entry
        // is missing exactly when the menu swallowed the touch.
        for (const auto& h : heard_)
            if (h == "background began") return true;
        return false;
    }

    eng::RefPtr<eng::Texture> normal_;
    eng::RefPtr<eng::Texture> pressed_;
    eng::Menu* menu_ = nullptr;
};

TEST_F(MenuTest, PressShowsTheSelectedLookAndReleaseInsideFiresOnce) {
    int fires = 0;
    auto* item = addItem(0, 0, fires);  // world box (80, 90) - (120, 110)
    // Off the middle but inside the box: 110 lies between 80 and 120, and 105 between 90 and 110.
    touch(Phase::Began, 110, 105);
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    // The two looks are separate images, and pressing swaps which of them is visible.
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    EXPECT_FALSE(backgroundHeard()) << "the menu claims and swallows a touch on an item";
    touch(Phase::Moved, 112, 100);
    EXPECT_EQ(fires, 0) << "fires on release, not on press";
    touch(Phase::Ended, 112, 100);
    EXPECT_EQ(fires, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// Leaving the item drops the selected look but not the touch, so coming back selects it again.
// What counts is where the finger is at the release.
TEST_F(MenuTest, MovingOffAndReleasingOutsideDoesNotFire) {
    int fires = 0;
    auto* item = addItem(0, 0, fires);
    touch(Phase::Began, 100, 100);
    touch(Phase::Moved, 200, 100);
    EXPECT_FALSE(item->isSelected()) << "the finger left the item";
    touch(Phase::Moved, 101, 101);
    EXPECT_TRUE(item->isSelected()) << "and came back";
    // Leaves once more, this time for good, so an item that was selected again in between still
    // does not fire.
    touch(Phase::Moved, 200, 200);
    touch(Phase::Ended, 200, 200);
    EXPECT_EQ(fires, 0);
    EXPECT_FALSE(item->isSelected());
}

// The items are 50 points apart and 20 high, so the release at (100, 150) lies inside the second
// and clear of the first. An item fires only for a touch that began on it.
TEST_F(MenuTest, ReleasingOnAnotherItemFiresNeither) {
    int firesA = 0, firesB = 0;
    addItem(0, 0, firesA);
    addItem(0, 50, firesB);
    touch(Phase::Began, 100, 100);
    touch(Phase::Moved, 100, 150);
    touch(Phase::Ended, 100, 150);
    EXPECT_EQ(firesA, 0);
    EXPECT_EQ(firesB, 0);
}

TEST_F(MenuTest, DisabledOrHiddenItemsAndHiddenMenusDoNotClaim) {
    struct Case {
        const char* name;
        // Each case turns off exactly one of these, so a failure points at the switch that was
        // ignored.
        bool itemEnabled, itemVisible, menuVisible, menuEnabled, parentVisible;
    };
    const Case cases[] = {
        {"disabled item", false, true, true, true, true},
        {"invisible item", true, false, true, true, true},
        {"invisible menu", true, true, false, true, true},
        {"menu under an invisible parent", true, true, true, true, false},
        {"disabled menu", true, true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        heard_.clear();
        // The last case's item goes first: its callback refers to a counter that no longer exists,
        // and it would lie under the same point.
        menu_->removeAllChildren();
        int fires = 0;
        auto* item = addItem(0, 0, fires);
        item->setEnabled(c.itemEnabled);
        item->setVisible(c.itemVisible);
        menu_->setVisible(c.menuVisible);
        menu_->setEnabled(c.menuEnabled);
        // The menu's parent is the scene itself, so this hides the background's node as well. The
        // background still hears the touch: a plain listener does not depend on visibility,
        // whereas a menu does.
        Node* holder = menu_->getParent();
        holder->setVisible(c.parentVisible);
        tap(100, 100);
        EXPECT_EQ(fires, 0);
        EXPECT_FALSE(item->isSelected());
        EXPECT_TRUE(backgroundHeard()) << "the touch must go on to the listeners behind";
        // The menu and the scene are shared by all cases, so their switches are turned back on
        // before the next one.
        holder->setVisible(true);
        menu_->setVisible(true);
        menu_->setEnabled(true);
    }
}

// The callback runs inside the menu's handling of the release, and the menu loses its last owner
// there. The handler has to get to its end without relying on that ownership.
TEST_F(MenuTest, RemovingTheMenuInsideItsOwnCallbackIsSafe) {
    int fires = 0;
    eng::Menu* menu = menu_;
    menu_ = nullptr;  // only the scene holds it: removing frees it while its touch handler runs
    auto* item = eng::MenuItemSprite::create(eng::Sprite::createWithTexture(normal_.get()), nullptr, nullptr,
                                             [&fires, menu](eng::Ref*) {
                                                 ++fires;
                                                 // Uses the captured pointer because menu_ was
                                                 // cleared. Neither may be touched once this call
                                                 // returns.
                                                 menu->removeFromParent();
                                             });
    menu->addItem(item);
    step(1);  // the autorelease pool lets go of the menu
    tap(100, 100);
    EXPECT_EQ(fires, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 1u) << "only the background is left";
    step(2);
    // A tap on the same spot finds no menu any more, so the count stays at 1.
    tap(100, 100);
    EXPECT_EQ(fires, 1);
}

}  // namespace

namespace {

using eng::Vec2;

// Touches from the screen: the visible rectangle of the default frame is x 150-330, y 0-320.
class ScreenTouchTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        auto* l = eng::TouchListener::create();
        // Records the location as delivered, after any clamping, so tests can compare it with the
        // raw screen point they sent in.
        l->onTouchBegan = [this](eng::Touch* t, eng::Event*) {
            at_.push_back(t->getLocation());
            return true;
        };
        l->onTouchMoved = [this](eng::Touch* t, eng::Event*) { at_.push_back(t->getLocation()); };
        l->onTouchEnded = [this](eng::Touch* t, eng::Event*) {
            at_.push_back(t->getLocation());
            ended_ = true;
        };
        // This kind of registration takes no node, so the listener hears touches anywhere and what
        // is tested is the director's own filter.
        director()->getEventDispatcher().addEventListenerWithFixedPriority(l, -1);
    }
    std::vector<Vec2> at_;
    bool ended_ = false;
};

TEST_F(ScreenTouchTest, ATouchBeginningOutsideTheVisibleAreaIsNeverDelivered) {
    // Most points miss an edge by 0.1 (149.9 against 150, 330.1 against 330), so a loose or
    // rounded bound would let them in. The others lie well outside.
    const Vec2 outside[] = {{431.5f, 33.1f}, {149.9f, 100}, {330.1f, 100}, {240, -0.1f}, {240, 320.1f}, {20, 20}};
    for (Vec2 p : outside) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_FALSE(director()->handleScreenTouch(Phase::Began, 0, p));
        // The end of a touch that was refused still answers true, though the checks below show
        // that no listener hears it.
        EXPECT_TRUE(director()->handleScreenTouch(Phase::Ended, 0, p));
    }
    EXPECT_TRUE(at_.empty());
    EXPECT_FALSE(ended_);
    // The edges themselves belong to the visible area.
    EXPECT_TRUE(director()->handleScreenTouch(Phase::Began, 0, {150, 0}));
    // The far corner: the upper bounds are inclusive, as the lower ones are.
    EXPECT_TRUE(director()->handleScreenTouch(Phase::Began, 0, {330, 320}));
}

// Each axis is clamped by itself: (400, 100) becomes (330, 100), (100, -50) becomes (150, 0) and
// (500, 900) becomes (330, 320). Listeners therefore get the end of a drag even when the finger is
// released outside.
TEST_F(ScreenTouchTest, ADragThatLeavesTheVisibleAreaIsClampedToItsEdgeAndEnds) {
    ASSERT_TRUE(director()->handleScreenTouch(Phase::Began, 0, {200, 100}));
    EXPECT_TRUE(director()->handleScreenTouch(Phase::Moved, 0, {400, 100}));
    EXPECT_TRUE(director()->handleScreenTouch(Phase::Moved, 0, {100, -50}));
    EXPECT_TRUE(director()->handleScreenTouch(Phase::Ended, 0, {500, 900}));
    ASSERT_EQ(at_.size(), 4u);
    EXPECT_EQ(at_[0], Vec2(200, 100));
    EXPECT_EQ(at_[1], Vec2(330, 100));
    EXPECT_EQ(at_[2], Vec2(150, 0));
    EXPECT_EQ(at_[3], Vec2(330, 320));
    EXPECT_TRUE(ended_);
}

}  // namespace

namespace {

// The mouse's hover and the keyboard's focus on the menus of the running scene.
class MenuFocusTest : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        // Two rows inside the view (x 150-330): a, b on top, c below; a hidden, a disabled and
        // an off-screen item never take the focus.
        menu_ = eng::Menu::create();
        menu_->setPosition({0, 0});
        scene_->addChild(menu_);
        // Added in the order c, b, a on purpose: the expected a, b, c can then come only from the
        // positions. y grows upwards, so the row at 200 is the top one.
        for (auto [name, x, y] : {std::tuple{"c", 200.f, 100.f},
                                  {"b", 280.f, 200.f},
                                  {"a", 200.f, 200.f},
                                  {"hidden", 240.f, 150.f},
                                  {"off", 400.f, 150.f},
                                  {"disabled", 240.f, 50.f}}) {
            eng::Sprite* look = eng::Sprite::createWithTexture(makeTexture(40, 20, {200, 200, 200, 255}));
            // Copied into a string of its own because a lambda in C++17 cannot capture a
            // structured binding, and the callback outlives the loop.
            const std::string id = name;
            auto* item =
                eng::MenuItemSprite::create(look, nullptr, nullptr, [this, id](eng::Ref*) { fired_.push_back(id); });
            item->setPosition({x, y});
            menu_->addItem(item);
            // Plain pointers, owned by the menu. A test that removes an item has to erase its
            // entry here too.
            items_[id] = item;
        }
        items_["hidden"]->setVisible(false);
        items_["disabled"]->setEnabled(false);
    }
    // Turns the highlighted item back into its name by comparing addresses; an empty result means
    // that nothing in the map is lit.
    std::string highlighted() {
        for (auto& [name, item] : items_)
            if (item == eng::MenuFocus::highlighted()) return name;
        return "";
    }
    eng::Menu* menu_ = nullptr;
    std::map<std::string, eng::MenuItem*> items_;
    std::vector<std::string> fired_;
};

TEST_F(MenuFocusTest, TheFocusStepsThroughTheItemsOnScreenInReadingOrder) {
    std::vector<std::string> order;
    // Four steps over three reachable items: the first step, taken with nothing focused, lands on
    // a, and the fourth wraps round to a again.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(eng::MenuFocus::moveFocus(1));
        order.push_back(highlighted());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "a"}));
    // Backwards from the first item wraps to the last.
    EXPECT_TRUE(eng::MenuFocus::moveFocus(-1));
    EXPECT_EQ(highlighted(), "c");
    // Only the focused item looks lit.
    int lit = 0;
    for (auto& [name, item] : items_) lit += item->isHighlighted();
    EXPECT_EQ(lit, 1);
    EXPECT_TRUE(eng::MenuFocus::activateFocused());
    EXPECT_EQ(fired_, std::vector<std::string>{"c"});
}

TEST_F(MenuFocusTest, AHighlightedItemThatGoesLeavesNoHighlightForANewItemInItsPlace) {
    eng::MenuFocus::hoverAt({200, 200});
    ASSERT_EQ(highlighted(), "a");
    items_["a"]->removeFromParent();
    items_.erase("a");
    // Removal drops the menu's reference and this drops the pool's, so the item is really freed
    // before new ones are made.
    eng::AutoreleasePool::instance().drain();
    // The allocator may well hand the new item the old one's address.
    for (int i = 0; i < 4; ++i) {
        // Several new items give the allocator more chances to reuse the address. A highlight
        // remembered as a bare address would then show up on one of them.
        eng::Sprite* look = eng::Sprite::createWithTexture(makeTexture(40, 20, {200, 200, 200, 255}));
        auto* item = eng::MenuItemSprite::create(look, nullptr, nullptr);
        item->setPosition({200, 250});
        menu_->addItem(item);
        EXPECT_FALSE(item->isHighlighted());
    }
    EXPECT_EQ(eng::MenuFocus::highlighted(), nullptr);
}

TEST_F(MenuFocusTest, TheItemUnderTheMouseLightsUpAndTheFocusFollowsIt) {
    const eng::Color4B grey{200, 200, 200, 255};
    // b is 40 x 20 points around (280, 200): its top edge at y 210, the frame 1.5 points above it.
    const eng::Vec2 inside{280, 205}, onTheFrame{280, 210.7f}, beyond{280, 214};
    eng::MenuFocus::hoverAt({280, 200});
    EXPECT_EQ(highlighted(), "b");
    step(1);
    // The highlight is a frame around the item: the item's own colours stay as they are.
    EXPECT_EQ(pixelAtPoint(inside), grey);
    const eng::Color4B frame = pixelAtPoint(onTheFrame);
    EXPECT_NE(frame, grey);
    EXPECT_NE(frame, pixelAtPoint(beyond));
    auto* look = static_cast<eng::MenuItemSprite*>(items_["b"])->getNormalImage();
    EXPECT_EQ(look->getColor(), eng::Color3B::white());
    eng::MenuFocus::moveFocus(1);
    EXPECT_EQ(highlighted(), "c");
    step(1);
    EXPECT_EQ(pixelAtPoint(inside), grey);
    EXPECT_EQ(pixelAtPoint(onTheFrame), pixelAtPoint(beyond)) << "the frame goes with the focus";
    // Over nothing (or a disabled item): nothing is lit, Enter does nothing.
    eng::MenuFocus::hoverAt({240, 50});
    EXPECT_EQ(highlighted(), "");
    EXPECT_FALSE(eng::MenuFocus::activateFocused());
    EXPECT_TRUE(fired_.empty());
    // A disabled menu takes no focus at all.
    menu_->setEnabled(false);
    EXPECT_FALSE(eng::MenuFocus::moveFocus(1));
}

}  // namespace
