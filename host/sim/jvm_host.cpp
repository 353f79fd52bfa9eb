// JvmHost: creates the embedded JVM, wires the stand-in host activity to the library (native
// reward callback, the engine's JNI lookup) and reads back the calls the stand-in recorded.
#include "host/sim/jvm_host.h"

#include <string>
#include <vector>

#include "engine/jni/jni_helper.h"

// The library's native method "coinReward" of the host class (game/bridge).
extern "C" JNIEXPORT void JNICALL Java_org_gamehost_cpp_AppActivity_coinReward(JNIEnv* env,
                                                                               jobject caller);

namespace sim {

namespace {

// FindClass takes this slash form; in Java source the same class is written
// org.gamehost.cpp.AppActivity.
const char* const kActivity = "org/gamehost/cpp/AppActivity";

// Copies the text out, so the result does not depend on the Java object. A null string and a
// failed copy both give an empty result. The local reference s stays the caller's to delete.
std::string javaString(JNIEnv* env, jstring s) {
  if (s == nullptr) return std::string();
  const char* chars = env->GetStringUTFChars(s, nullptr);
  if (chars == nullptr) return std::string();
  std::string out(chars);
  env->ReleaseStringUTFChars(s, chars);
  return out;
}

// The descriptor of a java.lang.Class: "V", "Z", "I", ..., "[I", "Ljava/lang/String;".
std::string descriptorOf(JNIEnv* env, jobject cls) {
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID getName = env->GetMethodID(classClass, "getName", "()Ljava/lang/String;");
  jmethodID isPrimitive = env->GetMethodID(classClass, "isPrimitive", "()Z");
  jmethodID isArray = env->GetMethodID(classClass, "isArray", "()Z");
  // Class.getName returns "int" for a primitive, "java.lang.String" for a class and "[I" or
  // "[Ljava.lang.String;" for an array, hence the three cases below.
  auto name = javaString(env, static_cast<jstring>(env->CallObjectMethod(cls, getName)));
  bool primitive = env->CallBooleanMethod(cls, isPrimitive) == JNI_TRUE;
  bool array = env->CallBooleanMethod(cls, isArray) == JNI_TRUE;
  env->DeleteLocalRef(classClass);
  if (primitive) {
    static const std::pair<const char*, const char*> kPrimitives[] = {
        {"void", "V"}, {"boolean", "Z"}, {"byte", "B"},  {"char", "C"},  {"short", "S"},
        {"int", "I"},  {"long", "J"},    {"float", "F"}, {"double", "D"}};
    for (const auto& p : kPrimitives) {
      if (name == p.first) return p.second;
    }
    return "?";
  }
  // Array names are descriptors already except for the dots: "[Ljava.lang.String;" only becomes
  // "[Ljava/lang/String;". A plain class also needs the wrapping: "java.util.List" ends as
  // "Ljava/util/List;".
  for (char& ch : name) {
    if (ch == '.') ch = '/';
  }
  return array ? name : "L" + name + ";";
}

}  // namespace

// The engine's lookup is cleared first, so it no longer holds a VM that is about to go. Deleting
// the global reference needs a live VM and an attached thread, so that comes before DestroyJavaVM.
JvmHost::~JvmHost() {
  if (vm_ == nullptr) return;
  engine::JniHelper::setJavaVM(nullptr);
  JNIEnv* env = nullptr;
  if (vm_->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6) == JNI_OK && activity_) {
    env->DeleteGlobalRef(activity_);
  }
  vm_->DestroyJavaVM();
}

// Returns true when nothing was pending. Otherwise it clears the exception, puts what and the
// exception's toString text into error and returns false. error may be null when the caller only
// wants the exception gone, as in clearCalls.
bool JvmHost::clearException(JNIEnv* env, const char* what, std::string* error) {
  if (!env->ExceptionCheck()) return true;
  jthrowable thrown = env->ExceptionOccurred();
  // The exception must be cleared before the lookups below, because FindClass, GetMethodID and
  // CallObjectMethod may not be called while one is pending. thrown keeps the object reachable.
  env->ExceptionClear();
  std::string text;
  if (thrown != nullptr) {
    jclass objectClass = env->FindClass("java/lang/Object");
    jmethodID toString = env->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    text = javaString(env, static_cast<jstring>(env->CallObjectMethod(thrown, toString)));
    // toString is Java code and can throw too; that second exception is dropped so the caller gets
    // an env with none pending.
    if (env->ExceptionCheck()) env->ExceptionClear();
    env->DeleteLocalRef(objectClass);
    env->DeleteLocalRef(thrown);
  }
  if (error != nullptr) *error = std::string(what) + " threw " + text;
  return false;
}

