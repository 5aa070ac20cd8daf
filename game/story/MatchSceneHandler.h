#pragma once
// Drives the match scene: a still of the player's first match as captain, in the chosen shirt.
// 1.5 s after the scene starts running the stadium cheers and three emitters throw confetti
// and a flash; 5 s later they are removed and the career moves on to the final score screen,
// once. It takes no input and never leaves the Loading status.

#include "base/Ref.h"
#include "core/GameSettings.h"
#include "framework/MiniGameHandler.h"

#include <vector>

namespace eng {
class ParticleSystem;
}

class MatchSceneHandler : public MiniGameHandler {
public:
    /// From the start of the scene's run to the celebration, seconds.
    static constexpr float kCelebrationDelaySec = 1.5f;
    /// How long the celebration lasts before the scene moves on, seconds.
    static constexpr float kCelebrationSec = 5.0f;

    static constexpr const char* kPlayerSheet = "match/player.png";
    static constexpr const char* kStadiumSound = "sounds/stadium.3gp";
    static constexpr const char* kConfettiSound = "sounds/coriandoli.wav";

    static MatchSceneHandler* create();
    ~MatchSceneHandler() override;

    /// The node's update; also counts the time the scene has been running.
    void update(float dt) override;
    /// Background, coach, banner, avatar and the stopped emitters, and the scene's timeline.
    void loadStage() override;
    void loadPlayer() override {}
    void loadInGameMenu() override {}
    void loadTutorial() override {}
    /// No results are shown here: the panels of the mini-games are not built.
    void loadScreens() override {}
    void initInput() override {}
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }
    void describeState(eng::Json& state) const override;

    /// The avatar of the shirt, cut from the eight-cell player sheet.
    eng::Sprite* loadAvatar();
    /// The left and right confetti and the flash, stopped, in the layer.
    void loadParticleSystems();
    /// The player's cell of the sheet, px: blue shirts on the left half, men on the top row.
    static eng::Rect avatarCellPx(GameSettingsPlayerAvatar avatar, GameSettingsPlayerTShirt shirt);

    /// Seconds the scene has been running.
    float getRunningSec() const { return runningSec; }
    const std::vector<eng::RefPtr<eng::ParticleSystem>>& getParticleSystems() const { return particleSystems; }

protected:
    MatchSceneHandler();

private:
    /// The stadium cheers and each emitter starts with its confetti sound.
    void celebrate();
    /// The emitters go, the player sheet is dropped and the final score screen is asked for.
    void close();

    std::vector<eng::RefPtr<eng::ParticleSystem>> particleSystems;  // left, right, flash
    float runningSec = 0;
};
