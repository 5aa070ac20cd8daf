#pragma once
// The engine's centre: the view (frame size in pixels, design resolution, content scale),
// the frame loop and its interval, the running scene and scene changes (with a fade through
// a colour), and the services it owns and hands to the scene graph (SceneServices): scheduler,
// actions, events, textures, assets. One director exists per process; tests create and destroy
// it around each case.

#include "actions/ActionManager.h"
#include "assets/AssetLocator.h"
#include "base/Types.h"
#include "director/Scheduler.h"
#include "input/EventDispatcher.h"
#include "render/TextureCache.h"
#include "scene/SceneServices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace eng {

class Renderer;
class Scene;

class Director : private SceneServices {
public:
    /// The process's director; created on first use.
    static Director* getInstance();
    /// Tears the director down (scenes, textures, services); the next getInstance() makes a new one.
    static void destroyInstance();
    static bool hasInstance();

    // --- View -----------------------------------------------------------------------------
    /// Where frames are drawn; not owned. Textures need it to load.
    void setRenderer(Renderer* renderer);
    Renderer* getRenderer() const { return renderer_; }
    void setViewName(const std::string& name) { viewName_ = name; }
    const std::string& getViewName() const { return viewName_; }
    /// Size of the frame in pixels.
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    /// Design resolution in points, with the no-border policy: the design area is scaled by
    /// the larger of the two frame/design ratios so it fills the frame, and what overflows is cropped.
    void setDesignResolutionSize(const Size& points);
    const Size& getDesignResolutionSize() const { return designSize_; }
    /// The shapes (width / height) the game picture may take: a frame taller than tallest or
    /// wider than widest shows the picture at that shape, centred, with black bars around it.
    /// 0 leaves that side free (the default: the picture is the whole frame).
    void setPictureAspectLimits(float tallest, float widest);
    /// The part of the frame the game is drawn in, in pixels from the top-left corner.
    Rect getPictureRect() const;
    /// Pixels of the art per point.
    void setContentScaleFactor(float k);
    float getContentScaleFactor() const { return contentScale_; }
    /// The part of the design area that is on screen, in points.
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    /// Frame pixels per point.
    float getViewScale() const;
    /// World points → frame pixels (y down from the top-left corner).
    Affine getViewTransform() const;
    /// Frame pixel (from the top-left) → world point.
    Vec2 convertFramePixelToPoint(Vec2 pixel) const;

    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // --- Frame loop -----------------------------------------------------------------------
    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    /// Stops frame ticks, drawing and touches (the host going to the background); a finger
    /// still down is cancelled, as a phone's system does.
    void stopAnimation();
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    /// Runs one frame of dt seconds: queued functions, actions, updates, timers, physics,
    /// drawing (when a renderer is set), then the autorelease pool; after a scene change has
    /// completed, the textures no node uses any more leave the cache. Does nothing while stopped.
    void mainLoop(float dt);
    /// Draws the running scene (and a transition) without advancing time.
    void drawScene();
    /// Whether the frame would show anything the last one drawn did not: something moved or
    /// changed its looks, a scene changed, a touch arrived, or nothing was drawn yet. A host
    /// may leave a frame that has not changed undrawn and unpresented (unless its window needs
    /// repainting); the game's frames run all the same.
    bool isFrameChanged() const;
    /// Whether mainLoop draws each frame (the headless host draws only for screenshots).
    void setDrawEveryFrame(bool on) { drawEveryFrame_ = on; }
    uint64_t getTotalFrames() const { return totalFrames_; }

    // --- Scenes ---------------------------------------------------------------------------
    Scene* getRunningScene() const { return runningScene_; }
    /// The scene the game is on: the running one, or the incoming one during a transition.
    Scene* getCurrentScene() const;
    // A scene change is pending from the request until the next frame starts it; touches reach
    // nobody meanwhile. While one is pending, a further request (runWithScene, replaceScene or
    // replaceSceneWithFade) is refused: the first one stands, nothing is recorded for the refused
    // scene, and since it is never entered it only gets its cleanup() and the director keeps no
    // reference to it (an autoreleased scene is freed with the frame). A request during a running
    // fade is not refused: the fade ends at once and the new change starts from its incoming scene.
    // Every scene that leaves gets its exit and its clean-up once.

