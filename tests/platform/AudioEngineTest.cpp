// The audio engine: what it records, and what the mixer really renders through SDL's disk
// driver (no sound card: the output goes to /dev/null, and a post-mix hook counts the frames).

#include "TestSounds.h"
#include "audio/AudioEngine.h"
#include "base/EventLog.h"
#include "base/Json.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using eng::AudioEngine;
using eng::EventLog;
using eng::Json;

// The device tests compare rendered frame counts with this number exactly, so the tone has to be
// written and played at the same rate.
constexpr int kToneFrames = 2205;  // 50 ms at 44.1 kHz
// Any level that stays non-zero after mixing would do: Capture counts a frame as heard when a
// sample differs from zero, so a flat tone makes every one of its frames count.
constexpr int16_t kToneLevel = 8000;

// mkdtemp replaces the X's inside the string it is given, so pattern holds the real directory name
// afterwards. On failure the result is an empty string, which both SetUp methods assert against
// before they build paths from it.
std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pralvio-audio-XXXXXX").string();
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// The lambda keeps its own copy of dir, so the resolver does not depend on the caller's string. A
// name that is missing, or that is a directory, resolves to an empty string, and that is how the
// engine learns that there is no such sound.
AudioEngine::Resolver resolverFor(const std::string& dir) {
    return [dir](const std::string& path) {
        const std::string full = dir + "/" + path;
        return std::filesystem::is_regular_file(full) ? full : std::string();
    };
}

// Returns copies in the order they were logged, so back() is the latest event of that type.
// Reading pending() does not use the entries up, and a test may ask several times.
std::vector<Json> eventsOf(const EventLog& log, const std::string& type) {
    std::vector<Json> out;
    for (const Json& e : log.pending())
        if (e["type"].asString() == type) out.push_back(e);
    return out;
}

// Looks in the shared log, where the engine's warnings go, and not in the log handed to the
// engine, which gets the requests. It matches any part of the text, so a folder prefix such as
// "sounds/" counts every warning that names a file below it.
size_t warningsAbout(const std::string& fragment) {
    size_t n = 0;
    for (const Json& e : EventLog::shared().pending())
        if (e["type"].asString() == "log" && e["level"].asString() == "warning" &&
            e["text"].asString().find(fragment) != std::string::npos)
            ++n;
    return n;
}

// --- Without a device -------------------------------------------------------------------

class SilentAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
        std::filesystem::create_directories(dir_ + "/sounds");
        ASSERT_TRUE(testsound::writeFlatWav(dir_ + "/sounds/click.wav", kToneFrames, kToneLevel, kToneLevel));
        // Recording has to be on before a test makes its first request. The tests read log_ from
        // index 0, so init must add no event of its own.
        log_.setRecording(true);
        EventLog::shared().setRecording(true);
        // The shared log outlives a single test; entries left from an earlier one would spoil the
        // exact warning counts.
        EventLog::shared().clear();
        audio_ = std::make_unique<AudioEngine>(resolverFor(dir_), log_);
        ASSERT_TRUE(audio_->init(AudioEngine::Device::None));
    }
    void TearDown() override {
        // The engine goes first, while the log it writes to and the folder it reads from still
        // exist.
        audio_.reset();
        EventLog::shared().clear();
        EventLog::shared().setRecording(false);
        std::filesystem::remove_all(dir_);
    }
    std::string dir_;
    EventLog log_;
    std::unique_ptr<AudioEngine> audio_;
};

