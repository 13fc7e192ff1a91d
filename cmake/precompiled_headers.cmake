# Headers that nearly every source file of a target reads, compiled once per target instead of
# once per file: nlohmann/json and the standard library for the core and the local service,
# GoogleTest and GoogleMock on top for the test programs, GTK and WebKit for the desktop layer.
# Configuring with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds every file from its own includes.
set(MAVLET_PCH_CORE <algorithm> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
  <mutex> <optional> <set> <stdexcept> <string> <string_view> <thread> <utility> <vector>
  <nlohmann/json.hpp>)
set(MAVLET_PCH_TESTS ${MAVLET_PCH_CORE} <gtest/gtest.h> <gmock/gmock.h>)
set(MAVLET_PCH_DESKTOP <gtk/gtk.h> <webkit2/webkit2.h>)

# mavlet_precompile(TARGET CORE|TESTS [DESKTOP]): the target's own precompiled header of those sets.
function(mavlet_precompile target)
  set(headers)
  foreach(set IN LISTS ARGN)
    list(APPEND headers ${MAVLET_PCH_${set}})
  endforeach()
  list(REMOVE_DUPLICATES headers)
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
