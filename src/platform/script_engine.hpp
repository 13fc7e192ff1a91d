#pragma once
// How much memory the page's script engine keeps. By default JavaScriptCore lets its heap double
// between full collections while the heap is small beside the machine's memory, so on a desktop
// with gigabytes free the web process grew by some 25 MB with every round of screens a user
// visited (310 MB to 600 MB over 200 route changes) and gave it back only now and then. Its
// small-footprint mode grows the heap by a fifth between collections instead, for a little more
// collecting, which a page this size does in a millisecond or two. And its last, optimising tier
// compiles the hottest functions a second time into large code kept for the page's life: a
// gain for long computations, which an interface does not run, and tens of megabytes more as a
// session goes on.

namespace mavlet {

// The variables through which JavaScriptCore takes the choices, in every process that runs it,
// with the values asked for.
inline constexpr const char* kScriptEngineSettings[][2] = {
    {"JSC_forceMiniVMMode", "true"},
    {"JSC_useFTLJIT", "false"},
};

// Asks the web processes started from now on for the small-footprint heap and no optimising
// tier, each unless the user set its variable: a value of theirs holds. Main thread, before the
// webview is created or other threads read the environment.
void keep_script_engine_small();

}  // namespace mavlet
