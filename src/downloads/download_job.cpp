#include "downloads/download_job.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>

#include "commands/client/client.hpp"
#include "detect/release_manifest.hpp"
#include "downloads/download_files.hpp"
#include "lib/ascii.hpp"
#include "lib/block_queue.hpp"
#include "lib/blocking_job.hpp"
#include "lib/digest.hpp"
#include "lib/file_io.hpp"
#include "lib/url.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// "running" events are sent at most this often while chunks arrive.
constexpr auto kEmitInterval = std::chrono::milliseconds(150);

// Persian refusals of the selection, shown to the user behind "download error: ".
constexpr std::string_view kNoComponentText =
    "نسخهی بازی هنوز شناسایی نشده است. ابتدا پوشهی بازی را انتخاب کنید تا نسخه تشخیص داده شود.";
constexpr std::string_view kNoPackForComponentHead = "برای نسخهی شناساییشده (";
constexpr std::string_view kNoPackForComponentTail = ") پکی ثبت نشده است.";
constexpr std::string_view kNoPacksText = "هیچ پکی برای این نسخه ثبت نشده است.";

enum class Interrupt { None, Paused, Cancelled };

// Runs `job` on the blocking pool and hands back its outcome; a job that throws (memory running
// out in the middle of it) is "lost", and `lost` makes its outcome.
template <class F>
auto on_pool(TaskRunner& tasks, F&& job, AppError (*lost)(const std::string&)) -> decltype(job()) {
  using Value = typename decltype(job())::value_type;
  return run_blocking_job<Value>(tasks, lost, std::function<decltype(job())()>(job)).outcome;
}

AppError lost_hash(const std::string& why) {
  return AppError::download("hash task failed: " + why);
}

AppError lost_file_work(const std::string&) {
  return AppError::io_text("background task failed");
}

// The job's own files (the partial and the final pack) are measured without following a link. A
// link at one of their names is none of ours: planted there, it would have the resume append the
// pack to whatever file it points at, outside the downloads folder. It is removed, and the file
// counts as absent, so that the pack is fetched afresh into a file of our own.
struct OwnFile {
  bool present = false;
  std::uint64_t length = 0;  // of a regular file
};

OwnFile look_at_own_file(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    ::unlink(path.c_str());
    return {};
  }
  return {true, S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0};
}

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

// One run of the job: what every step needs, and the two ways a run ends early.
struct Run {
  Services& services;
  const DownloadFlags& flags;
  const JobSettings& settings;
  std::string product_id;
  std::string version;  // the manifest's
  fs::path product_dir;
  fs::path version_dir;
  std::uint64_t total_bytes = 0;
  std::uint64_t done_bytes = 0;
  // The event that ends the run ("paused" or "cancelled"), kept for the caller to send once the
  // product is free: sent from here, a resume right after it would still find the job running.
  mutable std::optional<DownloadProgress> last_event;

  DownloadProgress progress(std::string_view state, std::uint64_t downloaded) const {
    return {product_id, product_id, version, std::string(state), downloaded, total_bytes, {}};
  }

  void emit(std::string_view state, std::uint64_t downloaded) const {
    emit_download_progress(services.events, progress(state, downloaded));
  }

  // Cancel wins over pause, as the commands expect.
  Interrupt asked() const {
    if (flags.cancelled.load()) return Interrupt::Cancelled;
    if (flags.paused.load()) return Interrupt::Paused;
    return Interrupt::None;
  }

  // Ends the run for a pause or cancel: a cancel removes every version of the product, a pause
  // leaves the files as the next run will find them. `present` is what a "paused" event shows.
  Interrupt end(Interrupt interrupt, std::uint64_t present) const {
    if (interrupt == Interrupt::Cancelled) {
      remove_product_downloads(services.tasks, product_dir);
      last_event = progress(kStateCancelled, 0);
    } else if (interrupt == Interrupt::Paused) {
      last_event = progress(kStatePaused, present);
    }
    return interrupt;
  }