TEST_F(SilentAudioTest, EveryRequestIsRecordedInItsShape) {
    audio_->playBackgroundMusic("sounds/click.wav", true);
    audio_->setBackgroundMusicVolume(0.3f);
    audio_->stopBackgroundMusic();
    const int id = audio_->playEffect("sounds/click.wav", true, 0.5f, -0.25f, 1.2f);
    audio_->stopEffect(id);
    audio_->stopAllEffects();
    audio_->setEffectsVolume(0.0f);

    // Seven calls give seven entries. The two halves of the effect line are adjacent literals that
    // the language joins into one; a comma between them would make eight and fail the size check.
    const char* expected[] = {
        R"({"type":"music","action":"play","path":"sounds/click.wav","loop":true})",
        R"({"type":"music","action":"volume","volume":0.3})",
        R"({"type":"music","action":"stop","path":"sounds/click.wav"})",
        // One line, written in two halves.
        R"({"type":"sfx","action":"play","path":"sounds/click.wav","loop":true,)"  // NOLINT(bugprone-suspicious-missing-comma)
        R"("pitch":0.5,"pan":-0.25,"gain":1.2,"id":1})",
        R"({"type":"sfx","action":"stop","id":1})",
        R"({"type":"sfx","action":"stopAll"})",
        R"({"type":"sfx","action":"volume","volume":0})",
    };
    // This must be an ASSERT: the loop below indexes pending() up to the expected size and would
    // run past the end of a shorter log.
    ASSERT_EQ(log_.pending().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(log_.pending()[i].dump(), expected[i]) << "event " << i;
}

// JSON has no way to write NaN or infinity, so a plain number dump would make the line unreadable
// to a parser. The request must still be logged and still take an id.
TEST_F(SilentAudioTest, NonFiniteArgumentsAreRecordedAsNull) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NOLINTNEXTLINE(readability-suspicious-call-argument): a value of each kind, in any order
    audio_->playEffect("sounds/click.wav", false, nan, inf, -inf);
    ASSERT_EQ(log_.pending().size(), 1u);
    EXPECT_EQ(log_.pending()[0].dump(), R"({"type":"sfx","action":"play","path":"sounds/click.wav","loop":false,)"
                                        R"("pitch":null,"pan":null,"gain":null,"id":1})");
}

// Without a device an effect is only a record: it gets a positive, rising id but never counts as
// playing, and its length is 0 frames even though the file exists and is sound.
TEST_F(SilentAudioTest, EffectsGetDistinctIdsAndNothingPlays) {
    const int a = audio_->playEffect("sounds/click.wav");
    const int b = audio_->playEffect("sounds/click.wav");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_EQ(audio_->effectFrames("sounds/click.wav", 1.0f), 0);
}

