#pragma once
// AssetRequests: collects every image region the running scene shows or holds in its
// animations (the sprites' rectangles, the characters' animation frames, the bursts of
// bonuses) and checks them against the asset manifest the art generator works from.

#include "AssetManifest.h"

#include "director/Director.h"
#include "entities/BaseCharacterEntity.h"
#include "entities/SpawnableObjectEntity.h"
#include "render/Texture.h"
#include "scene/Animation.h"
#include "scene/Scene.h"
#include "scene/Sprite.h"
#include "scene/SpriteFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

namespace passtest {

class AssetRequests {
public:
    AssetRequests() {
        std::string error;
        loaded_ = manifest_.load(std::string(PRALVIO_SOURCE_DIR) + "/tools/artgen/manifest.xml", &error);
        EXPECT_TRUE(loaded_) << error;
    }

    /// Adds what the running scene shows now and can show later.
    void collect() {
        if (eng::Scene* scene = eng::Director::getInstance()->getRunningScene()) walk(scene);
    }

    /// Every collected region lies in its image's manifest entry; at least one was collected.
    void expectAllInManifest() const {
        ASSERT_TRUE(loaded_);
        EXPECT_FALSE(requests_.empty());
        for (const auto& [path, x, y, w, h] : requests_) {
            EXPECT_NE(manifest_.find(path), nullptr) << path << " is not in the manifest";
            EXPECT_TRUE(manifest_.containsRegion(path, x, y, w, h))
                << path << " (" << x << ", " << y << ", " << w << ", " << h << ") is no region of the manifest";
        }
    }

    size_t size() const { return requests_.size(); }
    bool has(const std::string& path) const {
        for (const auto& r : requests_)
            if (std::get<0>(r) == path) return true;
        return false;
    }

private:
    void add(const eng::Texture* texture, const eng::Rect& rectPoints, bool rotated) {
        if (!texture) return;
        const float k = eng::Director::getInstance()->getContentScaleFactor();
        // A region stored turned occupies its height across the image and its width down it.
        const float w = rotated ? rectPoints.size.height : rectPoints.size.width;
        const float h = rotated ? rectPoints.size.width : rectPoints.size.height;
        requests_.insert({texture->getPath(), int(std::lround(rectPoints.origin.x * k)),
                          int(std::lround(rectPoints.origin.y * k)), int(std::lround(w * k)), int(std::lround(h * k))});
    }
    void addAnimation(const eng::Animation* a) {
        if (!a) return;
        for (const eng::SpriteFrame* f : a->getFrames()) add(f->getTexture(), f->getRect(), f->isRotated());
    }
    void walk(eng::Node* node) {
        if (auto* s = dynamic_cast<eng::Sprite*>(node))
            add(s->getTexture(), s->getTextureRect(), s->isTextureRectRotated());
        if (auto* c = dynamic_cast<BaseCharacterEntity*>(node))
            for (const std::string& name : c->getAnimationNames()) addAnimation(c->getAnimation(name));
        if (auto* o = dynamic_cast<SpawnableObjectEntity*>(node))
            if (o->getBlowUpAction()) addAnimation(o->getBlowUpAction()->getAnimation());
        for (eng::Node* child : node->getChildren()) walk(child);
    }

    pralvio::tools::AssetManifest manifest_;
    bool loaded_ = false;
    std::set<std::tuple<std::string, int, int, int, int>> requests_;
};

}  // namespace passtest
