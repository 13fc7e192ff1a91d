#pragma once
// A small table from (method, path pattern) to handler. Patterns are "/"-separated literal
// segments and "{name}" segments that take one decoded segment each. A path that matches several
// patterns goes to the one with the most literal segments first, so "/catalog/facets" is never
// read as the product "facets" of "/catalog/{productId}".

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "http.hpp"

namespace mavlet::sandbox {

using Params = std::map<std::string, std::string>;
using RouteHandler = std::function<Response(const Request&, const Params&)>;

struct Route {
  std::string method;
  std::vector<std::string> pattern;  // segments; "{name}" takes a parameter
  RouteHandler handler;
};

struct Router {
  std::vector<Route> routes;
};

void add_route(Router& router, std::string method, std::string_view pattern, RouteHandler handler);

// The handler's response; 404 with the error envelope for a path no pattern matches, 405 with the
// envelope and an Allow header for a known path asked with another method, 400 for a path with a
// malformed escape.
Response route(const Router& router, const Request& request);

}  // namespace mavlet::sandbox
