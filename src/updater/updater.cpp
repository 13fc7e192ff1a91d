/*
 * Asks the update endpoint for a newer version, and downloads, verifies and installs it over the
 * running launcher. Both commands go through build_updater, which makes the address and the HTTP
 * client, and check_for_update, which turns the reply into an offer or none. An install first
 * takes a slot shared by the whole process and looks for the offer itself. It then streams the
 * bundle into a file beside the launcher, checks the signature over the mapped file and passes the
 * bytes to install_bundle. One Progress carries the byte count from the download through to the
 * last event.
 */
#include "updater/updater.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "commands/client/endpoint.hpp"
#include "lib/blocking_job.hpp"
#include "lib/build_arch.hpp"
#include "lib/url.hpp"
#include "updater/minisign.hpp"
#include "updater/self_replace.hpp"

namespace mavlet {
namespace {

// The placeholders are still in place when the address is parsed, and are filled in after it is
// written out again. That is why fill_placeholder also looks for braces in their encoded form.
constexpr std::string_view kEndpointPath =
    "/api/v1/launcher/update/{{target}}/{{arch}}/{{current_version}}";

// One install at a time in this process: a second one would download and swap beside the first
// (each on names of its own, so neither could corrupt the other), but only one of them can end
// up installed, and the user asked once.
std::atomic<bool> g_install_running{false};

// exchange returns the old value, so `taken` is true for the one caller that found the flag down.
// A refused slot must leave the flag alone when it is destroyed, or it would free the slot of the
// install still running.
struct InstallSlot {
  bool taken = !g_install_running.exchange(true);
  ~InstallSlot() {
    if (taken) g_install_running.store(false);
  }
};

// The search goes on behind the inserted text, so a value that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// Each placeholder in its written form and in the form the URL parser gives braces.
void fill_placeholder(std::string& url, std::string_view name, std::string_view value) {
  // For "arch" the two forms are "{{arch}}" and "%7B%7Barch%7D%7D". The hex digits are matched in
  // upper case.
  const std::string plain = "{{" + std::string(name) + "}}";
  const std::string encoded = "%7B%7B" + std::string(name) + "%7D%7D";
  replace_all(url, plain, value);
  replace_all(url, encoded, value);
}

// 204 counts as success too, so check_for_update has to tell it apart itself.
bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// A Content-Length that is a decimal number of 64 bits; anything else counts as none.
std::optional<std::uint64_t> content_length(const HttpReply& head) {
  const auto value = head.header("Content-Length");
  // Without this test an empty value would pass the loop below and count as a length of 0.
  if (!value || value->empty()) return std::nullopt;
  std::uint64_t length = 0;
  for (const char c : *value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, as the product could wrap around. With length 1844674407370955161
    // a next digit of 5 gives exactly UINT64_MAX and passes, while 6 lowers the bound to
    // 1844674407370955160 and is refused.
    if (length > (UINT64_MAX - digit) / 10) return std::nullopt;
    length = length * 10 + digit;
  }
  return length;
}

// The key with the install kind comes first, then the general one: "linux-", the architecture and
// "-deb", followed by the same without "-deb".
std::vector<std::string> platform_keys(const UpdaterSettings& settings) {
  const std::string platform = std::string(kUpdateTarget) + "-" + std::string(kBuildArch);
  return {platform + "-" + settings.install_kind, platform};
}

// Whatever is not PackageManager reads as "not-writable", so a new InstallBlock value needs a
// branch of its own here.
std::string_view install_block_name(InstallBlock why) {
  return why == InstallBlock::PackageManager ? "package-manager" : "not-writable";
}

AppError install_failed(const std::string& description) {
  return AppError::upstream("update install failed: " + description);
}

// One install's events: the byte count never goes down, and a sink that fails changes nothing.
struct Progress {
  EventSink& events;
  // Raised by download_bundle as bytes are written and read by each event. It has to start at 0
  // for a download, because the size limit is reckoned from it.
  std::atomic<std::uint64_t> received{0};