// Music differs from effects here: with no mixer to ask, the engine's own play and stop calls
// decide the answer.
TEST_F(SilentAudioTest, MusicCountsAsPlayingFromPlayToStop) {
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("sounds/click.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SilentAudioTest, TheStateShowsSilencedMusicStillRunning) {
    // The sound switch turned off: the music keeps running at volume 0.
    audio_->playBackgroundMusic("sounds/click.wav", true);
    audio_->setBackgroundMusicVolume(0.0f);
    audio_->setEffectsVolume(0.0f);
    // Volume and playing are separate facts: musicPlaying stays true at volume 0, and the track's
    // path is still reported.
    EXPECT_EQ(
        audio_->describeState().dump(),
        R"({"device":false,"music":"sounds/click.wav","musicPlaying":true,"musicVolume":0,"effectsVolume":0,"paused":false})");
}

// The same object is initialised twice. Both volumes must return from 0 to 1, the music must be
// forgotten, and the id counter must start over: the effect before shutdown took id 1, and the
// first one afterwards gets 1 again.
TEST_F(SilentAudioTest, ShutdownLeavesTheEngineAsNew) {
    audio_->playBackgroundMusic("sounds/click.wav", true);
    audio_->setBackgroundMusicVolume(0.0f);
    audio_->setEffectsVolume(0.0f);
    audio_->playEffect("sounds/click.wav");
    audio_->shutdown();
    ASSERT_TRUE(audio_->init(AudioEngine::Device::None));
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(audio_->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio_->getEffectsVolume(), 1.0f);
    EXPECT_EQ(audio_->playEffect("sounds/click.wav"), 1);
}

TEST_F(SilentAudioTest, VolumesAreClampedToTheUnitRange) {
    // NaN needs its own handling, since every ordered comparison with it is false and an ordinary
    // clamp would let it through. It is kept as 0, that is, silent. The other values are exact in
    // a float, so EXPECT_EQ needs no tolerance.
    const struct {
        float asked, kept;
    } cases[] = {{-1.0f, 0.0f}, {0.25f, 0.25f}, {3.0f, 1.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        audio_->setEffectsVolume(c.asked);
        audio_->setBackgroundMusicVolume(c.asked);
        EXPECT_EQ(audio_->getEffectsVolume(), c.kept) << c.asked;
        EXPECT_EQ(audio_->getBackgroundMusicVolume(), c.kept) << c.asked;
    }
}

// A missing file does not make the call fail: each effect request still gets a fresh id and its
// own log entry. Only the warning is limited to one per path, and missing music does not count as
// playing.
TEST_F(SilentAudioTest, AMissingSoundIsRecordedAndWarnedAboutOnce) {
    const int a = audio_->playEffect("sounds/nowhere.3gp");
    const int b = audio_->playEffect("sounds/nowhere.3gp");
    audio_->playBackgroundMusic("sounds/nomusic.mp3", true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_EQ(eventsOf(log_, "sfx").size(), 2u);
    EXPECT_EQ(warningsAbout("sounds/nowhere.3gp"), 1u);
    EXPECT_EQ(warningsAbout("sounds/nomusic.mp3"), 1u);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
}

TEST_F(SilentAudioTest, BadSoundHeadersAreWarnedAboutWithoutADevice) {
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/many.wav", testsound::wavBytes({.channels = 44032})));
    // The header promises 4000 bytes of data and the file holds 400, which earns the "damaged"
    // warning, unlike the impossible channel count above.
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/short.wav",
                                      testsound::wavBytes({.declaredData = 4000, .presentData = 400})));
    for (int i = 0; i < 3; ++i) {
        audio_->playEffect("sounds/many.wav");
        audio_->playEffect("sounds/short.wav");
    }
    // The file has already been refused as an effect. Asking for it as music must add no second
    // warning, so effects and music share what is known about a path.
    audio_->playBackgroundMusic("sounds/many.wav", true);
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(warningsAbout("sounds/many.wav"), 1u);
    EXPECT_EQ(warningsAbout("sounds/short.wav"), 1u);
    EXPECT_EQ(warningsAbout("damaged"), 1u);
}

// Checked while the host starts, a sound says what is wrong with it at its first play, as one
// checked there does; a folder that is not there checks nothing.
TEST_F(SilentAudioTest, SoundsCheckedAheadAreWarnedAboutAtTheirFirstPlay) {
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/many.wav", testsound::wavBytes({.channels = 44032})));
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/short.wav",
                                      testsound::wavBytes({.declaredData = 4000, .presentData = 400})));
    // A file of no bytes at all has no header to read and must be refused like a bad one.
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/empty.wav", {}));
    audio_->checkSoundFilesIn(dir_ + "/nowhere");
    audio_->checkSoundFilesIn(dir_ + "/sounds");
    // The check itself stays quiet; its findings are held back until a sound is asked for.
    EXPECT_EQ(warningsAbout("sounds/"), 0u);
    // The second round shows that a finding is reported once and not at each play.
    for (int i = 0; i < 2; ++i)
        for (const char* path : {"sounds/click.wav", "sounds/many.wav", "sounds/short.wav", "sounds/empty.wav"})
            audio_->playEffect(path);
    EXPECT_EQ(warningsAbout("sounds/click.wav"), 0u);
    EXPECT_EQ(warningsAbout("sounds/many.wav"), 1u);
    EXPECT_EQ(warningsAbout("sounds/short.wav"), 1u);
    EXPECT_EQ(warningsAbout("sounds/empty.wav"), 1u);
    EXPECT_EQ(warningsAbout("damaged"), 1u);
    // The two refused files are many.wav and empty.wav; short.wav is the damaged one and click.wav
    // draws no warning.
    EXPECT_EQ(warningsAbout("refused"), 2u);
}

