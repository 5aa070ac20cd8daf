// The career bot command's options: what it plays with each, and every bad one refused with a
// message (the command then exits 2) instead of a career played with a value nobody asked for.

#include "career/CareerBotOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using careerbot::CareerBotOptions;

// The list is taken by value, so putting a program name in front leaves the caller's copy alone,
// and {} still gives an argc of 1. No null pointer follows the last argument, so the parser has to
// stop at argc.
bool parse(std::vector<const char*> args, CareerBotOptions& out, std::string& error) {
    args.insert(args.begin(), "pralvio-careerbot");
    return careerbot::parseCareerBotOptions(int(args.size()), args.data(), out, error);
}

TEST(CareerBotOptions, EachOptionSetsWhatItSays) {
    CareerBotOptions o;
    std::string error;
    // ASSERT rather than EXPECT: after a refused parse the fields below would mean nothing, and
    // the message says why.
    ASSERT_TRUE(parse({"--avatar", "3", "--shirt", "1", "--seed", "42", "--lose", "4", "--share-after-failed-login",
                       "--assets", "/tmp/pack", "--record", "career.jsonl"},
                      o, error))
        << error;
    EXPECT_EQ(o.plan.avatar, 3);
    EXPECT_EQ(o.plan.shirt, 1);
    EXPECT_EQ(o.seed, 42);
    EXPECT_EQ(o.plan.loseLevels, 4);
    EXPECT_TRUE(o.plan.shareAfterFailedLogin);
    EXPECT_EQ(o.assetRoot, "/tmp/pack");
    EXPECT_EQ(o.recordPath, "career.jsonl");
    EXPECT_FALSE(o.monkey);

    // A new object for each command line, so no value set by an earlier parse can pass for one set
    // by this one.
    CareerBotOptions m;
    ASSERT_TRUE(parse({"--monkey", "--monkey-acts", "5"}, m, error)) << error;
    EXPECT_TRUE(m.monkey);
    EXPECT_EQ(m.monkeyActsPerScreen, 5);

    CareerBotOptions r;
    ASSERT_TRUE(parse({"--resume-each-screen", "/tmp/saves"}, r, error)) << error;
    EXPECT_EQ(r.resumeSaveDir, "/tmp/saves");

    CareerBotOptions defaults;
    ASSERT_TRUE(parse({}, defaults, error));
    EXPECT_EQ(defaults.plan.avatar, 0);
    EXPECT_EQ(defaults.plan.loseLevels, 0);
    EXPECT_EQ(defaults.seed, 1);
}

TEST(CareerBotOptions, BadValuesAreRefusedWithAMessage) {
    // Values out of range, with trailing letters, empty or left out, then options that clash:
    // --monkey and --lose 2 each parse alone but not together. The long seed, about 1e20, is past
    // even an unsigned 64-bit integer, which ends near 1.8e19.
    const std::vector<std::vector<const char*>> cases = {
        {"--avatar", "4"},
        {"--avatar", "-1"},
        {"--avatar", "1x"},
        {"--avatar"},
        {"--shirt", "2"},
        {"--seed", "abc"},
        {"--seed", "99999999999999999999"},
        {"--lose", "61"},
        {"--lose", ""},
        {"--monkey-acts", "0"},
        {"--assets", ""},
        {"--record"},
        {"--frobnicate"},
        {"--monkey", "--lose", "2"},
        {"--monkey", "--share-after-failed-login"},
        {"--resume-each-screen"},
        {"--resume-each-screen", ""},
        {"--resume-each-screen", "/tmp/saves", "--monkey"},
        {"--resume-each-screen", "/tmp/saves", "--record", "career.jsonl"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const char* a : args) line += std::string(a) + " ";
        SCOPED_TRACE(line);
        CareerBotOptions o;
        // Starts empty in each round, so the text checked below can only come from this refusal.
        std::string error;
        EXPECT_FALSE(parse(args, o, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
