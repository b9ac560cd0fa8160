# Target helpers. Every module uses these, so that flags, run paths, labels and the sanitizer and
# fuzz builds are decided in one place.
#
#   quorvel_add_library(NAME STATIC|SHARED SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#   quorvel_add_deliverable(NAME SOURCES ... EXPORTS ... [DEPS ...])
#   quorvel_add_test(NAME SOURCES ... LABELS label... [TIMEOUT s] [FIXTURES name...] [DEPS ...])
#   quorvel_add_fixture(NAME COMMAND ... [TIMEOUT s] [REQUIRES fixture...])
#   quorvel_add_fuzzer(NAME SOURCES ... CORPUS dir [DEPS ...])
#   quorvel_add_bench(NAME SOURCES ... [DEPS ...])

set(QUORVEL_SHARED_DATA_DEFAULT ${CMAKE_SOURCE_DIR}/../shared/data)

# Run path from an output folder to lib/.
function(_quorvel_set_rpath target)
  get_target_property(_type ${target} TYPE)
  if(_type STREQUAL "SHARED_LIBRARY" OR _type STREQUAL "MODULE_LIBRARY")
    set(_rp "\$ORIGIN")
  else()
    file(RELATIVE_PATH _rel ${CMAKE_CURRENT_BINARY_DIR} ${QUORVEL_LIB_DIR})
    set(_rp "\$ORIGIN/${_rel}")
  endif()
  set_target_properties(${target} PROPERTIES BUILD_RPATH "${_rp}" INSTALL_RPATH "${_rp}")
endfunction()

