# The desktop program: window, webview, command bridge, tray, single instance and dialogs on GTK 3,
# WebKitGTK 4.1 and GIO; the embedded interface and configuration; the launcher; its tests.

pkg_check_modules(GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)

# ---- Deployment settings and the embedded configuration ----------------------------------------

string(REGEX REPLACE "^https://" "" MAVLET_SERVICE_HOST "${MAVLET_SERVICE_URL}")
set(MAVLET_API_HOST "${MAVLET_SERVICE_HOST}" CACHE STRING
  "Host of the update endpoint in the embedded updater settings")
if(NOT MAVLET_API_HOST MATCHES "^[A-Za-z0-9.-]+$")
  message(FATAL_ERROR "MAVLET_API_HOST must be a host name, not '${MAVLET_API_HOST}'")
endif()

# The content-security policy has one copy, which the interface's build also puts into the entry
# page's meta tag: the webview applies the header and the meta policy together, so the two must
# never differ by a byte.
set(MAVLET_CSP_FILE ${CMAKE_SOURCE_DIR}/app/content-security-policy.txt CACHE FILEPATH
  "The content-security policy of the interface, one line")
file(READ ${MAVLET_CSP_FILE} MAVLET_CSP)
string(STRIP "${MAVLET_CSP}" MAVLET_CSP)
if(MAVLET_CSP MATCHES "[\"\\\n]" OR MAVLET_CSP STREQUAL "")
  message(FATAL_ERROR "${MAVLET_CSP_FILE} must hold the policy on one line, without quotes or backslashes")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${MAVLET_CSP_FILE})

set(MAVLET_UI_DIR "" CACHE PATH
  "The interface's build output to embed; empty: app/dist when it holds a build, else the stand-in page")

set(MAVLET_GENERATED ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/config/launcher.json ${MAVLET_GENERATED}/launcher.json @ONLY)

