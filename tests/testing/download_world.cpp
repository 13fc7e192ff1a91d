/*
 * Runs the download job against the loopback service and keeps its progress events for the test to
 * read. The constructor wires store, events and task runner into `services` and points the
 * environment at the server; `run` then starts the job and reduces its outcome to text. Events are
 * stored under a mutex, so one thread can wait for them while another sends.
 */
#include "testing/download_world.hpp"

#include <fstream>

#include "lib/secret_store.hpp"

namespace mavlet::test {

// Other events and payloads that do not decode are dropped. The hook runs before the lock is
// taken, so it may call `all` or `summary`, which do not yet contain this event.
void ProgressEvents::emit(std::string_view name, std::string payload_json) {
  if (name != kDownloadEvent) return;
  auto progress = decode_json_text<DownloadProgress>(payload_json);
  if (!progress) return;
  if (hook) hook(*progress);
  std::lock_guard guard(mutex_);
  seen_.push_back(std::move(progress).value());
  changed_.notify_all();
}

std::vector<DownloadProgress> ProgressEvents::all() const {
  std::lock_guard guard(mutex_);
  return seen_;
}

std::vector<std::string> ProgressEvents::summary() const {
  std::vector<std::string> lines;
  for (const DownloadProgress& p : all()) {
    std::string line =
        p.state + " " + std::to_string(p.downloadedBytes) + "/" + std::to_string(p.totalBytes);
    if (p.error) line += " " + *p.error;
    lines.push_back(line);
  }
  return lines;
}

// Each check scans from the first event, so one that arrived before the call counts as well.
// `test` runs with the mutex held and must not call back into this object.
bool ProgressEvents::wait_for(const std::function<bool(const DownloadProgress&)>& test,
                              std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] {
    for (const DownloadProgress& p : seen_) {
      if (test(p)) return true;
    }
    return false;
  });
}

// Members are built in the order the struct declares them: `service` copies the names before the
// last two members move them away, and `services` and `settings` come after what they use.
DownloadWorld::DownloadWorld(std::vector<ServedPack> packs, std::string product,
                             std::string release)
    : service(product, release, std::move(packs)),
      services{store, events, tasks, {data.path(), {}}, nullptr, nullptr, {}},
      settings{service.signer().key(), 30, 30},
      product_id(std::move(product)),
      version(std::move(release)) {
  env.set("MAVLET_CORE_URL", service.origin());
  store.put_raw(kAccessTokenKey, "a1");
}

std::filesystem::path DownloadWorld::product_dir() const {
  return data.path() / "downloads" / product_id;
}

std::filesystem::path DownloadWorld::version_dir() const {
  return product_dir() / version;
}

// The job returns its final progress record, and this method sends it as the last event. On
// failure it sends nothing and only returns the text.
std::string DownloadWorld::run(const DownloadRequest& request) {
  auto outcome = run_download(services, flags, request, settings);
  if (!outcome) return outcome.error().to_event_text();
  emit_download_progress(services.events, *outcome);
  return "ok";
}

// The parent folder must already exist, since a file stream creates none.
void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace mavlet::test
