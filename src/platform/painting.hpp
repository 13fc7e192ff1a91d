#pragma once
// How the webview paints its pages. WebKit paints with Skia on the GPU through GL, and gives each
// of its painting threads a GL context of its own. Where the display's GL is itself a software
// rasteriser (Mesa's llvmpipe: a virtual machine, a remote or headless X server), each of those
// contexts is an emulated GPU with its own caches, some 25 MB a thread, drawing the same pictures
// Skia draws directly on the CPU. There the web processes paint on the CPU instead.

#include <string_view>

namespace mavlet {

enum class Painting { Gpu, Cpu };

// The variable through which WebKit's web processes take the choice.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether an EGL device with these extensions (its EGL_EXTENSIONS text) rasterises in software.
bool egl_device_is_software(std::string_view device_extensions);

// Whether the default display's GL is drawn in software, as its EGL device reports. False when
// the display, EGL or the device query is missing: then nothing is known, and nothing changes.
bool display_gl_is_software();

// The painting for a display whose GL is or is not drawn in software. A value the user gave the
// variable (set: non-null) holds either way, so that anyone can still pick GPU or CPU painting.
Painting choose_painting(bool gl_is_software, const char* user_setting);

// Chooses the painting of the web processes started from now on and returns it. Main thread,
// after the display is open and before the webview is created or other threads read the
// environment (it may set the variable above).
Painting choose_webview_painting();

}  // namespace mavlet
