#pragma once
// nlohmann::json's class templates as this program uses them, compiled once, in
// json_templates.cpp, instead of again in every file that touches a JSON value: without a
// declaration that they are compiled elsewhere, each file instantiates and generates the whole
// value type, its writer and the parser, several seconds of the compiler's time per file in the
// sanitizer build. The precompiled headers bring this declaration to every file of the targets
// that use them (cmake/precompiled_headers.cmake); without them each file compiles its own copy,
// as before.

#include <string>

#include <nlohmann/json.hpp>

// `MAVLET_JSON_TEMPLATES(extern)` declares, `MAVLET_JSON_TEMPLATES()` defines: one list for both.
#define MAVLET_JSON_TEMPLATES(kind)                                                           \
  kind template class nlohmann::basic_json<>;                                                 \
  kind template class nlohmann::basic_json<nlohmann::ordered_map>;                            \
  kind template class nlohmann::detail::serializer<nlohmann::json>;                           \
  kind template class nlohmann::detail::serializer<nlohmann::ordered_json>;                   \
  kind template class nlohmann::detail::lexer<                                                \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>;                 \
  kind template class nlohmann::detail::parser<                                               \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>;                 \
  kind template class nlohmann::detail::lexer<                                                \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  kind template class nlohmann::detail::parser<                                               \
      nlohmann::json, nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>;

MAVLET_JSON_TEMPLATES(extern)
