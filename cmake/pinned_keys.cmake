# The keys pinned into the program: the Ed25519 key that signs download tickets with its
# 12-character id, and the minisign key that signs update bundles. Nothing at run time can change
# them, so they are what decides which packs may reach a game folder and which code the launcher
# installs over itself.
#
# The TEST keys below belong to the local service (tools/sandbox/ticket_key.cpp) and to the tests
# (tests/testing/update-key); their secret halves are in this repository. Only a build for tests
# may trust them: the test presets ask for them with MAVLET_TEST_KEYS, and they stand in for any
# key not given. A build for users (no automation, not the fuzz build) must be given the
# service's own keys and refuses the test keys, since a launcher that trusted them would accept an
# update or a ticket signed by anyone who has read the repository.

set(MAVLET_TEST_TICKET_PUBKEY "884d9ee8e8137c9fe5b16c0cc3ceefa300e0cb0153ead8d096c45cc48b63393c")
set(MAVLET_TEST_TICKET_KEY_ID "local-test-1")
# base64 -w0 tests/testing/update-key/minisign.pub
set(MAVLET_TEST_UPDATE_PUBKEY "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDZEODBGMzU4QUQ2M0REMQpSV1RSUGRhS05RL1lSZytpUGNIOTdXSzVJRHFMVFBCdmtoOGlETFZvYkJnQXlyYVFIZjZScklxago=")

option(MAVLET_TEST_KEYS "Trust the repository's test keys where no key is given (test builds only)" OFF)
set(MAVLET_TICKET_PUBKEY "" CACHE STRING
  "Ed25519 public key of download tickets, 64 hexadecimal digits")
set(MAVLET_TICKET_KEY_ID "" CACHE STRING
  "Id of the download ticket key, exactly 12 ASCII characters")
# The Base64 of the whole public-key file (its comment line and its key line), as
# `base64 -w0 minisign.pub` writes it.
set(MAVLET_UPDATE_PUBKEY "" CACHE STRING
  "Base64 of the minisign public-key file that signs update bundles")

# The keys in force, in plain variables: the cache holds only what was given, so switching the
# test keys off never leaves one of them behind as if it had been given.
foreach(setting TICKET_PUBKEY TICKET_KEY_ID UPDATE_PUBKEY)
  set(MAVLET_PINNED_${setting} "${MAVLET_${setting}}")
  if(MAVLET_PINNED_${setting} STREQUAL "" AND MAVLET_TEST_KEYS)
    set(MAVLET_PINNED_${setting} "${MAVLET_TEST_${setting}}")
  endif()
endforeach()

if(NOT MAVLET_AUTOMATION AND NOT MAVLET_FUZZ)
  set(refusals "")
  if(MAVLET_TEST_KEYS)
    list(APPEND refusals "MAVLET_TEST_KEYS is on")
  endif()
  foreach(setting TICKET_PUBKEY TICKET_KEY_ID UPDATE_PUBKEY)
    if(MAVLET_${setting} STREQUAL "")
      list(APPEND refusals "MAVLET_${setting} is not set")
    endif()
  endforeach()
  foreach(setting TICKET_PUBKEY UPDATE_PUBKEY)
    if(NOT MAVLET_${setting} STREQUAL "" AND MAVLET_${setting} STREQUAL MAVLET_TEST_${setting})
      list(APPEND refusals "MAVLET_${setting} is the repository's test key")
    endif()
  endforeach()
  if(refusals)
    list(JOIN refusals "; " refusals)
    message(FATAL_ERROR "A build for users trusts only the service's own keys (${refusals}). "
      "Configure it once with them, then build, bundle or install as usual:\n"
      "  cmake --preset release -DMAVLET_UPDATE_PUBKEY=\"$(base64 -w0 release.pub)\" "
      "-DMAVLET_TICKET_PUBKEY=<64 hexadecimal digits> -DMAVLET_TICKET_KEY_ID=<12 characters>\n"
      "The test keys of this repository are refused: their secret halves are public.")
  endif()
endif()

foreach(setting TICKET_PUBKEY TICKET_KEY_ID UPDATE_PUBKEY)
  if(MAVLET_PINNED_${setting} STREQUAL "")
    message(FATAL_ERROR "MAVLET_${setting} is not set: give the service's key, or use a test "
      "preset (MAVLET_TEST_KEYS) for a build for tests")
  endif()
endforeach()
if(NOT MAVLET_PINNED_TICKET_PUBKEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "MAVLET_TICKET_PUBKEY must be hexadecimal, not '${MAVLET_PINNED_TICKET_PUBKEY}'")
endif()
string(LENGTH "${MAVLET_PINNED_TICKET_PUBKEY}" ticket_key_length)
if(NOT ticket_key_length EQUAL 64)
  message(FATAL_ERROR "MAVLET_TICKET_PUBKEY must be 64 hexadecimal digits (32 bytes)")
endif()
if(NOT MAVLET_PINNED_TICKET_KEY_ID MATCHES "^[!#-~]+$")
  message(FATAL_ERROR "MAVLET_TICKET_KEY_ID must be printable ASCII without blanks or quotes")
endif()
string(LENGTH "${MAVLET_PINNED_TICKET_KEY_ID}" ticket_key_id_length)
if(NOT ticket_key_id_length EQUAL 12)
  message(FATAL_ERROR "MAVLET_TICKET_KEY_ID must be exactly 12 characters")
endif()
if(NOT MAVLET_PINNED_UPDATE_PUBKEY MATCHES "^[A-Za-z0-9+/]+=*$")
  message(FATAL_ERROR "MAVLET_UPDATE_PUBKEY must be the Base64 of a minisign public-key file")
endif()
