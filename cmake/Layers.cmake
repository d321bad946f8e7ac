# The layer rule: core libraries link neither Qt nor GStreamer; media libraries
# do not link Qt; only ui and app link Qt. Every library is declared through
# qx_library(), which checks its dependencies against the rule at configure time.
#
#   qx_library(NAME LAYER core|media|ui SOURCES ... [DEPS ...])
#
# Every library also joins QX_ALL_LIBRARIES, which the command-line tool and the
# test programs link.

set_property(GLOBAL PROPERTY QX_ALL_LIBRARIES "")

function(qx_layer_rank layer out)
  if(layer STREQUAL "core")
    set(${out} 0 PARENT_SCOPE)
  elseif(layer STREQUAL "media")
    set(${out} 1 PARENT_SCOPE)
  elseif(layer STREQUAL "ui")
    set(${out} 2 PARENT_SCOPE)
  else()
    message(FATAL_ERROR "unknown layer '${layer}'")
  endif()
endfunction()

function(qx_check_dependency target layer dep)
  qx_layer_rank(${layer} rank)
  if(dep MATCHES "^Qt6::" AND rank LESS 2)
    message(FATAL_ERROR "${target} (${layer}) must not link Qt (${dep})")
  endif()
  if(dep MATCHES "GST|gstreamer" AND rank LESS 1)
    message(FATAL_ERROR "${target} (${layer}) must not link GStreamer (${dep})")
  endif()
  if(TARGET ${dep})
    get_target_property(dep_layer ${dep} QX_LAYER)
    if(dep_layer)
      qx_layer_rank(${dep_layer} dep_rank)
      if(dep_rank GREATER rank)
        message(FATAL_ERROR "${target} (${layer}) must not depend on ${dep} (${dep_layer})")
      endif()
    endif()
  endif()
endfunction()

function(qx_library name)
  cmake_parse_arguments(QX "" "LAYER" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${QX_SOURCES})
  set_target_properties(${name} PROPERTIES QX_LAYER ${QX_LAYER})
  foreach(dep IN LISTS QX_DEPS)
    qx_check_dependency(${name} ${QX_LAYER} ${dep})
  endforeach()
  target_link_libraries(${name} PUBLIC ${QX_DEPS})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL APPEND PROPERTY QX_ALL_LIBRARIES ${name})
endfunction()
