// The particle file reader and the emitter it configures: any text is read or refused, and
// an emitter made from whatever it read runs two seconds of frames without harm.

#include "base/Ref.h"
#include "director/Director.h"
#include "particles/ParticleSettings.h"
#include "particles/ParticleSystem.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Nodes reach the engine's services through the director, which is made once, before the first.
    static eng::Director* const director = eng::Director::getInstance();
    (void)director;
    const std::string_view xml(reinterpret_cast<const char*>(data), size);
    auto settings = eng::ParticleSettings::parse(xml);
    if (!settings) return 0;
    settings->textureFileName.clear();  // no renderer, no textures: the emitter draws squares
    eng::ParticleSystem* emitter = eng::ParticleSystem::createWithSettings(*settings);
    if (emitter) {
        emitter->setRandomSeed(size);
        for (int frame = 0; frame < 120; ++frame) emitter->update(1.0f / 60.0f);
    }
    eng::AutoreleasePool::instance().drain();
    return 0;
}