    /// Starts the first scene (no transition).
    void runWithScene(Scene* scene);
    /// Replaces the running scene at the start of the next frame (no transition).
    void replaceScene(Scene* scene);
    /// Replaces the running scene through a fade: the old scene fades to color in the first
    /// half of durationSec, the new one fades in from it in the second half.
    void replaceSceneWithFade(Scene* scene, float durationSec, Color3B color);
    /// Whether a scene change was asked for and the next frame has not started it yet.
    bool isSceneChangePending() const { return nextScene_ != nullptr; }
    /// How many times the running scene has changed (a fade starting or ending counts): a
    /// replay's recorder takes a checkpoint after each frame that changed it.
    uint64_t getSceneChangeCount() const { return sceneChanges_; }
    /// Drops the running scene and every pending one (used when shutting down).
    void end();

    // --- Services -------------------------------------------------------------------------
    Scheduler& getScheduler() { return scheduler_; }
    ActionManager& getActionManager() { return actions_; }
    EventDispatcher& getEventDispatcher() { return events_; }
    TextureCache& getTextureCache() { return *textures_; }
    /// The host's time between frames, until deadline: the texture cache's work (memory given
    /// back, images decoded), then the renderer's (a copy made ahead). Whether none is left.
    /// While a screen fades out and the next one's images are still being decoded, the decoder
    /// gets at least kMinFadeDecodeSec, even from a frame that took all of its time (never
    /// past the start of the frame after next, less kFadeDecodeMarginSec).
    bool useIdleTime(std::chrono::steady_clock::time_point deadline);
    /// The least of the time between frames given to the next screen's decoding while the old
    /// one fades out: a screen whose frames take their whole 1/60 s (the press conference's
    /// last flashes) would otherwise leave it nothing, and half time would decode it all, s.
    static constexpr double kMinFadeDecodeSec = 0.008;
    /// What that time leaves before the frame after next, at 60 frames a second, s.
    static constexpr double kFrameSec = 1.0 / 60, kFadeDecodeMarginSec = 0.002;
    /// Before the first frame: the images waiting (the first scene's) are decoded, their
    /// textures made here and their pixels on the decoder's thread, until all are or deadline
    /// passes, so the first frame does not decode them itself. Whether all are.
    bool prepareFirstFrame(std::chrono::steady_clock::time_point deadline);
    AssetLocator& getAssets() { return assets_; }
    /// While a screen fades out, the next one's images are decoded as long as the art held and
    /// waiting stays within this many bytes (no limit unless set); otherwise they wait for half time.
    void setFadeDecodeBudgetBytes(size_t bytes) { fadeDecodeBudgetBytes_ = bytes; }
    size_t getFadeDecodeBudgetBytes() const { return fadeDecodeBudgetBytes_; }

    /// Draw every physics shape's outline over the scene.
    void setPhysicsDebugDraw(bool on) { physicsDebugDraw_ = on; }
    bool isPhysicsDebugDraw() const override { return physicsDebugDraw_; }

    /// Delivers a touch (location in world points) to the running scene's listeners.
    void handleTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);
    /// A touch from the screen (world points): one that begins outside the visible rectangle is
    /// not delivered (false); later phases are clamped to its edge, so a drag that leaves it ends.
    bool handleScreenTouch(EventDispatcher::TouchPhase phase, int id, Vec2 location);

