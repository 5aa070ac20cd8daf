#pragma once
// Calls into the host application's Java side: a static method by class name, method name
// and JNI signature, with string arguments. In a process with a Java VM (the phone, or a
// test that starts one) the call goes through JNI; every call is also recorded as a "java"
// event, which is all that happens in the desktop and headless hosts. The engine does not
// link the VM: it finds a running one at call time, or is handed one.

#include <string>
#include <vector>

namespace eng {

class EventLog;

class JavaBridge {
public:
    /// A bridge recording into events, looking for the process's Java VM at each call.
    explicit JavaBridge(EventLog& events);
    /// The process's bridge, recording into EventLog::shared().
    static JavaBridge& shared();

    /// The game's call: className.method(args...) through the shared bridge; see callStaticMethod.
    static bool callStatic(const std::string& className, const std::string& method, const std::string& signature,
                           const std::vector<std::string>& args) {
        return shared().callStaticMethod(className, method, signature, args);
    }

    /// Uses this VM (a JavaVM*, not owned) instead of looking for one; null looks again.
    void setJavaVM(void* vm) { vm_ = vm; }
    /// Calls the static method of className ("pkg/Name" or "pkg.Name") whose JNI signature has
    /// one java.lang.String parameter per argument, e.g. "(Ljava/lang/String;)V"; arguments are
    /// UTF-8. Returns true when the method ran to its end. A missing class or method, or no Java VM, drops
    /// the call silently; a signature that does not fit the arguments drops it with a warning.
    bool callStaticMethod(const std::string& className, const std::string& method, const std::string& signature,
                          const std::vector<std::string>& args);

    enum class ClassLookup { NoJava, Found, Missing };
    /// Whether className ("pkg/Name" or "pkg.Name") can be found: NoJava without a Java VM.
    ClassLookup lookUpClass(const std::string& className);

    /// Whether this build can reach Java at all (it was compiled with the JNI header).
    static bool isJniAvailable();
    /// Whether signature takes exactly argCount strings and names a valid return type.
    static bool signatureFits(const std::string& signature, size_t argCount);
    /// UTF-8 to UTF-16 as Java strings hold it; malformed bytes become U+FFFD.
    static std::u16string toUtf16(const std::string& utf8);

private:
    void* findJavaVM() const;

    EventLog& events_;
    void* vm_ = nullptr;
};

}  // namespace eng
