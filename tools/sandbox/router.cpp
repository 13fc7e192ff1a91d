#include "router.hpp"

#include <algorithm>
#include <set>

#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

bool is_param(const std::string& segment) {
  return segment.size() >= 2 && segment.front() == '{' && segment.back() == '}';
}

// The number of literal segments when the pattern matches, else -1.
int match(const std::vector<std::string>& pattern, const std::vector<std::string>& segments,
          Params* params) {
  if (pattern.size() != segments.size()) return -1;
  int literals = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (is_param(pattern[i])) {
      if (params) (*params)[pattern[i].substr(1, pattern[i].size() - 2)] = segments[i];
    } else if (pattern[i] == segments[i]) {
      ++literals;
    } else {
      return -1;
    }
  }
  return literals;
}

}  // namespace

void add_route(Router& router, std::string method, std::string_view pattern, RouteHandler handler) {
  auto segments = path_segments(pattern);
  router.routes.push_back(
      {std::move(method), segments.value_or(std::vector<std::string>{}), std::move(handler)});
}

Response route(const Router& router, const Request& request) {
  auto segments = path_segments(request.path);
  if (!segments) return validation_failed("path", "نشانی درخواست معتبر نیست.", 400);

  // The best pattern decides whether the path is known; only then does the method count, so that
  // GET /catalog/facets and DELETE /catalog/facets meet the same pattern.
  int best = -1;
  for (const auto& r : router.routes) best = std::max(best, match(r.pattern, *segments, nullptr));
  if (best < 0) return unknown_path();

  std::set<std::string> allowed;
  for (const auto& r : router.routes) {
    if (match(r.pattern, *segments, nullptr) != best) continue;
    if (r.method == request.method) {
      Params params;
      match(r.pattern, *segments, &params);
      return r.handler(request, params);
    }
    allowed.insert(r.method);
  }
  std::string allow;
  for (const auto& method : allowed) allow += (allow.empty() ? "" : ", ") + method;
  return method_not_allowed(allow);
}

}  // namespace mavlet::sandbox
