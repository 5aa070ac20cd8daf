/*
 * Turns touches, mouse hover and keyboard steps into looks, highlights and fired callbacks on menu
 * items. A touch belongs to one Menu: its start stores the item under it in pressed_, moves switch
 * that item's look, and the end or a cancel clears pressed_, with only the end able to fire. Hover
 * and keyboard go through MenuFocus, which gathers the items afresh from the scene on each call
 * and finds the current one by comparing addresses with the shared sHighlighted. A release and a
 * keyboard activation both finish in MenuItem::activate. Sprite items choose their visible image
 * again after a change of the enabled, selected or latched state.
 */
#include "ui/Menu.h"

#include "input/EventDispatcher.h"
#include "input/EventListener.h"
#include "render/Renderer.h"
#include "scene/Scene.h"
#include "scene/SceneServices.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {
// The highlighted look: a warm frame just outside the item, which leaves every pixel of the
// item's own picture as it is (on the shirt page, the very colour being chosen).
constexpr Color4B kHighlightOutline{255, 206, 48, 255};
constexpr float kHighlightOutlinePt = 1.5f;  // thickness, points of the view
// The item the mouse or the keyboard last highlighted. Never read through unless it is
// found among the items on screen, so a freed item is never touched.
const MenuItem* sHighlighted = nullptr;

// Walks the tree depth first; a hidden node cuts off everything below it, whatever the flags of
// its descendants.
void collectItems(Node* node, bool menuEnabled, std::vector<MenuItem*>& out) {
    if (!node->isVisible()) return;
    // The nearest menu above an item decides: its flag replaces the inherited one, and being
    // passed by value it never leaks to siblings.
    if (auto* menu = dynamic_cast<Menu*>(node)) menuEnabled = menu->isEnabled();
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        // Touches look only at a menu's direct children, so the focus accepts only those too. The
        // return below keeps the walk out of the item's own pictures.
        if (menuEnabled && item->isEnabled() && dynamic_cast<Menu*>(item->getParent())) out.push_back(item);
        return;
    }
    for (Node* child : node->getChildren()) collectItems(child, menuEnabled, out);
}

// Content starts at 0,0 in the item's own space whatever its anchor, so the size alone gives the
// rectangle to transform.
Rect worldBox(const MenuItem* item) {
    const Size s = item->getContentSize();
    return item->getNodeToWorldTransform().applyRect({0, 0, s.width, s.height});
}
}  // namespace

// --- MenuItem -------------------------------------------------------------------------------

MenuItem* MenuItem::create(Callback callback) {
    return createObject(new MenuItem(), [&](MenuItem* m) {
        m->callback_ = std::move(callback);
        return m->init();
    });
}

bool MenuItem::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    RefPtr<MenuItem> keep(this);  // the action may remove the menu and this item
    // Running a copy lets the action call setCallback on this same item without destroying the
    // function that is still executing.
    Callback cb = callback_;
    cb(this);
}

// The base class only records state. An item without its own drawing, such as a label item,
// therefore looks the same pressed or not.
void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
// Disabling an item in the middle of a touch does not end the press; the release still reaches
// activate, which then refuses to fire.
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}
void MenuItem::setLatched(bool latched) {
    latched_ = latched;
}

MenuItem::~MenuItem() {
    // Otherwise a new item made at the same address would be taken for the highlighted one:
    // which item is lit would depend on the allocator.
    if (sHighlighted == this) sHighlighted = nullptr;
}

// No image has to be switched here: MenuItemSprite::draw reads the flag whenever it runs.
void MenuItem::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
}

void MenuItem::describe(Json& out) const {
    out.set("enabled", enabled_);
    out.set("selected", selected_);
    out.set("latched", latched_);
    out.set("highlighted", highlighted_);
}

// --- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return createObject(new MenuItemSprite(), [&](MenuItemSprite* m) {
        return m->initWithNodes(normal, selected, disabled, std::move(callback));
    });
}

