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
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Sources whose loops run the same way whatever the data (signal processing,
# pixel blending): in fuzz builds their comparisons are not traced, since that
# gives a fuzzer nothing to steer by and costs every target that reaches them.
# Edge coverage and the sanitizers stay.
function(qx_untraced_by_fuzzers)
  if(QX_BUILD_FUZZERS)
    set_property(SOURCE ${ARGN} DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
                 APPEND PROPERTY COMPILE_OPTIONS "-fno-sanitize-coverage=trace-cmp")
  endif()
endfunction()
