# Compiler launcher, warnings and sanitizers shared by every target.
find_program(QX_CCACHE ccache)
if(QX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${QX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${QX_CCACHE})
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

if(QX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(QX_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QX_BUILD_FUZZERS needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  # Undefined behaviour stops the run like a crash, so that the fuzzer keeps the
  # input and a campaign reports it, instead of a line lost in the log.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(qx_fuzz_build_source_option option)
  if(QX_BUILD_FUZZERS)
    set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} APPEND PROPERTY COMPILE_OPTIONS "${option}")
  endif()
endfunction()

# Sources whose loops run the same way whatever the data (signal processing,
# pixel blending): in fuzz builds their comparisons are not traced, since that
# gives a fuzzer nothing to steer by and costs every target that reaches them.
# Edge coverage and the sanitizers stay.
function(qx_untraced_by_fuzzers)
  qx_fuzz_build_source_option("-fno-sanitize-coverage=trace-cmp" ${ARGN})
endfunction()

# Sources whose every branch is fixed by a length alone (the FFT): in fuzz
# builds they carry no coverage at all. Their edges, hit the same way in every
# run, were most of the coverage a target reaching them collected each run,
# and libFuzzer spent its time counting them. The sanitizers stay.
function(qx_uncovered_by_fuzzers)
  qx_fuzz_build_source_option("-fno-sanitize-coverage=inline-8bit-counters,indirect-calls,trace-cmp,pc-table" ${ARGN})
endfunction()
