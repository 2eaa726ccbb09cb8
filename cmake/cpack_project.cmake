# Read by cpack before it makes a package (CPACK_PROJECT_CONFIG_FILE).
# Without a SOURCE_DATE_EPOCH of the caller's, the package's members are
# dated by the changelog's newest entry, which install.cmake read.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_TESSERA_SOURCE_DATE_EPOCH)
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_TESSERA_SOURCE_DATE_EPOCH}")
endif()
# The library's package depends on what its library needs of the C
# library, as dpkg-shlibdeps finds it (install.cmake leaves cpack's own
# computation off for that package).
find_program(tessera_shlibdeps dpkg-shlibdeps)
if(tessera_shlibdeps AND EXISTS "${CPACK_TESSERA_LIBRARY_FILE}")
  include("${CPACK_TESSERA_LIBRARY_FILE}")
  get_filename_component(work "${CPACK_TESSERA_LIBRARY_FILE}" DIRECTORY)
  set(work "${work}/shlibdeps")
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  execute_process(COMMAND "${tessera_shlibdeps}" -O "${tessera_library_file}"
    WORKING_DIRECTORY "${work}" OUTPUT_VARIABLE depends
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${work}")
  string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${depends}")
endif()
