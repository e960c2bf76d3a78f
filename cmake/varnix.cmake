# One static archive per subsystem, from the sources in its directory tree.
# Sources are globbed so that adding a file needs no edit here.
function(vx_subsystem_library name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The platform layer is a library of its own (vx_platform), so that every
  # subsystem and its unit tests can link it without the rest of the runtime.
  list(FILTER srcs EXCLUDE REGEX "/platform\\.cpp$")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

find_package(GTest REQUIRED)
include(GoogleTest)

# A unit-test program from the sources of one tests/ subdirectory.
# Extra arguments are the libraries (or stand-in sources) it links.
function(vx_unit_test name)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()
