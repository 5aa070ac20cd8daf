// The replay reader on hostile lines: numbers a checkpoint cannot hold are refused before any
// conversion, a NUL ends nothing, and the checkpoint of a frame comes before what arrived after it.

#include "automation/Checkpoint.h"
#include "automation/Replay.h"
#include "base/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::Json;

const char* const kHeader =
    R"({"pralvioReplay":1,"build":"x","seed":4,"frame":[1080,1920],"start":{"scene":"MainMenuScene"}})";

// One checkpoint line without its newline. The hash names come from Checkpoint itself, each with
// the same 16 hex digits. The extra text lands inside the "check" object, before the two closing
// braces, so it must be empty or begin with a comma.
std::string checkLine(int frame, const std::string& extra) {
    std::string line = "{\"f\":" + std::to_string(frame) + ",\"check\":{\"scene\":\"MainMenuScene\"";
    for (const char* name : eng::Checkpoint::hashNames()) line += std::string(",\"") + name + "\":\"0123456789abcdef\"";
    return line + extra + "}}";
}

TEST(ReplayReader, ACheckpointValueOutsideWhatItHoldsIsRefused) {
    // The bound is 2^53 = 9007199254740992, up to which a double holds every whole number exactly;
    // 9007199254740994 is the next double above it. 9223372036854775807 has no double of its own
    // and rounds up to 2^63, one more than a signed 64-bit integer holds.
    const struct {
        const char* value;
        bool good;
    } cases[] = {
        {"1e300", false},
        {"-1e300", false},
        {"1e19", false},
        {"9223372036854775807", false},
        {"9007199254740994", false},
        {"0.5", false},
        {"\"7\"", false},
        {"9007199254740992", true},
        {"-9007199254740992", true},
        {"-5", true},
        {"0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string why;
        const auto line = Json::parse(checkLine(60, std::string(",\"score\":") + c.value));
        // The line has to parse as JSON, so that a refusal can only come from fromJson.
        ASSERT_TRUE(line.has_value());
        const auto checkpoint = eng::Checkpoint::fromJson(*line, why);
        EXPECT_EQ(checkpoint.has_value(), c.good) << why;
        if (!c.good) {
            // The message must name the field, or a refusal for some other reason would pass too.
            EXPECT_NE(why.find("\"score\" must be a whole number"), std::string::npos) << why;
        }
    }
    std::string why;
    for (const char* frame : {"1e300", "-1e300", "2.5", "\"60\""}) {
        std::string text = checkLine(60, "");
        // The line starts {"f":60, so the two digits of the frame are at offsets 5 and 6.
        text.replace(5, 2, frame);
        const auto line = Json::parse(text);
        ASSERT_TRUE(line.has_value()) << text;
        EXPECT_FALSE(eng::Checkpoint::fromJson(*line, why).has_value()) << frame;
    }
}

TEST(ReplayReader, EachLineIsCheckedAsItComes) {
    const struct {
        const char* what;
        // The NUL is appended as a char, since a C string would end at it.
        std::string body;  // the lines after the header
        std::string says;  // empty: read
    } cases[] = {
        {"a checkpoint, then what came after its frame",
         checkLine(60, "") + "\n{\"f\":60,\"cmd\":\"key\",\"key\":\"back\"}\n{\"f\":61,\"end\":true}\n", ""},
        {"a checkpoint after an input of its frame",
         "{\"f\":60,\"cmd\":\"key\",\"key\":\"back\"}\n" + checkLine(60, "") + "\n{\"f\":61,\"end\":true}\n",
         "line 3: the checkpoint of frame 60 comes after an input"},
        {"a NUL inside a line",
         std::string("{\"f\":0,\"cmd\":\"key\",\"key\":\"back\"}") + '\0' + "x\n{\"f\":1,\"end\":true}\n",
         "line 2: not JSON: a NUL byte"},
        {"a line longer than any", std::string(eng::Replay::kMaxLineBytes + 1, ' ') + "\n{\"f\":1,\"end\":true}\n",
         "line 2: a line of more than"},
        {"no end", "{\"f\":0,\"cmd\":\"key\",\"key\":\"back\"}\n", "line 2: no end line"},
        {"cut short", "{\"f\":0,\"end\":true}", "line 2: the file ends in the middle of a line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const auto replay = eng::Replay::parse(std::string(kHeader) + "\n" + c.body, why);
        if (c.says.empty()) {
            ASSERT_TRUE(replay.has_value()) << why;
            // These counts belong to the one case that is read.
            EXPECT_EQ(replay->checkpoints.size(), 1u);
            EXPECT_EQ(replay->inputs.size(), 1u);
            EXPECT_EQ(replay->endFrame, 61);
        } else {
            EXPECT_FALSE(replay.has_value());
            // rfind from position 0 matches only at the start, so the expected text is a prefix.
            EXPECT_EQ(why.rfind(c.says, 0), 0u) << why;
        }
    }
}

}  // namespace
