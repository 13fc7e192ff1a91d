// The display's GL asked through EGL: the device behind the display's EGL connection tells a
// software rasteriser apart by its EGL_MESA_device_software extension, without a GL context.

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

#include <cstring>

#include "platform/painting.hpp"

namespace mavlet {
namespace {

// The EGL connection to the same native display GDK uses, as WebKit's own one is made.
EGLDisplay egl_display_of(GdkDisplay* display) {
  if (GDK_IS_X11_DISPLAY(display)) {
    return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display),
                                 nullptr);
  }
#ifdef GDK_WINDOWING_WAYLAND
  if (GDK_IS_WAYLAND_DISPLAY(display)) {
    return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR,
                                 gdk_wayland_display_get_wl_display(display), nullptr);
  }
#endif
  return EGL_NO_DISPLAY;
}

}  // namespace

bool egl_device_is_software(std::string_view device_extensions) {
  constexpr std::string_view kSoftware = "EGL_MESA_device_software";
  for (size_t at = 0; at < device_extensions.size();) {
    size_t end = device_extensions.find(' ', at);
    if (end == std::string_view::npos) end = device_extensions.size();
    if (device_extensions.substr(at, end - at) == kSoftware) return true;
    at = end + 1;
  }
  return false;
}

bool display_gl_is_software() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return false;
  const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (client == nullptr || std::strstr(client, "EGL_EXT_device_query") == nullptr) return false;
  auto query_display = reinterpret_cast<PFNEGLQUERYDISPLAYATTRIBEXTPROC>(
      eglGetProcAddress("eglQueryDisplayAttribEXT"));
  auto query_device = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(
      eglGetProcAddress("eglQueryDeviceStringEXT"));
  if (query_display == nullptr || query_device == nullptr) return false;

  EGLDisplay egl = egl_display_of(display);
  if (egl == EGL_NO_DISPLAY || eglInitialize(egl, nullptr, nullptr) != EGL_TRUE) return false;
  bool software = false;
  EGLAttrib device = 0;
  if (query_display(egl, EGL_DEVICE_EXT, &device) == EGL_TRUE && device != 0) {
    const char* extensions = query_device(reinterpret_cast<EGLDeviceEXT>(device), EGL_EXTENSIONS);
    software = extensions != nullptr && egl_device_is_software(extensions);
  }
  // Nothing else has opened this connection yet; WebKit opens it again for itself.
  eglTerminate(egl);
  return software;
}

}  // namespace mavlet
