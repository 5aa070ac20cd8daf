/*
 * Turns the command line into a CareerBotOptions in one pass, writing each option into the
 * caller's struct as soon as its value passes its check. Numbers go through parseNumber, while
 * folders and files need only be non-empty. Once every argument has been read, combinations that
 * cannot work together are refused. A failure returns false with one message in error, and the
 * struct keeps whatever was set before it.
 */
#include "career/CareerBotOptions.h"

#include <cerrno>
#include <cstdlib>

namespace careerbot {

namespace {

// A whole number in [lo, hi] and nothing else (no sign tricks, no trailing text, no overflow).
bool parseNumber(const char* text, long lo, long hi, long& out) {
    // Empty text must be refused here: strtol would return 0 with end at the terminator, which the
    // check below would accept as a 0.
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so a stale value would make
    // a good number fail.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

// The defaults and ranges in this text are typed by hand: keep them in step with CareerPlan,
// CareerBotOptions and the checks in parseCareerBotOptions.
const char* careerBotUsage() {
    return "usage: pralvio-careerbot [--avatar 0-3] [--shirt 0-1] [--seed N] [--lose N]\n"
           "                         [--share-after-failed-login] [--monkey [--monkey-acts N]]\n"
           "                         [--assets DIR] [--record FILE] [--resume-each-screen DIR]\n"
           "  --avatar, --shirt            the player and the shirt chosen on the main menu (0, 0)\n"
           "  --seed N                     the game's random seed (1)\n"
           "  --lose N                     lose N levels on purpose, spread over the pass and penalty\n"
           "                               levels (they cost the lives), then win them on a retry\n"
           "  --share-after-failed-login   on the first score screen: share with a log-in that fails,\n"
           "                               then log in and share\n"
           "  --monkey                     no career: random touches on every screen in turn\n"
           "  --monkey-acts N              random moments per screen (40)\n"
           "  --assets DIR                 the asset pack (the one the build made)\n"
           "  --record FILE                record the session as a replay\n"
           "  --resume-each-screen DIR     quit on every screen of the career, launch again with the\n"
           "                               career kept in DIR, resume it from the start page and go on\n"
           "exit status: 0 finished, 1 the bot got stuck (it says where), 2 bad options\n";
}

// When an option with a value is repeated, the last one wins.
bool parseCareerBotOptions(int argc, const char* const* argv, CareerBotOptions& out, std::string& error) {
    auto fail = [&error](const std::string& why) {
        error = why;
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = nullptr;
        // Moves i on to the value, so the loop does not read it again as an option. The next
        // argument is taken whatever it looks like: in "--lose --monkey" the value is "--monkey",
        // which parseNumber then rejects.
        auto takeValue = [&] {
            value = i + 1 < argc ? argv[++i] : nullptr;
            return value != nullptr;
        };
        long n = 0;
        if (arg == "--avatar") {
            // The order matters: value is still null until takeValue succeeds, and n is only set
            // when parseNumber returns true.
            if (!takeValue() || !parseNumber(value, 0, 3, n)) return fail("--avatar needs 0, 1, 2 or 3");
            out.plan.avatar = int(n);
        } else if (arg == "--shirt") {
            if (!takeValue() || !parseNumber(value, 0, 1, n)) return fail("--shirt needs 0 or 1");
            out.plan.shirt = int(n);
        } else if (arg == "--seed") {
            // The upper bound is the largest 32-bit signed value, so it fits in a long even where
            // long has 32 bits.
            if (!takeValue() || !parseNumber(value, 0, 2147483647L, n))
                return fail("--seed needs a whole number from 0 to 2147483647");
            out.seed = n;
        } else if (arg == "--lose") {
            if (!takeValue() || !parseNumber(value, 0, maxLoseLevels, n))
                return fail("--lose needs a number of levels from 0 to " + std::to_string(maxLoseLevels));
            out.plan.loseLevels = int(n);
        } else if (arg == "--share-after-failed-login") {
            out.plan.shareAfterFailedLogin = true;
        } else if (arg == "--monkey") {
            out.monkey = true;
        } else if (arg == "--monkey-acts") {
            if (!takeValue() || !parseNumber(value, 1, maxMonkeyActs, n))
                return fail("--monkey-acts needs a number from 1 to " + std::to_string(maxMonkeyActs));
            out.monkeyActsPerScreen = int(n);
        } else if (arg == "--assets") {
            if (!takeValue() || !*value) return fail("--assets needs a folder");
            out.assetRoot = value;
        } else if (arg == "--record") {
            if (!takeValue() || !*value) return fail("--record needs a file");
            out.recordPath = value;
        } else if (arg == "--resume-each-screen") {
            if (!takeValue() || !*value) return fail("--resume-each-screen needs a folder to keep the career in");
            out.resumeSaveDir = value;
        } else if (arg == "--help" || arg == "-h") {
            // Parsing goes on after this, so a bad option later in the line still fails; acting on
            // help is left to the caller.
            out.help = true;
        } else {
            return fail("unknown option " + arg);
        }
    }
    // Checked after the loop so that the order of the options makes no difference. The test is on
    // values: "--monkey --lose 0" passes, "--lose 1 --monkey" does not.
    if (out.monkey && (out.plan.loseLevels > 0 || out.plan.shareAfterFailedLogin))
        return fail("--monkey plays no career: it takes neither --lose nor --share-after-failed-login");
    if (!out.resumeSaveDir.empty() && (out.monkey || !out.recordPath.empty()))
        return fail("--resume-each-screen plays many games: it takes neither --monkey nor --record");
    return true;
}

}  // namespace careerbot