bool MenuItemSprite::initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback) {
    // The normal image is the one that must exist: it sizes the item and stands in for the other
    // two looks.
    if (!MenuItem::init() || !normal) return false;
    callback_ = std::move(callback);
    normal_ = normal;
    selectedImage_ = selected;
    disabled_ = disabled;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) {
            // With anchor and position at zero, each picture's corner sits on the item's origin,
            // so the pictures line up with the rectangle used for touches.
            n->setAnchorPoint({0, 0});
            n->setPosition(0, 0);
            addChild(n);
        }
    // The size comes from the normal image alone, so the touch area does not change when another
    // look is shown.
    setContentSize(normal_->getContentSize());
    updateLooks();
    return true;
}

// Being disabled outranks being selected or latched. A look without an image falls back to normal,
// so a latched item that is disabled and has no disabled image shows the normal one.
void MenuItemSprite::updateLooks() {
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && (selected_ || latched_) && selectedImage_)
        shown = selectedImage_;
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
    if (!highlighted_) return;
    const Size size = getContentSize();
    // The lengths of the transformed unit axes are the item's scales on screen, unaffected by
    // rotation. At scale 2 the 1.5 point outline becomes 0.75 in item units, which the transform
    // enlarges to 1.5 again.
    const Vec2 ux = world.applyVector({1, 0}), uy = world.applyVector({0, 1});
    const float sx = std::hypot(ux.x, ux.y), sy = std::hypot(uy.x, uy.y);
    // A zero scale would be a divisor just below, and an empty item has nothing to frame.
    if (size.width <= 0 || size.height <= 0 || sx <= 0 || sy <= 0) return;
    // The same thickness on screen whatever the item's scale.
    const float tx = kHighlightOutlinePt / sx, ty = kHighlightOutlinePt / sy;
    Color4B color = kHighlightOutline;
    // Adding 127 before dividing rounds to the nearest value: opacity 128 gives (255 * 128 + 127)
    // / 255 = 128.
    color.a = uint8_t((unsigned(color.a) * opacity + 127) / 255);
    const float w = size.width, h = size.height;
    // The two horizontal bars include the corners and the side bars stop at the item's edges, so
    // no pixel area is covered twice and a translucent frame stays even.
    for (const Rect& bar :
         {Rect{-tx, -ty, w + 2 * tx, ty}, Rect{-tx, h, w + 2 * tx, ty}, Rect{-tx, 0, tx, h}, Rect{w, 0, tx, h}})
        renderer.fillRect(bar, world, color);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateLooks();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateLooks();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateLooks();
}

void MenuItemSprite::setLatched(bool latched) {
    MenuItem::setLatched(latched);
    updateLooks();
}

void MenuItemSprite::describe(Json& out) const {
    MenuItem::describe(out);
    // The look on screen tells a tester which image the item shows now.
    for (Node* n : {normal_, selectedImage_, disabled_})
        if (n && n->isVisible()) {
            // The image describes itself into a separate object and only two keys are copied, so
            // its other keys cannot overwrite the item's.
            Json look = Json::object();
            n->describe(look);
            if (look.has("texture")) out.set("texture", look["texture"]);
            if (look.has("rect")) out.set("rect", look["rect"]);
        }
}

// --- MenuItemImage --------------------------------------------------------------------------

MenuItemImage* MenuItemImage::create(const std::string& normalPath, const std::string& selectedPath,
                                     Callback callback) {
    return create(normalPath, selectedPath, std::string(), std::move(callback));
}

MenuItemImage* MenuItemImage::create(const std::string& normalPath, const std::string& selectedPath,
                                     const std::string& disabledPath, Callback callback) {
    Sprite* normal = Sprite::create(normalPath);
    // Checked before the item is built; a missing selected or disabled sprite is allowed and falls
    // back to normal.
    if (!normal) return nullptr;
    Sprite* selected = selectedPath.empty() ? nullptr : Sprite::create(selectedPath);
    Sprite* disabled = disabledPath.empty() ? nullptr : Sprite::create(disabledPath);
    return createObject(new MenuItemImage(), [&](MenuItemImage* m) {
        return m->initWithNodes(normal, selected, disabled, std::move(callback));
    });
}

