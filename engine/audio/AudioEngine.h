#pragma once
// The game's sound: one background music track and any number of short effects, played
// through SDL_mixer when the host asked for a device. Every request is recorded as a
// "music" or "sfx" event whether or not a device is open, so a silent run (CI, the
// headless host) still shows exactly what the game asked to hear.

#include "assets/FileCheck.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct Mix_Chunk;
using Mix_Music = struct _Mix_Music;

namespace eng {

class EventLog;
class Json;

class AudioEngine {
public:
    enum class Device {
        None,     // no mixer: requests are recorded and nothing is heard
        Default,  // the device of SDL's audio driver (SDL_AUDIODRIVER picks "dummy" or "disk" in CI)
    };
    /// Turns an asset path into a file path; empty when there is no such file.
    using Resolver = std::function<std::string(const std::string& assetPath)>;

    /// Effects resampled more than this far from their recorded speed would be mostly silence or noise.
    static constexpr float kMinPitch = 0.125f;
    static constexpr float kMaxPitch = 8.0f;
    /// Mixer channels shared by all effects; an effect that finds none free is not heard.
    static constexpr int kEffectChannels = 32;
    static constexpr int kOutputRateHz = 44100;
    static constexpr int kOutputBufferFrames = 1024;

    /// An engine that resolves sound names with resolver (empty: names are file paths) and records into events.
    AudioEngine(Resolver resolver, EventLog& events);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// The process's audio engine: names go through the director's asset lookup and aliases.
    static AudioEngine& shared();

    /// Opens the mixer for Device::Default (false, with a warning, when that fails: the
    /// engine stays silent); Device::None keeps it silent. Calling it again reopens.
    bool init(Device device);
    /// Stops everything, frees every sound, closes the mixer and forgets volumes and ids, so
    /// the engine is as new. Hosts call it when they stop, before SDL_Quit.
    void shutdown();
    /// Whether sounds are really played.
    bool hasDevice() const { return deviceOpen_; }
    /// Pauses everything heard, music and effects, where it is (or resumes it): a host does so
    /// while its window is hidden. Stopping or starting sounds meanwhile works as usual.
    void setOutputPaused(bool paused);
    bool isOutputPaused() const { return outputPaused_; }

    // --- Background music -----------------------------------------------------------------
    /// Starts path as the music (replacing the current one), looping forever or played once.
    void playBackgroundMusic(const std::string& path, bool loop);
    /// Stops the music; its decoded data is kept for the next play unless releaseData.
    void stopBackgroundMusic(bool releaseData = false);
    /// Whether music is playing; without a device, music counts as playing from play to stop.
    bool isBackgroundMusicPlaying() const;
    /// Music volume 0..1 (clamped).
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }

    // --- Effects --------------------------------------------------------------------------
    /// Plays an effect and returns its id (always positive, also when nothing can be heard).
    /// pitch scales the playback speed (0.5 = an octave lower and twice as long), pan goes
    /// from -1 (left) to 1 (right), gain scales the effects volume (at most to the mixer's full volume).
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f, float gain = 1.0f);
    /// Stops the effect with this id; ids that ended or never existed are ignored.
    void stopEffect(int id);
    void stopAllEffects();
    /// Whether the effect with this id is still being heard (always false without a device).
    bool isEffectPlaying(int id) const;
    /// Effects volume 0..1 (clamped); it scales every effect, the playing ones too.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }
    /// Decodes an effect ahead of its first play.
    void preloadEffect(const std::string& path);
    /// Checks the header of every file in folder now, while the host starts, so a sound's first
    /// play finds its file checked; what a check finds is still warned about at that play.
    void checkSoundFilesIn(const std::string& folder);
    /// Frees an effect's decoded data (stopping it where it plays).
    void unloadEffect(const std::string& path);

    /// {"device":B,"music":P,"musicPlaying":B,"musicVolume":V,"effectsVolume":V} for the protocol's state reply.
    Json describeState() const;
    /// Adds the shared engine's describeState() as the "audio" key of the protocol's state reply.
    static void registerAutomationState();

    /// Frames of the decoded effect at this pitch (0 when it cannot be loaded or there is no
    /// device): what the mixer will render for one play.
    int effectFrames(const std::string& path, float pitch);
    /// The mixer channel playing the effect with this id, or -1.
    int channelOfEffect(int id) const;

private:
    struct Channel {
        int id = 0;
        float gain = 1.0f;
    };
    // One decoded effect at one speed; pitched copies own their samples, the recorded one is SDL_mixer's.
    struct Sound {
        Mix_Chunk* chunk = nullptr;
        uint8_t* samples = nullptr;
    };
    using SoundKey = std::pair<std::string, int>;

    static int pitchKey(float pitch);
    Sound* sound(const std::string& path, float pitch);
    Sound resample(const Sound& base, float pitch) const;
    void freeSound(Sound& s);
    void applyChannelVolume(int channel);
    void warnMissing(const std::string& path, const char* why);
    // The file behind path when it exists and its header passed; empty (warned once) otherwise.
    std::string usableFile(const std::string& path);
    void closeDevice();

    Resolver resolver_;
    EventLog& events_;
    bool deviceOpen_ = false;
    bool sdlAudioStarted_ = false;
    int outputChannels_ = 2;
    bool samplesAreS16_ = true;

    Mix_Music* music_ = nullptr;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool outputPaused_ = false;
    float musicVolume_ = 1.0f;

    float effectsVolume_ = 1.0f;
    int nextEffectId_ = 1;
    std::vector<Channel> channels_;
    std::map<SoundKey, Sound> sounds_;
    std::map<std::string, bool> warned_;
    std::set<std::string> failed_;   // refused or undecodable this session
    std::set<std::string> checked_;  // header already passed
    // What checkSoundFilesIn found, by file.
    std::map<std::string, filecheck::SoundInfo> checkedAhead_;
};

}  // namespace eng
