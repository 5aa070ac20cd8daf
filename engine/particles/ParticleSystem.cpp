/*
 * Emits, ages and draws the tinted squares of one emitter node. Both create functions end in
 * initWithSettings(), which limits the settings, seeds a private random sequence and schedules
 * update(). An update first emits what the rate and the free room allow, then moves the particles
 * and squeezes out the expired ones, so particles_ holds living entries between steps. draw()
 * turns that list into one batch of quads, fetching the texture first if that has not been tried
 * yet.
 */
#include "particles/ParticleSystem.h"

#include "base/EventLog.h"
#include "base/PortableMath.h"
#include "render/Texture.h"
#include "render/TextureCache.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace eng {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// r, g, b and a are random factors from -1 to 1. The clamp comes after the variance: red 0.9 with
// variance 0.3 and factor 1 gives 1, not 1.2, so wide variances pile up at the ends of the range.
Color4F varied(const Color4F& base, const Color4F& variance, float r, float g, float b, float a) {
    return {clamp01(base.r + variance.r * r), clamp01(base.g + variance.g * g), clamp01(base.b + variance.b * b),
            clamp01(base.a + variance.a * a)};
}

uint8_t toByte(float v) {
    return uint8_t(std::lround(clamp01(v) * 255.0f));
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& descriptionFile) {
    auto settings = ParticleSettings::load(descriptionFile);
    if (!settings) return nullptr;
    return createObject(new ParticleSystem(),
                        [&](ParticleSystem* p) { return p->initWithSettings(*settings, descriptionFile); });
}

ParticleSystem* ParticleSystem::createWithSettings(const ParticleSettings& settings) {
    return createObject(new ParticleSystem(), [&](ParticleSystem* p) { return p->initWithSettings(settings, {}); });
}

ParticleSystem::~ParticleSystem() = default;

bool ParticleSystem::initWithSettings(const ParticleSettings& settings, const std::string& file) {
    if (!Node::init()) return false;
    settings_ = settings;
    // Must come before the reserve below: a negative count converted to size_t would ask for an
    // enormous buffer. update() relies on the same limit for its cap, so push_back never outgrows
    // the reserved space.
    settings_.maxParticles = std::clamp(settings_.maxParticles, 0, ParticleSettings::kMaxParticlesLimit);
    file_ = file;
    particles_.reserve(size_t(settings_.maxParticles));
    // Takes one number from the process-wide lrand48() sequence per emitter; later draws use rng_
    // alone.
    setRandomSeed(uint64_t(lrand48()));
    active_ = true;
    if (SceneServices::get().renderer()) loadTexture();
    scheduleUpdate();
    return true;
}

void ParticleSystem::setRandomSeed(uint64_t seed) {
    // xorshift64* must not start at zero; splitmix the seed so nearby seeds give unrelated sequences.
    uint64_t z = seed + 0x9e3779b97f4a7c15ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    // Setting the lowest bit keeps the state from being zero, a value the shifts and xors in
    // random11() could never leave.
    rng_ = (z ^ (z >> 31)) | 1;
}

float ParticleSystem::random11() {
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    const uint64_t v = rng_ * 0x2545f4914f6cdd1dull;
    // The top 24 bits give k from 0 to 2^24 - 1, mapped to k / 2^23 - 1: 0 gives -1, 2^23 gives 0,
    // and 1 itself is never reached. Each such value fits a float exactly, so the conversion does
    // not round up to 1.
    return float(double(v >> 40) / double(1ull << 23) - 1.0);
}

void ParticleSystem::loadTexture() {
    if (textureTried_) return;
    // Set before the outcome is known, so a failed load is not repeated on each draw.
    textureTried_ = true;
    if (settings_.textureFileName.empty()) return;
    texture_ = SceneServices::get().textures().addImage(settings_.textureFileName);
}

void ParticleSystem::start() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::stop() {
    active_ = false;
    elapsed_ = 0;
    emitCounter_ = 0;
}

void ParticleSystem::reset() {
    particles_.clear();
    start();
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // A clean-up on removal drops the update; a system added again must move again.
    scheduleUpdate();
}

