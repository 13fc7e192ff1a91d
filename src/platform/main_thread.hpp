#pragma once
// The main thread runs the window and webview event loop and nothing else; answers of commands and
// events of the long jobs arrive on worker threads and come here before they touch the webview.

#include <functional>

namespace mavlet {

// Marks the calling thread as the main thread. Called once by start-up (and by tests) before any
// worker can post.
void adopt_main_thread();

bool on_main_thread();

// Queues `work` to the main loop; it runs there on a later iteration, in the order queued.
void post_to_main(std::function<void()> work);

// Runs `work` at once when called on the main thread, else queues it like post_to_main.
void run_on_main(std::function<void()> work);

}  // namespace mavlet
