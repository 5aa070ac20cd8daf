#pragma once
// Touchable menus: a Menu holds items and claims a touch that starts on one of them; the
// pressed item shows its selected look while the finger stays on it, and releasing on the
// same item fires its action. Image items have normal, selected and disabled looks.

#include "scene/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace eng {

class SpriteFrame;
class TouchListener;
class Touch;

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref*)>;

    static MenuItem* create(Callback callback = {});
    /// A highlighted item that goes takes the highlight with it.
    ~MenuItem() override;
    bool init() override;

    /// Fires the action (only when enabled).
    virtual void activate();
    /// Shows the selected (pressed) look.
    virtual void selected();
    /// Back to the normal look.
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    /// A latched item keeps its selected look whatever the finger does (a switch showing "on").
    virtual void setLatched(bool latched);
    /// The highlighted look: the mouse over the item, or the keyboard's focus on it.
    virtual void setHighlighted(bool highlighted);
    bool isHighlighted() const { return highlighted_; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    bool isLatched() const { return latched_; }
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    /// The item's rectangle in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }

    void describe(Json& out) const override;

protected:
    MenuItem() = default;
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
    bool latched_ = false;
    bool highlighted_ = false;
};

// An item showing one of three nodes: normal, selected and disabled (each optional but normal).
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback = {});
    bool initWithNodes(Node* normal, Node* selected, Node* disabled, Callback callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    void setLatched(bool latched) override;
    /// Highlighted, a frame around the item (its own images keep their colours).
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }
    void describe(Json& out) const override;

protected:
    MenuItemSprite() = default;
    void updateLooks();
    Node* normal_ = nullptr;
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
public:
    /// Looks from image files; null when the normal image cannot load.
    static MenuItemImage* create(const std::string& normalPath, const std::string& selectedPath,
                                 Callback callback = {});
    static MenuItemImage* create(const std::string& normalPath, const std::string& selectedPath,
                                 const std::string& disabledPath, Callback callback = {});
    /// Looks from sprite frames (a null selected or disabled frame falls back to normal).
    static MenuItemImage* createWithFrames(SpriteFrame* normal, SpriteFrame* selected, SpriteFrame* disabled,
                                           Callback callback = {});

protected:
    MenuItemImage() = default;
};

// An item around a label (or any node), which it shows in every state.
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Callback callback = {});
    Node* getLabel() const { return label_; }

private:
    MenuItemLabel() = default;
    Node* label_ = nullptr;
};

class Menu : public Node {
public:
    static Menu* create();
    static Menu* createWithItems(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }

    void onEnter() override;
    void onExit() override;

protected:
    void childrenChanged() override;

private:
    Menu() = default;
    MenuItem* itemForTouch(Touch* touch) const;
    bool inside(MenuItem* item, Touch* touch) const;
    bool onTouchBegan(Touch* touch);
    void onTouchMoved(Touch* touch);
    void onTouchEnded(Touch* touch);
    void onTouchCancelled(Touch* touch);

    bool enabled_ = true;
    TouchListener* listener_ = nullptr;
    MenuItem* pressed_ = nullptr;  // not retained; cleared when the item leaves
};

// The pointer's and the keyboard's way to the menus of the running scene: the item under the
// mouse or the keyboard's focus shows its highlighted look, the focus steps through the items
// on screen in reading order (top to bottom, left to right), and Enter fires the focused one
// as a tap would. Only visible, enabled items of enabled menus inside the view take part.
class MenuFocus {
public:
    /// Highlights the item under world point p (none: nothing); the keyboard's focus moves there.
    static void hoverAt(Vec2 p);
    /// Moves the focus step items on (negative: back), wrapping; false when no item is on screen.
    static bool moveFocus(int step);
    /// Fires the focused item; false when there is none.
    static bool activateFocused();
    /// The highlighted item, if it is still on screen.
    static MenuItem* highlighted();
    /// The items that can take the focus now, in reading order.
    static std::vector<MenuItem*> itemsOnScreen();

private:
    static void highlight(MenuItem* item, const std::vector<MenuItem*>& onScreen);
};

}  // namespace eng
