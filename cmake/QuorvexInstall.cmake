# quorvex_install_c_library(<target> <header> <pc-name> <description>): installs a shared
# library of a C interface as a developer expects it under the prefix P of
# `cmake --install build --prefix P`: P/lib/lib<target>.so.1 with its development link,
# the header in P/include and P/lib/pkgconfig/<pc-name>.pc. The .pc file finds the prefix from
# its own place, so the files work wherever they were installed.
function(quorvex_install_c_library target header pcname description)
  install(TARGETS ${target} LIBRARY DESTINATION lib)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/${header} DESTINATION include)
  set(pc ${CMAKE_CURRENT_BINARY_DIR}/${pcname}.pc)
  # Written only when its text changes, so that a build with nothing changed rebuilds nothing.
  file(CONFIGURE OUTPUT ${pc} CONTENT [=[
prefix=${pcfiledir}/../..
libdir=${prefix}/lib
includedir=${prefix}/include

Name: @pcname@
Description: @description@
Version: 1.0.0
Libs: -L${libdir} -l@target@
Cflags: -I${includedir}
]=] @ONLY)
  install(FILES ${pc} DESTINATION lib/pkgconfig)
endfunction()
