/*
 * Turns requests for music and effects into SDL_mixer calls, recording play, stop, volume and
 * pause requests as events before it looks at the device. A path goes through usableFile, which
 * resolves it and checks its header; an effect is then decoded once, resampled for each other
 * pitch asked for, and cached, while music is one track held at a time. Failed paths are
 * remembered, so a bad file is not loaded again. init opens the mixer and closeDevice releases
 * what was loaded through it, while volumes, ids and the paused flag are kept by the engine and
 * work without a device.
 */
#include "audio/AudioEngine.h"

#include "assets/AssetLocator.h"
#include "assets/FileCheck.h"
#include "automation/Automation.h"
#include "base/EventLog.h"
#include "scene/SceneServices.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {
// SDL_mixer is one global mixer: only one engine may have it open at a time.
AudioEngine* sMixerOwner = nullptr;

// Pitches closer than this share one resampled copy.
constexpr float kPitchStep = 0.001f;

// NaN and both infinities give 0, so a broken volume is silent rather than loud.
float clamp01(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// The record is JSON, which has no NaN or infinity: such a request shows as null.
Json finiteOrNull(float v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

// Maps 0..1 to the mixer's integer scale, whose full volume is 128: 0.5 becomes 64.
int mixerVolume(float fraction) {
    return int(std::lround(clamp01(fraction) * MIX_MAX_VOLUME));
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// With scene services present, names go through their asset lookup; before that a name must itself
// be the path of a regular file.
std::string resolveThroughEngine(const std::string& path) {
    if (SceneServices* services = SceneServices::current()) return services->assets().resolve(path);
    return isRegularFile(path) ? path : std::string();
}
}  // namespace

AudioEngine::AudioEngine(Resolver resolver, EventLog& events) : resolver_(std::move(resolver)), events_(events) {
    if (!resolver_) resolver_ = [](const std::string& path) { return isRegularFile(path) ? path : std::string(); };
}

AudioEngine::~AudioEngine() {
    shutdown();
}

AudioEngine& AudioEngine::shared() {
    static AudioEngine engine(resolveThroughEngine, EventLog::shared());
    return engine;
}

bool AudioEngine::init(Device device) {
    // Reopening starts from a closed device: decoded sounds are in the old device's format and
    // must not outlive it.
    closeDevice();
    if (device == Device::None) return true;
    if (sMixerOwner) {
        logWarning("audio: the mixer is already open for another audio engine; this one stays silent");
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            logWarning("audio: no audio driver (%s); the game runs silent", SDL_GetError());
            return false;
        }
        // Remembers that this engine started SDL's audio, so closing quits only what it started
        // and leaves a host's own audio running.
        sdlAudioStarted_ = true;
    }
    // Asking for no format changes makes SDL convert to the device, so every chunk is 16-bit stereo.
    if (Mix_OpenAudioDevice(kOutputRateHz, AUDIO_S16SYS, 2, kOutputBufferFrames, nullptr, 0) != 0) {
        logWarning("audio: cannot open the audio device (%s); the game runs silent", Mix_GetError());
        if (sdlAudioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        sdlAudioStarted_ = false;
        return false;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&freq, &format, &channels);
    // The device may differ from what was asked. At least one channel is assumed because resample
    // and effectFrames divide by this count.
    outputChannels_ = std::max(1, channels);
    // Resampling reads 16-bit samples; with another format sound() hands out the recorded speed
    // for each pitch.
    samplesAreS16_ = format == AUDIO_S16SYS;
    Mix_AllocateChannels(kEffectChannels);
    // Slot c describes mixer channel c, so this vector has to be as long as the number of channels
    // allocated.
    channels_.assign(kEffectChannels, Channel{});
    sMixerOwner = this;
    deviceOpen_ = true;
    // The volume may have been set while no device was open, so it is applied now.
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    return true;
}

void AudioEngine::shutdown() {
    closeDevice();
    // A host started again in the same process (tests do) must find the engine as new.
    musicPlaying_ = false;
    outputPaused_ = false;
    musicPath_.clear();
    musicVolume_ = 1.0f;
    effectsVolume_ = 1.0f;
    nextEffectId_ = 1;
    warned_.clear();
    // Forgetting failures and passed checks means the next start reads the files afresh, in case
    // they changed.
    failed_.clear();
    checked_.clear();
    checkedAhead_.clear();
}

void AudioEngine::checkSoundFilesIn(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        // The key has to equal, character for character, the path the resolver returns; otherwise
        // usableFile does not find the result and inspects the file at first play.
        const std::string file = folder + "/" + entry.path().filename().string();
        checkedAhead_[file] = filecheck::inspectSoundFile(file);
    }
}

void AudioEngine::closeDevice() {
    if (!deviceOpen_) return;
    // Playback stops first, then chunks and music are freed while the mixer is still open, and
    // only then is the mixer closed and SDL's audio quit.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [key, s] : sounds_) freeSound(s);
    sounds_.clear();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    Mix_CloseAudio();
    if (sdlAudioStarted_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sdlAudioStarted_ = false;
    deviceOpen_ = false;
    channels_.clear();
    if (sMixerOwner == this) sMixerOwner = nullptr;
}

void AudioEngine::warnMissing(const std::string& path, const char* why) {
    // One line per sound: a missing click would otherwise fill the log on every tap.
    if (warned_[path]) return;
    warned_[path] = true;
    logWarning("audio: sound %s %s", path.c_str(), why);
}

// Gives the resolved file or an empty string. The order matters: known failures leave first, then
// the path is resolved, and only a path not yet passed has its header inspected. A missing file is
// not put in failed_, so it is looked up again at the next play and can still be found if it
// appears later.
std::string AudioEngine::usableFile(const std::string& path) {
    // A file that failed once fails again: loading it anew on every play would only leak
    // what the decoder keeps of each failure.
    if (failed_.contains(path)) return {};
    std::string file = resolver_(path);
    if (file.empty()) {
        warnMissing(path, "not found");
        return {};
    }
    if (checked_.contains(path)) return file;
    // SDL_mixer trusts a WAV header: a crafted channel count makes its music loader divide by zero.
    const auto ahead = checkedAhead_.find(file);
    const filecheck::SoundInfo info = ahead != checkedAhead_.end() ? ahead->second : filecheck::inspectSoundFile(file);
    if (info.verdict == filecheck::Verdict::Refused) {
        failed_.insert(path);
        warnMissing(path, ("refused: it " + info.problem).c_str());
        return {};
    }
    // A truncated file is still played. The path joins checked_ just below, so this warning comes
    // once until shutdown clears that set.
    if (info.verdict == filecheck::Verdict::Truncated)
        logWarning("audio: sound %s is damaged: it %s", path.c_str(), info.problem.c_str());
    checked_.insert(path);
    return file;
}

Json AudioEngine::describeState() const {
    Json s = Json::object();
    s.set("device", deviceOpen_);
    s.set("music", musicPath_);
    s.set("musicPlaying", isBackgroundMusicPlaying());
    s.set("musicVolume", musicVolume_);
    s.set("effectsVolume", effectsVolume_);
    s.set("paused", outputPaused_);
    return s;
}

void AudioEngine::setOutputPaused(bool paused) {
    // Repeating the current state records no event and leaves the mixer alone.
    if (paused == outputPaused_) return;
    outputPaused_ = paused;
    Json e = Json::object();
    e.set("type", "audio");
    e.set("action", paused ? "pause" : "resume");
    events_.record(std::move(e));
    if (!deviceOpen_) return;
    // The mixer of this SDL_mixer has no call to pause its device: pausing every channel and
    // the music silences it the same way, and each resumes where it stopped.
    if (paused) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void AudioEngine::registerAutomationState() {
    automation::setStateProvider("audio", [](Json& state) { state.set("audio", shared().describeState()); });
}

// --- Background music -------------------------------------------------------------------

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Json e = Json::object();
    e.set("type", "music");
    e.set("action", "play");
    e.set("path", path);
    e.set("loop", loop);
    events_.record(std::move(e));

    // The file is checked even without a device, so a silent run still warns about missing or
    // refused music.
    const std::string file = usableFile(path);
    if (file.empty()) {
        musicPlaying_ = false;
        return;
    }
    if (!deviceOpen_) {
        musicPath_ = path;
        musicPlaying_ = true;
        return;
    }
    // Asking for the same path again keeps the loaded track and restarts it. Another path halts
    // and frees the old one before musicPath_ changes, because that name is what tells which track
    // music_ holds.
    if (music_ && musicPath_ != path) {
        Mix_HaltMusic();
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
    musicPath_ = path;
    if (!music_) music_ = Mix_LoadMUS(file.c_str());
    if (!music_) {
        failed_.insert(path);
        warnMissing(path, Mix_GetError());
        musicPlaying_ = false;
        return;
    }
    Mix_VolumeMusic(mixerVolume(musicVolume_));
    // For music, 1 means one play, whereas Mix_PlayChannel counts extra repeats and takes 0 for
    // the same thing; -1 loops forever in both.
    musicPlaying_ = Mix_PlayMusic(music_, loop ? -1 : 1) == 0;
    // Music started while output is paused is held at once, and the later resume lets it be heard.
    if (musicPlaying_ && outputPaused_) Mix_PauseMusic();
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    Json e = Json::object();
    e.set("type", "music");
    e.set("action", "stop");
    e.set("path", musicPath_);
    events_.record(std::move(e));

    // musicPath_ is kept, so playing the same path again reuses the track unless its data was
    // released.
    musicPlaying_ = false;
    if (!deviceOpen_) return;
    Mix_HaltMusic();
    if (releaseData && music_) {
        Mix_FreeMusic(music_);
        music_ = nullptr;
    }
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    if (!deviceOpen_) return musicPlaying_;
    // The flag alone would stay true after a track played once has ended, so the mixer is asked
    // too. The mixer counts paused music as playing.
    return musicPlaying_ && Mix_PlayingMusic() != 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clamp01(volume);
    Json e = Json::object();
    e.set("type", "music");
    e.set("action", "volume");
    e.set("volume", musicVolume_);
    events_.record(std::move(e));
    if (deviceOpen_) Mix_VolumeMusic(mixerVolume(musicVolume_));
}

// --- Effects ----------------------------------------------------------------------------

int AudioEngine::pitchKey(float pitch) {
    // Quantises the pitch to thousandths for use as a cache key: 1.5 gives 1500, and 1.0004 gives
    // 1000, the recorded speed. Limits make the range 125 to 8000, and a pitch that is not finite
    // counts as 1.
    const float p = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.0f;
    return int(std::lround(p / kPitchStep));
}

// Finds or makes the sound for a path and pitch; null means the file could not be used. The
// pointer stays good while other sounds are added, since map entries do not move, but ends with
// unloadEffect or closeDevice.
AudioEngine::Sound* AudioEngine::sound(const std::string& path, float pitch) {
    const int key = pitchKey(pitch);
    const int unit = pitchKey(1.0f);
    if (auto it = sounds_.find({path, key}); it != sounds_.end()) return &it->second;

    // A pitched copy is made from the recorded speed, so that entry is decoded and cached first
    // even if it was not asked for.
    auto base = sounds_.find({path, unit});
    if (base == sounds_.end()) {
        const std::string file = usableFile(path);
        if (file.empty()) return nullptr;
        Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
        if (!chunk) {
            failed_.insert(path);
            warnMissing(path, Mix_GetError());
            return nullptr;
        }
        base = sounds_.emplace(SoundKey{path, unit}, Sound{chunk, nullptr}).first;
    }
    if (key == unit || !samplesAreS16_) return &base->second;
    // The pitch is rebuilt from the key, so the shared copy does not depend on which of several
    // close pitches was asked for first.
    Sound pitched = resample(base->second, float(key) * kPitchStep);
    // If no copy could be made, the effect is heard at its recorded speed. Nothing is cached for
    // this key, so the next request tries again.
    if (!pitched.chunk) return &base->second;
    return &sounds_.emplace(SoundKey{path, key}, pitched).first->second;
}

AudioEngine::Sound AudioEngine::resample(const Sound& base, float pitch) const {
    // Linear interpolation between neighbouring frames: output frame i reads input position i * pitch.
    const size_t ch = size_t(outputChannels_);
    const size_t inFrames = base.chunk->alen / (sizeof(int16_t) * ch);
    if (inFrames == 0) return {};
    // Counts the positions that fall at or before the last input frame. Five frames at pitch 2
    // give floor(4 / 2) + 1 = 3, reading positions 0, 2 and 4; at pitch 0.5 they give 9.
    const size_t outFrames = size_t(std::floor(double(inFrames - 1) / pitch)) + 1;
    const size_t bytes = outFrames * ch * sizeof(int16_t);
    // A chunk stores its length in 32 bits, so a longer copy cannot be described.
    if (bytes > 0xffffffffu) return {};
    auto* out = static_cast<uint8_t*>(SDL_malloc(bytes));
    if (!out) return {};
    const auto* in = reinterpret_cast<const int16_t*>(base.chunk->abuf);
    auto* dst = reinterpret_cast<int16_t*>(out);
    for (size_t i = 0; i < outFrames; ++i) {
        const double pos = double(i) * pitch;
        const size_t i0 = std::min(size_t(pos), inFrames - 1);
        // The last frame has no right neighbour and is blended with itself, which keeps the read
        // inside the buffer.
        const size_t i1 = std::min(i0 + 1, inFrames - 1);
        const double t = pos - double(i0);
        for (size_t c = 0; c < ch; ++c) {
            const double v = double(in[i0 * ch + c]) * (1.0 - t) + double(in[i1 * ch + c]) * t;
            dst[i * ch + c] = int16_t(std::lround(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    // The mixer keeps a pointer to these samples and does not copy or free them, so the buffer
    // travels with the chunk in Sound and freeSound releases both.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(out, Uint32(bytes));
    if (!chunk) {
        SDL_free(out);
        return {};
    }
    return {chunk, out};
}

void AudioEngine::freeSound(Sound& s) {
    // Mix_FreeChunk halts the channels still playing it before the samples go.
    if (s.chunk) Mix_FreeChunk(s.chunk);
    if (s.samples) SDL_free(s.samples);
    // Clearing both pointers makes a second call on the same entry do nothing.
    s = {};
}

void AudioEngine::applyChannelVolume(int channel) {
    // The mixer cannot go above its full volume: louder gains are clamped there.
    Mix_Volume(channel, mixerVolume(effectsVolume_ * channels_[size_t(channel)].gain));
}

// Hands out the id first, so the caller gets one even if the file fails or no channel is free;
// such an id simply never counts as playing.
int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    const int id = nextEffectId_++;
    if (nextEffectId_ <= 0) nextEffectId_ = 1;
    Json e = Json::object();
    e.set("type", "sfx");
    e.set("action", "play");
    e.set("path", path);
    e.set("loop", loop);
    e.set("pitch", finiteOrNull(pitch));
    e.set("pan", finiteOrNull(pan));
    e.set("gain", finiteOrNull(gain));
    e.set("id", id);
    events_.record(std::move(e));

    if (!deviceOpen_) {
        // Called only for its warnings, so a silent run reports bad files too.
        usableFile(path);
        return id;
    }
    Sound* s = sound(path, pitch);
    if (!s) return id;
    // The free channel gets its volume and side before the effect starts on it: set after, the
    // mixer's thread could play the effect's first buffer centred and at the channel's old volume.
    const int channel = Mix_GroupAvailable(-1);
    if (channel < 0 || channel >= int(channels_.size())) return id;  // every channel busy: not heard
    // Overwrites the slot of an effect that has ended, whose id then matches nothing. The gain is
    // kept so a later volume change can be worked out from it.
    channels_[size_t(channel)] = {id, std::isfinite(gain) ? std::max(gain, 0.0f) : 0.0f};
    applyChannelVolume(channel);
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    // Both sides at 255 removes the panning effect from the channel, as a centred effect needs.
    const auto left = Uint8(std::lround(255.0f * (p > 0 ? 1.0f - p : 1.0f)));
    const auto right = Uint8(std::lround(255.0f * (p < 0 ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, s->chunk, loop ? -1 : 0) != channel) {
        // The effect did not start, so the slot must not keep its id.
        channels_[size_t(channel)] = {};
        return id;
    }
    if (outputPaused_) Mix_Pause(channel);
    return id;
}

int AudioEngine::channelOfEffect(int id) const {
    if (!deviceOpen_ || id <= 0) return -1;
    for (size_t c = 0; c < channels_.size(); ++c)
        if (channels_[c].id == id && Mix_Playing(int(c))) return int(c);
    return -1;
}

bool AudioEngine::isEffectPlaying(int id) const {
    return channelOfEffect(id) >= 0;
}

void AudioEngine::stopEffect(int id) {
    Json e = Json::object();
    e.set("type", "sfx");
    e.set("action", "stop");
    e.set("id", id);
    events_.record(std::move(e));
    const int channel = channelOfEffect(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void AudioEngine::stopAllEffects() {
    Json e = Json::object();
    e.set("type", "sfx");
    e.set("action", "stopAll");
    events_.record(std::move(e));
    if (deviceOpen_) Mix_HaltChannel(-1);
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clamp01(volume);
    Json e = Json::object();
    e.set("type", "sfx");
    e.set("action", "volume");
    e.set("volume", effectsVolume_);
    events_.record(std::move(e));
    if (!deviceOpen_) return;
    // Each channel is worked out again from its own gain: effects volume 0.5 with gain 1.5 gives
    // 0.75, which is 96 of 128.
    for (size_t c = 0; c < channels_.size(); ++c) applyChannelVolume(int(c));
}

void AudioEngine::preloadEffect(const std::string& path) {
    // Decodes the recorded speed only; pitched copies are still made at their first use.
    if (deviceOpen_) sound(path, 1.0f);
}

void AudioEngine::unloadEffect(const std::string& path) {
    for (auto it = sounds_.begin(); it != sounds_.end();) {
        // Keys pair the path with a pitch, so the whole map is searched and each pitched copy goes
        // with the recorded one.
        if (it->first.first == path) {
            freeSound(it->second);
            it = sounds_.erase(it);
        } else {
            ++it;
        }
    }
}

int AudioEngine::effectFrames(const std::string& path, float pitch) {
    if (!deviceOpen_) return 0;
    Sound* s = sound(path, pitch);
    if (!s) return 0;
    // A frame is one 16-bit sample per channel: in stereo, 176400 bytes are 44100 frames.
    return int(s->chunk->alen / (sizeof(int16_t) * size_t(outputChannels_)));
}

}  // namespace eng
