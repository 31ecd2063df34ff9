# Shared build settings for every target of the project.

add_library(brimo_warnings INTERFACE)
target_compile_options(brimo_warnings INTERFACE -Wall -Wextra -Wpedantic)

# The JSON library dominates compile times; each target parses it once, in a precompiled
# header, instead of once per source file.
set(BRIMO_PCH <nlohmann/json.hpp> <functional> <map> <memory> <string> <vector>)
option(BRIMO_PRECOMPILED_HEADERS "Precompile the common headers of the targets where it pays" ON)
# A precompiled header costs one compilation and about 100 MB of disk per target; it pays back
# only in a target of many sources, and not in an optimised build, where the optimiser's time
# dwarfs the parsing (the play preset: 56 s and 43 MB without them, 59 s and 482 MB with).
set(BRIMO_PCH_MIN_SOURCES 12 CACHE STRING "Fewest sources of a target that gets a precompiled header")

# brimo_precompile(<target> <header>...): the headers, precompiled, where that pays.
function(brimo_precompile target)
  if(NOT BRIMO_PRECOMPILED_HEADERS)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS BRIMO_PCH_MIN_SOURCES)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# brimo_library(NAME <target> DIR <folder> [DEPS ...])
# One static library per folder; sources are every .cpp below the folder.
function(brimo_library)
  cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${ARG_DIR}/*.cpp)
  # Lets a developer leave out folders that are mid-change, e.g. -DBRIMO_EXCLUDE_REGEX=/render/
  if(BRIMO_EXCLUDE_REGEX)
    list(FILTER srcs EXCLUDE REGEX "${BRIMO_EXCLUDE_REGEX}")
  endif()
  add_library(${ARG_NAME} STATIC ${srcs})
  target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS} PRIVATE brimo_warnings)
  brimo_precompile(${ARG_NAME} ${BRIMO_PCH})
endfunction()

# brimo_test(NAME <exe> SOURCES ... LIBS ... [LABELS ...])
function(brimo_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES} $<TARGET_OBJECTS:brimo_test_environment>)
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} brimo_test_support GTest::gmock GTest::gtest_main brimo_warnings)
  # Every test source parses the test framework too: a test target precompiles whatever its size.
  if(BRIMO_PRECOMPILED_HEADERS)
    target_precompile_headers(${ARG_NAME} PRIVATE ${BRIMO_PCH} <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  gtest_discover_tests(${ARG_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${ARG_LABELS}")
endfunction()
