# Debian's hardening flags, as dpkg-buildflags hands them to a package build: what its hardening
# features add to the plain flags (fortify, stack protector, format checks, full RELRO with
# -z now). The plain flags themselves (-g -O2, a prefix map of the current folder) are left to
# the build type, so the flags hold no path and the compiler cache still hits across clones.
find_program(DPKG_BUILDFLAGS_EXECUTABLE dpkg-buildflags)
if(NOT DPKG_BUILDFLAGS_EXECUTABLE)
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
  return()
endif()

# dpkg-buildflags --get KIND with the hardening features all on or all off, as a list.
function(talso_dpkg_buildflags out kind features)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=${features}
            ${DPKG_BUILDFLAGS_EXECUTABLE} --get ${kind}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  talso_dpkg_buildflags(hardened ${kind} +all)
  talso_dpkg_buildflags(plain ${kind} -all)
  if(plain)
    list(REMOVE_ITEM hardened ${plain})
  endif()
  message(STATUS "Debian's hardening ${kind}: ${hardened}")
  if(kind STREQUAL LDFLAGS)
    add_link_options(${hardened})
  else()
    # _FORTIFY_SOURCE needs an optimising build; a debug build would only warn about it.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${hardened}>")
  endif()
endforeach()
