#pragma once
// The desktop's native dialogs behind the core's Dialogs seam.

#include <memory>

#include "lib/services.hpp"
#include "platform/window.hpp"

namespace mavlet {

// Dialogs shown over `parent` (may be null). Their methods block the calling thread, a thread of
// the blocking pool, while the dialog runs on the main thread; called on the main thread itself
// they answer "no choice" at once rather than wait for a loop they would be blocking.
std::unique_ptr<Dialogs> create_dialogs(MainWindow* parent);

}  // namespace mavlet
