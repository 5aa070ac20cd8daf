#pragma once
// Drives the press conference: the player's avatar at the press desk while eight camera
// flashes go off around the room, each with a shutter sound; the last one grows over the
// whole screen and the scene fades through white into the first score screen, 10.9 s after
// it started running. Once the first flash is over a tap skips the rest: the scene goes where
// its end goes. It never leaves the Loading status.

#include "core/GameSettings.h"
#include "framework/MiniGameHandler.h"

namespace eng {
class Sprite;
}

class PressConferenceHandler : public MiniGameHandler {
public:
    /// Each flash comes up in this long, seconds.
    static constexpr float kFlashInSec = 0.3f;
    /// and goes out in this long (the first seven), seconds.
    static constexpr float kFlashOutSec = 1.0f;
    /// The last flash grows to kLastFlashScale in this long, seconds.
    static constexpr float kLastFlashGrowSec = 1.5f;
    static constexpr float kLastFlashScale = 10.0f;
    /// From the start of the scene's run to the change of scene, seconds.
    static constexpr float kDurationSec = 8 * kFlashInSec + 7 * kFlashOutSec + kLastFlashGrowSec;
    /// A tap skips the rest of the scene from the end of the first flash on, seconds of the run.
    static constexpr float kSkippableAfterSec = kFlashInSec + kFlashOutSec;
    /// The white fade into the first score screen, seconds.
    static constexpr float kWhiteFadeSec = 0.5f;
    /// Gains of the press murmur and of the shutter, 1 = as recorded.
    static constexpr float kMurmurGain = 0.2f;
    static constexpr float kShutterGain = 1.2f;

    static constexpr const char* kMurmurSound = "sounds/conferenzaStampa.3gp";
    static constexpr const char* kShutterSound = "sounds/flashFotocamera.3gp";

    static PressConferenceHandler* create();

    /// The node's update; also counts the time the scene has been running.
    void update(float dt) override;
    /// Background, avatar and flash, and the flash's timed sequence (only with a scene layer).
    void loadStage() override;
    void loadPlayer() override {}
    void loadInGameMenu() override {}
    void loadTutorial() override {}
    /// No results are shown here: the panels of the mini-games are not built.
    void loadScreens() override {}
    /// A tap anywhere, once the first flash is over, skips to the scene's end.
    void initInput() override;
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }
    void describeState(eng::Json& state) const override;

    /// Places the player's avatar: the cell of the shirt's sheet chosen by the avatar.
    void loadAvatar();
    /// The avatar's cell of its sheet, px: 1024 x 1024, men on the top row, women below.
    static eng::Rect avatarCellPx(GameSettingsPlayerAvatar avatar);
    /// The avatar sheet of a shirt colour.
    static const char* avatarSheet(GameSettingsPlayerTShirt shirt);

    /// Seconds the scene has been running.
    float getRunningSec() const { return runningSec; }
    eng::Sprite* getFlash() const { return flash; }

protected:
    PressConferenceHandler();
    void clearLevelPointers() override;

private:
    /// The flash's whole timeline, from the murmur to the white fade.
    void runFlashSequence();
    /// The end of the timeline: every effect stopped and the first score screen through white.
    void leave();

    eng::Sprite* flash = nullptr;       // a child of the scene layer
    eng::Node* timelineNode = nullptr;  // the node running the timeline: flash, or a bare one
    bool left = false;                  // the end of the timeline has been reached or skipped to
    float runningSec = 0;
};
