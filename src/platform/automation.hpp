#pragma once
// Remote control of the launcher by WebKit's WebDriver service, for the tests that drive the real
// window. Only a build made for tests carries it (the CMake setting MAVLET_AUTOMATION, off by
// default): there `--automation` lets an automation session take the main view, and the native
// file dialogs answer from a file the test writes. A build for users links the stand-ins of
// disabled.automation.cpp instead, so no argument or environment can put a user's launcher under
// remote control.

#include <memory>
#include <string>
#include <vector>

#include "lib/services.hpp"
#include "platform/app_context.hpp"

typedef struct _WebKitWebView WebKitWebView;

namespace mavlet {

// True when this build allows automation and the arguments ask for it with "--automation".
bool automation_requested(const std::vector<std::string>& args);

// Lets automation sessions drive `view`, which must have been created controlled by automation:
// its context accepts sessions, each session is told the launcher's name and version, and every
// browsing context a session asks for is this one view. Main thread; `view` outlives the sessions.
void allow_automation(WebKitWebView* view, const PackageInfo& package);

// The dialogs of a driven run, when the environment names a file of answers
// (MAVLET_TEST_DIALOGS); null otherwise, and always null in a build without automation. The file
// is read at every call, so a test may change an answer between two dialogs. It holds one JSON
// object: "folder", "file" and "save" are what the folder picker, the file-open dialog and the
// save dialog answer; a member that is absent, null or no absolute path, or a file that is missing
// or unreadable, is a cancelled dialog. A "save" answer ending in "/" is a folder: the proposed
// name is put after it.
std::unique_ptr<Dialogs> scripted_dialogs();

}  // namespace mavlet
