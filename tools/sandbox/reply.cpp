/*
 * Builds the service's JSON replies. ok and api_error put their argument into the data or error
 * envelope and pass it to json_response, which sets the headers and turns the body into text. The
 * named refusals go through api_error with a fixed code. No state is kept between calls.
 */
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

Response json_response(int status, const json& body) {
  Response response;
  response.status = status;
  response.headers = {{"Content-Type", "application/json; charset=utf-8"},
                      {"Cache-Control", "no-store"}};
  response.body = to_text(body);
  return response;
}

}  // namespace

std::string to_text(const json& value) {
  // -1 keeps the JSON on one line and false leaves Persian letters unescaped. With the library's
  // default error handler, a stray byte such as 0xff would throw here instead of becoming U+FFFD.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Response ok(json data, int status) {
  return json_response(status, json{{"data", std::move(data)}});
}

Response api_error(int status, std::string_view code, std::string_view message, json details) {
  // Without details from the caller the member is still sent, as null, so clients find the same
  // three members in any error.
  json error = {{"code", code}, {"message", message}, {"details", std::move(details)}};
  return json_response(status, json{{"error", std::move(error)}});
}

Response not_found(std::string_view message) {
  return api_error(404, codes::not_found, message);
}

Response unknown_path() {
  return not_found("مسیر درخواست‌شده در سرویس وجود ندارد.");
}

Response method_not_allowed(std::string_view allow) {
  Response response = api_error(
      405, codes::method_not_allowed,
      "این روش درخواست برای این مسیر پشتیبانی نمی‌شود.");
  response.headers.emplace_back("Allow", std::string(allow));
  return response;
}

Response validation_failed(std::string_view field, std::string_view message, int status) {
  return api_error(status, codes::validation_failed, message, json{{"field", field}});
}

Response internal_error() {
  return api_error(500, codes::internal, "خطای داخلی سرویس؛ کمی بعد دوباره تلاش کنید.");
}

Response transport_refusal(int status) {
  // Stays in place for a status without a line of its own below, such as 400.
  std::string_view message = "درخواست نامعتبر است.";
  if (status == 413) message = "حجم درخواست بیش از حد مجاز است.";
  if (status == 431) message = "سرآیندهای درخواست بیش از حد بزرگ است.";
  if (status == 408) message = "مهلت ارسال درخواست به پایان رسید.";
  if (status == 501)
    message = "این شیوه‌ی ارسال بدنه پشتیبانی نمی‌شود.";
  if (status == 505) message = "این نسخه‌ی HTTP پشتیبانی نمی‌شود.";
  if (status == 503) message = "سرویس موقتاً در دسترس نیست؛ کمی بعد دوباره تلاش کنید.";
  return api_error(status, codes::validation_failed, message);
}

}  // namespace mavlet::sandbox
