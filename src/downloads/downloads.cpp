#include "downloads/downloads.hpp"

#include <cerrno>
#include <exception>
#include <filesystem>

#include "downloads/download_files.hpp"
#include "lib/file_lock.hpp"

namespace mavlet {

std::shared_ptr<DownloadFlags> Downloads::flags_for(const std::string& product_id) {
  std::lock_guard guard(mutex);
  auto& entry = entries[product_id];
  if (!entry) entry = std::make_shared<DownloadFlags>();
  return entry;
}

std::shared_ptr<DownloadFlags> Downloads::find(const std::string& product_id) {
  std::lock_guard guard(mutex);
  const auto found = entries.find(product_id);
  return found == entries.end() ? nullptr : found->second;
}

Downloads& downloads(Services& services) {
  return services.states->get<Downloads>();
}

namespace {

AppError already_running() {
  return AppError::download("download already running");
}

// The product's lock across processes, held by the job for as long as it runs: two processes
// appending to one partial file would each end with a pack longer than signed. Null where the id
// or the data folder is unusable; the job then fails with its own error before it writes a byte.
// EWOULDBLOCK while another process downloads the product.
Result<std::shared_ptr<FileLock>, int> lock_product(const Services& services,
                                                    const std::string& product_id) {
  if (!check_product_id(product_id) || services.paths.data_dir.empty()) {
    return std::shared_ptr<FileLock>();
  }
  auto lock = try_lock_file(download_lock_file(services.paths.data_dir, product_id));
  if (!lock) return fail(lock.error());
  return std::make_shared<FileLock>(std::move(lock).value());
}

// The folder of the product's downloads, once its id and the data folder are known to be usable.
Outcome<std::filesystem::path> product_folder(const Services& services,
                                              const std::string& product_id) {
  if (auto checked = check_product_id(product_id); !checked) {
    return fail(std::move(checked).error());
  }
  auto folder = downloads_dir(services.paths);
  if (!folder) return fail(std::move(folder).error());
  return *folder / product_id;
}

// How a run that a cancel overtook ends: as the job's own cancel says it when the run got as far
// as the manifest, else as an idle cancel does.
DownloadProgress cancelled_run(const DownloadRequest& request,
                               const Outcome<DownloadProgress>& outcome) {
  if (outcome) {
    DownloadProgress cancelled = *outcome;
    cancelled.state = std::string(kStateCancelled);
    cancelled.downloadedBytes = 0;
    cancelled.error.reset();
    return cancelled;
  }
  return {request.product_id,
          request.product_id,
          request.version.value_or(""),
          std::string(kStateCancelled),
          0,
          0,
          {}};
}

}  // namespace

Outcome<Done> start_download(Downloads& state, Services& services, DownloadRequest request,
                             const JobSettings& settings) {
  std::shared_ptr<DownloadFlags> flags = state.flags_for(request.product_id);
  // The exchange alone decides within this process: of two starts that meet, exactly one starts
  // a job. The lock decides between processes.
  if (flags->running.exchange(true)) return fail(already_running());
  auto lock = lock_product(services, request.product_id);
  if (!lock) {
    flags->running.store(false);
    if (lock.error() == EWOULDBLOCK) return fail(already_running());
    return fail(AppError::io_errno(lock.error()));
  }
  flags->paused.store(false);
  flags->cancelled.store(false);
  services.tasks.spawn([&services, flags, lock = std::move(*lock), request = std::move(request),
                        settings]() mutable {
    // A job that throws is a failed job: it must still free the product and say so, rather than
    // end the whole program from a thread of its own.
    Outcome<DownloadProgress> outcome = [&]() -> Outcome<DownloadProgress> {
      try {
        return run_download(services, *flags, request, settings);
      } catch (const std::exception& error) {
        return fail(AppError::download(std::string("download task failed: ") + error.what()));
      } catch (...) {
        return fail(AppError::download("download task failed: unknown failure"));
      }
    }();
    const std::lock_guard ending(flags->ending);
    // A cancel that came after the run's last look at its flags is carried out here, while the
    // product is still locked against other processes: the files go, and the run ends
    // "cancelled" rather than "done" over them.
    if (flags->cancelled.load() && !(outcome && outcome->state == kStateCancelled)) {
      if (const auto folder = product_folder(services, request.product_id)) {
        remove_product_downloads(services.tasks, *folder);
        outcome = cancelled_run(request, outcome);
      }
    }
    // Released before the product counts as idle, so that a start right after the job's end
    // never meets its own job's lock; and idle before the last event says so, so that a resume
    // right after "paused" starts a new run.
    lock.reset();
    flags->running.store(false);
    if (!outcome) {
      emit_download_progress(services.events, request.product_id, request.version.value_or(""),
                             kStateError, 0, 0, outcome.error().to_event_text());
    } else {
      emit_download_progress(services.events, *outcome);
    }
  });
  return Done{};
}

Outcome<Done> cancel_download(Downloads& state, Services& services, const std::string& product_id) {
  const auto flags = state.find(product_id);
  std::unique_lock<std::mutex> ending;
  if (flags) {
    ending = std::unique_lock(flags->ending);
    if (flags->running.load()) {
      // The job removes the folder and says "cancelled", when it next looks at its flags or, if
      // it has looked for the last time, as it ends.
      flags->cancelled.store(true);
      return Done{};
    }
  }
  auto product_dir = product_folder(services, product_id);
  if (!product_dir) return fail(std::move(product_dir).error());
  // Another process's job of the product cannot be told to stop, and its files must not vanish
  // under it.
  auto lock = lock_product(services, product_id);
  if (!lock) {
    if (lock.error() == EWOULDBLOCK) return fail(already_running());
    return fail(AppError::io_errno(lock.error()));
  }
  remove_product_downloads(services.tasks, *product_dir);
  emit_download_progress(services.events, product_id, "", kStateCancelled, 0, 0);
  return Done{};
}

void pause_download(Downloads& state, const std::string& product_id) {
  if (const auto flags = state.find(product_id)) flags->paused.store(true);
}

namespace {

constexpr const char* kNull = "null";

CommandReply start_command(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  auto version = call.args.optional<std::string>("version");
  if (!version) return version.error();
  auto component = call.args.optional<std::string>("component");
  if (!component) return component.error();
  auto started =
      start_download(downloads(call.services), call.services,
                     {std::move(*product_id), std::move(*version), std::move(*component)});
  if (!started) return started.error();
  return CommandReply::success(kNull);
}

}  // namespace

CommandReply download_start(CommandCall& call) {
  return start_command(call);
}

// A paused job has ended; resuming is a new run, which continues the partial files it finds.
CommandReply download_resume(CommandCall& call) {
  return start_command(call);
}

CommandReply download_pause(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  pause_download(downloads(call.services), *product_id);
  return CommandReply::success(kNull);
}

CommandReply download_cancel(CommandCall& call) {
  auto product_id = call.args.text("productId");
  if (!product_id) return product_id.error();
  auto cancelled = cancel_download(downloads(call.services), call.services, *product_id);
  if (!cancelled) return cancelled.error();
  return CommandReply::success(kNull);
}

}  // namespace mavlet
