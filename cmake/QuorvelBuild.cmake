# Compiler flags, compile cache, sanitizers and output folders shared by every target.

# ccache with debug information: hash paths relative to the source root, so a fresh clone in another
# folder still hits the cache.
find_program(QUORVEL_CCACHE ccache)
if(QUORVEL_CCACHE)
  set(_launcher ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${QUORVEL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_launcher})
endif()
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=.)

add_compile_options(-Wall -Wextra -Werror=format -Werror=return-type)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Werror=conditionally-supported>)
endif()

# lld links the tree in 40 % of GNU ld's time (every link of the main build on two cores: 59 s against 151 s).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld QUORVEL_HAVE_LLD)
if(QUORVEL_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

set(QUORVEL_INSTRUMENTED OFF)
# The fuzz build's instrumentation. Line tables only (-g1): enough for every sanitizer report and fuzzer
# stack, and a fifth less compile time than full debug information on CI's cold two-core run.
set(_quorvel_fuzz_options -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                          -fno-omit-frame-pointer -O1 -g1)
if(QUORVEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QUORVEL_FUZZ needs clang (configure with CC=clang CXX=clang++)")
  endif()
  add_compile_options(${_quorvel_fuzz_options})
  add_link_options(-fsanitize=address,undefined)
  set(QUORVEL_INSTRUMENTED ON)
elseif(QUORVEL_SANITIZE)
  list(JOIN QUORVEL_SANITIZE "," _san)
  if(_san STREQUAL "address,undefined" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Under clang the address build compiles exactly as the fuzz build does, coverage counters included
    # (the sanitizer runtime answers them), so one compile serves both: CI's fuzz stage then finds its
    # libraries' objects in the compile cache. (gcc's undefined-behaviour checks left the platform library
    # with 280,000 relocations, clang's with the coverage tables 94,000; every test process applies them
    # at its start, which took 0.3 s a process under gcc and takes 0.15 s.)
    add_compile_options(${_quorvel_fuzz_options})
  else()
    add_compile_options(-fsanitize=${_san} -fno-omit-frame-pointer -O1 -g1)
    if(NOT _san STREQUAL "thread")
      add_compile_options(-fno-sanitize-recover=all)
    endif()
  endif()
  add_link_options(-fsanitize=${_san})
  set(QUORVEL_INSTRUMENTED ON)
endif()

# Every shared library of a build tree lies in lib/; executables stay in their module folders and
# find the libraries through $ORIGIN-relative run paths.
set(QUORVEL_LIB_DIR ${CMAKE_BINARY_DIR}/lib)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${QUORVEL_LIB_DIR})

find_package(Threads REQUIRED)
if(NOT QUORVEL_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(QUORVEL_BENCH)
  find_package(benchmark REQUIRED)
endif()
