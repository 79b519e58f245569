# Strips an installed file (a path below the prefix) as `--strip` would, except in a Debug build;
# the build tree keeps the debug information.
function(quorvex_strip_installed path component)
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug" AND CMAKE_STRIP)
    install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)" COMPONENT ${component})
  endif()
endfunction()

# quorvex_install_program(<target>): the program in P/bin, stripped like the libraries.
function(quorvex_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  quorvex_strip_installed(bin/$<TARGET_FILE_NAME:${target}> Unspecified)
endfunction()

# quorvex_install_c_library(<target> <header> <pc-name> <description>): installs a shared
# library of a C interface as a developer expects it under the prefix P of
# `cmake --install build --prefix P`: P/lib/lib<target>.so.1 with its development link,
# the header in P/include and P/lib/pkgconfig/<pc-name>.pc. The .pc file finds the prefix from
# its own place, so the files work wherever they were installed. All of it belongs to the
# install component "libraries" (`cmake --install build --component libraries` installs the
# libraries alone). Except from a Debug build the installed library is stripped, as
# `--strip` would do; the build tree keeps the debug information. LIBS_PRIVATE names the
# libraries it links that its header does not use: a static link of it needs them, compiling
# against it does not (so they are no pkg-config requirement, whose flags every user would need).
function(quorvex_install_c_library target header pcname description)
  cmake_parse_arguments(ARG "" "" "LIBS_PRIVATE" ${ARGN})
  set(requires "")
  if(ARG_LIBS_PRIVATE)
    list(TRANSFORM ARG_LIBS_PRIVATE PREPEND "-l")
    list(JOIN ARG_LIBS_PRIVATE " " joined)
    set(requires "Libs.private: ${joined}\n")
  endif()
  install(TARGETS ${target} LIBRARY DESTINATION lib COMPONENT libraries)
  quorvex_strip_installed(lib/$<TARGET_FILE_NAME:${target}> libraries)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${header} DESTINATION include COMPONENT libraries)
  set(pc ${CMAKE_CURRENT_BINARY_DIR}/${pcname}.pc)
  # Written only when its text changes, so that a build with nothing changed rebuilds nothing.
  file(CONFIGURE OUTPUT ${pc} CONTENT [=[
prefix=${pcfiledir}/../..
libdir=${prefix}/lib
includedir=${prefix}/include

Name: @pcname@
Description: @description@
Version: 1.0.0
@requires@Libs: -L${libdir} -l@target@
Cflags: -I${includedir}
]=] @ONLY)
  install(FILES ${pc} DESTINATION lib/pkgconfig COMPONENT libraries)
endfunction()
