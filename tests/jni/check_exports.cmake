# Fails unless the library's dynamic symbol table defines every JNI function the host resolves by
# name, and none of the test hooks.
find_program(NM nm REQUIRED)
execute_process(COMMAND ${NM} -D --defined-only ${LIB} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIB}")
endif()
foreach(sym
    JNI_OnLoad
    Java_org_gamehost_cpp_AppActivity_coinReward
    Java_org_gamehost_cpp_EngineBridge_nativeSetPaths
    Java_org_gamehost_cpp_EngineBridge_nativeInit
    Java_org_gamehost_cpp_EngineBridge_nativeSurfaceCreated
    Java_org_gamehost_cpp_EngineBridge_nativeFrame
    Java_org_gamehost_cpp_EngineBridge_nativeTouchDown
    Java_org_gamehost_cpp_EngineBridge_nativeTouchMove
    Java_org_gamehost_cpp_EngineBridge_nativeTouchUp
    Java_org_gamehost_cpp_EngineBridge_nativeBackKey
    Java_org_gamehost_cpp_EngineBridge_nativePause
    Java_org_gamehost_cpp_EngineBridge_nativeResume)
  if(NOT symbols MATCHES " T ${sym}\n")
    message(FATAL_ERROR "${LIB} does not export ${sym}")
  endif()
endforeach()
if(symbols MATCHES "Java_org_gamehost_cpp_TestHooks_")
  message(FATAL_ERROR "${LIB} exports test hooks")
endif()
message(STATUS "${LIB}: all JNI entry points exported")
