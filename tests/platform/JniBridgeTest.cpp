// The Java bridge through a real Java VM: the test starts one in-process, with the small
// BridgeProbe class compiled by the build, and checks what the Java side received.

#include "base/EventLog.h"
#include "core/QBXGameHandlerPlug.h"
#include "platform/JavaBridge.h"

#include <gtest/gtest.h>
#include <jni.h>

#include <unistd.h>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using eng::JavaBridge;

constexpr const char* kProbe = "pralvio/test/BridgeProbe";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// One VM per process: a JVM cannot be created again after it was destroyed.
JavaVM* javaVm() {
    static JavaVM* vm = [] {
        std::string classPath = std::string("-Djava.class.path=") + PRALVIO_TEST_CLASSPATH;
        JavaVMOption options[] = {{classPath.data(), nullptr}, {const_cast<char*>("-Xcheck:jni"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = jint(std::size(options));
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK) return (JavaVM*)nullptr;
        return created;
    }();
    return vm;
}

JNIEnv* envOfThisThread() {
    JNIEnv* env = nullptr;
    javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    return env;
}

// What BridgeProbe wrote down since the last look, read through plain JNI.
std::string takeCalls() {
    JNIEnv* env = envOfThisThread();
    jclass cls = env->FindClass(kProbe);
    if (env->ExceptionCheck() || !cls) {
        env->ExceptionClear();
        return "<no probe class>";
    }
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()Ljava/lang/String;");
    if (env->ExceptionCheck() || !take) {
        env->ExceptionClear();
        return "<no takeCalls>";
    }
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(cls, take));
    if (env->ExceptionCheck() || !text) {
        env->ExceptionClear();
        return "<takeCalls failed>";
    }
    const char* chars = env->GetStringUTFChars(text, nullptr);
    std::string out = chars;
    env->ReleaseStringUTFChars(text, chars);
    env->DeleteLocalRef(text);
    env->DeleteLocalRef(cls);
    return out;
}

// -Xcheck:jni writes its complaints (a pending exception not checked, local references
// beyond the frame's capacity) to standard output: each test runs with it captured and fails
// on any of them.
class JniBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(javaVm(), nullptr) << "the Java VM did not start";
        log_.setRecording(true);
        takeCalls();
        std::fflush(stdout);
        capture_ = std::tmpfile();
        ASSERT_NE(capture_, nullptr);
        savedStdout_ = ::dup(STDOUT_FILENO);
        ::dup2(::fileno(capture_), STDOUT_FILENO);
    }
    void TearDown() override {
        JNIEnv* env = envOfThisThread();
        EXPECT_FALSE(env->ExceptionCheck()) << "the bridge left a Java exception pending";
        env->ExceptionClear();
        std::fflush(stdout);
        if (savedStdout_ >= 0) {
            ::dup2(savedStdout_, STDOUT_FILENO);
            ::close(savedStdout_);
        }
        if (!capture_) return;
        std::string said;
        std::rewind(capture_);
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, capture_)) > 0;) said.append(buf, n);
        std::fclose(capture_);
        std::fputs(said.c_str(), stdout);
        EXPECT_EQ(said.find("WARNING"), std::string::npos) << "the Java VM complained:\n" << said;
    }
    eng::EventLog log_;
    std::FILE* capture_ = nullptr;
    int savedStdout_ = -1;
};

TEST_F(JniBridgeTest, TheBuildCanReachJava) {
    EXPECT_TRUE(JavaBridge::isJniAvailable());
}

TEST_F(JniBridgeTest, FindsTheRunningVmAndCallsStaticMethodsWithStrings) {
    JavaBridge bridge(log_);  // not told about the VM: it must find it
    EXPECT_TRUE(bridge.callStaticMethod(kProbe, "onNativeTrackCurrentScreen", kOneString, {"Tiri in Vorla"}));
    EXPECT_TRUE(bridge.callStaticMethod("pralvio.test.BridgeProbe", "onNativeTrackEvent", kTwoStrings,
                                        {"game_over", "Passa la bolla_1"}));
    EXPECT_EQ(takeCalls(), "screen[Tiri in Vorla]\nevent[game_over|Passa la bolla_1]\n");
    EXPECT_EQ(log_.pending().size(), 2u) << "calls that reach Java are recorded too";
}

TEST_F(JniBridgeTest, TextReachesJavaUnchanged) {
    JavaBridge bridge(log_);
    bridge.setJavaVM(javaVm());
    const std::string texts[] = {"SONO SUPER IDRA: MEGLIO DI ME, NON C\xE2\x80\x99\xC3\x88 NESSUNO!",
                                 "SONO UN BOL-LENTO\xE2\x80\xA6", "\xF0\x9F\x8F\x86 coppa", ""};
    std::string expected;
    for (const auto& t : texts) {
        EXPECT_TRUE(bridge.callStaticMethod(kProbe, "onNativeTrackCurrentScreen", kOneString, {t}));
        expected += "screen[" + t + "]\n";
    }
    // Java hands back modified UTF-8, which writes characters outside the BMP as two surrogates.
    std::string got = takeCalls();
    const std::string trophyModified = "\xED\xA0\xBC\xED\xBF\x86";
    if (auto at = got.find(trophyModified); at != std::string::npos)
        got.replace(at, trophyModified.size(), "\xF0\x9F\x8F\x86");
    EXPECT_EQ(got, expected);
}