  // Ends the run if a pause or cancel has been asked for.
  Interrupt stop_if_asked(std::uint64_t present) const { return end(asked(), present); }

  // Feeds the first `length` bytes of `path` (all when nullopt) into `digest` on the blocking
  // pool, looking at the flags between blocks. Interrupt::None when the whole read was fed.
  Outcome<Interrupt> hash(Digest& digest, const fs::path& path, std::optional<std::uint64_t> length,
                          std::uint64_t present) const {
    if (const Interrupt interrupt = stop_if_asked(present); interrupt != Interrupt::None) {
      return interrupt;
    }
    auto fed = on_pool(
        services.tasks,
        [&]() -> Outcome<std::optional<std::uint64_t>> {
          return feed_file(digest, path, length, [this] { return asked() != Interrupt::None; });
        },
        &lost_hash);
    if (!fed) return fail(std::move(fed).error());
    if (!fed->has_value()) {
      const Interrupt interrupt = asked();
      return end(interrupt, present);
    }
    return Interrupt::None;
  }
};

// The ticket of one pack, asked of the service on the bearer road.
Outcome<Ticket> request_ticket(const Run& run, const std::optional<std::string>& component) {
  nlohmann::json body = {{"version", run.version}};
  if (component) body["component"] = *component;
  const std::string path = "/downloads/" + encode_path_segment(run.product_id) + "/url";
  return authed_record<Ticket>(credentials_of(run.services),
                               json_request("POST", api_url(path), body), "download ticket",
                               FailureMapping::ServiceError);
}

// Everything about a ticket that must hold before any byte of its pack is fetched.
Outcome<Done> check_ticket(const Run& run, const Ticket& ticket) {
  if (auto signed_ok = verify_ticket_signature(ticket, run.settings.key); !signed_ok) {
    return signed_ok;
  }
  if (ticket.version != run.version) {
    return fail(AppError::integrity("ticket version does not match the release manifest"));
  }
  // The signature covers the product, so a ticket for another product is a valid ticket for the
  // wrong pack; it must not be stored under this product's name.
  if (ticket.productId != run.product_id) {
    return fail(AppError::integrity("ticket product does not match the requested product"));
  }
  if (!is_allowed_pack_url(ticket.url)) {
    return fail(AppError::integrity("ticket pack address is not https"));
  }
  return Done{};
}

// The names of one pack in the version folder.
struct PackFiles {
  std::string name;
  fs::path final_path;
  fs::path part_path;
};

// The last steps of a pack whose bytes are all in the partial file and whose digest is known.
Outcome<Interrupt> accept_pack(const Run& run, const Ticket& ticket,
                               const std::optional<std::string>& component, const PackFiles& files,
                               const std::string& digest) {
  if (digest != ascii_lower(ticket.checksum.value)) {
    remove_quietly(files.part_path);
    return fail(AppError::integrity("pack checksum mismatch — file discarded"));
  }
  auto placed = on_pool(
      run.services.tasks,
      [&]() -> Outcome<Done> {
        std::error_code error;
        fs::rename(files.part_path, files.final_path, error);
        if (error) return fail(AppError::io(error));
        return write_pack_sidecar(run.version_dir, files.name, component, ticket);
      },
      &lost_file_work);
  if (!placed) return fail(std::move(placed).error());
  return Interrupt::None;
}

// One transfer from the pack host into the partial file.
class Transfer {
 public:
  Transfer(const Run& run, const Ticket& ticket, const PackFiles& files, std::uint64_t offset,
           Digest& digest)
      : run_(run), ticket_(ticket), files_(files), offset_(offset), digest_(digest) {}
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { static_cast<void>(close_file()); }

  // Bytes of the pack in the partial file now.
  std::uint64_t offset() const { return offset_; }
  // What the sink stopped for: a pause or cancel seen with a chunk, or a failure.
  Interrupt interrupt() const { return interrupt_; }
  const std::optional<AppError>& failure() const { return failure_; }

