/*
 * Answers four GET routes with the service's own pages, guides and announcements, built from the
 * demo catalogue. Each handler authenticates the caller first and only then lets its builder turn
 * the catalogue data into JSON, so a refused caller gets the authentication error alone. The
 * builders only read; nothing here changes the State. The handlers keep a reference to the State,
 * which therefore has to outlive the router.
 */
#include "content.hpp"

#include "auth.hpp"
#include "reply.hpp"

namespace mavlet::sandbox {

namespace {

using nlohmann::json;

json page_json(const MarkdownPage& page) {
  return {{"body", page.body}, {"updatedAt", page.updated_at}};
}

json guides_json(const Catalog& catalog) {
  json items = json::array();
  for (const InstallGuide& g : catalog.install_guides) {
    json faqs = json::array();
    for (const Faq& f : g.faqs)
      faqs.push_back({{"question", f.question}, {"answerMd", f.answer_md}});
    items.push_back({{"platform", g.platform},
                     {"label", g.label},
                     {"installBody", g.install_body},
                     {"uninstallBody", g.uninstall_body},
                     {"faqs", std::move(faqs)},
                     {"updatedAt", g.updated_at}});
  }
  return {{"items", std::move(items)}};
}

json announcements_json(const State& state) {
  json items = json::array();
  for (const Announcement& a : state.catalog.announcements) {
    // Carried as a data URL like every other picture of the demo data: the launcher's content
    // policy admits data URLs but not the local service's own origin.
    const auto picture = state.catalog.pictures.find(a.picture_id);
    // An id with no matching picture gives an empty text, not null, because the contract requires
    // imageUrl to be a text.
    std::string image = picture == state.catalog.pictures.end() ? "" : picture->second.data_url;
    items.push_back({{"id", a.id},
                     {"title", a.title},
                     {"body", a.body},
                     {"popup", a.popup},
                     {"imageUrl", image},
                     {"buttonLabel", a.button_label},
                     {"buttonHref", a.button_href},
                     {"published", true},
                     {"publishedAt", a.published_at},
                     {"updatedAt", a.updated_at}});
  }
  return {{"items", std::move(items)}};
}

}  // namespace

void add_content_routes(Router& router, State& state) {
  // Turns a builder into a complete handler. The builder is a plain function pointer, so a lambda
  // passed here cannot capture anything. The inner lambda copies that pointer because the
  // parameter is gone by the time a request arrives.
  auto feed = [&state](json (*build)(const State&)) {
    return [&state, build](const Request& request, const Params&) -> Response {
      auto account = authenticate(state, request);
      if (!account) return account.error();
      return ok(build(state));
    };
  };
  add_route(router, "GET", "/api/v1/install-terms",
            feed([](const State& s) { return page_json(s.catalog.install_terms); }));
  add_route(router, "GET", "/api/v1/about",
            feed([](const State& s) { return page_json(s.catalog.about); }));
  add_route(router, "GET", "/api/v1/install-guides",
            feed([](const State& s) { return guides_json(s.catalog); }));
  // Passed directly because it already takes the whole State; the others need a lambda to pick
  // their part of the catalogue.
  add_route(router, "GET", "/api/v1/announcements", feed(announcements_json));
}

}  // namespace mavlet::sandbox