TEST_F(JniBridgeTest, MissingClassesMethodsAndThrowingMethodsAreDropped) {
    JavaBridge bridge(log_);
    const struct {
        const char* cls;
        const char* method;
        const char* signature;
        std::vector<std::string> args;
    } dropped[] = {
        {"pralvio/test/NoSuchHelper", "onNativeTrackCurrentScreen", kOneString, {"x"}},
        {kProbe, "onNativeTrackNothing", kOneString, {"x"}},
        {kProbe, "onNativeTrackCurrentScreen", kTwoStrings, {"x", "y"}},  // exists, but not with two strings
        {kProbe, "fail", kOneString, {"thrown on purpose"}},
        {kProbe, "onNativeTrackCurrentScreen", "(I)V", {"x"}},
    };
    for (const auto& c : dropped) {
        EXPECT_FALSE(bridge.callStaticMethod(c.cls, c.method, c.signature, c.args)) << c.cls << "." << c.method;
        EXPECT_FALSE(envOfThisThread()->ExceptionCheck()) << c.cls << "." << c.method;
    }
    // The bridge keeps working afterwards.
    EXPECT_TRUE(bridge.callStaticMethod(kProbe, "onNativeTrackCurrentScreen", kOneString, {"after"}));
    EXPECT_EQ(takeCalls(), "screen[after]\n");
    EXPECT_EQ(log_.pending().size(), std::size(dropped) + 1);
}

TEST_F(JniBridgeTest, MethodsReturningValuesAreCalledToo) {
    JavaBridge bridge(log_);
    EXPECT_TRUE(bridge.callStaticMethod(kProbe, "length", "(Ljava/lang/String;)I", {"abc"}));
    EXPECT_TRUE(bridge.callStaticMethod(kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", {"ciao"}));
    EXPECT_EQ(takeCalls(), "length[abc]\necho[ciao]\n");
}

TEST_F(JniBridgeTest, AThreadWithoutJavaIsAttachedForTheCall) {
    JavaBridge bridge(log_);
    bool ran = false;
    std::thread worker([&] {
        ran = bridge.callStaticMethod(kProbe, "onNativeTrackEvent", kTwoStrings, {"Punteggio_2_giochi", "21500"});
        // Detached again afterwards.
        JNIEnv* env = nullptr;
        EXPECT_EQ(javaVm()->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6), JNI_EDETACHED);
    });
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(takeCalls(), "event[Punteggio_2_giochi|21500]\n");
}

TEST_F(JniBridgeTest, ManyCallsLeaveNoLocalReferencesBehind) {
    JavaBridge bridge(log_);
    JNIEnv* env = envOfThisThread();
    // A frame of 16 local references: a leak of even one per call would soon need more, which
    // -Xcheck:jni reports.
    ASSERT_EQ(env->PushLocalFrame(16), JNI_OK);
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(bridge.callStaticMethod(kProbe, "onNativeTrackEvent", kTwoStrings, {"a", "b"}));
    env->PopLocalFrame(nullptr);
    takeCalls();
}

// The game's analytics bridge against the real VM: a helper class in a package is reached by
// its fully qualified name (dots or slashes); the bare name is not found, which is said once.
TEST_F(JniBridgeTest, TheAnalyticsHelperIsFoundByItsPackagedNameAndAMissingOneIsWarnedOnce) {
    eng::EventLog& events = eng::EventLog::shared();
    events.setRecording(true);
    events.clear();
    for (const char* name : {"pralvio.test.BridgeProbe", "pralvio/test/BridgeProbe"}) {
        QBXGameHandlerPlug::setHelperClass(name);
        QBXGameHandlerPlug::trackCurrentScreen("Passa la bolla", 0);
        QBXGameHandlerPlug::trackEvent("new_game", "character_1__tshirt_0", 0);
        EXPECT_EQ(takeCalls(), "screen[Passa la bolla]\nevent[new_game|character_1__tshirt_0]\n") << name;
    }
    QBXGameHandlerPlug::setHelperClass("BridgeProbe");
    QBXGameHandlerPlug::trackCurrentScreen("Bolleggio", 0);
    QBXGameHandlerPlug::trackEvent("game_over", "Bolleggio_0", 0);
    EXPECT_EQ(takeCalls(), "");
    int warnings = 0;
    for (const auto& e : events.pending())
        warnings += e["type"].asString() == "log" && e["level"].asString() == "warning" &&
                    e["text"].asString().find("BridgeProbe") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    QBXGameHandlerPlug::setHelperClass("");
    events.clear();
    events.setRecording(false);
}

}  // namespace