// vm_ is set as soon as the VM exists, so after a later failure started() is true and the
// destructor still destroys the VM. The engine gets the VM only after every lookup has succeeded.
bool JvmHost::start(const std::string& classPath, std::string* error) {
  // Kept in a named variable because options[0] points into its buffer until JNI_CreateJavaVM
  // returns.
  std::string classPathOption = "-Djava.class.path=" + classPath;
  JavaVMOption options[3];
  options[0].optionString = const_cast<char*>(classPathOption.c_str());
  options[1].optionString = const_cast<char*>("-Djava.awt.headless=true");
  // The JVM leaves the process's signals (Ctrl-C, SIGQUIT) to the sim.
  options[2].optionString = const_cast<char*>("-Xrs");
  JavaVMInitArgs args;
  args.version = JNI_VERSION_1_8;
  args.nOptions = 3;
  args.options = options;
  args.ignoreUnrecognized = JNI_FALSE;
  JNIEnv* env = nullptr;
  JavaVM* vm = nullptr;
  if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
    *error = "the JVM could not be created";
    return false;
  }
  vm_ = vm;

  jclass activity = env->FindClass(kActivity);
  if (activity == nullptr) {
    env->ExceptionClear();
    *error = std::string("class ") + kActivity + " not found on " + classPath;
    return false;
  }
  // A global reference keeps the class loaded for as long as this object uses it, and with it the
  // method IDs looked up below stay valid.
  activity_ = static_cast<jclass>(env->NewGlobalRef(activity));
  env->DeleteLocalRef(activity);

  // The sim is an executable, not a library Java loaded, so the JVM cannot find the native
  // method by name: it is registered with the class instead.
  JNINativeMethod natives[] = {
      {const_cast<char*>("coinReward"), const_cast<char*>("()V"),
       reinterpret_cast<void*>(&Java_org_gamehost_cpp_AppActivity_coinReward)}};
  // Without the registration, the first Java call of coinReward would throw UnsatisfiedLinkError.
  // "()V" must match the Java declaration: no parameters, no result.
  if (env->RegisterNatives(activity_, natives, 1) != JNI_OK) {
    clearException(env, "RegisterNatives(coinReward)", error);
    return false;
  }

  calls_ = env->GetStaticMethodID(activity_, "calls", "()Ljava/util/List;");
  clearCalls_ = env->GetStaticMethodID(activity_, "clearCalls", "()V");
  rewardThread_ = env->GetStaticMethodID(activity_, "rewardFromOwnThread", "()Ljava/lang/Thread;");
  if (!clearException(env, "the stand-in's record methods", error)) return false;
  jclass list = env->FindClass("java/util/List");
  listSize_ = env->GetMethodID(list, "size", "()I");
  listGet_ = env->GetMethodID(list, "get", "(I)Ljava/lang/Object;");
  env->DeleteLocalRef(list);
  jclass thread = env->FindClass("java/lang/Thread");
  threadJoin_ = env->GetMethodID(thread, "join", "()V");
  env->DeleteLocalRef(thread);
  if (!clearException(env, "java.util.List / java.lang.Thread", error)) return false;
  if (!readSignatures(env, error)) return false;

  // drainCalls, clearCalls and rewardFromHostThread get their env through this lookup, so they
  // rely on start having got this far.
  engine::JniHelper::setJavaVM(vm_);
  return true;
}