// --- Through SDL's disk driver ------------------------------------------------------------

// What the mixer put out, counted frame by frame on the audio thread.
struct Capture {
    // Guards the counters below, which the audio thread writes in postMix while the test thread
    // reads and resets them.
    std::mutex mutex;
    // Serves as the tests' clock: settle() waits for this number to grow instead of trusting
    // elapsed time.
    long callbacks = 0;
    long nonSilent = 0;  // frames where either side is not zero
    long leftOnly = 0;
    long rightOnly = 0;

    // SDL_mixer's post-mix callback type: its buffer is not const.
    static void postMix(void* self, Uint8* stream, int len) {  // NOLINT(readability-non-const-parameter)
        // SDL_mixer hands back the pointer registered in SetUp, so the Capture must live until the
        // hook is removed.
        auto* c = static_cast<Capture*>(self);
        // Read as interleaved 16-bit stereo, left sample first; the counts mean nothing for
        // another output format.
        const auto* s = reinterpret_cast<const int16_t*>(stream);
        std::lock_guard<std::mutex> lock(c->mutex);
        ++c->callbacks;
        // len is in bytes, so len / 2 is the number of samples and each step covers one left and
        // right pair. A buffer of 4096 bytes gives 2048 samples, or 1024 frames. The i + 1 test
        // keeps the right-hand read inside the buffer.
        for (int i = 0; i + 1 < len / 2; i += 2) {
            const bool l = s[i] != 0, r = s[i + 1] != 0;
            c->nonSilent += (l || r);
            c->leftOnly += (l && !r);
            c->rightOnly += (r && !l);
        }
    }
    // This also sets callbacks back to 0, so a target worked out before a reset is no longer
    // valid; settle() has to start after it.
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        callbacks = nonSilent = leftOnly = rightOnly = 0;
    }
    long callbacksSoFar() {
        std::lock_guard<std::mutex> lock(mutex);
        return callbacks;
    }
};

// Runs the engine against a real mixer whose audio thread fills capture_ while the test thread
// issues requests and polls. Tests wait for conditions through waitUntil and settle, then read the
// counters under their mutex.
class DeviceAudioTest : public ::testing::Test {
protected:
    // A safety net for a mixer that stopped running; the tests assert on counts, never on time.
    static constexpr auto kGiveUp = std::chrono::seconds(20);

    void SetUp() override {
        // The disk driver renders as fast as it can be written; /dev/null takes everything.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        // SDL reads these variables when it opens the audio device, so they have to be set before
        // init. The last argument of 1 replaces any value from the environment.
        setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        dir_ = makeTempDir();
        ASSERT_FALSE(dir_.empty());
        std::filesystem::create_directories(dir_ + "/sounds");
        ASSERT_TRUE(testsound::writeFlatWav(dir_ + "/sounds/tone.wav", kToneFrames, kToneLevel, kToneLevel));
        log_.setRecording(true);
        audio_ = std::make_unique<AudioEngine>(resolverFor(dir_), log_);
        ASSERT_TRUE(audio_->init(AudioEngine::Device::Default)) << "the disk audio driver did not open";
        Mix_SetPostMix(&Capture::postMix, &capture_);
    }
    void TearDown() override {
        // The hook holds a raw pointer to capture_, so it is removed before the fixture goes away.
        // GoogleTest calls TearDown even after a failed ASSERT in SetUp, when there may be no
        // engine or no device yet.
        if (audio_ && audio_->hasDevice()) Mix_SetPostMix(nullptr, nullptr);
        audio_.reset();
        std::filesystem::remove_all(dir_);
    }

