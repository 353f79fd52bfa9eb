# Builds the three probes of tests/layering in the build folder BUILD_DIR: the public one must
# compile; the private and backend ones must fail because their header is not found (not for
# any other reason).
function(build_probe target out_var)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${out_var}_rc ${rc} PARENT_SCOPE)
  set(${out_var}_out "${out}" PARENT_SCOPE)
endfunction()

build_probe(picname_layering_probe_public public)
if(NOT public_rc EQUAL 0)
  message(FATAL_ERROR "a game source including public headers failed to compile:\n${public_out}")
endif()

foreach(probe private:texture_cache backend:headless_platform)
  string(REPLACE ":" ";" parts ${probe})
  list(GET parts 0 name)
  list(GET parts 1 header)
  build_probe(picname_layering_probe_${name} result)
  if(result_rc EQUAL 0)
    message(FATAL_ERROR "a game source including ${header}.h compiled")
  endif()
  # gcc: "engine/.../x.h: No such file or directory"; clang: "'engine/.../x.h' file not found".
  if(NOT result_out MATCHES "${header}\\.h'?(: No such file| file not found)")
    message(FATAL_ERROR "the ${name} probe failed, but not on its header:\n${result_out}")
  endif()
  message(STATUS "${header}.h is out of the game's reach")
endforeach()