// Method name -> JNI signature, from the stand-in's own declarations.
bool JvmHost::readSignatures(JNIEnv* env, std::string* error) {
  // Asks the class by reflection. getDeclaredMethods lists private and native methods too but no
  // inherited ones. A method taking (String, int) and returning void is stored as
  // "(Ljava/lang/String;I)V".
  jclass classClass = env->FindClass("java/lang/Class");
  jmethodID declared =
      env->GetMethodID(classClass, "getDeclaredMethods", "()[Ljava/lang/reflect/Method;");
  env->DeleteLocalRef(classClass);
  jclass methodClass = env->FindClass("java/lang/reflect/Method");
  jmethodID getName = env->GetMethodID(methodClass, "getName", "()Ljava/lang/String;");
  jmethodID getParams = env->GetMethodID(methodClass, "getParameterTypes", "()[Ljava/lang/Class;");
  jmethodID getReturn = env->GetMethodID(methodClass, "getReturnType", "()Ljava/lang/Class;");
  env->DeleteLocalRef(methodClass);
  auto methods = static_cast<jobjectArray>(env->CallObjectMethod(activity_, declared));
  if (!clearException(env, "getDeclaredMethods", error)) return false;
  for (jsize i = 0; i < env->GetArrayLength(methods); ++i) {
    jobject m = env->GetObjectArrayElement(methods, i);
    std::string name = javaString(env, static_cast<jstring>(env->CallObjectMethod(m, getName)));
    auto params = static_cast<jobjectArray>(env->CallObjectMethod(m, getParams));
    std::string sig = "(";
    for (jsize p = 0; p < env->GetArrayLength(params); ++p) {
      jobject type = env->GetObjectArrayElement(params, p);
      sig += descriptorOf(env, type);
      env->DeleteLocalRef(type);
    }
    jobject ret = env->CallObjectMethod(m, getReturn);
    sig += ")" + descriptorOf(env, ret);
    // Overloads would share a name; the stand-in has none, and the first one stands.
    signatures_.emplace(name, sig);
    env->DeleteLocalRef(ret);
    env->DeleteLocalRef(params);
    // Local references are dropped in each round because JNI guarantees a native frame room for
    // only 16 of them.
    env->DeleteLocalRef(m);
  }
  env->DeleteLocalRef(methods);
  return clearException(env, "reading the stand-in's methods", error);
}

std::string JvmHost::signatureOf(const std::string& method) const {
  auto it = signatures_.find(method);
  return it != signatures_.end() ? it->second : std::string();
}

void JvmHost::drainCalls(
    const std::function<void(const std::string&, const std::string&)>& report) {
  if (vm_ == nullptr) return;
  JNIEnv* env = engine::JniHelper::getEnv();
  if (env == nullptr) return;
  jobject list = env->CallStaticObjectMethod(activity_, calls_);
  if (!clearException(env, "AppActivity.calls", nullptr) || list == nullptr) return;
  std::vector<std::string> names;
  jint n = env->CallIntMethod(list, listSize_);
  for (jint i = 0; i < n; ++i) {
    jobject item = env->CallObjectMethod(list, listGet_, i);
    names.push_back(javaString(env, static_cast<jstring>(item)));
    env->DeleteLocalRef(item);
  }
  env->DeleteLocalRef(list);
  // The names are copied and the record emptied before the first report runs, so a report that
  // drains again does not see the same calls twice.
  clearCalls();
  for (const std::string& name : names) report(name, signatureOf(name));
}

void JvmHost::clearCalls() {
  if (vm_ == nullptr) return;
  JNIEnv* env = engine::JniHelper::getEnv();
  if (env == nullptr) return;
  env->CallStaticVoidMethod(activity_, clearCalls_);
  clearException(env, "AppActivity.clearCalls", nullptr);
}

bool JvmHost::rewardFromHostThread(std::string* error) {
  JNIEnv* env = vm_ != nullptr ? engine::JniHelper::getEnv() : nullptr;
  if (env == nullptr) {
    *error = "no JVM";
    return false;
  }
  jobject thread = env->CallStaticObjectMethod(activity_, rewardThread_);
  if (!clearException(env, "AppActivity.rewardFromOwnThread", error)) return false;
  if (thread == nullptr) {
    *error = "AppActivity.rewardFromOwnThread returned no thread";
    return false;
  }
  // Waits for the Java thread to end, so its native call has returned before this method does. An
  // exception thrown inside that thread does not come out of join; only one in this thread, such
  // as an interruption, is reported.
  env->CallVoidMethod(thread, threadJoin_);
  env->DeleteLocalRef(thread);
  return clearException(env, "Thread.join", error);
}

}  // namespace sim
