#pragma once
// Everything one run of the download job needs, in memory and on loopback: the fake service and
// pack host, a signed-in store, a data folder of its own, events kept as records, and the flags.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "commands/secrets/memory_secret_store.hpp"
#include "downloads/download_files.hpp"
#include "downloads/download_job.hpp"
#include "lib/thread_tasks.hpp"
#include "testing/download_service.hpp"
#include "testing/scoped_env.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet::test {

// Keeps every "download://progress" payload and hands each to `hook` as it is sent, on the
// sender's thread (so a hook that sets a flag acts at exactly that point of the job).
class ProgressEvents final : public EventSink {
 public:
  void emit(std::string_view name, std::string payload_json) override;

  std::vector<DownloadProgress> all() const;
  // "state downloaded/total" per event, with " error" behind for an error event.
  std::vector<std::string> summary() const;
  // Waits until an event satisfies `test`; false after `timeout`.
  bool wait_for(const std::function<bool(const DownloadProgress&)>& test,
                std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  std::function<void(const DownloadProgress&)> hook;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<DownloadProgress> seen_;
};

struct DownloadWorld {
  explicit DownloadWorld(std::vector<ServedPack> packs, std::string product_id = "p",
                         std::string version = "1.0.0");

  DownloadService service;
  ScopedEnv env;
  TempDir data;
  MemorySecretStore store;
  ProgressEvents events;
  ThreadTaskRunner tasks;
  Services services;
  DownloadFlags flags;
  JobSettings settings;

  std::filesystem::path product_dir() const;
  std::filesystem::path version_dir() const;
  // The run's outcome as "ok", or the text its "error" event would carry.
  std::string run(const DownloadRequest& request);
  std::string run() { return run({product_id, std::nullopt, std::nullopt}); }

  std::string product_id;
  std::string version;
};

// Replaces the file at `path` (anywhere, unlike TempDir::write) with `bytes`.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace mavlet::test