  Outcome<HttpReply> send() {
    // The pack host's own redirects (to a mirror, say) are followed wherever they lead: the request
    // carries no token and no body.
    auto client = HttpClient::build(kRequestSeconds, Redirects::any);
    if (!client) return fail(std::move(client).error());
    HttpRequest request;
    request.url = ticket_.url;
    if (offset_ > 0) request.range_from = offset_;
    StreamBody stream;
    stream.connect_seconds = run_.settings.connect_seconds;
    stream.stall_seconds = run_.settings.stall_seconds;
    stream.on_chunk = [this](std::string_view chunk) { return take(chunk); };
    // Also asked about once a second while the host sends nothing, so that a pause or cancel does
    // not wait for a stalled host.
    stream.should_stop = [this] { return run_.asked() != Interrupt::None; };
    // The host's bytes reach the file after each read, and so are all there while it is silent.
    stream.between_reads = [this] {
      if (writing_) writing_->flush();
    };
    // The status of the final reply arrives here before any of its body; a reply outside 2xx is
    // not read at all.
    const SendOptions options(std::move(stream), [this](int status) {
      status_ = status;
      return is_success(status);
    });
    return client->send(request, options);
  }

  // Opens the partial file for the body of a 2xx reply, if no chunk has done so: a 206 to a
  // Range request continues it, any other 2xx starts it over.
  Outcome<Done> open() {
    if (fd_ >= 0) return Done{};
    int fd;
    if (offset_ > 0 && status_ == 206) {
      fd = ::open(files_.part_path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    } else {
      offset_ = 0;
      digest_ = Digest();
      // A link put there since it was looked at is refused (ELOOP), never written through.
      fd = ::open(files_.part_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                  0666);
    }
    if (fd < 0) return fail(AppError::io_errno(errno));
    fd_ = fd;
    writing_.emplace([this](std::string_view block) {
      auto written = write_all(fd_, block);
      if (!written) write_error_ = std::move(written).error();
      return written.ok();
    });
    hashing_.emplace([this](std::string_view block) {
      digest_.update(block);
      return true;
    });
    run_.emit(kStateRunning, run_.done_bytes + offset_);
    last_emit_ = Clock::now();
    return Done{};
  }

  // Waits until every byte written is in the digest, which is the caller's again from then on.
  Outcome<Done> finish_digest() {
    if (!hashing_) return Done{};
    const bool fed = hashing_->finish();
    hashing_.reset();
    if (!fed) return fail(lost_hash("the digest failed"));
    return Done{};
  }

  // Closes the partial file once every byte taken is in it; Io when the writes could not be
  // completed.
  Outcome<Done> close_file() {
    if (fd_ < 0) return Done{};
    const bool written = writing_->finish();
    writing_.reset();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && written) return fail(AppError::io_errno(errno));
    if (!written) return fail(write_failure());
    return Done{};
  }

 private:
  ChunkVerdict take(std::string_view chunk) {
    if (auto opened = open(); !opened) return stop_with(std::move(opened).error());
    interrupt_ = run_.asked();
    // The chunk in hand is dropped unwritten: the file holds exactly what "paused" reports.
    if (interrupt_ != Interrupt::None) return ChunkVerdict::Stop;
    // Nothing past the signed size is ever written, so a partial file never outgrows its pack.
    if (chunk.size() > ticket_.sizeBytes - offset_) {
      return stop_with(AppError::integrity("pack is larger than the signed size"));
    }
    // Writing and hashing each run on a thread of their own, fed in blocks: the transfer, the
    // writes into the page cache and the hash then take the time of the slowest of them rather
    // than of all three, and a hash as the bytes arrive spares a second read of the pack.
    if (!writing_->put(chunk)) return stop_with(write_failure());
    hashing_->put(chunk);
    offset_ += chunk.size();
    const auto now = Clock::now();
    if (now - last_emit_ >= kEmitInterval) {
      run_.emit(kStateRunning, run_.done_bytes + offset_);
      last_emit_ = now;
    }
    return ChunkVerdict::Continue;
  }

