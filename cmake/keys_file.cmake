# Keys files and the files that hold keys as text, for the configure step
# (keys.cmake) and for making a site's keys file (make_keys.cmake).
#
# A keys file is a few lines of text:
#
#   # comment lines and blank lines are allowed
#   record_key = <32 hex digits>
#   key_prefix = <32 hex digits>
#
# each key the 16 key bytes in order, upper or lower case. Whatever goes
# wrong, no message here shows any of a key's characters: only the variable
# or the file and line, and the length or the position of the first
# character that is not a hex digit.

set(TESSERA_KEY_DIGITS 32)  # 16 key bytes, two hex digits each
# The system's cryptographic random source; a host without it has none that
# CMake can read, and is given a keys file made elsewhere.
set(TESSERA_RANDOM_SOURCE /dev/urandom)

# Sets OUT to what is wrong with VALUE as a key, or to "" when it is exactly
# 32 hex digits: the position of its first character that is not a hex
# digit, or else its length. The value itself is never part of it.
function(tessera_key_fault value out)
  string(LENGTH "${value}" length)
  string(REGEX MATCH "^[0-9A-Fa-f]*" digits "${value}")
  string(LENGTH "${digits}" good)
  if(good LESS length)
    math(EXPR position "${good} + 1")
    set(fault "character ${position} of its ${length} is not a hex digit")
  elseif(NOT length EQUAL TESSERA_KEY_DIGITS)
    set(fault "it is ${length} hex digits long, not ${TESSERA_KEY_DIGITS}")
  else()
    set(fault "")
  endif()
  set(${out} "${fault}" PARENT_SCOPE)
endfunction()

# Reads the keys file PATH into RECORD_OUT and PREFIX_OUT (lower case);
# anything else stops with a message naming the file and, where there is
# one, the line.
function(tessera_read_keys_file path record_out prefix_out)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    message(FATAL_ERROR "Tessera: no keys file at ${path}")
  endif()
  file(READ "${path}" text)
  set(number 0)
  set(record_key_line 0)
  set(key_prefix_line 0)
  # Line by line by hand: a CMake list would split a line at a semicolon.
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    if(end EQUAL -1)
      set(line "${text}")
      set(text "")
    else()
      string(SUBSTRING "${text}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${text}" ${end} -1 text)
    endif()
    math(EXPR number "${number} + 1")
    string(STRIP "${line}" line)
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    if(NOT line MATCHES "^(record_key|key_prefix)[ \t]*=[ \t]*(.*)$")
      message(FATAL_ERROR "Tessera: ${path}:${number}: not a comment, nor "
        "\"record_key = <hex digits>\" or \"key_prefix = <hex digits>\" "
        "(the line is not shown)")
    endif()
    set(name "${CMAKE_MATCH_1}")
    set(value "${CMAKE_MATCH_2}")
    if(NOT ${name}_line EQUAL 0)
      message(FATAL_ERROR "Tessera: ${path}:${number}: ${name} again "
        "(first on line ${${name}_line})")
    endif()
    tessera_key_fault("${value}" fault)
    if(fault)
      message(FATAL_ERROR "Tessera: ${path}:${number}: ${name} is not a key: "
        "${fault}. The value is not shown.")
    endif()
    set(${name}_line ${number})
    string(TOLOWER "${value}" ${name})
  endwhile()
  foreach(name record_key key_prefix)
    if(${name}_line EQUAL 0)
      message(FATAL_ERROR "Tessera: ${path}: no ${name} line "
        "(a keys file holds \"record_key = <32 hex digits>\" and "
        "\"key_prefix = <32 hex digits>\")")
    endif()
  endforeach()
  set(${record_out} "${record_key}" PARENT_SCOPE)
  set(${prefix_out} "${key_prefix}" PARENT_SCOPE)
endfunction()

# Sets OUT to the text of a keys file holding RECORD and PREFIX, after the
# comment lines ABOUT (a list).
function(tessera_keys_file_text record prefix about out)
  set(text "")
  foreach(line IN LISTS about)
    string(APPEND text "# ${line}\n")
  endforeach()
  string(APPEND text "record_key = ${record}\nkey_prefix = ${prefix}\n")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Sets OUT to 32 hex digits from the random source; a host without one
# stops the configure step, asking for a keys file.
function(tessera_random_key out)
  if(NOT EXISTS "${TESSERA_RANDOM_SOURCE}")
    message(FATAL_ERROR "Tessera: this host has no ${TESSERA_RANDOM_SOURCE} to make "
      "keys from. Make a keys file on a machine that has one "
      "(scripts/make-keys FILE), bring it here readable by you alone, and "
      "give it as -DTESSERA_KEYS_FILE=FILE.")
  endif()
  file(READ "${TESSERA_RANDOM_SOURCE}" hex LIMIT 16 HEX)
  string(LENGTH "${hex}" length)
  if(NOT length EQUAL TESSERA_KEY_DIGITS)
    message(FATAL_ERROR "Tessera: ${TESSERA_RANDOM_SOURCE} gave ${length} hex "
      "digits, not ${TESSERA_KEY_DIGITS}; give a keys file as -DTESSERA_KEYS_FILE=FILE.")
  endif()
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# Makes DIR, which must not exist yet, readable by its owner alone before
# anything is put in it. Under any umask it may be created open to others
# for an instant; it is closed before any file goes in, and it must then be
# empty: nobody else can have slipped a file into it (one they could read).
function(tessera_make_private_directory dir)
  file(MAKE_DIRECTORY "${dir}")
  if(CMAKE_HOST_UNIX)
    file(CHMOD "${dir}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  file(GLOB entries LIST_DIRECTORIES true "${dir}/*" "${dir}/.*")
  if(entries)
    message(FATAL_ERROR "Tessera: ${dir} was not empty when it was made; "
      "something else writes there. Nothing was written into it.")
  endif()
endfunction()

# Writes TEXT to PATH, a file in a directory that only its owner can enter,
# readable by its owner alone. An unchanged file is left as it is, so that
# a configure step that changes nothing rebuilds nothing.
function(tessera_write_private path text)
  if(EXISTS "${path}")
    file(READ "${path}" old)
  else()
    # Created empty, then closed to others, then filled.
    file(TOUCH "${path}")
    set(old "")
  endif()
  if(CMAKE_HOST_UNIX)
    file(CHMOD "${path}" PERMISSIONS OWNER_READ OWNER_WRITE)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE "${path}" "${text}")
  endif()
endfunction()

# Warns, once, where PATH can be read or changed by others than its owner,
# as ssh and gpg do for their key files. Only POSIX modes are looked at.
function(tessera_warn_if_shared path what)
  if(NOT CMAKE_HOST_UNIX)
    return()
  endif()
  execute_process(COMMAND ls -ld -- "${path}" OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT listing MATCHES "^.(...)(......)")
    return()
  endif()
  if(NOT CMAKE_MATCH_2 STREQUAL "------")
    string(SUBSTRING "${listing}" 0 10 mode)
    message(WARNING "Tessera: ${what} ${path} can be read or changed by "
      "others than its owner (${mode}). Whoever reads it can open every "
      "file sealed under its keys, and forge new ones: chmod 600 it.")
  endif()
endfunction()
