#pragma once
// A particle emitter node: confetti, sparks, flashes. It emits particles described by a
// ParticleSettings (usually read from a particle description file) at its own origin; the
// particles live in the node's space, so they move, scale and fade with the node, and are
// drawn as tinted squares of the settings' texture.

#include "base/Ref.h"
#include "particles/ParticleSettings.h"
#include "render/Renderer.h"
#include "scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Texture;

class ParticleSystem : public Node {
public:
    // One live particle, in the emitter's space.
    struct Particle {
        Vec2 position;
        Vec2 velocity;  // points/s
        Color4F color;
        Color4F colorDelta;   // per second
        float size = 0;       // points
        float sizeDelta = 0;  // points/s
        float rotation = 0;   // degrees, clockwise
        float rotationDelta = 0;
        float timeToLive = 0;  // s
    };

    /// An emitter from a description file (asset path); null with a warning when it is missing or malformed.
    /// The emitter is active from the start: stop() it to hold it back.
    static ParticleSystem* create(const std::string& descriptionFile);
    /// An emitter with the given settings, active from the start.
    static ParticleSystem* createWithSettings(const ParticleSettings& settings);

    ~ParticleSystem() override;

    /// Initialisation run by the create functions; file is only remembered for the protocol.
    bool initWithSettings(const ParticleSettings& settings, const std::string& file);

    /// Starts emitting from time zero (particles already alive carry on).
    void start();
    /// Stops emitting; particles already alive live out their lives.
    void stop();
    /// Drops every live particle and starts emitting again from time zero.
    void reset();
    /// Whether the emitter is emitting.
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    const ParticleSettings& getSettings() const { return settings_; }
    /// The description file it was made from (empty for settings given in code).
    const std::string& getFile() const { return file_; }
    /// Restarts the random sequence (by default seeded once from lrand48() at creation).
    void setRandomSeed(uint64_t seed);
    /// The random sequence's state now (a replay's checkpoint hashes it).
    uint64_t getRandomState() const { return rng_; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& world, uint8_t opacity) override;
    void describe(Json& out) const override;

protected:
    ParticleSystem() = default;

private:
    float random11();
    void emitOne();
    void loadTexture();

    ParticleSettings settings_;
    std::string file_;
    std::vector<Particle> particles_;
    bool active_ = true;
    float elapsed_ = 0;
    float emitCounter_ = 0;
    uint64_t rng_ = 1;
    RefPtr<Texture> texture_;
    bool textureTried_ = false;
    std::vector<Renderer::Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace eng
