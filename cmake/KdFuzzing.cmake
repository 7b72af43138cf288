# KD_FUZZ: the whole tree instrumented for libFuzzer (clang only), with the
# address and undefined-behaviour sanitizers, for the fuzz targets of
# tests/fuzz.  The sanitizer runtime is the shared one, so that the platform
# library and the modules a target loads (linked with --no-undefined) share
# it with the target.
option(KD_FUZZ "Build the fuzz targets with clang's libFuzzer (build-fuzz/, ./kd fuzz)" OFF)
if(KD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KD_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  if(KD_SANITIZE)
    message(FATAL_ERROR "KD_FUZZ brings its own sanitizers; leave KD_SANITIZE off")
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                  OUTPUT_VARIABLE KD_ASAN_RUNTIME OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${KD_ASAN_RUNTIME}")
    message(FATAL_ERROR "KD_FUZZ: clang's shared address-sanitizer runtime is missing (libclang-rt-14-dev)")
  endif()
  get_filename_component(KD_ASAN_RUNTIME_DIR ${KD_ASAN_RUNTIME} DIRECTORY)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -fsanitize-coverage-ignorelist=${CMAKE_CURRENT_LIST_DIR}/KdFuzzIgnore.txt)
  # Errors as g++ gives them: clang's -Wconversion (which the driver asks
  # for, after these options) also brings sign conversions, which the g++
  # builds do not check; here they stay warnings.
  add_compile_options(-Wno-error=sign-conversion)
  add_link_options(-fsanitize=address,undefined -shared-libasan -Wl,-rpath,${KD_ASAN_RUNTIME_DIR})
endif()
