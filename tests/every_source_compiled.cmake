# Fails when a C++ source under tests/ is in no target's sources. Run by
# CTest (tests.every_source_is_compiled) with TESTS_DIR, the tests' folder,
# and COMPILED, the list of compiled sources written when the build was set up.
cmake_minimum_required(VERSION 3.20)
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${TESTS_DIR}/*.cpp" "${TESTS_DIR}/*.cc")
file(STRINGS "${COMPILED}" compiled)
set(missing)
foreach(source IN LISTS sources)
  if(NOT source IN_LIST compiled)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${TESTS_DIR}" OUTPUT_VARIABLE shown)
    list(APPEND missing "tests/${shown}")
  endif()
endforeach()
if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "test sources that no target compiles (add them to a folder a test program reads):\n  ${text}")
endif()
list(LENGTH sources n)
message(STATUS "all ${n} test sources are compiled")
