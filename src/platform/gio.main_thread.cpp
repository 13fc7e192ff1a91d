#include <glib.h>

#include <atomic>
#include <thread>
#include <utility>

#include "platform/main_thread.hpp"

namespace mavlet {
namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) {
  delete static_cast<std::function<void()>*>(data);
}

}  // namespace

void adopt_main_thread() {
  main_thread_id = std::this_thread::get_id();
}

bool on_main_thread() {
  return main_thread_id.load() == std::this_thread::get_id();
}

void post_to_main(std::function<void()> work) {
  // An idle source of our own rather than g_main_context_invoke: that one runs the work on the
  // calling thread whenever no thread owns the context at that moment, which is just what must not
  // happen to a worker's answer.
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run_posted, new std::function<void()>(std::move(work)),
                        delete_posted);
  g_source_attach(source, g_main_context_default());
  g_source_unref(source);
}

void run_on_main(std::function<void()> work) {
  if (on_main_thread()) {
    work();
  } else {
    post_to_main(std::move(work));
  }
}

}  // namespace mavlet
