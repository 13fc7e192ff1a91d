# cmake -DCERT_DIR=<folder of *.crt> -DOUTPUT=<file.cpp> -P embed_root_certificates.cmake
# Writes the definition of mavlet::root_certificates_pem(): every certificate of the folder, in
# name order so that the build is reproducible, as one PEM text.
file(GLOB files "${CERT_DIR}/*.crt")
list(SORT files)
set(literals "")
set(count 0)
foreach(file IN LISTS files)
  file(READ "${file}" pem)
  if(NOT pem MATCHES "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${file} is not a PEM certificate")
  endif()
  if(pem MATCHES "\\)pem")
    message(FATAL_ERROR "${file} cannot be embedded as a raw string")
  endif()
  if(NOT pem MATCHES "\n$")
    string(APPEND pem "\n")
  endif()
  get_filename_component(name "${file}" NAME)
  string(APPEND literals "    // ${name}\n    R\"pem(${pem})pem\"\n")
  math(EXPR count "${count} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated at build time from ${count} certificates; do not edit.
#include \"commands/client/root_certificates.hpp\"

namespace mavlet {
namespace {

constexpr char kRootCertificates[] =
${literals};

}  // namespace

std::string_view root_certificates_pem() {
  return {kRootCertificates, sizeof kRootCertificates - 1};
}

}  // namespace mavlet
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
