// The painting's settings of a WebKitGTK view.

#include "platform/webkit.painting.hpp"

namespace mavlet {

void apply_painting(WebKitSettings* settings, Painting painting) {
  if (painting != Painting::Software) return;
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // A WebGL context here would be the software rasteriser itself, which is what a page's "major
  // performance caveat" means; WebKit hands one out regardless and hides its renderer's name, so
  // the interface could never tell and would choose its full effects.
  webkit_settings_set_enable_webgl(settings, FALSE);
}

}  // namespace mavlet
