# The two keys built into Tessera: record_key and key_prefix, each 32 hex
# digits, the 16 key bytes in order. They are secrets, and never stand in
# the cache, in a message or in a file others can read. In order:
#
# - TESSERA_RECORD_KEY and TESSERA_KEY_PREFIX, both, given with -D: moved
#   at once out of the cache into this build tree's keys file
#   (keys/given.keys), which later configure steps keep; they take the
#   place of TESSERA_KEYS_FILE;
# - TESSERA_KEYS_FILE, the path of a keys file (keys_file.cmake): only the
#   path is cached, and the build configures again when the file changes;
# - the build tree's own keys file, given.keys or generated.keys;
# - none of these: a fresh pair from the random source, kept in
#   keys/generated.keys, for this build tree alone.
#
# keys/ is readable by its owner alone and holds the keys file the tree
# keeps and the generated header, tessera_keys.h; only the tessera_keys
# target names it, so only what links it sees these keys.
include(${CMAKE_CURRENT_LIST_DIR}/keys_file.cmake)

set(TESSERA_KEYS_FILE "" CACHE FILEPATH
    "Keys file of the build: record_key and key_prefix, 32 hex digits each (docs/building.md)")

set(tessera_keys_dir ${PROJECT_BINARY_DIR}/keys)
set(tessera_given_keys ${tessera_keys_dir}/given.keys)
set(tessera_generated_keys ${tessera_keys_dir}/generated.keys)
if(NOT IS_DIRECTORY ${tessera_keys_dir})
  tessera_make_private_directory(${tessera_keys_dir})