  void emit(std::string phase, std::optional<std::uint64_t> total,
            std::optional<std::string> message = std::nullopt) const {
    const UpdateProgress progress{std::move(phase), received.load(), total, std::move(message)};
    try {
      // The record is written inside the try as well, so neither a failure to write it nor one in
      // the sink can stop an install halfway.
      events.emit(kUpdateEvent, write_record_json(progress));
    } catch (...) {
    }
  }
  // Sends the "error" event and hands the same error back, so that a caller can report and return
  // in one expression.
  AppError failed(AppError error) const {
    emit("error", std::nullopt, error.to_event_text());
    return error;
  }
};

// The bundle's bytes as the file holds them, mapped rather than read so that a bundle of hundreds
// of megabytes is never held in memory.
class Mapping {
 public:
  Mapping(int fd, std::uint64_t length) : length_(length) {
    // mmap refuses a length of 0. An empty file is therefore left unmapped, and ok() still accepts
    // it with an empty view.
    if (length_ == 0) return;
    void* address = ::mmap(nullptr, length_, PROT_READ, MAP_PRIVATE, fd, 0);
    // MAP_FAILED is not a null pointer. Keeping data_ null on failure is what ok() and the
    // destructor rely on.
    if (address != MAP_FAILED) data_ = address;
  }
  ~Mapping() {
    if (data_ != nullptr) ::munmap(data_, length_);
  }
  // A copy would unmap the same pages a second time.
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  bool ok() const { return length_ == 0 || data_ != nullptr; }
  std::string_view bytes() const {
    return data_ == nullptr ? std::string_view()
                            : std::string_view(static_cast<char*>(data_), length_);
  }

 private:
  void* data_ = nullptr;
  std::uint64_t length_;
};

// Streams the bundle into `file`, one "downloading" event per piece the client delivers.
Result<Done, std::string> download_bundle(Updater& updater, const std::string& url, int fd,
                                          Progress& progress) {
  const UpdaterSettings& settings = updater.settings;
  std::optional<std::uint64_t> total;
  // Why a callback stopped the transfer. The reply merely says that it was stopped, so the reason
  // is kept here and picked up after send returns.
  std::optional<std::string> sink_fault;
  const std::string too_large =
      "the bundle is larger than " + std::to_string(settings.max_bundle_bytes) + " bytes";

  StreamBody stream;
  stream.connect_seconds = settings.connect_seconds;
  stream.stall_seconds = settings.stall_seconds;
  // A declared length over the limit ends the transfer before any of the body is written. A
  // missing or malformed length passes, and on_chunk then enforces the limit.
  stream.on_head = [&](const HttpReply& head) {
    total = content_length(head);
    if (total && *total > settings.max_bundle_bytes) {
      sink_fault = too_large;
      return ChunkVerdict::Stop;
    }
    return ChunkVerdict::Continue;
  };
  stream.on_chunk = [&](std::string_view chunk) {
    // The count never exceeds the limit, so the subtraction cannot wrap. With a limit of 100 and
    // 90 bytes received, a piece of 10 is taken and one of 11 stops the download before any of it
    // is written.
    if (chunk.size() > settings.max_bundle_bytes - progress.received.load()) {
      sink_fault = too_large;
      return ChunkVerdict::Stop;
    }
    // write may take just a part of the piece, or be interrupted by a signal before taking any.
    // The loop goes on with what is left.
    while (!chunk.empty()) {
      const ssize_t put = ::write(fd, chunk.data(), chunk.size());
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        sink_fault = "cannot write the bundle: " + std::string(std::strerror(errno));
        return ChunkVerdict::Stop;
      }
      // Counts what reached the file rather than what arrived, because the final count becomes the
      // length of the mapping.
      progress.received.fetch_add(static_cast<std::uint64_t>(put));
      chunk.remove_prefix(static_cast<std::size_t>(put));
    }
    progress.emit("downloading", total);
    return ChunkVerdict::Continue;
  };

  HttpRequest request;
  request.url = url;
  request.headers.push_back({"Accept", "application/octet-stream", false});
  // The callbacks refer to locals of this function and must not outlive this call.
  auto reply = updater.client.send(request, SendOptions(std::move(stream), is_success));
  if (!reply) return fail(reply.error().detail());
  // Judged before `stopped`, so that an error status is reported as such even when a callback
  // ended the transfer.
  if (!is_success(reply->status)) {
    return fail("Download request failed with status: " + status_text(reply->status));
  }
  if (reply->stopped) return fail(sink_fault.value_or("the download was stopped"));
  return Done{};
}

// Verifies and installs the downloaded bundle; the file is gone afterwards, whatever happens.
Result<Done, std::string> verify_and_install(Services& services, const UpdaterSettings& settings,
                                             const BundleEntry& entry, const BundleFile& file,
                                             std::uint64_t length) {
  // The signature check and install_bundle read the same mapping. It stays valid after the file's
  // name is removed, which the tarball install depends on.
  const Mapping mapping(file.fd, length);
  // The reason is put together by the caller before the unlink, so a failing unlink cannot change
  // the errno text in it.
  const auto discard = [&file](std::string why) {
    ::unlink(file.path.c_str());
    return fail(std::move(why));
  };
  if (!mapping.ok()) return discard("cannot read the bundle: " + std::string(std::strerror(errno)));
  // Has to come before the job: once install_bundle runs, the launcher may already be replaced.
  if (auto verified =
          verify_bundle_signature(settings.public_key, entry.signature, mapping.bytes());
      !verified) {
    return discard(std::move(verified).error());
  }
  const UnpackLimits limits{settings.max_unpacked_bytes, settings.max_entries};
  // The job borrows the file, the mapping and the limits by reference, so they have to live until
  // it has ended.
  auto job = run_blocking_job<Done>(services.tasks, "update", [&]() -> Outcome<Done> {
    auto installed =
        install_bundle(file, mapping.bytes(), services.program.executable, limits, settings.swap);
    if (!installed) return fail(AppError::upstream(std::move(installed).error()));
    return Done{};
  });
  if (!job.outcome) {
    // A lost job may not have got as far as removing the file.
    ::unlink(file.path.c_str());
    return fail(job.outcome.error().detail());
  }
  return Done{};
}

}  // namespace

