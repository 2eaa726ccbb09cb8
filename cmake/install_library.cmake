# libtessera as other programs use it, included by install.cmake:
# - component `library`: libtessera.so.1 (the DLL on Windows);
# - component `development`: include/tessera.h, libtessera.a, the
#   libtessera.so link (the import library on Windows), the CMake package
#   (find_package(Tessera): Tessera::tessera, Tessera::tessera_static), the
#   pkg-config file tessera.pc and the manual page tessera.3;
# - component `python`: the module tessera.py, in TESSERA_PYTHON_DIR.
# Both libraries hold the build's keys, as the programs do.
include(CMakePackageConfigHelpers)

# The Debian package each component becomes (packaging/ and cpack below).
set(TESSERA_PACKAGE_programs tessera)
set(TESSERA_PACKAGE_library libtessera${PROJECT_VERSION_MAJOR})
set(TESSERA_PACKAGE_development libtessera-dev)
set(TESSERA_PACKAGE_python python3-tessera)
set(TESSERA_COMPONENTS programs development)
if(TARGET tessera_shared)
  list(APPEND TESSERA_COMPONENTS library)
endif()
set(tessera_python_module ${PROJECT_SOURCE_DIR}/python/tessera.py)
if(TARGET tessera_shared)
  list(APPEND TESSERA_COMPONENTS python)
endif()

set(TESSERA_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Tessera)
# Debian's python3 looks for modules in /usr/lib/python3/dist-packages; under
# another prefix, point PYTHONPATH at this directory or set it to one the
# interpreter searches.
set(TESSERA_PYTHON_DIR lib/python3/dist-packages CACHE PATH
    "Where the Python module tessera.py is installed (relative: to the prefix)")

install(FILES include/tessera.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
        COMPONENT development PERMISSIONS ${TESSERA_DATA_PERMISSIONS})

# The static library carries TESSERA_STATIC to its users (CMakeLists.txt):
# on Windows the header then declares the functions without dllimport.
set_target_properties(tessera_core PROPERTIES EXPORT_NAME tessera_static)
install(TARGETS tessera_core EXPORT TesseraTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
        PERMISSIONS ${TESSERA_DATA_PERMISSIONS}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(libdir "${CMAKE_INSTALL_LIBDIR}")
else()
  set(libdir "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}")
endif()
set(tessera_stripped "${libdir}/$<TARGET_FILE_NAME:tessera_core>")
if(TARGET tessera_shared)
  set_target_properties(tessera_shared PROPERTIES EXPORT_NAME tessera)
  # A shared library is installed rw-r--r--, as Debian installs them.
  install(TARGETS tessera_shared EXPORT TesseraTargets
          RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT library
          PERMISSIONS ${TESSERA_DATA_PERMISSIONS}
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library
            NAMELINK_COMPONENT development
          PERMISSIONS ${TESSERA_DATA_PERMISSIONS}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
          PERMISSIONS ${TESSERA_DATA_PERMISSIONS}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
    set(tessera_stripped_shared "${libdir}/$<TARGET_FILE_NAME:tessera_shared>")
  endif()
endif()
install(EXPORT TesseraTargets NAMESPACE Tessera:: DESTINATION ${TESSERA_CMAKE_PACKAGE_DIR}
        COMPONENT development PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
configure_package_config_file(cmake/TesseraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/packaging/TesseraConfig.cmake
  INSTALL_DESTINATION ${TESSERA_CMAKE_PACKAGE_DIR} NO_SET_AND_CHECK_MACRO)
# Another major version may change what the functions take.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/packaging/TesseraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/packaging/TesseraConfig.cmake
              ${PROJECT_BINARY_DIR}/packaging/TesseraConfigVersion.cmake
        DESTINATION ${TESSERA_CMAKE_PACKAGE_DIR} COMPONENT development
        PERMISSIONS ${TESSERA_DATA_PERMISSIONS})

# tessera.pc finds its prefix from where it lies (pkg-config's pcfiledir),
# so the same file serves `cmake --install --prefix` and the packages.
set(TESSERA_PKGCONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TESSERA_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up /prefix/${TESSERA_PKGCONFIG_DIR} /prefix)
  set(TESSERA_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(TESSERA_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(TESSERA_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
configure_file(packaging/tessera.pc.in ${PROJECT_BINARY_DIR}/packaging/tessera.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaging/tessera.pc
        DESTINATION ${TESSERA_PKGCONFIG_DIR} COMPONENT development
        PERMISSIONS ${TESSERA_DATA_PERMISSIONS})

tessera_install_doc(man/tessera.3 ${CMAKE_INSTALL_MANDIR}/man3 development)
if(python IN_LIST TESSERA_COMPONENTS)
  install(FILES ${tessera_python_module} DESTINATION ${TESSERA_PYTHON_DIR}
          COMPONENT python PERMISSIONS ${TESSERA_DATA_PERMISSIONS})
endif()

# A stripping install drops from the libraries what dh_strip drops: the
# static one keeps its symbols (a linker needs them) but loses its
# debugging sections; both lose .comment and .note, which name compilers.
if(CMAKE_STRIP)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --enable-deterministic-archives
    --remove-section=.comment --remove-section=.note \"\$ENV{DESTDIR}${tessera_stripped}\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT development)
  if(tessera_stripped_shared)
    install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment
    --remove-section=.note \"\$ENV{DESTDIR}${tessera_stripped_shared}\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT library)
  endif()
endif()
