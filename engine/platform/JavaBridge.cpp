/*
 * Calls static Java methods that take only string arguments, through a Java VM already running in
 * the process. A call is first written to the event log, then its signature is checked against the
 * argument count, and only then is the VM looked up and the method run. Arguments go from UTF-8 to
 * UTF-16 on the way, and the Java return value is discarded. A build without jni.h still logs and
 * checks calls, but runs none and finds no VM.
 */
#include "platform/JavaBridge.h"

#include "base/EventLog.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#if __has_include(<jni.h>)
#include <jni.h>
#define PRALVIO_HAS_JNI 1
#else
#define PRALVIO_HAS_JNI 0
#endif

namespace eng {

namespace {
constexpr const char* kStringParameter = "Ljava/lang/String;";
constexpr char16_t kReplacementChar = 0xFFFD;

// Where the return type of a signature starts, after the parameter list; npos when malformed.
size_t returnTypeStart(const std::string& signature, size_t argCount) {
    if (signature.empty() || signature[0] != '(') return std::string::npos;
    size_t pos = 1;
    const std::string param = kStringParameter;
    for (size_t i = 0; i < argCount; ++i) {
        // A signature that ends early simply compares unequal. pos never passes the end of the
        // string, because it moves only after a full match.
        if (signature.compare(pos, param.size(), param) != 0) return std::string::npos;
        pos += param.size();
    }
    if (pos >= signature.size() || signature[pos] != ')') return std::string::npos;
    return pos + 1;
}

// Accepts one JNI field type at pos, after any number of '[' array marks, and sets end just past
// it. A class type needs at least one character between 'L' and ';'. end is written only on
// success, and the caller compares it with the signature's length to reject trailing text.
bool validFieldType(const std::string& s, size_t pos, size_t& end) {
    while (pos < s.size() && s[pos] == '[') ++pos;
    if (pos >= s.size()) return false;
    const char c = s[pos];
    if (c == 'L') {
        const size_t semi = s.find(';', pos);
        if (semi == std::string::npos || semi == pos + 1) return false;
        end = semi + 1;
        return true;
    }
    if (std::string_view("ZBCSIJFD").find(c) == std::string_view::npos) return false;
    end = pos + 1;
    return true;
}
}  // namespace

JavaBridge::JavaBridge(EventLog& events) : events_(events) {}

JavaBridge& JavaBridge::shared() {
    static JavaBridge bridge(EventLog::shared());
    return bridge;
}

bool JavaBridge::isJniAvailable() {
    return PRALVIO_HAS_JNI != 0;
}

// With one argument, "(Ljava/lang/String;)V" passes: the parameter takes 18 characters from index
// 1, ')' is at 19, and 'V' at 20 is the last of 21. 'V' is tested here because void is valid only
// as a return type, so "[V" fails.
bool JavaBridge::signatureFits(const std::string& signature, size_t argCount) {
    const size_t ret = returnTypeStart(signature, argCount);
    if (ret == std::string::npos || ret >= signature.size()) return false;
    if (signature[ret] == 'V') return ret + 1 == signature.size();
    size_t end = 0;
    return validFieldType(signature, ret, end) && end == signature.size();
}

std::u16string JavaBridge::toUtf16(const std::string& utf8) {
    std::u16string out;
    // Enough for any input: no sequence yields more UTF-16 units than it has bytes, the longest
    // turning four bytes into two units.
    out.reserve(utf8.size());
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        uint32_t cp = 0;
        size_t len = 0;
        // Smallest code point that needs this sequence length; anything below it is an overlong
        // form. The bytes C0 80, for example, decode to 0 and are replaced.
        uint32_t min = 0;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
            min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
            min = 0x10000;
        } else {
            // A stray continuation byte or an impossible lead byte costs one replacement each, and
            // decoding resumes at the next byte.
            out.push_back(kReplacementChar);
            ++i;
            continue;
        }
        size_t k = 1;
        for (; k < len && i + k < n && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        // Truncated, overlong, surrogate or beyond Unicode: one replacement for the bytes read.
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacementChar);
            // Skips only the lead and the continuation bytes accepted, so the byte that broke the
            // sequence is decoded afresh: E2 82 41 gives one replacement and then 'A'.
            i += k;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            // Code points above the 16-bit range become a surrogate pair: U+1F600 leaves 0xF600,
            // whose upper bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

void* JavaBridge::findJavaVM() const {
#if PRALVIO_HAS_JNI
    if (vm_) return vm_;
    // Looked up at run time so that the engine never links the VM; a process without one has no such symbol.
    using GetCreatedVMs = jint (*)(JavaVM**, jsize, jsize*);
    auto fn = reinterpret_cast<GetCreatedVMs>(dlsym(RTLD_DEFAULT, "JNI_GetCreatedJavaVMs"));
    if (!fn) return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (fn(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
#else
    return nullptr;
#endif
}

// Tells a process without a usable VM (NoJava) from a VM that cannot load the class (Missing).
// Accepts dotted or slashed names.
JavaBridge::ClassLookup JavaBridge::lookUpClass(const std::string& className) {
#if PRALVIO_HAS_JNI
    auto* vm = static_cast<JavaVM*>(findJavaVM());
    if (!vm) return ClassLookup::NoJava;
    JNIEnv* env = nullptr;
    bool attached = false;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return ClassLookup::NoJava;
        // Only a thread attached here is detached at the end; one that was already attached must
        // stay so for its owner.
        attached = true;
    } else if (got != JNI_OK) {
        return ClassLookup::NoJava;
    }
    std::string jniName = className;
    std::replace(jniName.begin(), jniName.end(), '.', '/');
    jclass cls = env->FindClass(jniName.c_str());
    // A failed FindClass leaves an exception pending, which would otherwise outlive this lookup.
    if (env->ExceptionCheck()) env->ExceptionClear();
    const ClassLookup found = cls ? ClassLookup::Found : ClassLookup::Missing;
    if (cls) env->DeleteLocalRef(cls);
    if (attached) vm->DetachCurrentThread();
    return found;
#else
    (void)className;
    return ClassLookup::NoJava;
#endif
}

// Returns true only if the Java method ran and threw nothing. False covers a signature that does
// not fit, no VM, an unknown class or method, a failed string and a Java exception.
bool JavaBridge::callStaticMethod(const std::string& className, const std::string& method, const std::string& signature,
                                  const std::vector<std::string>& args) {
    // Recorded before any check, so the log also holds calls that are later dropped or find no VM.
    Json list = Json::array();
    for (const auto& a : args) list.push(a);
    Json e = Json::object();
    e.set("type", "java");
    e.set("class", className);
    e.set("method", method);
    e.set("signature", signature);
    e.set("args", std::move(list));
    events_.record(std::move(e));

    if (!signatureFits(signature, args.size())) {
        logWarning("java: %s.%s%s does not take %zu string arguments; call dropped", className.c_str(), method.c_str(),
                   signature.c_str(), args.size());
        return false;
    }
#if PRALVIO_HAS_JNI
    auto* vm = static_cast<JavaVM*>(findJavaVM());
    if (!vm) return false;
    JNIEnv* env = nullptr;
    bool attached = false;
    const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (got == JNI_EDETACHED) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return false;
        attached = true;
    } else if (got != JNI_OK) {
        return false;
    }

    std::string jniName = className;
    std::replace(jniName.begin(), jniName.end(), '.', '/');
    bool ran = false;
    jclass cls = env->FindClass(jniName.c_str());
    if (env->ExceptionCheck()) env->ExceptionClear();  // NoClassDefFoundError: the host has no such class
    if (cls) {
        jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
        if (env->ExceptionCheck()) env->ExceptionClear();  // NoSuchMethodError
        if (id) {
            std::vector<jvalue> values(args.size());
            std::vector<jstring> strings;
            strings.reserve(args.size());
            bool ok = true;
            for (size_t i = 0; i < args.size() && ok; ++i) {
                // NewString takes UTF-16 with a length, so embedded zeros and characters beyond
                // the 16-bit range survive. NewStringUTF expects Java's modified UTF-8, which
                // encodes both differently.
                const std::u16string text = toUtf16(args[i]);
                jstring s = env->NewString(reinterpret_cast<const jchar*>(text.data()), jsize(text.size()));
                if (!s || env->ExceptionCheck()) {
                    env->ExceptionClear();
                    ok = false;
                    break;
                }
                // Kept so that the strings are released below even when a later argument fails.
                strings.push_back(s);
                values[i].l = s;
            }
            if (ok) {
                // The first ')' closes the parameter list, since signatureFits allowed nothing but
                // string parameters before it, and a return type is sure to follow.
                const char ret = signature[signature.find(')') + 1];
                // JNI requires the call function to match the method's return type, even though
                // the result is ignored.
                switch (ret) {
                    case 'V':
                        env->CallStaticVoidMethodA(cls, id, values.data());
                        break;
                    case 'Z':
                        env->CallStaticBooleanMethodA(cls, id, values.data());
                        break;
                    case 'B':
                        env->CallStaticByteMethodA(cls, id, values.data());
                        break;
                    case 'C':
                        env->CallStaticCharMethodA(cls, id, values.data());
                        break;
                    case 'S':
                        env->CallStaticShortMethodA(cls, id, values.data());
                        break;
                    case 'I':
                        env->CallStaticIntMethodA(cls, id, values.data());
                        break;
                    case 'J':
                        env->CallStaticLongMethodA(cls, id, values.data());
                        break;
                    case 'F':
                        env->CallStaticFloatMethodA(cls, id, values.data());
                        break;
                    case 'D':
                        env->CallStaticDoubleMethodA(cls, id, values.data());
                        break;
                    // What remains is 'L' or '[', an object or array, whose local reference has to
                    // be released.
                    default:
                        if (jobject result = env->CallStaticObjectMethodA(cls, id, values.data()))
                            env->DeleteLocalRef(result);
                        break;
                }
                // An exception thrown by the Java side must not stay pending for the next JNI call.
                if (env->ExceptionCheck())
                    env->ExceptionClear();
                else
                    ran = true;
            }
            // On a thread that stays attached, local references could otherwise pile up until
            // control returns to Java.
            for (jstring s : strings) env->DeleteLocalRef(s);
        }
        env->DeleteLocalRef(cls);
    }
    // Comes last, as env and its local references are invalid once the thread is detached.
    if (attached) vm->DetachCurrentThread();
    return ran;
#else
    return false;
#endif
}

}  // namespace eng
