// The choice between GPU and CPU painting of the webview; the display's GL is asked in
// egl.painting.cpp.

#include <cstdlib>
#include <cstring>

#include "platform/painting.hpp"

namespace mavlet {

Painting choose_painting(bool gl_is_software, const char* user_setting) {
  if (user_setting != nullptr) {
    // As WebKit reads it: anything but "0" asks for the CPU.
    return std::strcmp(user_setting, "0") == 0 ? Painting::Gpu : Painting::Cpu;
  }
  return gl_is_software ? Painting::Software : Painting::Gpu;
}

Painting choose_webview_painting() {
  const char* user_setting = std::getenv(kCpuPaintingVariable);
  if (user_setting != nullptr) return choose_painting(false, user_setting);
  Painting painting = choose_painting(display_gl_is_software(), nullptr);
  // Anything WebKit still paints with Skia besides the page's picture stays off the emulated GPU
  // too.
  if (painting == Painting::Software) setenv(kCpuPaintingVariable, "1", 0);
  return painting;
}

}  // namespace mavlet
