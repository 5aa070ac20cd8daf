#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pralvio::packgen {

// The particle descriptions of the match celebration, written as the XML property lists the engine's
// particle loader reads (<plist><dict><key/>value...</dict></plist>).

// A value of the list: <real>, <integer>, <true/>/<false/> or <string>.
using ParticleValue = std::variant<double, int, bool, std::string>;

// One key of a particle description and its value.
struct ParticleSetting {
    std::string key;
    ParticleValue value;
};

// The settings of a particle file requested by the game ("match/flash.plist"), or null when we have none.
const std::vector<ParticleSetting>* findParticleDescription(std::string_view path);

// Writes settings as a property list; false (with error set) when the file cannot be written.
bool writeParticleFile(const std::string& file, const std::vector<ParticleSetting>& settings, std::string& error);

// Whether key is one the engine's particle loader understands.
bool isKnownParticleKey(std::string_view key);

// Reads a written property list back and checks its shape, its keys and its value types; false with error.
bool checkParticleFile(const std::string& file, std::string& error);

}  // namespace pralvio::packgen
