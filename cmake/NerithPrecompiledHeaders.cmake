# Precompiled headers. Most of a unity batch's front-end time goes to the standard library headers
# (and, in the test programs, to GoogleTest's) that nearly every source includes; each library and
# test program parses them once into a precompiled header that its batches load instead.
# -DNERITH_PCH=OFF compiles without them, which also checks that every source includes what it
# uses. Only headers of the standard library and GoogleTest go in: a project header there would
# make every batch of the target depend on it.

option(NERITH_PCH "Precompile the common standard library and test framework headers" ON)

set(NERITH_PCH_LIBRARY_HEADERS
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <map>
  <memory> <mutex> <new> <string> <utility> <vector>)
set(NERITH_PCH_TEST_HEADERS
  ${NERITH_PCH_LIBRARY_HEADERS} <filesystem> <fstream> <functional> <limits> <random> <set>
  <sstream> <thread> <gtest/gtest.h>)

# nerith_precompile_headers(<target> LIBRARY|TEST [SHARED <holder>]): the target's C++ sources load
# the precompiled headers of the given set. The header is built with the target's own flags, so the
# sanitizer and fuzzing instrumentation of a target match its precompiled header. Building it costs
# about what five unity batches save with it, so a target with fewer batches than six compiles
# without. With SHARED, the target loads the header its holder (nerith_add_precompiled_header_holder)
# built once for all the targets that share it, whatever their number of batches.
function(nerith_precompile_headers target kind)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SHARED" "")
  if(NOT NERITH_PCH OR NOT TARGET ${target})
    return()
  endif()
  if(arg_SHARED AND TARGET ${arg_SHARED})
    target_precompile_headers(${target} REUSE_FROM ${arg_SHARED})
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  set(batch 1)
  if(CMAKE_UNITY_BUILD)
    set(batch ${CMAKE_UNITY_BUILD_BATCH_SIZE})
  endif()
  math(EXPR five_batches "5 * ${batch}")
  if(count LESS_EQUAL five_batches)
    return()
  endif()
  set(headers ${NERITH_PCH_${kind}_HEADERS})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# nerith_add_precompiled_header_holder(<holder> LIBRARY|TEST <library>...): a library of one empty
# source that builds the precompiled headers of the given set once, for the targets that name it in
# nerith_precompile_headers(... SHARED <holder>). A target loads the header only when it is compiled
# with the same language and code generation flags, so the holder links the libraries whose usage
# requirements (OpenMP, sanitizers) those targets get, and is made in the folder whose options they
# share.
function(nerith_add_precompiled_header_holder holder kind)
  if(NOT NERITH_PCH)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${holder}.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiled only for its precompiled header.\n")
  add_library(${holder} STATIC "${source}")
  target_link_libraries(${holder} PRIVATE ${ARGN})
  set(headers ${NERITH_PCH_${kind}_HEADERS})
  list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
  list(TRANSFORM headers APPEND ">")
  target_precompile_headers(${holder} PRIVATE ${headers})
endfunction()

# ccache caches compiles that use a precompiled header only when told that the header's defines
# and build time may differ from the source's; clang must also leave the build time out of the
# header it writes, or no compile that loads it would ever hit.
if(NERITH_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(launcher "${CMAKE_COMMAND};-E;env;CCACHE_SLOPPINESS=pch_defines,time_macros")
  set(CMAKE_C_COMPILER_LAUNCHER "${launcher};${CMAKE_C_COMPILER_LAUNCHER}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher};${CMAKE_CXX_COMPILER_LAUNCHER}")
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
  endif()
endif()