# The stand-in page, with the policy in its meta tag, for as long as no interface build is there
# to embed.
set(fallback_source ${CMAKE_SOURCE_DIR}/config/fallback-ui)
file(GLOB_RECURSE fallback_files RELATIVE ${fallback_source} CONFIGURE_DEPENDS ${fallback_source}/*)
foreach(file IN LISTS fallback_files)
  if(file MATCHES "\\.html$")
    configure_file(${fallback_source}/${file} ${MAVLET_GENERATED}/fallback-ui/${file} @ONLY)
  else()
    configure_file(${fallback_source}/${file} ${MAVLET_GENERATED}/fallback-ui/${file} COPYONLY)
  endif()
endforeach()

if(MAVLET_UI_DIR)
  set(ui_dir ${MAVLET_UI_DIR})
elseif(EXISTS ${CMAKE_SOURCE_DIR}/app/dist/index.html)
  set(ui_dir ${CMAKE_SOURCE_DIR}/app/dist)
else()
  set(ui_dir ${MAVLET_GENERATED}/fallback-ui)
endif()
# A first interface build appearing in app/ makes the next build configure again and embed it.
if(EXISTS ${CMAKE_SOURCE_DIR}/app)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app)
endif()
file(GLOB_RECURSE ui_files CONFIGURE_DEPENDS ${ui_dir}/*)
file(GLOB icon_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/icons/*.png)

# The generator of the asset table: a build tool (tools/embed), never part of the launcher.
add_executable(mavlet-embed ${CMAKE_SOURCE_DIR}/tools/embed/main.cpp)
set_target_properties(mavlet-embed PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_libraries(mavlet-embed PRIVATE PkgConfig::BROTLI PkgConfig::PIXBUF OpenSSL::Crypto
  nlohmann_json::nlohmann_json)

add_custom_command(
  OUTPUT ${MAVLET_GENERATED}/embedded.cpp
  # The sanitizer build's generator would report the image loader's one-time allocations.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
    $<TARGET_FILE:mavlet-embed> --config ${MAVLET_GENERATED}/launcher.json --ui ${ui_dir}
    --icons-base ${CMAKE_SOURCE_DIR}/config --out ${MAVLET_GENERATED}/embedded.cpp
  DEPENDS mavlet-embed ${MAVLET_GENERATED}/launcher.json ${ui_files} ${icon_files}
  COMMENT "Embedding the interface of ${ui_dir}"
  VERBATIM)
add_library(mavlet_embedded STATIC ${MAVLET_GENERATED}/embedded.cpp)
target_include_directories(mavlet_embedded PUBLIC ${CMAKE_SOURCE_DIR}/src)
# The tables are long string literals, well past the length the standard promises to support.
target_compile_options(mavlet_embedded PRIVATE -Wno-overlength-strings)

# ---- The desktop library and the launcher ------------------------------------------------------

# How the webview paints (painting.hpp): a library of its own, so that the benchmark's trivial
# page (bench/) paints exactly as the launcher does in the same run.
file(GLOB painting_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*painting.cpp)
add_library(mavlet_painting STATIC ${painting_sources})
target_include_directories(mavlet_painting PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(mavlet_painting PUBLIC PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::EGL)

file(GLOB desktop_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
list(FILTER desktop_sources EXCLUDE REGEX "_test\\.cpp$")
list(FILTER desktop_sources EXCLUDE REGEX "/main\\.cpp$")
list(FILTER desktop_sources EXCLUDE REGEX "/libsecret\\.[^/]*$")
list(FILTER desktop_sources EXCLUDE REGEX "\\.automation\\.cpp$")
list(FILTER desktop_sources EXCLUDE REGEX "painting\\.cpp$")
add_library(mavlet_desktop STATIC ${desktop_sources})
mavlet_precompile(mavlet_desktop CORE DESKTOP)
target_link_libraries(mavlet_desktop PUBLIC mavlet_core mavlet_embedded mavlet_secret
  mavlet_painting PkgConfig::GTK PkgConfig::WEBKIT PkgConfig::GIO_UNIX PkgConfig::BROTLI
  PkgConfig::EGL)

# Automation comes as objects linked straight into each program, so that a program holds exactly
# one of the two forms: the real one in a build for tests, the stand-ins in a build for users.
add_library(mavlet_automation_on OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/webkit.automation.cpp)
add_library(mavlet_automation_off OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/disabled.automation.cpp)
foreach(form on off)
  target_link_libraries(mavlet_automation_${form} PRIVATE mavlet_core PkgConfig::WEBKIT)
endforeach()
if(MAVLET_AUTOMATION)
  set(mavlet_automation mavlet_automation_on)
else()
  set(mavlet_automation mavlet_automation_off)
endif()

add_executable(mavlet-launcher ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
target_link_libraries(mavlet-launcher PRIVATE ${mavlet_automation} mavlet_desktop)

# What a build for users holds: the launcher itself when automation is off; with it on, the same
# program linked with the stand-ins, only for the test below.
if(MAVLET_AUTOMATION)
  add_executable(mavlet-launcher-for-users ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  target_link_libraries(mavlet-launcher-for-users PRIVATE mavlet_automation_off mavlet_desktop)
  set_target_properties(mavlet-launcher-for-users PROPERTIES RUNTIME_OUTPUT_DIRECTORY
    ${CMAKE_BINARY_DIR}/tools)
  add_test(NAME desktop.automation_only_in_test_builds
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/automation_symbols_test.sh $<TARGET_FILE:mavlet-launcher-for-users>
    $<TARGET_FILE:mavlet-launcher>)
else()
  add_test(NAME desktop.automation_only_in_test_builds
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/automation_symbols_test.sh $<TARGET_FILE:mavlet-launcher>)
endif()

# ---- Tests: each in a desktop of its own (Xvfb, a private session bus, fresh XDG folders) -------

file(GLOB desktop_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
# The Secret Service and GIO-only pieces have test programs of their own.
list(FILTER desktop_tests EXCLUDE REGEX "/(libsecret|gio)\\.[^/]*_test\\.cpp$")
file(GLOB desktop_test_support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/testing/desktop/*.cpp)
add_executable(mavlet-desktop-tests ${desktop_tests} ${desktop_test_support})
mavlet_precompile(mavlet-desktop-tests TESTS DESKTOP)
target_link_libraries(mavlet-desktop-tests PRIVATE ${mavlet_automation} mavlet_desktop
  mavlet_testing GTest::gtest_main PkgConfig::X11 PkgConfig::BROTLI)
target_compile_definitions(mavlet-desktop-tests PRIVATE
  MAVLET_AUTOMATION_BUILD=$<BOOL:${MAVLET_AUTOMATION}>
  MAVLET_LAUNCHER="$<TARGET_FILE:mavlet-launcher>"
  MAVLET_BUILD_DIR="${CMAKE_BINARY_DIR}"
  MAVLET_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(mavlet-desktop-tests mavlet-launcher)
set_target_properties(mavlet-desktop-tests PROPERTIES
  CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/testing/desktop-session.sh)
gtest_discover_tests(mavlet-desktop-tests TEST_PREFIX "desktop." DISCOVERY_TIMEOUT 60)

# ---- make install: the program, its desktop entry and icons in the usual XDG places -------------
# The build for users installs under ~/.local (the release preset's prefix), where the launcher
# can replace itself when it updates; the desktop finds the entry and the icons there.

include(GNUInstallDirs)
install(TARGETS mavlet-launcher RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The entry names the launcher by its installed path: ~/.local/bin is on a session's PATH only
# once it existed at login, so an entry naming the bare program would not start until then.
install(CODE "set(MAVLET_DESKTOP_ENTRY \"${CMAKE_SOURCE_DIR}/config/ir.mavlet.launcher.desktop\")
  set(MAVLET_INSTALL_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(MAVLET_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(MAVLET_STAGING \"${CMAKE_BINARY_DIR}/install\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/install_desktop_entry.cmake)
foreach(size 16 32 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/config/icons/${size}x${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME ir.mavlet.launcher.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/config/icons/128x128@2x.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ir.mavlet.launcher.png)
add_test(NAME desktop.install COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
