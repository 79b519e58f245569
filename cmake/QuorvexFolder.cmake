# Each folder lists its sources by name: its pure code, a static library quorvex_<folder>, and
# its windows, dialogs and frame methods, which build into quorvex_app wherever their folder is.
# A name decides nothing: a .cpp of the folder that neither list names stops the configuration,
# so a new file is placed on purpose.

# quorvex_folder_library(<folder> <target> [DEPS libs...] [SOURCES files...] [APP files...]):
# the SOURCES (file names in <folder>) as a static library linking DEPS (an interface library
# while the folder has no pure source yet); the APP sources go to quorvex_app.
function(quorvex_folder_library folder target)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES;APP" ${ARGN})
  quorvex_check_folder_lists(${folder} "${ARG_SOURCES}" "${ARG_APP}")
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  list(TRANSFORM ARG_APP PREPEND ${CMAKE_SOURCE_DIR}/${folder}/)
  if(ARG_SOURCES)
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEX_APP_SOURCES ${ARG_APP})
  set_property(GLOBAL APPEND PROPERTY QUORVEX_PURE_LIBRARIES ${target})
endfunction()

# Stops the configuration when a .cpp of <folder> is in neither list, or a listed one is missing.
function(quorvex_check_folder_lists folder pure app)
  file(GLOB present CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/${folder} ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(listed ${pure} ${app})
  foreach(name IN LISTS present)
    if(NOT name IN_LIST listed)
      message(FATAL_ERROR "${folder}/${name} is in no list: name it in ${folder}'s CMakeLists.txt, "
        "under SOURCES (pure code) or APP (windows, dialogs, frame methods)")
    endif()
  endforeach()
  foreach(name IN LISTS listed)
    if(NOT name IN_LIST present)
      message(FATAL_ERROR "${folder}/${name} is listed in ${folder}'s CMakeLists.txt but does not exist")
    endif()
  endforeach()
endfunction()

# quorvex_test(<folder> <libs...>): one GoogleTest binary of every .cpp in tests/<folder>.
function(quorvex_test folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" name "test_${folder}")
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} quorvex_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  # Scratch folders go under the system's temporary folder (TMPDIR), or QUORVEX_TEST_TMP.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
endfunction()
