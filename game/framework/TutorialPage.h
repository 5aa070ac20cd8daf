#pragma once
// One page of a panel: the texture of its image and its number in the panel (0, 1, ...).

#include "base/Ref.h"
#include "render/Texture.h"

#include <cstdint>

class TutorialPage : public eng::Ref {
public:
    /// A page showing texture (retained); null for a null texture.
    static TutorialPage* createFromTexture(eng::Texture* texture, int32_t number);

    eng::Texture* getTexture() const { return texture.get(); }
    int32_t getNumber() const { return number; }

private:
    TutorialPage() = default;

    eng::RefPtr<eng::Texture> texture;
    int32_t number = -1;
};