elseif(CMAKE_HOST_UNIX)
  file(CHMOD ${tessera_keys_dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
endif()
# Earlier versions wrote the header, world-readable, where every target's
# include path would still find it.
file(REMOVE ${PROJECT_BINARY_DIR}/generated/tessera_keys.h)

# The keys earlier versions built in when given none, known to everyone
# with their source: a cache that still holds one (a build tree configured
# by such a version) has it dropped, and the tree gets keys of its own.
# Recognised by their SHA-256, record_key's first.
set(tessera_former_defaults
    c5561c3bc674cbe38aa5418ca6ad0c060351e13ed1afc427bbf8f5d96763a423
    d9db21b585a154551484ae81b6f38ff3dadfeebbcb5745ab3a8e9495bccfb884)

# Keys given with -D leave the cache before anything can fail.
set(tessera_given "")
foreach(variable TESSERA_RECORD_KEY TESSERA_KEY_PREFIX)
  if(DEFINED CACHE{${variable}})
    set(tessera_${variable} "${${variable}}")
    unset(${variable} CACHE)
    list(APPEND tessera_given ${variable})
    string(TOLOWER "${tessera_${variable}}" value)
    string(SHA256 value "${value}")
    if(value IN_LIST tessera_former_defaults)
      set(tessera_former_default ${variable})
    endif()
  endif()
endforeach()
if(tessera_former_default)
  message(WARNING "Tessera: ${tessera_former_default} held the key that "
    "earlier versions built in when given none, which everyone with their "
    "source knows. It is dropped, with any key given beside it, and this "
    "build tree takes other keys. To keep a key of your own, give both again.")
  set(tessera_given "")
endif()
if(tessera_given)
  list(LENGTH tessera_given count)
  if(count EQUAL 1)
    message(FATAL_ERROR "Tessera: ${tessera_given} was given alone; give "
      "TESSERA_RECORD_KEY and TESSERA_KEY_PREFIX together, or neither "
      "(better: a keys file, -DTESSERA_KEYS_FILE=FILE). It has been removed "
      "from the cache.")
  endif()
  foreach(variable TESSERA_RECORD_KEY TESSERA_KEY_PREFIX)
    tessera_key_fault("${tessera_${variable}}" fault)
    if(fault)
      message(FATAL_ERROR "Tessera: ${variable} is not a key: ${fault}. Its "
        "value is not shown, and it has been removed from the cache.")
    endif()
  endforeach()
  string(TOLOWER "${tessera_TESSERA_RECORD_KEY}" record)
  string(TOLOWER "${tessera_TESSERA_KEY_PREFIX}" prefix)
  tessera_keys_file_text(${record} ${prefix}
    "Given to this build tree as TESSERA_RECORD_KEY and TESSERA_KEY_PREFIX." text)
  tessera_write_private(${tessera_given_keys} "${text}")
  file(REMOVE ${tessera_generated_keys})
  if(TESSERA_KEYS_FILE)
    message(STATUS "Tessera: TESSERA_KEYS_FILE cleared; the keys given with -D take its place")
    set_property(CACHE TESSERA_KEYS_FILE PROPERTY VALUE "")
  endif()
  message(STATUS "Tessera: TESSERA_RECORD_KEY and TESSERA_KEY_PREFIX moved "
    "out of the cache into ${tessera_given_keys}")
endif()
unset(tessera_TESSERA_RECORD_KEY)
unset(tessera_TESSERA_KEY_PREFIX)

if(TESSERA_KEYS_FILE)
  set(tessera_keys_source ${TESSERA_KEYS_FILE})
  set(TESSERA_KEYS_GENERATED false)
  tessera_warn_if_shared(${TESSERA_KEYS_FILE} "the keys file")
  message(STATUS "Tessera keys: from the keys file ${TESSERA_KEYS_FILE}")
elseif(EXISTS ${tessera_given_keys})
  set(tessera_keys_source ${tessera_given_keys})
  set(TESSERA_KEYS_GENERATED false)
  message(STATUS "Tessera keys: given to this build tree, kept in ${tessera_given_keys}")
else()
  set(tessera_keys_source ${tessera_generated_keys})
  set(TESSERA_KEYS_GENERATED true)
  if(NOT EXISTS ${tessera_generated_keys})
    tessera_random_key(record)
    tessera_random_key(prefix)
    tessera_keys_file_text(${record} ${prefix}
      "Generated from ${TESSERA_RANDOM_SOURCE} for the build tree ${PROJECT_BINARY_DIR}."
      text)
    tessera_write_private(${tessera_generated_keys} "${text}")
    message(NOTICE "Tessera: no keys were given, so this build tree has keys "
      "of its own, made\nfrom ${TESSERA_RANDOM_SOURCE} and kept, readable by you "
      "alone, in\n  ${tessera_generated_keys}\nFiles sealed by this build open "
      "only with programs built with these same\nkeys: give that file as "
      "-DTESSERA_KEYS_FILE to build others with them.\nA site makes its own "
      "keys file first: scripts/make-keys (README).")
  endif()
  message(STATUS "Tessera keys: generated for this build tree, kept in ${tessera_generated_keys}")
endif()

# Read back whatever the source, so that an edited file is checked too.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${tessera_keys_source} ${CMAKE_CURRENT_LIST_DIR}/tessera_keys.h.in)
tessera_read_keys_file(${tessera_keys_source} record prefix)
foreach(name record prefix)
  set(bytes "")
  foreach(offset RANGE 0 30 2)
    string(SUBSTRING "${${name}}" ${offset} 2 byte)
    list(APPEND bytes "0x${byte}")
  endforeach()
  list(JOIN bytes ", " tessera_${name}_bytes)
endforeach()
unset(bytes)
unset(byte)
unset(record)
unset(prefix)
file(READ ${CMAKE_CURRENT_LIST_DIR}/tessera_keys.h.in text)
string(CONFIGURE "${text}" text @ONLY)
unset(tessera_record_bytes)
unset(tessera_prefix_bytes)
tessera_write_private(${tessera_keys_dir}/tessera_keys.h "${text}")
unset(text)

add_library(tessera_keys INTERFACE)
target_include_directories(tessera_keys INTERFACE ${tessera_keys_dir})
