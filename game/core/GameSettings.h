#pragma once
// The player's choices for this launch: avatar, T-shirt colour and the sound switch.
// Every launch starts from the defaults; a career resumed from an earlier launch brings
// back its player and shirt (CareerSave).

enum GameSettingsPlayerAvatar : int {
    PlayerAvatarMan1 = 0,
    PlayerAvatarMan2 = 1,
    PlayerAvatarWoman1 = 2,
    PlayerAvatarWoman2 = 3,
};

enum GameSettingsPlayerTShirt : int {
    PlayerTShirtBlue = 0,   // "blu" in art file names
    PlayerTShirtWhite = 1,  // "bianco" in art file names
};

class GameSettings {
public:
    GameSettingsPlayerAvatar getAvatar() const { return avatar; }
    void setAvatar(GameSettingsPlayerAvatar a) { avatar = a; }
    GameSettingsPlayerTShirt getTShirtColor() const { return tShirtColor; }
    void setTShirtColor(GameSettingsPlayerTShirt t) { tShirtColor = t; }
    /// The sound switch every handler's sound call reads.
    bool isSoundEnabled() const { return soundEnabled; }
    void enableSound(bool on) { soundEnabled = on; }
    /// avatar + 4 × T-shirt (0-7): picks the player's art everywhere.
    int playerIndex() const { return int(avatar) + 4 * int(tShirtColor); }

private:
    GameSettingsPlayerAvatar avatar = PlayerAvatarMan2;
    GameSettingsPlayerTShirt tShirtColor = PlayerTShirtBlue;
    bool soundEnabled = true;
};