    // Polls about once a millisecond and gives up with false after kGiveUp. The condition is
    // tested before the deadline, so one that already holds returns at once. The steady clock
    // keeps a change of system time from cutting the wait short.
    bool waitUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + kGiveUp;
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Lets the mixer run a few more buffers so the end of a finished effect has been counted.
    bool settle() {
        // With 10 callbacks so far it waits for the 13th. A channel can already read as finished
        // while the hook has yet to count the buffer that held its last frames.
        const long target = capture_.callbacksSoFar() + 3;
        return waitUntil([&] { return capture_.callbacksSoFar() >= target; });
    }
    // Plays one effect to its end and returns the frames the mixer rendered for it.
    long renderedFrames(float pitch, float pan = 0.0f) {
        // Lets the tail of an earlier sound pass through before the counters are cleared;
        // otherwise it would be added to this effect's frames.
        EXPECT_TRUE(settle());
        capture_.reset();
        // The effect must not loop, or the wait below would run until it gives up.
        const int id = audio_->playEffect("sounds/tone.wav", false, pitch, pan, 1.0f);
        EXPECT_TRUE(waitUntil([&] { return !audio_->isEffectPlaying(id); })) << "the effect never ended";
        EXPECT_TRUE(settle());
        std::lock_guard<std::mutex> lock(capture_.mutex);
        return capture_.nonSilent;
    }

    std::string dir_;
    EventLog log_;
    Capture capture_;
    std::unique_ptr<AudioEngine> audio_;
};

TEST_F(DeviceAudioTest, AnEffectIsRenderedSampleForSample) {
    // Equality to the frame holds only if nothing resamples the tone or drops its first or last
    // buffer.
    EXPECT_EQ(renderedFrames(1.0f), kToneFrames);
}

TEST_F(DeviceAudioTest, HalfPitchPlaysTwiceAsLong) {
    const long normal = renderedFrames(1.0f);
    const long slow = renderedFrames(0.5f);
    const long fast = renderedFrames(2.0f);
    // Interpolating between frames gives one frame fewer than an exact doubling.
    EXPECT_EQ(slow, 2 * normal - 1);
    // With 2205 frames, half pitch puts one new frame into each of the 2204 gaps: 2205 + 2204 =
    // 4409. Double pitch keeps frames 0, 2, up to 2204, which is 2204 / 2 + 1 = 1103.
    EXPECT_EQ(fast, (normal - 1) / 2 + 1);
    // The length the engine predicts must agree with what the mixer really put out.
    EXPECT_EQ(audio_->effectFrames("sounds/tone.wav", 0.5f), slow);
}

TEST_F(DeviceAudioTest, AnEffectAtSoundVolumeZeroIsRecordedButSilent) {
    audio_->setEffectsVolume(0.0f);
    EXPECT_EQ(renderedFrames(1.0f), 0);
    const auto plays = eventsOf(log_, "sfx");
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(plays.back()["action"].asString(), "play");
    EXPECT_EQ(plays.back()["path"].asString(), "sounds/tone.wav");

    // Raising the volume again must bring the sound back in full, so playing at 0 leaves nothing
    // muted behind.
    audio_->setEffectsVolume(1.0f);
    EXPECT_EQ(renderedFrames(1.0f), kToneFrames);
}

TEST_F(DeviceAudioTest, PanSendsTheEffectToOneSide) {
    const struct {
        float pan;
        bool left, right;
    } cases[] = {{-1.0f, true, false}, {1.0f, false, true}, {0.0f, true, true}};
    for (const auto& c : cases) {
        // The return value is not needed: the left and right counters stay in capture_ after the
        // call and are read below.
        renderedFrames(1.0f, c.pan);
        std::lock_guard<std::mutex> lock(capture_.mutex);
        // A side counts as alone only if every one of the 2205 frames was silent on the other
        // side.
        const bool onlyLeft = capture_.leftOnly == kToneFrames, onlyRight = capture_.rightOnly == kToneFrames;
        EXPECT_EQ(onlyLeft, c.left && !c.right) << "pan " << c.pan;
        EXPECT_EQ(onlyRight, c.right && !c.left) << "pan " << c.pan;
        if (c.left && c.right) {
            // In the centre both flags above are false even if some frames were one-sided, so this
            // also demands that not a single one was.
            EXPECT_EQ(capture_.leftOnly + capture_.rightOnly, 0) << "pan " << c.pan;
        }
    }
}

