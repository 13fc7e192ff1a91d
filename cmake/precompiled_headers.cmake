# Headers that nearly every source file of a target reads, compiled once per target instead of
# once per file: nlohmann/json and the standard library for the core and the local service,
# GoogleTest and GoogleMock on top for the test programs, GTK and WebKit for the desktop layer.
# On in the sanitizer build that `make test` makes. The optimised builds go without: through a
# precompiled header, GCC 12 at -O2 reports overflows inside std::string's own inlined copies that
# cannot happen (as it does for -Wrestrict at -O3: CMakeLists.txt), and -Werror makes them fatal.
option(MAVLET_PRECOMPILE_HEADERS "Precompile the heavy headers once per target" OFF)
set(MAVLET_PCH_CORE <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <stdexcept> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp> ${CMAKE_SOURCE_DIR}/src/lib/json_templates.hpp)
set(MAVLET_PCH_TESTS ${MAVLET_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h>)
set(MAVLET_PCH_DESKTOP <gtk/gtk.h> <webkit2/webkit2.h>)

# mavlet_precompile(TARGET CORE|TESTS [DESKTOP]): the target's own precompiled header of those sets.
function(mavlet_precompile target)
  if(NOT MAVLET_PRECOMPILE_HEADERS)
    return()
  endif()
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${MAVLET_PCH_${set}})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  target_precompile_headers(${target} PRIVATE ${headers})
  # The header says nlohmann::json's templates are compiled elsewhere; this is where.
  target_link_libraries(${target} PRIVATE mavlet_json_templates)
endfunction()

if(MAVLET_PRECOMPILE_HEADERS)
  add_library(mavlet_json_templates STATIC ${CMAKE_SOURCE_DIR}/src/lib/json_templates.cpp)
  target_include_directories(mavlet_json_templates PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(mavlet_json_templates PUBLIC nlohmann_json::nlohmann_json)
endif()
