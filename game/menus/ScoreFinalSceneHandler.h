#pragma once
// Drives the final score screen ("Punteggio Capitano"), after the match: the first score
// screen with the final tiers, the player's picture cut from the tier's sheet of eight, the
// tier's title ribbon and the final share texts; it has no next button.

#include "menus/ScoreSceneHandler.h"

class ScoreFinalSceneHandler : public ScoreSceneHandler {
public:
    static ScoreFinalSceneHandler* create();

    /// The first screen's menu without its next button.
    void loadInGameMenu() override;
    /// "avatar": the tier's sheet of eight pictures.
    std::string buildImagePath() override;
    /// The player's 512 x 1024 px cell of the sheet at imagePath.
    void loadAvatar(const std::string& imagePath, eng::Size visible, eng::Vec2 origin, float k) override;
    /// The tier's title ribbon, folderPath + "text.png".
    void loadResultText(const std::string& folderPath, eng::Size visible, eng::Vec2 origin, float k) override;
    /// Reports "Punteggio_4_giochi".
    void trackScore(int score) override;

    /// The player's cell of the tier's avatar sheet, px.
    static eng::Rect avatarCellPx(GameSettingsPlayerAvatar avatar, GameSettingsPlayerTShirt shirt);

protected:
    ScoreFinalSceneHandler();
};
