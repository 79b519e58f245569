# One static library of pure code per source folder. Every .cpp of the folder belongs to it,
# except the frame's methods and the windows and dialogs (MainFrame*.cpp, C<Upper>*.cpp, and the
# windows a folder names as its WINDOWS, such as the plot views), which build into quorvex_app
# wherever their folder is.
function(quorvex_folder_sources folder out_pure out_app)
  file(GLOB all CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  set(pure "")
  set(app "")
  foreach(f IN LISTS all)
    get_filename_component(name ${f} NAME)
    if(name MATCHES "^MainFrame" OR name MATCHES "^C[A-Z]" OR name IN_LIST ARGN)
      list(APPEND app ${f})
    else()
      list(APPEND pure ${f})
    endif()
  endforeach()
  set(${out_pure} ${pure} PARENT_SCOPE)
  set(${out_app} ${app} PARENT_SCOPE)
endfunction()

# quorvex_folder_library(<folder> <target> [DEPS libs...] [WINDOWS files...]): the folder's pure
# code as a static library (an interface library while the folder has no source yet); the
# WINDOWS sources (file names) go to quorvex_app.
function(quorvex_folder_library folder target)
  cmake_parse_arguments(ARG "" "" "DEPS;WINDOWS" ${ARGN})
  quorvex_folder_sources(${folder} pure app ${ARG_WINDOWS})
  if(pure)
    add_library(${target} STATIC ${pure})
    target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVEX_APP_SOURCES ${app})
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