// The order and number of random11() calls decide what a given seed produces. Adding, removing or
// reordering a draw changes every later particle of a replay. The braces and separate declarators
// fix that order, which function arguments would not.
void ParticleSystem::emitOne() {
    noteLookChanged();
    const ParticleSettings& s = settings_;
    const float life = s.lifespan + s.lifespanVariance * random11();
    // A variance larger than the lifespan can give zero or less, and life is a divisor below. The
    // particle is dropped after one draw, but update() still counts it as emitted.
    if (!(life > 0)) return;
    Particle p;
    p.timeToLive = life;
    p.position = {s.positionVariance.x * random11(), s.positionVariance.y * random11()};
    const float angle = (s.angle + s.angleVariance * random11()) * kDegToRad;
    const float speed = s.speed + s.speedVariance * random11();
    p.velocity = {pmath::cos(angle) * speed, pmath::sin(angle) * speed};

    const float r0 = random11(), g0 = random11(), b0 = random11(), a0 = random11();
    p.color = varied(s.startColor, s.startColorVariance, r0, g0, b0, a0);
    const float r1 = random11(), g1 = random11(), b1 = random11(), a1 = random11();
    const Color4F end = varied(s.endColor, s.endColorVariance, r1, g1, b1, a1);
    p.colorDelta = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};

    p.size = std::fmax(0.0f, s.startSize + s.startSizeVariance * random11());
    // With kSameAsStart the size stays constant, endSizeVariance is ignored and no random number
    // is drawn.
    const float endSize = s.endSize == ParticleSettings::kSameAsStart
                              ? p.size
                              : std::fmax(0.0f, s.endSize + s.endSizeVariance * random11());
    p.sizeDelta = (endSize - p.size) / life;

    p.rotation = s.rotationStart + s.rotationStartVariance * random11();
    const float endRotation = s.rotationEnd + s.rotationEndVariance * random11();
    p.rotationDelta = (endRotation - p.rotation) / life;
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    if (!(dt > 0)) return;
    // Live particles move every step; an emitter with none shows nothing new.
    if (!particles_.empty()) noteLookChanged();
    const size_t cap = size_t(settings_.maxParticles);
    if (active_) {
        const float rate = settings_.effectiveEmissionRate();
        if (particles_.size() < cap && rate > 0) {
            // The fraction left over carries to the next step: 30 per second at dt 0.05 adds 1.5,
            // so one particle is emitted and 0.5 is kept.
            emitCounter_ += rate * dt;
            while (particles_.size() < cap && emitCounter_ >= 1.0f) {
                emitOne();
                emitCounter_ -= 1.0f;
            }
        }
        // A full emitter does not save up particles to burst out later.
        if (particles_.size() >= cap) emitCounter_ = std::fmin(emitCounter_, 1.0f);
        elapsed_ += dt;
        // Checked after emission, so the step that reaches the duration still emits its share; a
        // duration of 0 gives one step of emission.
        if (settings_.duration >= 0 && elapsed_ >= settings_.duration) stop();
    }

    const Vec2 g = settings_.gravity;
    size_t alive = 0;
    // Index loop: the living particles are moved down over the dead ones as it goes.
    for (size_t i = 0; i < particles_.size(); ++i) {  // NOLINT(modernize-loop-convert)
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) continue;
        // Velocity changes before position, so gravity already acts on this step's movement.
        // Particles emitted above also take this full step.
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.color = {clamp01(p.color.r + p.colorDelta.r * dt), clamp01(p.color.g + p.colorDelta.g * dt),
                   clamp01(p.color.b + p.colorDelta.b * dt), clamp01(p.color.a + p.colorDelta.a * dt)};
        p.size = std::fmax(0.0f, p.size + p.sizeDelta * dt);
        p.rotation += p.rotationDelta * dt;
        // alive never exceeds i, so the write lands on this particle or on one already handled,
        // and the order of the survivors is kept.
        particles_[alive++] = p;
    }
    particles_.resize(alive);
}

void ParticleSystem::draw(Renderer& renderer, const Affine& world, uint8_t opacity) {
    loadTexture();
    // A texture that failed to load leaves the effect out (the cache has said why).
    if (!settings_.textureFileName.empty() && !texture_) return;
    if (particles_.empty()) return;

    vertices_.clear();
    indices_.clear();
    const Color3B tint = getColor();
    const float alphaScale = float(opacity) / 255.0f;
    for (const Particle& p : particles_) {
        if (p.size <= 0) continue;
        const float h = p.size / 2;
        const float c = pmath::cos(p.rotation * kDegToRad), s = pmath::sin(p.rotation * kDegToRad);
        // Clockwise rotation in a y-up space.
        auto corner = [&](float x, float y) { return world.apply(p.position + Vec2{x * c + y * s, -x * s + y * c}); };
        // The node's colour scales red, green and blue, while its opacity scales alpha alone. Red
        // 0.5 under a tint of 128 becomes 0.251, stored as 64.
        const Color4B colour{toByte(p.color.r * float(tint.r) / 255.0f), toByte(p.color.g * float(tint.g) / 255.0f),
                             toByte(p.color.b * float(tint.b) / 255.0f), toByte(p.color.a * alphaScale)};
        const int base = int(vertices_.size());
        // Texture rows run top-down: the quad's top edge takes v = 0.
        vertices_.push_back({corner(-h, -h), colour, {0, 1}});
        vertices_.push_back({corner(h, -h), colour, {1, 1}});
        vertices_.push_back({corner(-h, h), colour, {0, 0}});
        vertices_.push_back({corner(h, h), colour, {1, 0}});
        // Two triangles, 0-1-2 and 2-1-3, share the diagonal between bottom right and top left.
        // base shifts them to this particle's four vertices.
        for (int k : {0, 1, 2, 2, 1, 3}) indices_.push_back(base + k);
    }
    if (vertices_.empty()) return;
    renderer.drawGeometry(texture_.get(), vertices_.data(), int(vertices_.size()), indices_.data(),
                          int(indices_.size()), settings_.blendAdditive);
}

void ParticleSystem::describe(Json& out) const {
    out.set("file", file_);
    out.set("active", active_);
    out.set("particles", int(particles_.size()));
    out.set("maxParticles", settings_.maxParticles);
}

}  // namespace eng