  // The error of the write that failed (set by the writing thread before it reports the failure).
  AppError write_failure() const {
    return write_error_ ? *write_error_ : AppError::io_text("the write stopped");
  }

  ChunkVerdict stop_with(AppError error) {
    failure_ = std::move(error);
    return ChunkVerdict::Stop;
  }

  const Run& run_;
  const Ticket& ticket_;
  const PackFiles& files_;
  std::uint64_t offset_;
  Digest& digest_;
  // Into fd_ and into digest_, from the opening of the partial file.
  std::optional<BlockQueue> writing_;
  std::optional<AppError> write_error_;
  std::optional<BlockQueue> hashing_;
  int status_ = 0;
  int fd_ = -1;
  Clock::time_point last_emit_;
  Interrupt interrupt_ = Interrupt::None;
  std::optional<AppError> failure_;
};

// Brings the partial file to the full size of the pack, continuing it from `offset` bytes whose
// digest is already in `digest`. A 416 to a Range request starts the pack over once.
Outcome<Interrupt> transfer_pack(const Run& run, const Ticket& ticket,
                                 const std::optional<std::string>& component,
                                 const PackFiles& files, std::uint64_t offset, Digest& digest) {
  for (bool first_try = true;; first_try = false) {
    Transfer transfer(run, ticket, files, offset, digest);
    auto reply = transfer.send();
    if (!reply) return fail(std::move(reply).error());
    if (transfer.failure()) {
      if (auto closed = transfer.close_file(); !closed) return fail(std::move(closed).error());
      return fail(*transfer.failure());
    }
    if (reply->stopped) {
      if (auto closed = transfer.close_file(); !closed) return fail(std::move(closed).error());
      const Interrupt interrupt =
          transfer.interrupt() != Interrupt::None ? transfer.interrupt() : run.asked();
      // Only a pause or cancel stops a transfer without a failure; anything else must never
      // pass for a finished pack.
      if (interrupt == Interrupt::None) return fail(AppError::network("transfer stopped"));
      return run.end(interrupt, run.done_bytes + transfer.offset());
    }
    const int status = reply->status;
    if (!is_success(status)) {
      // A host that finds nothing to send after our partial file (it holds more than the host
      // has, or the pack changed) would answer every later resume the same way: start over.
      if (status == 416 && offset > 0 && first_try) {
        remove_quietly(files.part_path);
        offset = 0;
        digest = Digest();
        continue;
      }
      return fail(AppError::download("pack host returned " + status_text(status)));
    }
    if (auto opened = transfer.open(); !opened) return fail(std::move(opened).error());
    if (auto closed = transfer.close_file(); !closed) return fail(std::move(closed).error());
    if (auto hashed = transfer.finish_digest(); !hashed) return fail(std::move(hashed).error());
    const std::uint64_t received = transfer.offset();
    if (received != ticket.sizeBytes) {
      return fail(AppError::download("incomplete download: " + std::to_string(received) + " of " +
                                     std::to_string(ticket.sizeBytes) + " bytes"));
    }
    const std::uint64_t present = run.done_bytes + received;
    run.emit(kStateVerifying, present);
    if (const Interrupt interrupt = run.stop_if_asked(present); interrupt != Interrupt::None) {
      return interrupt;
    }
    return accept_pack(run, ticket, component, files, digest.finish_hex());
  }
}

