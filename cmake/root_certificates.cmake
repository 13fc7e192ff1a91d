# Compiles the public root certificates into mavlet_core. The source is Debian's Mozilla set as
# shipped by the ca-certificates package, not /etc/ssl/certs: that bundle also holds whatever the
# builder's machine added to its own trust store.
set(MAVLET_ROOT_CERTIFICATES_DIR "/usr/share/ca-certificates/mozilla" CACHE PATH
  "Folder of PEM root certificates (*.crt) compiled into the program")
file(GLOB MAVLET_ROOT_CERTIFICATE_FILES CONFIGURE_DEPENDS "${MAVLET_ROOT_CERTIFICATES_DIR}/*.crt")
if(NOT MAVLET_ROOT_CERTIFICATE_FILES)
  message(FATAL_ERROR "No root certificates in ${MAVLET_ROOT_CERTIFICATES_DIR}; "
    "install the Debian package ca-certificates (scripts/setup-deps.sh)")
endif()

set(MAVLET_ROOT_CERTIFICATES_SOURCE ${CMAKE_BINARY_DIR}/generated/root_certificates_data.cpp)
add_custom_command(OUTPUT ${MAVLET_ROOT_CERTIFICATES_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DCERT_DIR=${MAVLET_ROOT_CERTIFICATES_DIR}
    -DOUTPUT=${MAVLET_ROOT_CERTIFICATES_SOURCE}
    -P ${CMAKE_CURRENT_LIST_DIR}/embed_root_certificates.cmake
  DEPENDS ${MAVLET_ROOT_CERTIFICATE_FILES} ${CMAKE_CURRENT_LIST_DIR}/embed_root_certificates.cmake
  COMMENT "Embedding the root certificates"
  VERBATIM)
target_sources(mavlet_core PRIVATE ${MAVLET_ROOT_CERTIFICATES_SOURCE})
# One string literal of some 200 KB: clang warns beyond the 64 KiB the standard promises, which
# both compilers read anyway.
set_source_files_properties(${MAVLET_ROOT_CERTIFICATES_SOURCE} PROPERTIES COMPILE_OPTIONS
  -Wno-overlength-strings)