TEST_F(DeviceAudioTest, AnEffectIdStopsOnlyItsOwnChannel) {
    // Looping keeps the effects alive, so one that stops playing was stopped by a call and did not
    // just run out.
    const int a = audio_->playEffect("sounds/tone.wav", true);
    const int b = audio_->playEffect("sounds/tone.wav", true);
    ASSERT_TRUE(audio_->isEffectPlaying(a));
    ASSERT_TRUE(audio_->isEffectPlaying(b));
    const int channelB = audio_->channelOfEffect(b);
    EXPECT_NE(audio_->channelOfEffect(a), channelB);

    audio_->stopEffect(a);
    EXPECT_FALSE(audio_->isEffectPlaying(a));
    EXPECT_TRUE(audio_->isEffectPlaying(b));
    EXPECT_EQ(audio_->channelOfEffect(b), channelB);

    // A new effect may take the freed channel; the old id must not reach it.
    const int c = audio_->playEffect("sounds/tone.wav", true);
    audio_->stopEffect(a);
    // SDL_mixer takes channel -1 to mean all channels. An id passed straight through as a channel
    // would silence everything here, so ids that match no running effect must do nothing.
    audio_->stopEffect(-1);
    audio_->stopEffect(12345);
    EXPECT_TRUE(audio_->isEffectPlaying(c));
    EXPECT_TRUE(audio_->isEffectPlaying(b));

    audio_->stopAllEffects();
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    EXPECT_FALSE(audio_->isEffectPlaying(c));
}

TEST_F(DeviceAudioTest, GainScalesTheEffectsVolumeUpToTheMixersFullVolume) {
    audio_->setEffectsVolume(0.5f);
    const int quiet = audio_->playEffect("sounds/tone.wav", true, 1.0f, 0.0f, 0.5f);
    const int loud = audio_->playEffect("sounds/tone.wav", true, 1.0f, 0.0f, 4.0f);
    // Passing -1 as the volume only asks for the current one. Quiet: 0.5 * 0.5 * 128 = 32, a
    // quarter of the maximum. Loud: 0.5 * 4.0 = 2, which is capped at 128.
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(quiet), -1), MIX_MAX_VOLUME / 4);
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(loud), -1), MIX_MAX_VOLUME);

    // The effects volume reaches the effects already playing.
    audio_->setEffectsVolume(1.0f);
    // Each effect keeps its own gain, and the new volume is multiplied with it: 1.0 * 0.5 * 128 =
    // 64.
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(quiet), -1), MIX_MAX_VOLUME / 2);
    audio_->setEffectsVolume(0.0f);
    EXPECT_EQ(Mix_Volume(audio_->channelOfEffect(loud), -1), 0);
}

TEST_F(DeviceAudioTest, MusicPlaysStopsAndKeepsItsVolume) {
    // Set before any track is playing, the volume must still apply once one starts. 0.3 * 128 is
    // 38.4, and the mixer holds whole steps, hence 38 below.
    audio_->setBackgroundMusicVolume(0.3f);
    audio_->playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(Mix_VolumeMusic(-1), 38);  // 0.3 of the mixer's 128
    audio_->stopBackgroundMusic();
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    audio_->playBackgroundMusic("sounds/tone.wav", true);
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
}

