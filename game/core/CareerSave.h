#pragma once
// The career in progress kept between launches: its place (the screen, the level on it, the
// score, the lives, the player and the shirt) as one small record in the host's save store.
// It is written at every screen and level the career reaches and when the game goes to the
// background, and removed by a new game and at the end of the career. A record that is
// damaged or not ours is one warning and no career to resume.

#include "core/CareerRoutes.h"
#include "platform/SaveStore.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct CareerPlace {
    CareerScreen screen = CareerScreen::PassGame;
    int level = 0;  // the level of a mini-game the career stands at, 0 elsewhere
    int score = 0;
    int lives = 3;
    int avatar = 1;
    int shirt = 0;

    bool operator==(const CareerPlace&) const = default;
};

class CareerSave {
public:
    /// The record's "game" key: a file without it is somebody else's.
    static constexpr std::string_view kGameKey = "pralvio-career";
    static constexpr int kVersion = 1;
    /// The last level of a mini-game a record may name.
    static constexpr int kMaxLevel = 2;

    /// Whether a career can stand at screen (the screens of the career, not the menu nor the credits).
    static bool isResumable(CareerScreen screen);
    /// The record of place, one line of JSON (a screen is written by its scene's name, as routes name it).
    static std::string encode(const CareerPlace& place, const CareerRoutes& routes);
    /// The place of a record; nothing, with why in error, when it is damaged or not ours.
    static std::optional<CareerPlace> decode(std::string_view text, const CareerRoutes& routes, std::string& error);

    /// The career's screens and their names, which a record is read and written with.
    void setRoutes(const CareerRoutes& careerRoutes) { routes = careerRoutes; }

    /// Keeps the career in store (null: nothing is kept) and reads the career it holds.
    void setStore(std::shared_ptr<eng::SaveStore> store);
    const std::shared_ptr<eng::SaveStore>& getStore() const { return store; }
    /// The career to resume, if there is one.
    const std::optional<CareerPlace>& saved() const { return place; }
    /// Keeps place as the career in progress (a write that fails is one warning).
    void save(const CareerPlace& place);
    /// No career in progress any more.
    void clear();

private:
    CareerRoutes routes;
    std::shared_ptr<eng::SaveStore> store;
    std::optional<CareerPlace> place;
    bool stored = false;  // place is what the store holds
};
