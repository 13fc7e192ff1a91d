#pragma once
// The demo content of the local service: products, taxonomy, collections, hero slides, the
// service's pages, install guides, announcements and the pictures they show. Built once per run
// from the seed, read-only afterwards; the handlers turn these records into the service's JSON.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace mavlet::sandbox {

// A picture of the demo data. The service hands pictures out as data URLs of small generated
// SVGs, since the interface's content policy admits images only from itself, data URLs and the
// media host; the same SVG is also served under /media/{id}.svg for texts that link to it.
struct Picture {
  std::string id;
  int width = 0;
  int height = 0;
  std::string color;
  std::string alt;
  std::string svg;
  std::string data_url;  // the svg as a data URL, made once
};

struct Term {
  std::string slug;   // the key the interface filters by
  std::string label;  // the Persian label shown
};

struct Rating {
  double average = 0;
  int count = 0;
  int verified_count = 0;
  int distribution[5] = {0, 0, 0, 0, 0};  // one to five stars
};

struct Edition {
  std::string id;
  std::string label;
  std::string version;
  std::string notes;
  bool recommended = false;
};

struct Credit {
  std::string role;
  std::vector<std::string> names;
};

struct ChangelogEntry {
  std::string date;
  std::vector<std::string> changes;
};

struct DownloadFile {
  std::string id;
  std::string label;
  std::string kind;  // "installer", "mirror", "patch", "other"
  std::string file;  // file name under /files/{productId}/
  long long size_bytes = 0;
  std::string note;
};

// A video of a product's gallery. `direct` ones play in the launcher from the demo trailer (a data
// URL); the others only link to outside video sites.
struct VideoClip {
  std::string id;
  std::string title;
  std::string aparat_url;   // "" for none
  std::string youtube_url;  // "" for none
  bool direct = false;
};

struct Product {
  std::string id;  // also the slug
  std::string game_id;
  std::string title;     // Persian
  std::string title_en;  // English
  std::string cover_color;
  std::string category;  // "pc", "android", "console"
  long long price = 0;
  long long regular_price = 0;
  std::optional<long long> supporter_price;
  std::vector<std::string> genres;  // genre slugs
  std::vector<std::string> tags;    // tag slugs
  std::string badge;                // "new", "bestseller", "updated" or "" for none
  bool coming_soon = false;
  bool pre_order = false;
  bool test_release = false;
  bool supporter_release = false;
  // Owned copies of it cannot be installed by the launcher yet (an old pack format).
  bool legacy = false;
  std::string released_at;       // "" when not released
  std::string last_updated_at;   // "" when never updated
  std::string game_intro;        // markdown
  std::string story_summary;     // markdown
  std::string long_description;  // markdown
  std::string compatibility_notes;
  std::vector<Edition> editions;
  std::vector<Credit> credits;
  std::vector<ChangelogEntry> changelog;  // newest first
  std::vector<DownloadFile> links;
  std::vector<std::string> tester_emails;
  int screenshots = 3;
  std::vector<VideoClip> videos;
  // From the seed:
  long long sales = 0;
  Rating rating;
  Rating game_rating;
};

struct Collection {
  std::string id;
  std::string title;
  int discount_percent = 0;
  long long discount_amount = 0;
  std::vector<std::string> product_ids;
};

struct HeroButton {
  std::string label;
  std::string variant;     // "primary", "secondary"
  std::string href;        // an interface address ("/store") or an https address
  std::string product_id;  // "" when the button names no product
};

struct HeroSlide {
  std::string id;
  std::string title;
  std::string eyebrow;
  std::string description;
  std::string color;
  std::string picture_id;  // "" for none
  std::string logo_id;     // "" for none
  std::vector<HeroButton> buttons;
};

struct Faq {
  std::string question;
  std::string answer_md;
};

struct InstallGuide {
  std::string platform;  // "pc", "android", "console"
  std::string label;
  std::string install_body;
  std::string uninstall_body;
  std::vector<Faq> faqs;
  std::string updated_at;
};

struct MarkdownPage {
  std::string body;
  std::string updated_at;
};

struct Announcement {
  std::string id;
  std::string title;
  std::string body;
  bool popup = false;
  std::string picture_id;  // "" for none; its /media address becomes `imageUrl`
  std::string button_label;
  std::string button_href;
  std::string published_at;
  std::string updated_at;
};

struct Catalog {
  std::vector<Product> products;  // in the service's default order
  std::vector<Term> genres;
  std::vector<Term> tags;
  std::vector<Term> platforms;
  std::vector<Collection> collections;
  std::vector<HeroSlide> hero_slides;
  std::vector<InstallGuide> install_guides;
  std::vector<Announcement> announcements;  // newest first
  MarkdownPage about;
  MarkdownPage install_terms;
  std::map<std::string, Picture> pictures;  // by id
  std::string trailer_data_url;             // the demo trailer; "" when it could not be made
};

// The demo catalogue. The seed changes only what is incidental (sales, ratings); ids, titles,
// prices and ownership stay the same for every seed, so tests may name them.
Catalog make_catalog(uint32_t seed);

const Product* find_product(const Catalog& catalog, const std::string& id);
const Term* find_term(const std::vector<Term>& terms, const std::string& slug);

// Picture ids of a product: "{id}-poster", "{id}-banner", "{id}-thumb", "{id}-logo", "{id}-shot-N".
std::string picture_id(const Product& product, const std::string& kind);

}  // namespace mavlet::sandbox