TEST_F(DeviceAudioTest, BadSoundsDoNotStopTheGame) {
    std::filesystem::create_directories(dir_ + "/sounds");
    {
        std::ofstream junk(dir_ + "/sounds/broken.wav", std::ios::binary);
        const char bytes[] = {'R', 'I', 'F', 'F', '\x10', '\0', '\0', '\0', 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'};
        // The array has no terminator and contains zero bytes, so it is written by size and not as
        // a string. The enclosing block closes the stream, so the bytes are on disk before the
        // engine opens the file.
        junk.write(bytes, sizeof bytes);
    }
    const int a = audio_->playEffect("sounds/missing.3gp");
    // A pitch other than 1 takes the resampling path, which must cope with an unreadable file too.
    const int b = audio_->playEffect("sounds/broken.wav", false, 0.5f);
    audio_->playBackgroundMusic("sounds/broken.wav", true);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_FALSE(audio_->isEffectPlaying(b));
    EXPECT_FALSE(audio_->isBackgroundMusicPlaying());
    EXPECT_EQ(renderedFrames(1.0f), kToneFrames);  // and the mixer still works
}

// A header that lies is refused before SDL_mixer reads it (its music loader divides by the
// channel count a 47-byte file can set to 44032); one that only stops early plays with a warning.
TEST_F(DeviceAudioTest, SoundHeadersAreCheckedBeforeTheMixerSeesThem) {
    using testsound::WavHeader;
    // Fields a case does not name keep WavHeader's defaults; plays says whether music from that
    // file should start.
    struct Case {
        const char* name;
        WavHeader header;
        bool plays;
    };
    // Only the last case may play: it declares 44100 * 4 = 176400 bytes of data and holds 4000, so
    // there is something to hear before it breaks off.
    const Case cases[] = {
        {"channels44032", {.channels = 44032, .blockAlign = 4, .presentData = 3}, false},
        {"channels0", {.channels = 0, .blockAlign = 4}, false},
        {"rate0", {.rateHz = 0}, false},
        {"bits0", {.bits = 0, .blockAlign = 4}, false},
        {"blockAlign0", {.blockAlign = 0}, false},
        {"adpcm", {.format = 2}, false},
        {"secondFormat", {.presentData = 4, .trailer = testsound::formatChunk(3, 20225, 8000, 32)}, false},
        {"hugeData", {.format = 3, .channels = 1, .rateHz = 8000, .bits = 32, .declaredData = 0xA8835E90}, false},
        {"truncated", {.declaredData = int64_t(44100) * 4, .presentData = 4000}, true},
    };
    // Unlike SilentAudioTest, this fixture leaves the shared log alone, so the test switches
    // recording on for its warnings and off again at the end.
    EventLog::shared().setRecording(true);
    for (const Case& c : cases) {
        const std::string path = std::string("sounds/") + c.name + ".wav";
        ASSERT_TRUE(testsound::writeBytes(dir_ + "/" + path, testsound::wavBytes(c.header)));
        // "damaged" and "refused" are counted over the whole log, so each case has to start from
        // an empty one.
        EventLog::shared().clear();
        audio_->playBackgroundMusic(path, true);
        EXPECT_EQ(audio_->isBackgroundMusicPlaying(), c.plays) << c.name;
        audio_->playEffect(path);
        audio_->stopBackgroundMusic(true);
        // The file was asked for both as music and as an effect, and the two together may warn
        // only once.
        EXPECT_EQ(warningsAbout(path), 1u) << c.name << ": one warning naming the file";
        EXPECT_EQ(warningsAbout(c.plays ? "damaged" : "refused"), 1u) << c.name;
    }
    EventLog::shared().clear();
    EventLog::shared().setRecording(false);
    EXPECT_EQ(renderedFrames(1.0f), kToneFrames);  // and the mixer still works
}

// SDL_mixer keeps a little of every failed load: a broken click must not be tried on every tap.
TEST_F(DeviceAudioTest, ASoundThatFailedIsNotLoadedAgain) {
    {
        std::ofstream junk(dir_ + "/sounds/broken.wav", std::ios::binary);
        const char bytes[] = {'R', 'I', 'F', 'F', '\x10', '\0', '\0', '\0', 'W', 'A', 'V', 'E', 'j', 'u', 'n', 'k'};
        junk.write(bytes, sizeof bytes);
    }
    ASSERT_TRUE(testsound::writeBytes(dir_ + "/sounds/many.wav", testsound::wavBytes({.channels = 44032})));
    // The fixture's engine gives up the mixer before the new one calls init, which fails while
    // another engine holds it.
    audio_.reset();
    std::map<std::string, int> lookups;
    AudioEngine::Resolver inner = resolverFor(dir_);
    audio_ = std::make_unique<AudioEngine>(
        [&](const std::string& path) {
            // Counting in the resolver shows load attempts from outside: an engine that remembers
            // a failure does not ask for the path again.
            ++lookups[path];
            return inner(path);
        },
        log_);
    ASSERT_TRUE(audio_->init(AudioEngine::Device::Default));
    for (int i = 0; i < 5; ++i) {
        audio_->playEffect("sounds/broken.wav");
        audio_->playEffect("sounds/many.wav", false, 2.0f);
        audio_->playBackgroundMusic("sounds/many.wav", true);
    }
    EXPECT_EQ(lookups["sounds/broken.wav"], 1);
    // Ten requests, five as a double-pitch effect and five as music, lead to a single lookup, so
    // the failure is remembered across both uses and any pitch.
    EXPECT_EQ(lookups["sounds/many.wav"], 1);
}

TEST_F(DeviceAudioTest, OnlyOneEngineOwnsTheMixer) {
    EventLog other;
    AudioEngine second(resolverFor(dir_), other);
    // The refused engine must end up without a device and must not close the one the first engine
    // is using.
    EXPECT_FALSE(second.init(AudioEngine::Device::Default));
    EXPECT_FALSE(second.hasDevice());
    EXPECT_TRUE(audio_->hasDevice());
}

}  // namespace