// Fails before any request is made when the address does not parse, is not https, or the
// launcher's own version cannot be read.
Outcome<Updater> build_updater(const UpdaterSettings& settings) {
  const std::string endpoint = base_url() + std::string(kEndpointPath);
  auto parsed = parse_url(endpoint);
  if (!parsed) {
    return fail(AppError::upstream("invalid update endpoint: " +
                                   std::string(url_failure_name(parsed.error()))));
  }
  if (parsed->scheme != "https") {
    return fail(AppError::upstream("updater endpoint rejected: the endpoint must use https, not " +
                                   parsed->scheme));
  }
  auto current = parse_version(settings.current_version);
  if (!current) return fail(AppError::upstream("updater init failed: " + current.error()));
  std::string url = serialize_url(*parsed);
  fill_placeholder(url, "target", kUpdateTarget);
  fill_placeholder(url, "arch", kBuildArch);
  // The version is parsed and written out again, so the address carries the form version_text
  // gives it rather than the raw setting.
  fill_placeholder(url, "current_version", version_path_segment(version_text(*current)));

  ClientSettings client;
  // This limit is meant for the manifest. The same client fetches the bundle later, where
  // download_bundle sets connect and stall limits of its own.
  client.seconds = settings.manifest_seconds;
  client.connect_seconds = settings.connect_seconds;
  client.trust = Trust::System;
  client.user_agent = std::string(kUpdaterUserAgent);
  client.https_only = true;
  auto built = HttpClient::build(std::move(client));
  if (!built) return fail(AppError::upstream("updater init failed: " + built.error().detail()));
  return Updater{std::move(url), std::move(current).value(), settings, std::move(built).value()};
}

// Has three results: an offer, an empty optional when there is nothing newer, and a failure with
// its text. Callers must test both the result and the optional inside it.
Result<std::optional<UpdateOffer>, std::string> check_for_update(Updater& updater) {
  HttpRequest request;
  request.url = updater.url;
  request.headers.push_back({"Accept", "application/json", false});
  // A 204 reply says that there is no update and has no manifest to read.
  const auto read_manifest = [](int status) { return is_success(status) && status != 204; };
  auto reply = updater.client.send(
      request, SendOptions(ReadAtMost{updater.settings.max_manifest_bytes}, read_manifest));
  if (!reply) return fail(reply.error().detail());
  if (reply->status == 204) return std::optional<UpdateOffer>();
  if (!is_success(reply->status)) {
    return fail(std::string("Could not fetch a valid release JSON from the remote"));
  }
  // Has to precede the parsing, or an oversized manifest would be reported as a malformed one.
  if (reply->over_cap) {
    return fail("the manifest is larger than " +
                std::to_string(updater.settings.max_manifest_bytes) + " bytes");
  }
  auto manifest = parse_update_manifest(reply->body);
  if (!manifest) return fail(std::move(manifest).error());
  // Looked up whether or not the version is newer: a manifest without this platform is a fault
  // of the service either way.
  auto bundle = bundle_for(*manifest, platform_keys(updater.settings));
  if (!bundle) return fail(std::move(bundle).error());
  // An equal version is no update, and neither is an older one: a launcher at 1.3.0 is offered
  // neither 1.3.0 nor 1.2.9.
  if (compare_versions(manifest->version, updater.current) <= 0) {
    return std::optional<UpdateOffer>();
  }
  return std::optional<UpdateOffer>(UpdateOffer{std::move(manifest->version),
                                                std::move(manifest->notes), manifest->pub_date,
                                                std::move(bundle).value()});
}

