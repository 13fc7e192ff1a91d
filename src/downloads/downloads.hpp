#pragma once
// The download manager: per product, the flags its background job looks at, at most one job per
// product, and the four commands through which the interface starts, resumes, pauses and cancels
// a download. Every command answers at once (null); progress and outcome reach the interface only
// as "download://progress" events.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "downloads/download_job.hpp"
#include "lib/command.hpp"

namespace mavlet {

// The download state of one program (its Services): a map from product id to that product's
// flags. An entry is made by the first start of a product and lives as long as the program. The
// lock is held for one lookup or insertion only, never across a wait or any file or network work.
struct Downloads {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<DownloadFlags>> entries;

  // The product's flags, made (all false) when the product has none yet.
  std::shared_ptr<DownloadFlags> flags_for(const std::string& product_id);
  // The product's flags, or null when it was never started in this process.
  std::shared_ptr<DownloadFlags> find(const std::string& product_id);
};

// The one instance of the program that `services` serve.
Downloads& downloads(Services& services);

// Starts the product's job as a background task unless one is running, in this process or in
// another on the same data folder ("download already running"). The job's failure is reported as
// an "error" event.
Outcome<Done> start_download(Downloads& state, Services& services, DownloadRequest request,
                             const JobSettings& settings = {});

// Asks a running job to stop and remove the product's downloads, or removes them at once when no
// job runs, and says "cancelled". A job of another process is left alone ("download already
// running").
Outcome<Done> cancel_download(Downloads& state, Services& services, const std::string& product_id);

// Marks the product's download paused, if it was ever started; the job stops at its next look.
void pause_download(Downloads& state, const std::string& product_id);

CommandReply download_start(CommandCall& call);
CommandReply download_resume(CommandCall& call);
CommandReply download_pause(CommandCall& call);
CommandReply download_cancel(CommandCall& call);

}  // namespace mavlet
