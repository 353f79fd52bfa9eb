// JvmHost: the Java stand-in host activity (org.gamehost.cpp.AppActivity) running in a JVM that
// the sim embeds through the JDK's invocation API. The library's bridge reaches it through real
// JNI; the stand-in records each call, and the sim reads the record back after every frame.
#pragma once

#include <jni.h>

#include <functional>
#include <map>
#include <string>

namespace sim {

class JvmHost {
 public:
  JvmHost() = default;
  ~JvmHost();
  JvmHost(const JvmHost&) = delete;
  JvmHost& operator=(const JvmHost&) = delete;

  // Creates the VM with classPath, finds the stand-in, registers the library's native reward
  // callback with it and hands the VM to the engine's JNI lookup. On failure error says why.
  bool start(const std::string& classPath, std::string* error);
  bool started() const { return vm_ != nullptr; }

  // Reports each host method the library has called since the last drain (name and JNI
  // signature, in call order) and clears the stand-in's record.
  void drainCalls(const std::function<void(const std::string&, const std::string&)>& report);
  // Forgets the stand-in's record without reporting it.
  void clearCalls();
  // The stand-in grants one reward from a Java thread of its own (which calls the library's
  // native coinReward); returns once that thread has ended.
  bool rewardFromHostThread(std::string* error);

 private:
  bool readSignatures(JNIEnv* env, std::string* error);
  // JNI signature of the stand-in's method name, read from the class itself.
  std::string signatureOf(const std::string& method) const;
  bool clearException(JNIEnv* env, const char* what, std::string* error);

  JavaVM* vm_ = nullptr;
  jclass activity_ = nullptr;  // global reference
  jmethodID calls_ = nullptr, clearCalls_ = nullptr, rewardThread_ = nullptr;
  jmethodID listSize_ = nullptr, listGet_ = nullptr, threadJoin_ = nullptr;
  std::map<std::string, std::string> signatures_;
};

}  // namespace sim
