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
  if (const auto flags = state.find(product_id); flags && flags->running.load()) {
    // The job removes the folder and says "cancelled" when it next looks at its flags.
    flags->cancelled.store(true);
    return Done{};
  }
  if (auto checked = check_product_id(product_id); !checked) return checked;
  auto folder = downloads_dir(services.paths);
  if (!folder) return fail(std::move(folder).error());
  // Another process's job of the product cannot be told to stop, and its files must not vanish
  // under it.
  auto lock = lock_product(services, product_id);
  if (!lock) {
    if (lock.error() == EWOULDBLOCK) return fail(already_running());
    return fail(AppError::io_errno(lock.error()));
  }
  const std::filesystem::path product_dir = *folder / product_id;
  services.tasks.run_blocking([&product_dir] {
    // Nothing to remove, or a file that will not go, still ends in "cancelled": what is left is
    // only what a later start will check again anyway.
    std::error_code ignored;
    std::filesystem::remove_all(product_dir, ignored);
  });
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