function(_quorvel_shared_link_rules target)
  # clang does not link its sanitizer runtimes into shared libraries, so an instrumented shared library
  # has undefined __asan_* symbols until the executable brings the runtime.
  if(NOT QUORVEL_INSTRUMENTED)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(quorvel_add_library name kind)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} ${kind} ${A_SOURCES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  if(kind STREQUAL "SHARED")
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    _quorvel_shared_link_rules(${name})
    _quorvel_set_rpath(${name})
  endif()
endfunction()

# A shared library that exports only the named symbols: plain C names (the Dll... entry points of a COM
# server) or C++ patterns containing "::" (the exported classes of a library, e.g. "HalvicMgr::*").
function(quorvel_add_deliverable name)
  cmake_parse_arguments(A "" "" "SOURCES;EXPORTS;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/include)
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  endif()
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(_c "")
  set(_cxx "")
  foreach(_sym IN LISTS A_EXPORTS)
    if(_sym MATCHES "^(.*)::\\*$")
      # A whole class: its members (a glob, so unquoted), and its type information and virtual table
      # (demangled names with blanks, quoted and matched literally) so that callers can derive from it.
      set(_class ${CMAKE_MATCH_1})
      string(APPEND _cxx "      ${_sym};\n      \"typeinfo for ${_class}\";\n"
                         "      \"typeinfo name for ${_class}\";\n      \"vtable for ${_class}\";\n")
    elseif(_sym MATCHES "::")
      string(APPEND _cxx "      ${_sym};\n")
    else()
      string(APPEND _c "    ${_sym};\n")
    endif()
  endforeach()
  set(_script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports)
  set(_text "{\n  global:\n${_c}")
  if(_cxx)
    string(APPEND _text "    extern \"C++\" {\n${_cxx}    };\n")
  endif()
  string(APPEND _text "  local: *;\n};\n")
  file(WRITE ${_script} "${_text}")
  target_link_options(${name} PRIVATE -Wl,--version-script=${_script})
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${_script})
  _quorvel_shared_link_rules(${name})
  _quorvel_set_rpath(${name})
endfunction()

function(quorvel_add_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LABELS;FIXTURES;DEPS" ${ARGN})
  if(QUORVEL_FUZZ)
    return()
  endif()
  if(NOT A_LABELS)
    message(FATAL_ERROR "quorvel_add_test(${name}): LABELS is required (unit, data, peer, threads)")
  endif()
  # The ThreadSanitizer build builds and runs only the programs that carry threads tests.
  if(QUORVEL_SANITIZE STREQUAL "thread" AND NOT "threads" IN_LIST A_LABELS)
    return()
  endif()
  # The other sanitizer build runs only the unit and threads labels, so it builds only their programs.
  if(QUORVEL_SANITIZE AND NOT QUORVEL_SANITIZE STREQUAL "thread"
     AND NOT "unit" IN_LIST A_LABELS AND NOT "threads" IN_LIST A_LABELS)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 60)
  endif()
  add_executable(${name} ${A_SOURCES})
  # A test's own code is mostly GoogleTest's macro expansions: -O1 with line tables compiles it in about
  # 60 % of the time of -O2 -g and runs as fast, since the work happens in the libraries under test.
  target_compile_options(${name} PRIVATE -O1 -g1)
  # A test file is mostly GoogleTest's and the module's headers: compiled in batches of a program's files,
  # the headers are read once a batch, which halves the tests' compile time. So file-scope names in a
  # test file (its unnamed namespace included) must differ from those of the other files of its program.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_link_libraries(${name} PRIVATE ${A_DEPS} quorvel_platform_testing GTest::gmock GTest::gtest)
  _quorvel_set_rpath(${name})
  set(_env "TZ=UTC;LC_ALL=C;QUORVEL_SHARED_DATA=${QUORVEL_SHARED_DATA_DEFAULT}")
  # Under AddressSanitizer a process takes 0.4 s to start and to end (relocating the instrumented
  # libraries, the leak check), more than most tests take: the address build runs each program once, all
  # its tests in one process (on two cores 5.4 minutes, against 12.7 for a process a test), and a failure
  # prints that program's whole output.
  if(QUORVEL_SANITIZE AND NOT QUORVEL_SANITIZE STREQUAL "thread")
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}" ENVIRONMENT "${_env}" TIMEOUT 900)
    if(A_FIXTURES)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${A_FIXTURES}")
    endif()
    set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PROGRAMS ${name})
    return()
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                       PROPERTIES TIMEOUT ${A_TIMEOUT})
  # Discovery flattens list-valued properties (a test would keep only its first label and first
  # variable), so labels, environment and fixtures are set by a second include file, read after the
  # discovered tests are defined.
  set(_text "if(DEFINED ${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES\n")
  string(APPEND _text "    LABELS \"${A_LABELS}\"\n    ENVIRONMENT \"${_env}\"\n")
  if(A_FIXTURES)
    string(APPEND _text "    FIXTURES_REQUIRED \"${A_FIXTURES}\"\n")
  endif()
  string(APPEND _text "  )\nendif()\n")
  set(_labels_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${_labels_file} "${_text}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_labels_file})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PROGRAMS ${name})
endfunction()

function(quorvel_add_fixture name)
  cmake_parse_arguments(A "" "TIMEOUT" "COMMAND;REQUIRES" ${ARGN})
  if(QUORVEL_FUZZ)
    return()
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  # No labels: ctest adds a fixture's set-up by itself whenever a selected test requires it, so a
  # label-filtered run (the ThreadSanitizer stage builds only the threaded tests) never starts the
  # set-ups of fixtures nobody there needs.
  add_test(NAME fixture.${name} COMMAND ${A_COMMAND})
  set_tests_properties(fixture.${name} PROPERTIES FIXTURES_SETUP ${name} TIMEOUT ${A_TIMEOUT}
                       ENVIRONMENT "TZ=UTC;LC_ALL=C")
  if(A_REQUIRES)
    set_tests_properties(fixture.${name} PROPERTIES FIXTURES_REQUIRED "${A_REQUIRES}")
  endif()
endfunction()

# quorvel_add_fuzzer(NAME SOURCES ... CORPUS DIR [DEPS ...] [INCLUDES DIR ...]): a libFuzzer target in the
# fuzz build, a corpus regression test in every other build except ThreadSanitizer's (which has none).
function(quorvel_add_fuzzer name)
  cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPS;INCLUDES" ${ARGN})
  if(NOT A_CORPUS)
    message(FATAL_ERROR "quorvel_add_fuzzer(${name}): CORPUS is required")
  endif()
  get_filename_component(_corpus ${A_CORPUS} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(QUORVEL_FUZZ)
    add_executable(fuzz_${name} ${A_SOURCES})
    target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_include_directories(fuzz_${name} PRIVATE ${A_INCLUDES})
    _quorvel_set_rpath(fuzz_${name})
    set_property(GLOBAL APPEND PROPERTY QUORVEL_FUZZERS fuzz_${name})
    return()
  endif()
  if(QUORVEL_SANITIZE STREQUAL "thread")
    return()
  endif()
  # Every other build: a regression program that feeds each corpus file to the same entry point. Its
  # main() is compiled once for all of them.
  if(NOT TARGET quorvel_fuzz_regression_main)
    add_library(quorvel_fuzz_regression_main OBJECT ${CMAKE_SOURCE_DIR}/fuzz/regression_main.cpp)
  endif()
  add_executable(fuzz_${name} ${A_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${A_DEPS} quorvel_fuzz_regression_main)
  target_include_directories(fuzz_${name} PRIVATE ${A_INCLUDES})
  _quorvel_set_rpath(fuzz_${name})
  add_test(NAME fuzz.${name}.corpus COMMAND fuzz_${name} ${_corpus})
  set_tests_properties(fuzz.${name}.corpus PROPERTIES LABELS unit TIMEOUT 120
                       ENVIRONMENT "TZ=UTC;LC_ALL=C")
  set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PROGRAMS fuzz_${name})
endfunction()

function(quorvel_add_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT QUORVEL_BENCH)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
  _quorvel_set_rpath(${name})
  set_property(GLOBAL APPEND PROPERTY QUORVEL_BENCHES $<TARGET_FILE:${name}>)
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt (fuzz/, bench/, tools/).
function(quorvel_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY ${_child} AND EXISTS ${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endfunction()

# Convenience targets: all fuzzers (the fuzz build builds only these), all test programs, and the
# list of benchmark programs that scripts/bench runs.
function(quorvel_finish_collections)
  get_property(_fuzzers GLOBAL PROPERTY QUORVEL_FUZZERS)
  add_custom_target(quorvel_fuzzers)
  if(_fuzzers)
    add_dependencies(quorvel_fuzzers ${_fuzzers})
  endif()
  set(_fuzzer_files "")
  foreach(_f IN LISTS _fuzzers)
    string(APPEND _fuzzer_files "$<TARGET_FILE:${_f}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers.txt CONTENT "${_fuzzer_files}")
  get_property(_tests GLOBAL PROPERTY QUORVEL_TEST_PROGRAMS)
  add_custom_target(quorvel_tests)
  if(_tests)
    add_dependencies(quorvel_tests ${_tests})
  endif()
  get_property(_benches GLOBAL PROPERTY QUORVEL_BENCHES)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/benches.txt CONTENT "$<JOIN:${_benches},\n>\n")
endfunction()
