#pragma once
// The painting of painting.hpp applied to a WebKitGTK view's settings: the one place that says what
// each painting means to WebKit, for the launcher's view and for anything measured against it.

#include <webkit2/webkit2.h>

#include "platform/painting.hpp"

namespace mavlet {

// Sets what `painting` asks of the view about to be created with `settings`.
void apply_painting(WebKitSettings* settings, Painting painting);

}  // namespace mavlet
