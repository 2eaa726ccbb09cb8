# Fills a site's new keys file with a fresh pair of keys from the random
# source (scripts/make-keys, which creates the file, empty and readable by
# its owner alone, runs this):
#   cmake -DTESSERA_KEYS_FILE=FILE -P cmake/make_keys.cmake
# The file must exist, be empty, and be closed to others: a keys file is
# never overwritten, and its keys are never open to others for an instant.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/keys_file.cmake)

set(file "${TESSERA_KEYS_FILE}")
if(NOT file)
  message(FATAL_ERROR "Usage: cmake -DTESSERA_KEYS_FILE=FILE -P ${CMAKE_CURRENT_LIST_FILE}")
endif()
if(NOT EXISTS "${file}" OR IS_DIRECTORY "${file}")
  message(FATAL_ERROR "make-keys: ${file} does not exist; scripts/make-keys creates it")
endif()
file(SIZE "${file}" size)
if(NOT size EQUAL 0)
  message(FATAL_ERROR "make-keys: ${file} is not empty; a keys file is never overwritten")
endif()
if(CMAKE_HOST_UNIX)
  execute_process(COMMAND ls -ld -- "${file}" OUTPUT_VARIABLE listing
                  COMMAND_ERROR_IS_FATAL ANY)
  if(NOT listing MATCHES "^-rw-------")
    message(FATAL_ERROR "make-keys: ${file} is open to others than its owner; "
      "nothing was written")
  endif()
endif()

tessera_random_key(record)
tessera_random_key(prefix)
set(about
  "Tessera keys, from ${TESSERA_RANDOM_SOURCE}. Keep this file secret, readable by"
  "its owner alone: whoever holds it can open every file sealed under its keys"
  "and forge new ones. Build with it: cmake -DTESSERA_KEYS_FILE=<this file> ...")
tessera_keys_file_text(${record} ${prefix} "${about}" text)
file(WRITE "${file}" "${text}")
