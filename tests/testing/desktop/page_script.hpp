#pragma once
// Running script in a test's webview and reading the outcome back as JSON text.

#include <webkit2/webkit2.h>

#include <string>

namespace mavlet::testing {

// Runs `body` as the body of an async function in the page's main frame (so it may `await`) and
// returns the JSON text of its result, or "error: <message>" when it threw or could not run.
std::string page_call(WebKitWebView* view, const std::string& body);

// Waits until the view has finished loading its current page.
bool wait_loaded(WebKitWebView* view);

}  // namespace mavlet::testing
