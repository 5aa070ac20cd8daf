#pragma once
// The scene names of every screen the career has at run time (Career::isAvailable), in
// career order: tests that visit every screen cover a new one as soon as it is in the table.

#include "wiring/Career.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> availableSceneNames() {
    std::vector<std::string> out;
    for (int s = int(CareerScreen::MainMenu); s <= int(CareerScreen::Credits); ++s)
        if (Career::isAvailable(CareerScreen(s))) out.emplace_back(Career::sceneName(CareerScreen(s)));
    return out;
}

}  // namespace testsupport
