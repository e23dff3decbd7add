# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with (fortified functions, stack protector, relro and
# bindnow, PIE), as dpkg-buildflags gives it; the build type keeps choosing the optimisation.
# A debug build at -O0 cannot fortify, so it goes without. A Debian package build (debian/rules)
# has dh export these flags itself and turns this off.
option(BREVANTO_DEBIAN_BUILD_FLAGS "Add the hardening flags of dpkg-buildflags" ON)
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(BREVANTO_DEBIAN_BUILD_FLAGS AND DPKG_BUILDFLAGS AND NOT CMAKE_BUILD_TYPE STREQUAL Debug)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "DEB_${kind}_STRIP=-O2 -g"
        ${DPKG_BUILDFLAGS} --get ${kind}
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      OUTPUT_VARIABLE DEBIAN_${kind}
      OUTPUT_STRIP_TRAILING_WHITESPACE
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(APPEND CMAKE_CXX_FLAGS " ${DEBIAN_CPPFLAGS} ${DEBIAN_CXXFLAGS}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " ${DEBIAN_LDFLAGS}")
endif()

# Installs the program `target` into `destination`. A stripped install (the package's) also
# drops the compiler's .comment notes, which Debian's own strip removes.
function(install_program target destination)
  install(TARGETS ${target} RUNTIME DESTINATION ${destination})
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
endfunction()
