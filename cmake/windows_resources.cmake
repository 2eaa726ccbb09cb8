# What each shipped program carries on Windows beside its code: the
# application manifest (tessera.manifest) and a version resource.
#
# The manifest asks for UTF-8 as the process code page, so that a path in
# any script reaches main and fopen as the UTF-8 it is, and the messages
# print it back as received; and it declares the programs long-path aware. The version resource gives the file description (the
# NAME line of the program's manual page), the product name and the
# project's version, as the file's properties show them.
#
# MinGW's resource compiler embeds the manifest with the version resource;
# MSVC's linker makes a manifest of its own and merges a .manifest source
# into it, so there the manifest is a source and the resource holds the
# version alone. Neither adds an import: the programs still load KERNEL32
# and msvcrt alone.
#
# Included after install.cmake, once TESSERA_PROGRAMS names the programs,
# and TESSERA_COPYRIGHT their copyright holder.
if(NOT WIN32)
  return()
endif()
enable_language(RC)

set(tessera_manifest ${CMAKE_CURRENT_LIST_DIR}/tessera.manifest)
# FILEVERSION and PRODUCTVERSION take four numbers.
set(TESSERA_RC_VERSION
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(tessera_manifest_as_source ON)
else()
  set(tessera_manifest_as_source OFF)
endif()

foreach(program IN LISTS TESSERA_PROGRAMS)
  set(page ${PROJECT_SOURCE_DIR}/man/${program}.1)
  # The text after the name on the line below ".SH NAME".
  file(STRINGS ${page} lines)
  list(FIND lines ".SH NAME" name_heading)
  math(EXPR name_line "${name_heading} + 1")
  list(GET lines ${name_line} name)
  if(name_heading LESS 0 OR NOT name MATCHES "^[^ ]+ \\\\- (.+)$")
    message(FATAL_ERROR "${page}: no NAME line to describe ${program}")
  endif()
  string(REPLACE "\\-" "-" description "${CMAKE_MATCH_1}")
  string(SUBSTRING "${description}" 0 1 first)
  string(SUBSTRING "${description}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(TESSERA_RC_DESCRIPTION "${first}${rest}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${page})

  set(TESSERA_RC_PROGRAM ${program})
  set(TESSERA_RC_FILE_NAME ${program}${CMAKE_EXECUTABLE_SUFFIX})
  if(tessera_manifest_as_source)
    set(TESSERA_RC_MANIFEST "")
    target_sources(${program} PRIVATE ${tessera_manifest})
  else()
    set(TESSERA_RC_MANIFEST
        "CREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${tessera_manifest}\"")
  endif()
  set(resources ${PROJECT_BINARY_DIR}/generated/${program}.rc)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/tessera_program.rc.in ${resources} @ONLY)
  # The resource compiler reports no dependencies: a changed manifest must
  # still rebuild the resources.
  set_source_files_properties(${resources} PROPERTIES OBJECT_DEPENDS ${tessera_manifest})
  target_sources(${program} PRIVATE ${resources})
endforeach()
