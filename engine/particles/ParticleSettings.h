#pragma once
// What a particle description file says about an emitter, and its reader. The files are XML
// property lists, <plist version="1.0"><dict> <key>NAME</key><real>1.5</real> ... </dict></plist>,
// with values written as <real>, <integer>, <string> or <true/>/<false/>. Every key is optional;
// an unknown key is ignored. The keys, their defaults and their units:
//
//   duration [-1 = forever] (s)                 how long the emitter emits once started
//   maxParticles [100]                          particles alive at most
//   emissionRate [maxParticles / lifespan]      new particles per second
//   lifespan [1], lifespanVariance [0] (s)
//   angle [90], angleVariance [0] (degrees; 0 = +x, counter-clockwise)
//   speed [100], speedVariance [0] (points/s)
//   gravityX [0], gravityY [0] (points/s²)
//   startColorRed/Green/Blue/Alpha [1], startColorVarianceRed/Green/Blue/Alpha [0] (0..1)
//   endColorRed/Green/Blue/Alpha [1, 1, 1, 0], endColorVarianceRed/Green/Blue/Alpha [0] (0..1)
//   startSize [16], startSizeVariance [0], endSize [-1 = same as start], endSizeVariance [0] (points)
//   rotationStart [0], rotationStartVariance [0], rotationEnd [0], rotationEndVariance [0] (degrees, clockwise)
//   positionVarianceX [0], positionVarianceY [0] (points around the emitter)
//   textureFileName [""] (asset path; empty draws plain squares)
//   blendAdditive [false]
//
// A variance v spreads a value evenly over [value - v, value + v].

#include "base/Types.h"

#include <optional>
#include <string>
#include <string_view>

namespace eng {

struct ParticleSettings {
    /// endSize meaning "the same as the start size"; duration meaning "forever" (any negative duration does).
    static constexpr float kSameAsStart = -1.0f;
    static constexpr float kForever = -1.0f;
    /// More particles than this in one emitter is a broken file, not an effect.
    static constexpr int kMaxParticlesLimit = 10000;

    float duration = kForever;
    int maxParticles = 100;
    /// Particles per second; unset means maxParticles / lifespan.
    std::optional<float> emissionRate;
    float lifespan = 1, lifespanVariance = 0;
    float angle = 90, angleVariance = 0;
    float speed = 100, speedVariance = 0;
    Vec2 gravity;
    Color4F startColor{1, 1, 1, 1}, startColorVariance{0, 0, 0, 0};
    Color4F endColor{1, 1, 1, 0}, endColorVariance{0, 0, 0, 0};
    float startSize = 16, startSizeVariance = 0;
    float endSize = kSameAsStart, endSizeVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    Vec2 positionVariance;
    std::string textureFileName;
    bool blendAdditive = false;

    /// The emission rate in use: the file's, or maxParticles / lifespan.
    float effectiveEmissionRate() const;

    /// Reads a description; nothing (and the reason in error) when the text is not one.
    static std::optional<ParticleSettings> parse(std::string_view xml, std::string* error = nullptr);
    /// Reads the description file at an asset path; nothing and one warning when it is missing or malformed.
    static std::optional<ParticleSettings> load(const std::string& assetPath);
};

}  // namespace eng
