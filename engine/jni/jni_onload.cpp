// JNI_OnLoad: Java calls it when it loads the library; it keeps the VM for JniHelper. Link this
// object only into the shared library that Java loads.
#include <jni.h>

#include "engine/jni/jni_helper.h"

extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
  engine::JniHelper::setJavaVM(vm);
  return JNI_VERSION_1_6;
}
