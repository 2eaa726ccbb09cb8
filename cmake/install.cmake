# What `cmake --install` and the Debian packages put on a machine: the four
# programs, their manual pages, the README, the copyright file and the
# changelog (component `programs`, package tessera), and libtessera
# (cmake/install_library.cmake: components `library`, `development` and
# `python`). Nothing of the tests or the example is installed.

# The libraries' directory: cmake/libdir.cmake.
include(GNUInstallDirs)

# The manual pages, one entry per program, relative to the source tree: a
# new program's page is one more entry.
set(TESSERA_MAN_PAGES man/Tessera.1 man/tessera-open.1 man/tessera-table.1
    man/tessera-check.1)

set(TESSERA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tessera)
# Every file and directory gets fixed permissions, so the installing umask
# (and the checkout's file modes) do not reach the package.
set(TESSERA_DATA_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(TESSERA_PROGRAM_PERMISSIONS ${TESSERA_DATA_PERMISSIONS}
    OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${TESSERA_PROGRAM_PERMISSIONS})

# Manual pages and the changelog are installed as `gzip -9n` makes them, as
# Debian installs them; man and zless read them so from any prefix. They are
# compressed at build time, into the build tree, where gzip exists; without
# it they are installed as they are.
find_program(TESSERA_GZIP gzip)
mark_as_advanced(TESSERA_GZIP)
set(tessera_compressed "")
# tessera_install_doc(SOURCE DESTINATION [COMPONENT]): installs the file
# SOURCE (a path relative to the source tree) to DESTINATION, compressed, as
# part of COMPONENT (default `programs`). A file may go to several places.
function(tessera_install_doc source destination)
  set(component programs)
  if(ARGC GREATER 2)
    set(component ${ARGV2})
  endif()
  if(NOT TESSERA_GZIP)
    install(FILES ${source} DESTINATION ${destination} COMPONENT ${component}
            PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
    return()
  endif()
  set(compressed ${PROJECT_BINARY_DIR}/${source}.gz)
  get_filename_component(compressed_dir ${compressed} DIRECTORY)
  if(compressed IN_LIST tessera_compressed)
    install(FILES ${compressed} DESTINATION ${destination} COMPONENT ${component}
            PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
    return()
  endif()
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${compressed_dir}
    COMMAND ${CMAKE_COMMAND} -DGZIP=${TESSERA_GZIP}
            -DINPUT=${PROJECT_SOURCE_DIR}/${source} -DOUTPUT=${compressed}
            -P ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_file.cmake
    COMMENT "Compressing ${source}"
    VERBATIM)
  set(tessera_compressed ${tessera_compressed} ${compressed} PARENT_SCOPE)
  install(FILES ${compressed} DESTINATION ${destination} COMPONENT ${component}
          PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
endfunction()

# The shipped programs: each is installed, stripped of .comment and .note,
# and built with fixed paths (reproducible.cmake).
set(TESSERA_PROGRAMS Tessera tessera-open tessera-table tessera-check)
include(${CMAKE_CURRENT_LIST_DIR}/reproducible.cmake)
install(TARGETS ${TESSERA_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT programs PERMISSIONS ${TESSERA_PROGRAM_PERMISSIONS})
# An install that strips (cpack, `cmake --install --strip`) also drops the
# .comment and .note sections, as Debian's dh_strip does: a stripped program
# would otherwise still carry the compilers' version strings.
if(CMAKE_STRIP)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(bindir "${CMAKE_INSTALL_BINDIR}")
  else()
    set(bindir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  endif()
  foreach(program IN LISTS TESSERA_PROGRAMS)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}${bindir}/$<TARGET_FILE_NAME:${program}>\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT programs)
  endforeach()
endif()
foreach(page IN LISTS TESSERA_MAN_PAGES)
  tessera_install_doc(${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
install(FILES README.md DESTINATION ${TESSERA_DOC_DIR} COMPONENT programs
        PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
include(${CMAKE_CURRENT_LIST_DIR}/install_library.cmake)
# The changelog, in Debian's format: each version's entry. A package made
# by the project itself (a native package) calls it changelog.gz. Each
# package has a directory of its own with the changelog and the copyright
# file.
foreach(component IN LISTS TESSERA_COMPONENTS)
  tessera_install_doc(packaging/changelog
    ${CMAKE_INSTALL_DATADIR}/doc/${TESSERA_PACKAGE_${component}} ${component})
endforeach()
if(tessera_compressed)
  add_custom_target(compressed_docs ALL DEPENDS ${tessera_compressed})
endif()

# The licence goes with the programs as Debian's machine-readable copyright
# file, made from LICENSE so the text exists once: the holder from its
# "Copyright (c)" line, the licence from "Permission" on, each line indented
# by one space and an empty line written as " .".
set(TESSERA_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSERA_LICENSE})
file(READ ${TESSERA_LICENSE} license)
string(FIND "${license}" "Permission is hereby granted" license_start)
if(NOT license MATCHES "\nCopyright \\(c\\) ([^\n]+)\n" OR license_start LESS 0)
  message(FATAL_ERROR "LICENSE: no \"Copyright (c)\" line or no licence text")
endif()
set(TESSERA_COPYRIGHT "${CMAKE_MATCH_1}")
string(SUBSTRING "${license}" ${license_start} -1 license)
string(STRIP "${license}" license)
string(REGEX REPLACE "\n\n+" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " TESSERA_LICENSE_TEXT "${license}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in
               ${PROJECT_BINARY_DIR}/packaging/copyright @ONLY)
foreach(component IN LISTS TESSERA_COMPONENTS)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TESSERA_PACKAGE_${component}}
          COMPONENT ${component} PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
endforeach()

# `cpack -G DEB` in the build tree. The keys are compiled in, so a package
# serves only the gtk tables of the keys its build was configured with, and
# gives those keys to whoever reads it: its description says so.
set(TESSERA_PACKAGE_MAINTAINER "Tessera maintainers <tessera@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_PACKAGE_NAME tessera)
set(CPACK_PACKAGE_VENDOR "Tessera")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below starts with its own summary line; a
# summary other than CPack's default would be put in front of every one.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(tessera_keys_warning
  "\n"
  "This package holds those keys: whoever reads it can recover them, open\n"
  "every file sealed under them and forge new ones. Keep it within the site\n"
  "it was built for, and never publish it.")
string(CONCAT CPACK_DEBIAN_PROGRAMS_DESCRIPTION
  "${PROJECT_DESCRIPTION}\n"
  "Tessera seals a list of floating-point values to one enciphered entry-table\n"
  "file (a gtk file): the sealed qel file can be opened only with the same\n"
  "table. tessera-open checks a qel file against its table and prints the\n"
  "values; tessera-table lists a table's entries, their count first;\n"
  "tessera-check shows where a bump file's values come from and where its\n"
  "reading skipped text. All four programs carry the record key and key\n"
  "prefix this package was built with, and serve only the tables made for\n"
  "those keys.\n"
  ${tessera_keys_warning})
string(CONCAT CPACK_DEBIAN_LIBRARY_DESCRIPTION
  "Tessera's library: read tables, seal and open values\n"
  "libtessera reads gtk entry tables and bump files, seals values to a\n"
  "table as Tessera does and opens what was sealed, for other programs,\n"
  "through a C interface. It carries the record key and key prefix this\n"
  "package was built with, as Tessera's programs do, and serves only the\n"
  "tables made for those keys.\n"
  ${tessera_keys_warning})
string(CONCAT CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION
  "Tessera's library: development files\n"
  "The header tessera.h, the static library, the CMake package\n"
  "(find_package(Tessera)), the pkg-config file tessera.pc and the manual\n"
  "page of libtessera, which reads gtk entry tables and bump files, seals\n"
  "values to a table and opens what was sealed. The static library carries\n"
  "the record key and key prefix this package was built with.\n"
  ${tessera_keys_warning})
string(CONCAT CPACK_DEBIAN_PYTHON_DESCRIPTION
  "Tessera's library for Python 3\n"
  "The module tessera reads gtk entry tables and bump files, seals values\n"
  "to a table and opens what was sealed, through libtessera and ctypes. It\n"
  "holds no key itself: the keys are those of the libtessera it loads, the\n"
  "record key and key prefix that package was built with.")
set(CPACK_PACKAGE_CONTACT "${TESSERA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSERA_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)  # a package ships no debugging symbols
# One package per component, named as Debian names a library's packages.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${TESSERA_COMPONENTS})
foreach(component IN LISTS TESSERA_COMPONENTS)
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${TESSERA_PACKAGE_${component}})
endforeach()
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
# Depends is computed from the programs' shared libraries by dpkg-shlibdeps.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
# The library's package says which version of it each symbol needs
# (packaging/libtessera1/symbols, also the exported-symbol test's list) and
# has the loader's cache refreshed by a trigger. Its Depends is computed at
# packaging time (cpack_project.cmake): cpack's own computation would also
# write maintainer scripts calling ldconfig, which the trigger replaces.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/libtessera1/shlibs
  ${PROJECT_SOURCE_DIR}/packaging/libtessera1/symbols
  ${PROJECT_SOURCE_DIR}/packaging/libtessera1/triggers)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_STRICT_PERMISSION ON)
if(TARGET tessera_shared)
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/packaging/library_file.cmake
       CONTENT "set(tessera_library_file \"$<TARGET_FILE:tessera_shared>\")\n")
endif()
set(CPACK_TESSERA_LIBRARY_FILE ${PROJECT_BINARY_DIR}/packaging/library_file.cmake)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SHLIBDEPS OFF)
set(tessera_library_dependency "${TESSERA_PACKAGE_library} (= ${PROJECT_VERSION})")
if(TARGET tessera_shared)
  set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${tessera_library_dependency}")
endif()
# The module is the same on every architecture; it loads the library of
# the machine's own.
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, ${tessera_library_dependency}")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# cpack dates every member of the package SOURCE_DATE_EPOCH when that is in
# its environment; when it is not, cmake/cpack_project.cmake sets it to the
# date of the changelog's newest entry, read here, as dpkg-buildpackage
# does. So the same sources give the same package, with or without git.
find_program(TESSERA_DPKG_PARSECHANGELOG dpkg-parsechangelog)
mark_as_advanced(TESSERA_DPKG_PARSECHANGELOG)
set(CPACK_TESSERA_SOURCE_DATE_EPOCH "")
if(TESSERA_DPKG_PARSECHANGELOG)
  set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
  execute_process(
    COMMAND ${TESSERA_DPKG_PARSECHANGELOG} -l ${changelog} -S Timestamp
    OUTPUT_VARIABLE CPACK_TESSERA_SOURCE_DATE_EPOCH
    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake)
# ... and the umask cpack runs under does not reach the package's members.
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb_member_modes.cmake)
include(CPack)
