#pragma once
// The download job: brings the packs of one product's release onto disk and verifies them.
//
// One run: the release manifest; the version folder; the component (the caller's, else the one
// release.json remembers for this version); the packs to fetch (the base pack, then the
// component's); release.json; then per pack a signed ticket, checked before anything of the pack
// is touched, and either a re-check of the pack already there or a transfer into "{pack}.part"
// that continues the partial file with a Range request, hashed as it arrives, renamed to its final
// name once the digest matches, and described beside it. Progress goes out as
// "download://progress" events; a failure is returned, and the caller reports it.
//
// A run keeps nothing once it ends. Pausing ends the run; resuming is a new run that finds the
// partial file on disk. Pause and cancel are seen between packs, before and while a file is
// hashed, with every chunk, and about once a second while the pack host is silent.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

#include "downloads/download_files.hpp"
#include "downloads/ticket_check.hpp"
#include "lib/app_error.hpp"
#include "lib/services.hpp"

namespace mavlet {

// The three flags of one product's download, shared by the job and the commands.
struct DownloadFlags {
  std::atomic<bool> running{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> cancelled{false};
  // Held by a job from its last look at `cancelled` until its last event is out, and by a cancel
  // for its whole length: a cancel then either reaches the job, or finds the product idle only
  // after the job's last event, so that its "cancelled" never comes before the "done" it undoes.
  std::mutex ending;
};

struct DownloadRequest {
  std::string product_id;
  std::optional<std::string> version;    // asked of the manifest; the manifest's own one counts
  std::optional<std::string> component;  // empty counts as none
};

struct JobSettings {
  TicketKey key = pinned_ticket_key();
  // A pack transfer is not bounded as a whole, so that a large pack on a slow line can finish in
  // one run; it fails once connecting takes this long, or once no byte has arrived for this long.
  int connect_seconds = 30;
  int stall_seconds = 30;
};

// Whether a ticket's pack address may be fetched: https, or plain http when the service itself is
// configured over plain http (the local service of the tests). The pack is not signed for its
// transport, so a plain address would let anyone on the way stall or swap what arrives.
bool is_allowed_pack_url(const std::string& url);

// Runs the job to its end: its last event ("done", "paused" or "cancelled"), which the caller
// sends once the product is free again, or the error that ended it (no event sent for either).
Outcome<DownloadProgress> run_download(Services& services, const DownloadFlags& flags,
                                       const DownloadRequest& request,
                                       const JobSettings& settings = {});

}  // namespace mavlet