Outcome<UpdateCheckResult> run_update_check(const std::filesystem::path& executable,
                                            const UpdaterSettings& settings) {
  auto updater = build_updater(settings);
  if (!updater) return fail(std::move(updater).error());
  UpdateCheckResult result;
  result.currentVersion = version_text(updater->current);
  // A blocked install does not fail the check. The reason is set whether or not an update turns
  // up, so a result can say both that one is available and that it cannot be installed here.
  if (const auto blocked = install_blocked(settings.install_kind, executable)) {
    result.installBlocked = std::string(install_block_name(blocked->why));
  }
  auto offer = check_for_update(*updater);
  if (!offer) return fail(AppError::upstream("update check failed: " + offer.error()));
  // Without an offer the result carries just the current version and, if there is one, the block.
  if (!*offer) return result;
  const UpdateOffer& update = **offer;
  result.available = true;
  result.version = version_text(update.version);
  result.notes = update.notes;
  if (update.pub_date) result.pubDate = date_time_text(*update.pub_date);
  return result;
}

Outcome<Done> run_update_install(Services& services, bool restart,
                                 const UpdaterSettings& settings) {
  // Has to be a named local: a temporary would give the slot back at the end of the statement.
  // Every return below frees it.
  const InstallSlot slot;
  if (!slot.taken) return fail(AppError::upstream("update already in progress"));
  auto updater = build_updater(settings);
  if (!updater) return fail(std::move(updater).error());
  auto offer = check_for_update(*updater);
  if (!offer) return fail(AppError::upstream("update check failed: " + offer.error()));
  if (!*offer) return fail(AppError::upstream("no update available"));
  const BundleEntry& entry = (*offer)->bundle;

  // Failures above this line are returned without an event. From here until "done", each one goes
  // through progress.failed and sends "error" too.
  Progress progress{services.events};
  const std::filesystem::path& executable = services.program.executable;
  // Asked before the download, so that nobody waits for a bundle that cannot be put in place.
  if (const auto blocked = install_blocked(settings.install_kind, executable)) {
    return fail(progress.failed(install_failed(blocked->description)));
  }
  // This address comes from the manifest, so the https test on the endpoint in build_updater says
  // nothing about it.
  const auto bundle_url = parse_url(entry.url);
  if (!bundle_url || bundle_url->scheme != "https") {
    return fail(progress.failed(install_failed("the bundle address is not https: " + entry.url)));
  }

  auto file = create_bundle_file(executable);
  if (!file) return fail(progress.failed(install_failed(file.error())));
  // Closed before the restart: a file still open for writing cannot be executed (ETXTBSY), and
  // after a bare executable's install this one is the new launcher.
  struct Closer {
    int fd;
    void close() {
      // Setting fd to -1 keeps the destructor from closing the number again after the explicit
      // close, when it may already belong to another file.
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
    ~Closer() { close(); }
  } closer{file->fd};

  // verify_and_install has not been reached yet, so the partial file has to be removed here.
  if (auto downloaded = download_bundle(*updater, entry.url, file->fd, progress); !downloaded) {
    ::unlink(file->path.c_str());
    return fail(progress.failed(install_failed(downloaded.error())));
  }
  // The bytes actually written, not the Content-Length, which may be absent.
  const std::uint64_t length = progress.received.load();
  progress.emit("installing", length);
  auto installed = verify_and_install(services, settings, entry, *file, length);
  closer.close();
  if (!installed) return fail(progress.failed(install_failed(installed.error())));
  progress.emit("done", length);
  if (!restart) return Done{};
  // The new launcher is already in place and "done" has been sent. A restart that fails is
  // therefore returned as an error without an "error" event.
  if (!services.program.restart) {
    return fail(AppError::upstream("restart failed: this program cannot start itself anew"));
  }
  // Getting a value back means that the restart did not happen, and the value is the reason.
  return fail(AppError::upstream("restart failed: " + services.program.restart()));
}

CommandReply update_check(CommandCall& call) {
  auto result = run_update_check(call.services.program.executable);
  if (!result) return result.error();
  return CommandReply::success(write_record_json(*result));
}

// With `restart` true, any reply that comes back is an error, since a restart that works does not
// return here. Without it, success is the JSON text "null", as there is nothing to report.
CommandReply update_install(CommandCall& call) {
  auto restart = call.args.get<bool>("restart");
  if (!restart) return restart.error();
  auto installed = run_update_install(call.services, *restart);
  if (!installed) return installed.error();
  return CommandReply::success("null");
}

}  // namespace mavlet