namespace {

// A hidden window pauses what is heard: music and effects keep their place and go on after.
TEST_F(DeviceAudioTest, PausedOutputHoldsMusicAndEffectsUntilResumed) {
    // Both sounds loop, so they are still there to be resumed however many buffers pass in
    // between.
    audio_->playBackgroundMusic("sounds/tone.wav", true);
    const int id = audio_->playEffect("sounds/tone.wav", true, 1.0f, 0.0f, 1.0f);
    // SDL_mixer marks a channel paused with the tick count, so at tick 0 nothing would show.
    EXPECT_TRUE(waitUntil([] { return SDL_GetTicks() > 0; }));
    audio_->setOutputPaused(true);
    EXPECT_TRUE(audio_->isOutputPaused());
    EXPECT_EQ(Mix_PausedMusic(), 1);
    // With -1, Mix_Paused returns how many channels are paused, so the effect started below raises
    // it from 1 to 2.
    EXPECT_EQ(Mix_Paused(-1), 1);
    // Started while paused: it waits too.
    const int later = audio_->playEffect("sounds/tone.wav", true, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(Mix_Paused(-1), 2);
    // The first settle lets buffers mixed before the pause go by, then the counters are cleared
    // and fresh buffers are counted. settle waits for callbacks, so the mixer must keep running
    // while paused: the sounds are held, not the device.
    EXPECT_TRUE(settle());
    capture_.reset();
    EXPECT_TRUE(settle());
    {
        std::lock_guard<std::mutex> lock(capture_.mutex);
        EXPECT_EQ(capture_.nonSilent, 0) << "nothing is heard while paused";
    }
    audio_->setOutputPaused(false);
    EXPECT_EQ(Mix_PausedMusic(), 0);
    EXPECT_EQ(Mix_Paused(-1), 0);
    EXPECT_TRUE(audio_->isEffectPlaying(id));
    EXPECT_TRUE(audio_->isEffectPlaying(later));
    EXPECT_TRUE(audio_->isBackgroundMusicPlaying());
    std::vector<std::string> actions;
    for (const Json& e : eventsOf(log_, "audio")) actions.push_back(e["action"].asString());
    // One event for each switch; the effect started during the pause adds none of this type.
    EXPECT_EQ(actions, (std::vector<std::string>{"pause", "resume"}));
}

}  // namespace
