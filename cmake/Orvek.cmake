# Shared helpers: one static library per layer, one test binary per area.

# Warnings stop the build only where ORVEK_WERROR is on: in the presets that
# scripts/test and CI use (asan, debug, fuzz). A plain build (for example
# cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo, or a packager's compiler
# with other warnings) reports them and goes on.
set(ORVEK_WARNINGS -Wall -Wextra)
if(ORVEK_WERROR)
  list(APPEND ORVEK_WARNINGS -Werror)
endif()
list(APPEND ORVEK_WARNINGS -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GCC" OR CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O2/-O3 reports std::string assignments of short literals as
  # overlapping copies (a false -Wrestrict, GCC bug 105329).
  list(APPEND ORVEK_WARNINGS -Wno-restrict)
endif()

# orvek_library(<target> [DEPS <targets>...] [LIBS <libs>...] [EXCLUDE <files>...])
# Compiles every .cpp beside the calling CMakeLists.txt (recursively) into one
# static library, except the EXCLUDE files (names relative to that folder);
# headers are included as "droid/lang/jstr.h" from the source root.
function(orvek_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;LIBS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A layer that has no code yet is an interface library, so that its users link.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS} ${ARG_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:${ORVEK_WARNINGS}>)
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_LIBS})
endfunction()

# orvek_tests(<name> DEPS <targets>... [ENV <VAR=value>...] [LABELS <labels>...]
#             [EXCLUDE <folders>...])
# One GoogleTest binary from every .cpp beside the calling CMakeLists.txt
# (recursively, except under the EXCLUDE folders, named relative to it), with
# a private data folder per test process.
function(orvek_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS;ENV;LABELS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(excluded ${ARG_EXCLUDE})
    set(prefix "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}/")
    string(LENGTH "${prefix}" length)
    foreach(source ${sources})
      string(SUBSTRING "${source}" 0 ${length} start)
      if(start STREQUAL prefix)
        list(REMOVE_ITEM sources ${source})
      endif()
    endforeach()
  endforeach()
  if(NOT sources)
    return()
  endif()
  # Every test process gets a data folder of its own (tests/support/test_data_home.cpp)
  # and keeps the modules it loads (tests/support/resident_modules.cpp).
  add_executable(${name} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/test_data_home.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/resident_modules.cpp)
  target_compile_options(${name} PRIVATE ${ORVEK_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ORVEK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVEK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "${ARG_ENV}" LABELS "${ARG_LABELS}")
  # Where ORVEK_WHOLE_RUNS is set (the game's binaries), the binary also runs
  # whole that many times in one process: no test may lean on what an earlier
  # one left behind (a static, a cache, a stored file). These are the longest
  # tests of a run: a high cost starts them first, so that a parallel run does
  # not end waiting on one of them.
  if(ORVEK_WHOLE_RUNS)
    add_test(NAME ${name}.whole COMMAND ${name} --gtest_repeat=${ORVEK_WHOLE_RUNS} --gtest_brief=1)
    set_tests_properties(${name}.whole PROPERTIES ENVIRONMENT "${ARG_ENV}"
      LABELS "whole;${ARG_LABELS}" TIMEOUT 1800 COST 1000)
  endif()
endfunction()
