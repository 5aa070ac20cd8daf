#pragma once
// The scene names of every screen the career has at run time (Career::isAvailable), in
// career order: tests that visit every screen cover a new one as soon as it is in the table.

#include "wiring/Career.h"

#include <string>
#include <vector>

namespace testsupport {

inline std::vector<std::string> availableSceneNames() {
    std::vector<std::string> out;
    for (CareerScreen s : Career::screens())
        if (Career::isAvailable(s)) out.emplace_back(Career::sceneName(s));
    return out;
}

}  // namespace testsupport