// One wanted pack whose ticket has been checked, from the files on disk to its verified file and
// description.
Outcome<Interrupt> place_pack(const Run& run, const std::optional<std::string>& component,
                              const Ticket& ticket) {
  const std::string name = pack_file_name(component);
  const PackFiles files{name, run.version_dir / name,
                        run.version_dir / (name + std::string(kPartSuffix))};
  const std::uint64_t size = ticket.sizeBytes;

  // A pack verified by an earlier run is checked again: the file may have changed since.
  if (look_at_own_file(files.final_path).present) {
    const std::uint64_t present = run.done_bytes + size;
    run.emit(kStateVerifying, present);
    Digest digest;
    auto hashed = run.hash(digest, files.final_path, std::nullopt, present);
    if (!hashed) return fail(std::move(hashed).error());
    if (*hashed != Interrupt::None) return *hashed;
    if (digest.finish_hex() == ascii_lower(ticket.checksum.value)) {
      auto described = on_pool(
          run.services.tasks,
          [&] { return write_pack_sidecar(run.version_dir, name, component, ticket); },
          &lost_file_work);
      if (!described) return fail(std::move(described).error());
      return Interrupt::None;
    }
    remove_quietly(files.final_path);
  }

  const OwnFile partial = look_at_own_file(files.part_path);
  std::uint64_t offset = partial.length;
  if (offset > size) {
    // More than the signed size cannot be a prefix of the pack; asking for the range after it
    // would only ever get 416.
    remove_quietly(files.part_path);
    offset = 0;
  }
  Digest digest;
  if (offset > 0 || (partial.present && size == 0)) {
    const std::uint64_t present = run.done_bytes + offset;
    if (offset == size) {
      // Complete already (the process stopped before the rename): nothing is left to fetch, and
      // a Range request after the end would be refused with 416.
      run.emit(kStateVerifying, present);
    }
    // The partial file's bytes are hashed once; the rest joins the digest as it arrives.
    auto hashed = run.hash(digest, files.part_path, offset, present);
    if (!hashed) return fail(std::move(hashed).error());
    if (*hashed != Interrupt::None) return *hashed;
    if (offset == size) return accept_pack(run, ticket, component, files, digest.finish_hex());
  }
  return transfer_pack(run, ticket, component, files, offset, digest);
}

// One wanted pack, from its ticket to its verified file and description.
Outcome<Interrupt> fetch_pack(Run& run, const std::optional<std::string>& component) {
  if (const Interrupt interrupt = run.stop_if_asked(run.done_bytes); interrupt != Interrupt::None) {
    return interrupt;
  }
  auto ticket = request_ticket(run, component);
  if (!ticket) return fail(std::move(ticket).error());
  if (auto checked = check_ticket(run, *ticket); !checked) return fail(std::move(checked).error());
  auto placed = place_pack(run, component, *ticket);
  // Each pack counts with the size its own ticket signed for.
  if (placed && *placed == Interrupt::None) run.done_bytes += ticket->sizeBytes;
  return placed;
}

// The component of this run: the caller's, else the one release.json remembers for this version.
Outcome<std::optional<std::string>> choose_component(Services& services, const Run& run,
                                                     const std::optional<std::string>& asked) {
  if (asked && !asked->empty()) return asked;
  const fs::path folder = run.version_dir;
  auto sidecar = on_pool(
      services.tasks,
      [&]() -> Outcome<std::optional<ReleaseSidecar>> { return read_release_sidecar(folder); },
      &lost_file_work);
  if (!sidecar) return fail(std::move(sidecar).error());
  if (!sidecar->has_value() || (*sidecar)->version != run.version) {
    return std::optional<std::string>();
  }
  std::optional<std::string> remembered = (*sidecar)->component;
  if (remembered) {
    if (auto checked = check_component(*remembered); !checked) {
      return fail(std::move(checked).error());
    }
  }
  return remembered;
}

// The wanted packs in order (nullopt: the base pack) and their total size.
struct Selection {
  std::vector<std::optional<std::string>> packs;
  std::uint64_t total_bytes = 0;
};

