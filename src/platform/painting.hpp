#pragma once
// How the webview paints its pages. WebKit paints with Skia on the GPU through GL, gives each of
// its painting threads a GL context of its own, and composites the page's layers (every element
// with a filter, a transform or an opacity in motion) through GL as well. Where the display's GL
// is itself a software rasteriser (Mesa's llvmpipe: a virtual machine, a remote or headless X
// server), all of that is an emulated GPU drawing on the CPU: each painting context keeps some
// 25 MB of caches, and each layer a backing picture of its own besides the page's. There the web
// processes paint on the CPU, into one picture of the page without composited layers, and offer
// no WebGL: some 90 MB less and a first paint a quarter of a second sooner. Without layers WebKit
// draws no backdrop blurs; without WebGL the interface takes its lite effects, which have none.

#include <string_view>

namespace mavlet {

enum class Painting {
  Gpu,       // WebKit's own way: painting and compositing through GL
  Cpu,       // the user's setting of the variable below: Skia on the CPU, layers still through GL
  Software,  // the page painted on the CPU into one picture, no composited layers, no WebGL
};

// The variable through which WebKit's web processes take the choice.
inline constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// Whether an EGL device with these extensions (its EGL_EXTENSIONS text) rasterises in software.
bool egl_device_is_software(std::string_view device_extensions);

// Whether the default display's GL is drawn in software, as its EGL device reports. False when
// the display, EGL or the device query is missing: then nothing is known, and nothing changes.
bool display_gl_is_software();

// The painting for a display whose GL is or is not drawn in software. A value the user gave the
// variable (set: non-null) holds either way, so that anyone can still pick GPU or CPU painting
// with WebKit's compositing.
Painting choose_painting(bool gl_is_software, const char* user_setting);

// Chooses the painting of the web processes started from now on and returns it, for the view to
// be created with. Main thread, after the display is open and before the webview is created or
// other threads read the environment (it may set the variable above).
Painting choose_webview_painting();

}  // namespace mavlet
