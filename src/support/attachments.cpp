/*
 * Lets the user send a local file to the support service as an attachment, and shows, saves or
 * deletes attachments already there. An upload runs from the dialog through the size rules and a
 * multipart body to a client of its own, which handles an expired token itself. Showing and saving
 * share one capped fetch and differ in the cap, the error text and what becomes of the bytes.
 * Files and attachments are held whole in memory, so the size limits also bound what a command can
 * take. A dialog closed without a choice is a successful answer, not an error.
 */
#include "support/attachments.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "commands/client/client.hpp"
#include "commands/client/service_call.hpp"
#include "lib/atomic_file.hpp"
#include "lib/secret_store.hpp"
#include "support/file_names.hpp"
#include "support/multipart.hpp"

namespace mavlet {
namespace {

using Choice = std::optional<std::filesystem::path>;

// Used when the service names no content type, or one that cannot be passed on.
constexpr std::string_view kOctetStream = "application/octet-stream";

// Shows a dialog as a blocking job and waits for it. No desktop, a job that fails and an answer
// that is no local file path all count as no choice.
Choice ask(CommandCall& call, const std::function<Choice(Dialogs&)>& show) {
  Dialogs* dialogs = call.services.dialogs;
  if (dialogs == nullptr) return std::nullopt;
  Choice choice;
  try {
    // The job writes `choice` through a reference, which works because run_blocking returns after
    // the job is done. Exceptions from the dialog are caught inside the job; the outer catch is
    // for run_blocking itself failing.
    call.services.tasks.run_blocking([&] {
      try {
        choice = show(*dialogs);
      } catch (...) {
        choice.reset();
      }
    });
  } catch (...) {
    return std::nullopt;
  }
  // A path that ends in a slash, such as "/tmp/", has no file name and is dropped like a relative
  // one.
  if (!choice || !choice->is_absolute() || !choice->has_filename()) return std::nullopt;
  return choice;
}

// The name is the one sent with the upload, made by upload_file_name, and may differ from the name
// on disk.
struct PickedFile {
  std::string name;
  std::string bytes;
};

// Reads at most `limit` + 1 bytes: a file that grew after its size was looked at cannot make the
// upload hold more than the rules allow.
Outcome<std::string> read_at_most(const std::filesystem::path& path, std::uint64_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(AppError::io_errno(errno));
  std::string bytes;
  char buffer[64 * 1024];
  while (bytes.size() <= limit) {
    // With a limit of 100000 the first read asks for 65536 bytes and the second for 34465, which
    // makes 100001 and ends the loop. The extra byte is how the caller sees that the file was too
    // long; this function does not fail for it.
    const std::size_t want = std::min<std::uint64_t>(
        sizeof buffer, limit + 1 - static_cast<std::uint64_t>(bytes.size()));
    const ssize_t got = ::read(fd, buffer, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may overwrite errno.
      const int error = errno;
      ::close(fd);
      return fail(AppError::io_errno(error));
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

// The size rules, on the size the file system reports and again on what was read.
std::optional<AppError> size_fault(std::uint64_t size, bool zip) {
  // An empty file is refused with the same text as one that is too large. This check comes first,
  // so a zip past both limits gets the general text.
  if (size == 0 || size > kAttachmentMaxBytes) {
    return AppError::upstream(std::string(kEmptyOrTooLargeText));
  }
  if (zip && size > kZipAttachmentMaxBytes)
    return AppError::upstream(std::string(kZipTooLargeText));
  return std::nullopt;
}

// The first check refuses a large file before any of it is read, and the second catches one that
// changed in between. Whether a file is a zip is decided by its name, not its content.
Outcome<PickedFile> read_picked_file(const std::filesystem::path& path) {
  std::error_code ec;
  const std::uint64_t size = std::filesystem::file_size(path, ec);
  if (ec) return fail(AppError::io(ec));
  const bool zip = has_zip_extension(path.filename().native());
  if (auto fault = size_fault(size, zip)) return fail(std::move(*fault));
  PickedFile file{upload_file_name(path), {}};
  auto bytes = read_at_most(path, zip ? kZipAttachmentMaxBytes : kAttachmentMaxBytes);
  if (!bytes) return fail(std::move(bytes).error());
  if (auto fault = size_fault(bytes->size(), zip)) return fail(std::move(*fault));
  file.bytes = std::move(bytes).value();
  return file;
}

// Every send gets a body of its own with a newly drawn boundary.
HttpRequest upload_request(const PickedFile& file, const std::string& ticket_id,
                           const std::string& token) {
  std::vector<FormPart> parts = {{"file", file.name, file.bytes}};
  // A ticket id is optional; an empty one leaves the field out instead of sending it blank.
  if (!ticket_id.empty()) parts.push_back({"ticketId", std::nullopt, ticket_id});
  const std::string boundary = new_form_boundary();
  HttpRequest request;
  request.method = "POST";
  request.url = api_url("/support/attachments");
  request.headers.push_back({"Authorization", "Bearer " + token, /*sensitive=*/true});
  // The header must name the very boundary used in the body, or the server cannot split the parts.
  request.body = HttpBody{form_body(boundary, parts), "multipart/form-data; boundary=" + boundary};
  return request;
}

// The bearer road of the upload: its own client with the upload's longer limit, and on 401 one
// refresh and one resend of a newly built body.
Outcome<HttpReply> send_upload(Credentials credentials, const PickedFile& file,
                               const std::string& ticket_id) {
  auto client = HttpClient::build(kUploadSeconds);
  if (!client) return fail(std::move(client).error());
  auto token = credentials.store.get(kAccessTokenKey);
  if (!token) return fail(std::move(token).error());
  if (!token->has_value()) return fail(AppError::not_authenticated());
  // Kept as a copy because refresh_tokens needs to know which token was refused.
  const std::string sent = std::move(**token);

  SendOptions first;
  // The body of a 401 is not read, since that reply is dropped when the refresh succeeds.
  first.read_body_if = [](int status) { return status != 401; };
  auto reply = client->send(upload_request(file, ticket_id, sent), first);
  if (!reply || reply->status != 401) return reply;
  auto renewed = refresh_tokens(credentials, sent);
  if (!renewed) return fail(std::move(renewed).error());
  // This reply is returned as it is, so a second 401 goes to the caller and there is no further
  // retry.
  return client->send(upload_request(file, ticket_id, *renewed));
}

struct FetchedAttachment {
  std::string content_type;
  std::string bytes;
};

// GET the attachment's bytes; a body past `max_bytes` fails with `too_large` instead of being held.
Outcome<FetchedAttachment> fetch_attachment(Credentials credentials, const std::string& id,
                                            const std::string& variant, std::size_t max_bytes,
                                            std::string_view too_large) {
  const AuthedRequest request = get_request(
      api_url("/support/attachments/" + encode_path_segment(id)), {{"variant", variant}});
  // The cap goes to the client, which stops there and sets over_cap. The status is looked at
  // first, so an error reply is reported as the service's error even if its body was too long.
  auto reply = authed_reply(credentials, request, SendOptions{ReadAtMost{max_bytes}});
  if (!reply) return fail(std::move(reply).error());
  if (!is_success(reply->status)) return fail(map_api_error(*reply, "attachment"));
  if (reply->over_cap) return fail(AppError::upstream(std::string(too_large)));
  return FetchedAttachment{attachment_content_type(*reply), std::move(reply->body)};
}

}  // namespace

std::vector<FileFilter> attachment_filters() {
  return {
      {"همه فایل\u200cهای مجاز",
       {"png", "jpg", "jpeg", "webp", "zip", "txt", "log", "ini", "cfg", "json", "csv", "key"}},
      {"تصویر", {"png", "jpg", "jpeg", "webp"}},
      {"فایل فشرده", {"zip"}},
      {"فایل متنی", {"txt", "log", "ini", "cfg", "json", "csv", "key"}},
  };
}

std::string attachment_content_type(const HttpReply& reply) {
  const auto value = reply.header("Content-Type");
  if (!value) return std::string(kOctetStream);
  for (const char c : *value) {
    // Plain char may be signed, and a byte such as 0xC3 would then compare as negative. One byte
    // outside printable ASCII, tab excepted, discards the whole value.
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::string(kOctetStream);
  }
  return *value;
}

std::string data_url(std::string_view content_type, std::string_view bytes) {
  std::string text = "data:" + std::string(content_type) + ";base64,";
  const std::size_t prefix = text.size();
  // Base64 turns each started group of 3 bytes into 4 characters: 5 bytes make 2 groups, so 8
  // characters and the NUL. The returned length leaves the NUL out, so the last resize cuts it
  // off. The input length must fit an int; the caller here fetches at most kDataUrlMaxBytes.
  text.resize(prefix + 4 * ((bytes.size() + 2) / 3) + 1);  // EVP_EncodeBlock adds a NUL
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + prefix),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  text.resize(prefix + static_cast<std::size_t>(written));
  return text;
}

CommandReply api_support_pick_attachment(CommandCall& call) {
  // Read before the dialog opens, so a malformed argument fails without bothering the user. A
  // missing one is fine and uploads without a ticket.
  auto ticket = call.args.optional<std::string>("ticketId");
  if (!ticket) return ticket.error();
  const Choice chosen =
      ask(call, [](Dialogs& dialogs) { return dialogs.pick_file(attachment_filters()); });
  if (!chosen) return CommandReply::success("null");
  auto file = read_picked_file(*chosen);
  if (!file) return file.error();
  auto reply = send_upload(credentials_of(call.services), *file, ticket->value_or(""));
  if (!reply) return reply.error();
  if (!is_success(reply->status)) return map_api_error(*reply, "upload attachment");
  auto data = reply_data(*reply);
  if (!data) return data.error();
  return CommandReply::success(to_json_text(*data));
}

CommandReply api_support_attachment_data(CommandCall& call) {
  auto id = call.args.text("attachmentId");
  if (!id) return id.error();
  auto variant = call.args.text("variant");
  if (!variant) return variant.error();
  auto fetched = fetch_attachment(credentials_of(call.services), *id, *variant, kDataUrlMaxBytes,
                                  kTooLargeToShowText);
  if (!fetched) return fetched.error();
  return CommandReply::success(
      to_json_text({{"dataUrl", data_url(fetched->content_type, fetched->bytes)}}));
}

// Asks for the "full" variant, while the display command lets the page choose. The bytes stay in
// memory while the dialog is open.
CommandReply api_support_save_attachment(CommandCall& call) {
  auto id = call.args.text("attachmentId");
  if (!id) return id.error();
  auto filename = call.args.text("filename");
  if (!filename) return filename.error();
  // Fetched first: a missing attachment is told before the user picks a place for it.
  auto fetched = fetch_attachment(credentials_of(call.services), *id, "full", kSaveMaxBytes,
                                  kTooLargeToSaveText);
  if (!fetched) return fetched.error();
  const std::string proposed = proposed_save_name(*filename);
  const Choice chosen =
      ask(call, [&proposed](Dialogs& dialogs) { return dialogs.choose_save_path(proposed); });
  if (!chosen) return CommandReply::success(R"({"saved":false})");
  // A failed write is an error; "saved": false is kept for a user who chose no place.
  auto written = replace_chosen_file(*chosen, fetched->bytes);
  if (!written) return written.error();
  return CommandReply::success(R"({"saved":true})");
}

CommandReply api_support_delete_attachment(CommandCall& call) {
  auto id = call.args.text("attachmentId");
  if (!id) return id.error();
  // The id is encoded as one path segment before it goes into the address, as in fetch_attachment.
  return service_call(call,
                      delete_request(api_url("/support/attachments/" + encode_path_segment(*id))),
                      "delete attachment");
}

}  // namespace mavlet