Outcome<Selection> select_packs(const ReleaseManifest& manifest,
                                const std::optional<std::string>& component) {
  bool has_base = false;
  bool has_component_packs = false;
  bool has_chosen = false;
  for (const ReleasePack& pack : manifest.packs) {
    if (pack.component.empty()) has_base = true;
    if (!pack.component.empty()) has_component_packs = true;
    if (component && pack.component == *component) has_chosen = true;
  }
  if (has_component_packs && !component) {
    return fail(AppError::download(std::string(kNoComponentText)));
  }
  if (component && !has_chosen) {
    return fail(AppError::download(std::string(kNoPackForComponentHead) + *component +
                                   std::string(kNoPackForComponentTail)));
  }
  Selection selection;
  if (has_base) selection.packs.push_back(std::nullopt);
  if (component) selection.packs.push_back(component);
  if (selection.packs.empty()) return fail(AppError::download(std::string(kNoPacksText)));
  for (const ReleasePack& pack : manifest.packs) {
    const bool wanted =
        (has_base && pack.component.empty()) || (component && pack.component == *component);
    if (wanted) selection.total_bytes += pack.sizeBytes;
  }
  return selection;
}

}  // namespace

bool is_allowed_pack_url(const std::string& url) {
  auto parsed = parse_url(url);
  if (!parsed) return false;
  if (parsed->scheme == "https") return true;
  return parsed->scheme == "http" && !https_only();
}

namespace {

// Every value that becomes a name on disk is refused before the first request, so that a bad id
// costs nothing and can never reach a path.
Outcome<Done> check_names(const DownloadRequest& request,
                          const std::optional<std::string>& component) {
  if (auto checked = check_product_id(request.product_id); !checked) return checked;
  if (request.version) {
    if (auto checked = check_version(*request.version); !checked) return checked;
  }
  if (component) return check_component(*component);
  return Done{};
}

}  // namespace

Outcome<DownloadProgress> run_download(Services& services, const DownloadFlags& flags,
                                       const DownloadRequest& request,
                                       const JobSettings& settings) {
  std::optional<std::string> component = request.component;
  if (component && component->empty()) component.reset();
  if (auto checked = check_names(request, component); !checked) {
    return fail(std::move(checked).error());
  }

  auto manifest =
      fetch_release_manifest(credentials_of(services), request.product_id, request.version);
  if (!manifest) return fail(std::move(manifest).error());
  if (auto checked = check_version(manifest->version); !checked) {
    return fail(std::move(checked).error());
  }
  auto downloads = downloads_dir(services.paths);
  if (!downloads) return fail(std::move(downloads).error());

  Run run{services, flags, settings, request.product_id, manifest->version, {}, {}, 0, 0, {}};
  run.product_dir = *downloads / request.product_id;
  run.version_dir = run.product_dir / manifest->version;
  auto made = on_pool(
      services.tasks,
      [&]() -> Outcome<Done> {
        std::error_code error;
        fs::create_directories(run.version_dir, error);
        if (error) return fail(AppError::io(error));
        return Done{};
      },
      &lost_file_work);
  if (!made) return fail(std::move(made).error());

  auto chosen = choose_component(services, run, component);
  if (!chosen) return fail(std::move(chosen).error());
  auto selection = select_packs(*manifest, *chosen);
  if (!selection) return fail(std::move(selection).error());
  run.total_bytes = selection->total_bytes;

  const ReleaseSidecar release{request.product_id, manifest->version, *chosen,
                               manifest->checkFiles};
  auto recorded = on_pool(
      services.tasks, [&] { return write_release_sidecar(run.version_dir, release); },
      &lost_file_work);
  if (!recorded) return fail(std::move(recorded).error());

  for (const auto& pack : selection->packs) {
    auto fetched = fetch_pack(run, pack);
    if (!fetched) return fail(std::move(fetched).error());
    if (*fetched != Interrupt::None) return std::move(*run.last_event);
  }
  return run.progress(kStateDone, run.total_bytes);
}

}  // namespace mavlet