MenuItemImage* MenuItemImage::createWithFrames(SpriteFrame* normal, SpriteFrame* selected, SpriteFrame* disabled,
                                               Callback callback) {
    Sprite* n = normal ? Sprite::createWithSpriteFrame(normal) : nullptr;
    if (!n) return nullptr;
    Sprite* s = selected ? Sprite::createWithSpriteFrame(selected) : nullptr;
    Sprite* d = disabled ? Sprite::createWithSpriteFrame(disabled) : nullptr;
    return createObject(new MenuItemImage(),
                        [&](MenuItemImage* m) { return m->initWithNodes(n, s, d, std::move(callback)); });
}

// --- MenuItemLabel --------------------------------------------------------------------------

MenuItemLabel* MenuItemLabel::create(Node* label, Callback callback) {
    return createObject(new MenuItemLabel(), [&](MenuItemLabel* m) {
        if (!m->MenuItem::init() || !label) return false;
        m->callback_ = std::move(callback);
        m->label_ = label;
        label->setAnchorPoint({0, 0});
        label->setPosition(0, 0);
        m->addChild(label);
        // The size is taken once, at creation; a label that grows later does not widen the touch
        // area by itself.
        m->setContentSize(label->getContentSize());
        return true;
    });
}

// --- Menu -----------------------------------------------------------------------------------

Menu* Menu::create() {
    return createObject(new Menu(), [](Menu* m) { return m->init(); });
}

// Null entries are skipped, so the list may hold items whose creation failed.
Menu* Menu::createWithItems(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    if (m)
        for (MenuItem* i : items)
            if (i) m->addChild(i);
    return m;
}

Menu::~Menu() {
    // The listener is null if init stopped early. The services may already be gone at this point,
    // hence current() with a check; the release balances the retain in init.
    if (listener_) {
        if (SceneServices* services = SceneServices::current()) services->events().removeEventListener(listener_);
        listener_->release();
    }
}

bool Menu::init() {
    if (!Node::init()) return false;
    setAnchorPoint({0, 0});
    listener_ = TouchListener::create();
    // The menu holds its own reference so that the listener outlives onExit and can be registered
    // again by a later onEnter.
    listener_->retain();
    listener_->setSwallowTouches(true);
    // These handlers capture a bare this, so the listener must be unregistered before the menu
    // dies, as onExit and the destructor do.
    listener_->onTouchBegan = [this](Touch* t, Event*) { return onTouchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchCancelled(t); };
    return true;
}

void Menu::onEnter() {
    Node::onEnter();
    if (!listener_->isRegistered())
        SceneServices::get().events().addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    // Once the listener is removed the end of the touch will not arrive here, so the press is
    // undone now. A leftover pressed_ would make onTouchBegan refuse every touch after the menu
    // returns.
    if (pressed_) pressed_->unselected();
    pressed_ = nullptr;
    SceneServices::get().events().removeEventListener(listener_);
    Node::onExit();
}

// Tests the point in the item's own space, so a rotated or scaled item is hit by its real shape
// and not by its bounding box.
bool Menu::inside(MenuItem* item, Touch* touch) const {
    const Vec2 local = item->convertToNodeSpace(touch->getLocation());
    const Size& s = item->getContentSize();
    return Rect(0, 0, s.width, s.height).contains(local);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    const auto& kids = getChildren();
    // Front-most first: children are drawn in order, so walk them backwards.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {  // NOLINT(modernize-loop-convert)
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && inside(item, touch)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch) {
    // One press at a time: a second finger is refused while the first still holds an item.
    if (!enabled_ || pressed_) return false;
    // A hidden ancestor does not change this menu's own flag, so the whole chain up to the root is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    pressed_ = itemForTouch(touch);
    if (!pressed_) return false;
    pressed_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch) {
    if (!pressed_) return;
    // The look changes only when the finger crosses the item's edge. Leaving does not end the
    // press: sliding back in selects the item again.
    bool in = inside(pressed_, touch);
    if (in && !pressed_->isSelected())
        pressed_->selected();
    else if (!in && pressed_->isSelected())
        pressed_->unselected();
}

