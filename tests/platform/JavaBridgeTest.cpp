// The Java bridge in a process without a Java VM (the desktop and headless hosts): every
// call is recorded, none reaches anything; and the pieces the JNI path relies on.

#include "base/EventLog.h"
#include "platform/JavaBridge.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::JavaBridge;

// A false result says only that nothing reached Java; the call is still written to the log passed
// to the constructor. The comparison is on the exact dumped text, so key order (type, class,
// method, signature, args) is part of what is checked.
TEST(JavaBridgeTest, WithoutAJavaVmTheCallIsRecordedOnly) {
    eng::EventLog log;
    log.setRecording(true);
    JavaBridge bridge(log);
    EXPECT_FALSE(bridge.callStaticMethod("org/pralvio/Helper", "onNativeTrackEvent",
                                         "(Ljava/lang/String;Ljava/lang/String;)V", {"game_over", "Tiri in Vorla_0"}));
    ASSERT_EQ(log.pending().size(), 1u);
    EXPECT_EQ(log.pending()[0].dump(),
              R"({"type":"java","class":"org/pralvio/Helper","method":"onNativeTrackEvent",)"
              R"("signature":"(Ljava/lang/String;Ljava/lang/String;)V","args":["game_over","Tiri in Vorla_0"]})");
}

TEST(JavaBridgeTest, SignaturesMustTakeExactlyTheStringArguments) {
    const struct {
        const char* signature;
        size_t args;
        bool fits;
    } cases[] = {
        {"(Ljava/lang/String;)V", 1, true},
        {"(Ljava/lang/String;Ljava/lang/String;)V", 2, true},
        {"()V", 0, true},
        {"(Ljava/lang/String;)I", 1, true},
        {"(Ljava/lang/String;)Ljava/lang/String;", 1, true},
        {"(Ljava/lang/String;)[I", 1, true},
        {"(Ljava/lang/String;)V", 2, false},
        {"(Ljava/lang/String;Ljava/lang/String;)V", 1, false},
        {"(I)V", 1, false},
        {"(Ljava/lang/Object;)V", 1, false},
        {"(Ljava/lang/String;)", 1, false},
        {"(Ljava/lang/String;)VV", 1, false},
        {"(Ljava/lang/String;)L;", 1, false},
        {"(Ljava/lang/String;)Q", 1, false},
        {"Ljava/lang/String;)V", 1, false},
        {"", 0, false},
    };
    for (const auto& c : cases) EXPECT_EQ(JavaBridge::signatureFits(c.signature, c.args), c.fits) << c.signature;
}

// One String is declared and none is passed. The warning goes to the shared log, not to the one
// given to the bridge, so the shared log must be recording and emptied first.
TEST(JavaBridgeTest, AMismatchedSignatureIsDroppedWithAWarning) {
    eng::EventLog log;
    log.setRecording(true);
    eng::EventLog::shared().setRecording(true);
    eng::EventLog::shared().clear();
    JavaBridge bridge(log);
    EXPECT_FALSE(bridge.callStaticMethod("Helper", "onNativeTrackCurrentScreen", "(Ljava/lang/String;)V", {}));
    size_t warnings = 0;
    for (const auto& e : eng::EventLog::shared().pending()) warnings += e["level"].asString() == "warning";
    EXPECT_EQ(warnings, 1u);
    // The shared log outlives this test, so it is left empty and switched off for the next one.
    eng::EventLog::shared().clear();
    eng::EventLog::shared().setRecording(false);
}

// A bad sequence becomes one U+FFFD however many bytes it has: two for C0 AF, three for ED A0 80.
// Text around it survives. The nul row passes its length of 6, since a plain literal would end at
// the nul.
TEST(JavaBridgeTest, Utf8BecomesJavasUtf16) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"Dribolling", u"Dribolling"},
        {"È MIA! più", u"È MIA! più"},
        {"C\xE2\x80\x99\xC3\x88", u"C\u2019\u00C8"},
        {"\xF0\x9F\x8F\x86", u"\U0001F3C6"},  // outside the BMP: a surrogate pair
        {"a\xFFz", u"a\uFFFDz"},              // not UTF-8
        {"a\xC3", u"a\uFFFD"},                // cut short
        {"\xC0\xAF", u"\uFFFD"},              // overlong
        {"\xED\xA0\x80", u"\uFFFD"},          // a surrogate written as UTF-8
        {std::string("nul\0in", 6), std::u16string(u"nul\0in", 6)},
    };
    for (const auto& c : cases) EXPECT_EQ(JavaBridge::toUtf16(c.utf8), c.utf16) << c.utf8;
}

}  // namespace
