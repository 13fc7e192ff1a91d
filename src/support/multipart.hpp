#pragma once
// The multipart/form-data body of the attachment upload (RFC 7578), written by hand so that the
// request carries exactly the parts and headers the service expects and nothing a library adds.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mavlet {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;  // a file part; none: a plain field
  std::string content;
};

// Four random 64-bit numbers as 16 lowercase hex digits each, joined by "-"; new for every body.
std::string new_form_boundary();

// A name or filename parameter as browsers write it: '"', CR and LF as %22, %0D and %0A, so a
// file name cannot end the parameter or start a header line of its own.
std::string escape_form_parameter(std::string_view text);

// The whole body: each part with its Content-Disposition line and no Content-Type line, then
// the closing delimiter.
std::string form_body(std::string_view boundary, const std::vector<FormPart>& parts);

}  // namespace mavlet