void Menu::onTouchEnded(Touch* touch) {
    MenuItem* item = pressed_;
    // Cleared before anything else runs, so the menu is ready for a new press whatever the action
    // does.
    pressed_ = nullptr;
    if (!item) return;
    // The callback may remove the item or the whole menu, so both are held until this method
    // returns.
    RefPtr<MenuItem> keepItem(item);
    RefPtr<Menu> keepMenu(this);
    const bool fire = inside(item, touch) && item->getParent() == this;
    // The pressed look ends before the action, so a callback finds the item already at rest.
    item->unselected();
    if (fire) item->activate();
}

void Menu::childrenChanged() {
    // A pressed item removed mid-touch must not be touched again.
    if (pressed_ && std::find(getChildren().begin(), getChildren().end(), pressed_) == getChildren().end())
        pressed_ = nullptr;
}

void Menu::onTouchCancelled(Touch*) {
    if (pressed_) pressed_->unselected();
    pressed_ = nullptr;
}

// --- MenuFocus ------------------------------------------------------------------------------

std::vector<MenuItem*> MenuFocus::itemsOnScreen() {
    std::vector<MenuItem*> items;
    const SceneServices& services = SceneServices::get();
    Scene* scene = services.sceneTakingInput();
    // Without a scene to take input the list is empty, which callers treat as nothing to focus.
    if (!scene) return items;
    collectItems(scene, true, items);
    const Rect view = services.visibleRect();
    // The centre decides: an item partly outside the view still counts while its middle is inside.
    std::erase_if(items, [&](MenuItem* item) {
        const Rect box = worldBox(item);
        return !view.contains({box.midX(), box.midY()});
    });
    // Reading order: rows from the top, each from the left; items whose centres lie within
    // half a row of each other share the row.
    std::stable_sort(items.begin(), items.end(), [](MenuItem* a, MenuItem* b) {
        const Rect ra = worldBox(a), rb = worldBox(b);
        const float rowTolerance = std::min(ra.size.height, rb.size.height) / 2;
        if (std::fabs(ra.midY() - rb.midY()) > rowTolerance) return ra.midY() > rb.midY();
        return ra.midX() < rb.midX();
    });
    return items;
}

// Returns null when the remembered item has been hidden, disabled or moved out of view, even
// though sHighlighted still holds its address.
MenuItem* MenuFocus::highlighted() {
    for (MenuItem* item : itemsOnScreen())
        if (item == sHighlighted) return item;
    return nullptr;
}

void MenuFocus::highlight(MenuItem* item, const std::vector<MenuItem*>& onScreen) {
    // Every listed item is checked, not just the last highlighted one: an item that was off screen
    // when the highlight moved on is cleared the next time it is listed.
    for (MenuItem* other : onScreen)
        if (other != item && other->isHighlighted()) other->setHighlighted(false);
    if (item && !item->isHighlighted()) item->setHighlighted(true);
    sHighlighted = item;
}

void MenuFocus::hoverAt(Vec2 p) {
    const std::vector<MenuItem*> items = itemsOnScreen();
    MenuItem* under = nullptr;
    // Drawn last is on top: the last of the items whose box holds p.
    for (MenuItem* item : items)
        if (worldBox(item).contains(p)) under = item;
    // With nothing under p this passes null, which also drops the keyboard's focus; the next step
    // then enters at an end of the list.
    highlight(under, items);
}

bool MenuFocus::moveFocus(int step) {
    const std::vector<MenuItem*> items = itemsOnScreen();
    if (items.empty()) return false;
    const auto at = std::find(items.begin(), items.end(), sHighlighted);
    // Without a current item, going forward enters at the first and going back at the last.
    // Otherwise the index wraps, and the extra + n is needed because % keeps a negative sign: from
    // 0 of 5 with step -1, -1 % 5 is -1, plus 5 is 4, the last item.
    const int n = int(items.size());
    int next = 0;
    if (at == items.end())
        next = step >= 0 ? 0 : n - 1;
    else
        next = ((int(at - items.begin()) + step) % n + n) % n;
    highlight(items[size_t(next)], items);
    return true;
}

bool MenuFocus::activateFocused() {
    // Asking highlighted() instead of reading sHighlighted keeps an item that has left the screen
    // from firing. The result is true even when the item has no callback.
    MenuItem* item = highlighted();
    if (!item) return false;
    item->activate();
    return true;
}

}  // namespace eng