private:
    Director();
    ~Director() override;

    // What the scene graph asks of the services (see SceneServices).
    void scheduleUpdate(Node* node, int priority, bool paused) override;
    void unscheduleUpdate(Node* node) override;
    bool isUpdateScheduled(const Node* node) const override;
    void schedule(std::function<void(float)> callback, const Node* node, float intervalSec, unsigned repeats,
                  float delaySec, bool paused, const std::string& key) override;
    void unschedule(const std::string& key, const Node* node) override;
    bool isScheduled(const std::string& key, const Node* node) const override;
    void unscheduleAllForTarget(const Node* node) override;
    void pauseTimers(const Node* node) override;
    void resumeTimers(const Node* node) override;
    void addAction(Action* action, Node* node, bool paused) override;
    void removeAction(Action* action) override;
    void removeAllActionsFromTarget(const Node* node) override;
    void removeActionByTag(int tag, const Node* node) override;
    void removeAllActionsByTag(int tag, const Node* node) override;
    Action* getActionByTag(int tag, const Node* node) const override;
    size_t numberOfRunningActions(const Node* node) const override;
    void pauseActions(const Node* node) override;
    void resumeActions(const Node* node) override;
    EventDispatcher& events() override { return events_; }
    void removeEventListenersForTarget(const Node* node) override;
    TextureCache& textures() override { return *textures_; }
    AssetLocator& assets() override { return assets_; }
    void performInMainThread(std::function<void()> fn) override;
    Renderer* renderer() const override { return renderer_; }
    float contentScaleFactor() const override { return contentScale_; }
    float viewScale() const override { return getViewScale(); }
    Size designResolutionSize() const override { return designSize_; }
    Rect visibleRect() const override { return {getVisibleOrigin(), getVisibleSize()}; }
    Scene* sceneTakingInput() const override;

    void setRunningScene(Scene* scene);
    /// True (and scene cleaned up unless it is in use) when a scene change is already pending.
    bool refuseWhilePending(Scene* scene);
    /// Exit (if on show) and clean-up of a scene leaving for good; for a fade, of its scenes too.
    static void dismiss(Scene* scene);
    /// Clean-up of a pending scene that will never be entered.
    static void discardPending(Scene* scene);
    void updateEventTargets();
    /// After the frame is drawn: stretched copies of what is about to show, made ahead within the frame's allowance.
    void drawAhead();
    /// Ends a running fade at once: its incoming scene becomes the running one.
    void completeTransition();
    /// Whether a fade is on its way to half time, or asked for and starting next frame.
    bool isFadingOut() const;
    /// Whether images loaded for the incoming screen may be decoded now.
    bool mayDecodeIncoming() const;
    // Hands the images of a scene just asked for to the decoder's thread at once, within the budget.
    void startDecodingIncoming();
    /// Whether the art held and the art waiting to be decoded fit the fade decode budget.
    bool fitsFadeDecodeBudget() const;
    void recordSceneEvent(const char* action, Scene* to, const char* transition, float duration, Color3B color);

    Renderer* renderer_ = nullptr;
    std::string viewName_;
    Size frameSize_{1080, 1920};
    Size designSize_{480, 320};
    float tallestAspect_ = 0, widestAspect_ = 0;
    float contentScale_ = 1.0f;
    bool displayStats_ = false;
    float animationInterval_ = 1.0f / 60.0f;
    bool animating_ = true;
    uint64_t totalFrames_ = 0;
    uint64_t sceneChanges_ = 0;
    bool physicsDebugDraw_ = false;
    bool drawEveryFrame_ = true;
    uint64_t drawnLookVersion_ = 0;   // Node::lookVersion() as the last frame drawn found it
    bool forceChanged_ = true;        // a frame must be drawn whatever the nodes say
    bool sceneLeft_ = false;          // a scene left this frame: unused textures go once it is freed
    bool dropUndrawnCopies_ = false;  // after the next drawn frame, copies it did not draw go
    // No limit: the next screen's images are decoded while the old screen and the fade's first
    // half are on show, so its first frames never wait on a decode. That holds both screens'
    // art (and the old one's stretched copies) until half time; a host short of memory sets a
    // budget, and the games' screens then decode at half time, on the main thread when drawn.
    static constexpr size_t kFadeDecodeBudgetBytes = SIZE_MAX;
    size_t fadeDecodeBudgetBytes_ = kFadeDecodeBudgetBytes;

    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;

    AssetLocator assets_;
    Scheduler scheduler_;
    ActionManager actions_;
    EventDispatcher events_;
    std::unique_ptr<TextureCache> textures_;
    Touch touches_[10];
    bool touchDown_[10] = {};
};

}  // namespace eng
