#pragma once
// Drives the first score screen ("Punteggio Convocazione"): ranks the career score into one of
// three titles, shows that title's picture of the player's own avatar and shirt with the score,
// and offers back to the menu, share on Facebook and on to the dribbling game. The share flow
// (log in when needed, then the share dialog, then a message) goes through the screen's own
// listener, which it gives the plug-in while it lives. ScoreFinalSceneHandler changes the tiers,
// the pictures and the share texts.

#include "core/GameSettings.h"
#include "framework/MiniGameHandler.h"
#include "platform/SocialPlugin.h"

#include <array>
#include <memory>
#include <string>

class FBShareListener;

class ScoreSceneHandler : public MiniGameHandler {
public:
    /// The menu's next button, hidden on the final screen.
    static constexpr int kNextButtonTag = 16448250;
    /// Kind of every share description.
    static constexpr int kShareKind = 1;
    static constexpr const char* kShareTitle = "Zumbo Kervo";
    /// The read permissions asked for when the player must log in first, in this order.
    static constexpr std::array<const char*, 3> kReadPermissions{"public_profile", "user_friends", "email"};
    /// The first text of every message box, and the two sentences that follow it.
    static constexpr const char* kMessageTitle = "Zumbo";
    static constexpr const char* kSharedMessage =
        "Abbiamo condiviso il risultato sulla tua bacheca!\nPronto a migliorare il tuo risultato?";
    static constexpr const char* kShareFailedMessage =
        "La condivisione è fallita!\nControlla la tua connessione e ritenta!";
    /// On a desktop a share is a picture saved on the machine: the sentences say where.
    static constexpr const char* kCardSavedMessage = "Abbiamo salvato il tuo risultato in\n";
    static constexpr const char* kCardPageMessage = "\nIl browser apre la pagina per condividerlo.";
    static constexpr const char* kCardNotSavedMessage =
        "La condivisione è fallita!\nNon abbiamo potuto salvare l'immagine in\n";
    static constexpr const char* kPageNotOpenedMessage =
        "La condivisione è fallita!\nIl browser non si è aperto; l'immagine è in\n";
    static constexpr const char* kVictorySound = "sounds/vittoria.3gp";
    /// One share description per tier, lowest first.
    static constexpr int kTierCount = 3;
    /// What the screen says a better title needs: "ancora N punti per TITLE".
    static constexpr const char* kNextTitleFormat = "ancora %d punti per %s";

    static ScoreSceneHandler* create();
    ~ScoreSceneHandler() override;

    /// Background, the screen's share listener, the tier's picture and the score report.
    void loadStage() override;
    void loadPlayer() override {}
    void loadTutorial() override {}
    /// No results are shown here: the panels of the mini-games are not built.
    void loadScreens() override {}
    void initInput() override {}
    /// The score label and the back, share and next buttons.
    void loadInGameMenu() override;
    bool checkVictoryCondition() override { return false; }
    bool checkLoseCondition() override { return false; }
    void describeState(eng::Json& state) const override;

    // --- Virtual operations of the score screens, in slot order --------------------------
    /// The tier's folder part ("/00/" to "/02/") for score; sets resultTier.
    virtual std::string buildBasePathByResult(int score);
    /// The player's picture name inside the tier folder, without ".png": "00" to "07" here.
    virtual std::string buildImagePath();
    /// Shows the player's picture at imagePath.
    virtual void loadAvatar(const std::string& imagePath, eng::Size visible, eng::Vec2 origin, float k);
    /// Shows the tier's text picture of folderPath; nothing on the first screen.
    virtual void loadResultText(const std::string& folderPath, eng::Size visible, eng::Vec2 origin, float k);
    /// Reports the score event ("Punteggio_2_giochi" here).
    virtual void trackScore(int score);

    // --- Buttons and the share flow --------------------------------------------------------
    /// Clicks and returns to the main menu.
    void backCallback(eng::Ref* sender);
    /// Escape on a desktop: the back button's action.
    bool backRequested() override;
    /// Clicks and goes on to the career's next screen (the dribbling game).
    void nextCallback(eng::Ref* sender);
    /// Clicks and shares: at once when logged in, otherwise after a log-in.
    void shareCallback(eng::Ref* sender);
    /// The log-in finished: shares when a player is logged in, otherwise the failure message.
    void loginShareCallback();
    void successShareCallback();
    void failedShareCallback();
    void cancelledShareCallback();
    /// Shares the tier's description, with the image address made now (also the permission action).
    void permissionCallback();
    /// Whether a share was asked for and its outcome has not come yet (taps on share do nothing then).
    bool isShareInProgress() const { return shareInProgress; }
    /// The sentence the player reads after a desktop share that ended as result tells.
    static std::string desktopShareSentence(const eng::DesktopShareResult& result);

    /// What the next title needs for score ("ancora 3700 punti per PIE DE SODIOS"); empty at the top title.
    std::string nextTitleText(int score) const;

    /// The image address shared for a tier's image name: base + name + player index + ".png".
    static std::string shareImageAddress(const std::string& imageBase, const std::string& imageName, int playerIndex);

    int32_t getResultTier() const { return resultTier; }
    const std::string& getImageFolder() const { return imageFolder; }
    const std::string& getImagePath() const { return imagePath; }
    const std::array<eng::ShareInfo, kTierCount>& getShareInfos() const { return shareInfos; }
    FBShareListener* getShareListener() const { return shareListener.get(); }

protected:
    ScoreSceneHandler();
    /// The final screen's start: its own screen name and place in the career.
    ScoreSceneHandler(std::string name, CareerScreen screen);
    /// Replaces the share texts and image names, tier by tier (same link and title).
    void setShareTexts(const std::array<std::pair<const char*, const char*>, kTierCount>& textsAndImages);
    /// Shows a message box of "Zumbo" and sentence.
    static void showMessage(const std::string& sentence);

    std::unique_ptr<FBShareListener> shareListener;
    std::array<eng::ShareInfo, kTierCount> shareInfos;
    // Each tier's lowest career score and its title, lowest tier first.
    std::array<int, kTierCount> tierScores{0, 20000, 25000};
    std::array<const char*, kTierCount> tierTitles{"BOL-LENTO", "PIE DE SODIOS", "BOLLEADOR"};
    // Where the next title's line stands, a fraction of the visible height: where the art leaves room.
    float nextTitleHeight = 0.19f;
    int32_t resultTier = 0;
    std::string imageFolder = "score";
    std::string imagePath;  // as shown, for the protocol
    bool shareInProgress = false;

private:
    /// The line saying what the next title needs, under the picture.
    void loadNextTitleText(int score, eng::Size visible, eng::Vec2 origin, float k);
    /// Leaves the plug-in without this screen's listener (only if it is still this screen's).
    void detachShareListener();
    /// The share is over: sentence, or the desktop's own when its plug-in decided the outcome
    /// of a share (shareOutcome; a log-in's failure is not one).
    void finishShare(const char* sentence, bool shareOutcome);
};
