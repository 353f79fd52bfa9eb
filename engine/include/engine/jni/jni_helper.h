// JNI lookup facility: finds a static Java method by class path, name and signature, with the JNI
// environment of the calling thread (attached to the VM when needed). The Java VM comes from
// JNI_OnLoad when Java loads the library, or from a host that created the VM itself.
#pragma once

#include <jni.h>

namespace engine {

struct JniMethodInfo {
  JNIEnv* env = nullptr;
  jclass classID = nullptr;  // a local reference; the caller deletes it
  jmethodID methodID = nullptr;
};

class JniHelper {
 public:
  // The VM the lookups use (not owned; nullptr: none, every lookup fails quietly).
  static void setJavaVM(JavaVM* vm);
  // The VM set last, or nullptr.
  static JavaVM* getJavaVM();
  // The calling thread's environment, attaching the thread if needed; nullptr without a VM.
  static JNIEnv* getEnv();
  // Fills info and returns true when the class and static method exist; otherwise returns false
  // with nothing left to delete (a pending Java exception is cleared).
  [[nodiscard]] static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath,
                                                const char* methodName, const char* signature);
};

}  // namespace engine
