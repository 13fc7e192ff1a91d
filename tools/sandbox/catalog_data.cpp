/*
 * Builds the sandbox's whole demo catalogue in memory from texts written into the code plus one
 * seed. make_catalog is the entry point: it fills the lists, encodes one trailer, draws sales and
 * ratings from a seeded generator, and draws pictures for products, slides and announcements last,
 * because those read the finished lists. The records refer to each other by plain string ids and
 * slugs, which nothing here checks, so renaming one means changing it wherever it is repeated. The
 * two find functions look such ids up by linear scan and give a pointer into the list they were
 * handed.
 */
#include "catalog_data.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "crypto.hpp"
#include "media.hpp"
#include "trailer.hpp"

// Persian words joined by a zero-width non-joiner are written with "\u200c" so that the joiner
// stays visible in the source.

namespace mavlet::sandbox {

namespace {

// The slugs here are the values the products put in p.genres, so a slug changed in one place must
// change in the other. At present each genre has at least one product, which a new term without a
// product would end. The slug "platform" is a genre of game and has nothing to do with
// platform_terms.
std::vector<Term> genre_terms() {
  return {
      {"rpg", "نقش\u200cآفرینی"},
      {"open-world", "جهان\u200cباز"},
      {"adventure", "ماجراجویی"},
      {"fantasy", "فانتزی"},
      {"action", "اکشن"},
      {"stealth", "مخفی\u200cکاری"},
      {"third-person", "سوم\u200cشخص"},
      {"first-person", "اول\u200cشخص"},
      {"mystery", "معمایی"},
      {"point-and-click", "اشاره و کلیک"},
      {"drama", "درام"},
      {"strategy", "استراتژیک"},
      {"tactical", "تاکتیکی"},
      {"science-fiction", "علمی\u200cتخیلی"},
      {"puzzle", "پازل"},
      {"indie", "مستقل"},
      {"racing", "مسابقه\u200cای"},
      {"sports-game", "ورزشی"},
      {"survival", "بقا"},
      {"sandbox", "ساندباکس"},
      {"coop", "همکاری"},
      {"horror", "ترسناک"},
      {"thriller", "دلهره\u200cآور"},
      {"crime", "جنایی"},
      {"text-base", "متنی"},
      {"platform", "سکوبازی"},
      {"defence", "دفاعی"},
      {"arcade", "آرکید"},
      {"historical", "تاریخی"},
      {"hack-and-slash", "هک اند اسلش"},
  };
}

// These slugs fill p.tags. "steam" and "gog" also occur as edition ids in pc_editions, but the two
// are written separately: passing a version to pc_editions does not add the tag, and adding the
// tag creates no edition.
std::vector<Term> tag_terms() {
  return {
      {"full-translation", "ترجمه\u200cی کامل"},
      {"ui-translation", "ترجمه\u200cی رابط کاربری"},
      {"subtitles", "زیرنویس"},
      {"custom-font", "فونت اختصاصی"},
      {"textures", "ترجمه\u200cی تصاویر"},
      {"dubbing", "دوبله\u200cی فارسی"},
      {"steam", "نسخه\u200cی استیم"},
      {"gog", "نسخه\u200cی GOG"},
  };
}

// The same three slugs serve as p.category of the products and as the first value of the install
// guides. A fourth platform therefore needs a term here, a guide in install_guides and products
// that carry the slug.
std::vector<Term> platform_terms() {
  return {{"pc", "پی\u200cسی"}, {"android", "اندروید"}, {"console", "کنسول"}};
}

// Gives one or two editions, with Steam first. The closing flag is true on the Steam row and false
// on the GOG row, so a product has exactly one flagged edition whether or not GOG is present; the
// hand-written android and console editions keep to this with a single flagged row.
std::vector<Edition> pc_editions(const std::string& steam_version, const std::string& gog_version) {
  std::vector<Edition> editions;
  editions.push_back({"steam", "استیم", steam_version,
                      "فارسی\u200cساز با آخرین به\u200cروزرسانی نسخه\u200cی استیم هماهنگ است.",
                      true});
  // An empty version means the product has no GOG edition: pc_editions("2.0.1", "") gives the
  // Steam row alone, while ("1.4.2", "1.4.1") gives both rows, each with its own version.
  if (!gog_version.empty()) {
    editions.push_back({"gog", "GOG", gog_version,
                        "نسخه\u200cی GOG بدون نیاز به لانچر جداگانه پشتیبانی می\u200cشود.", false});
  }
  return editions;
}

// Derives both link ids and file names from the product id, which keeps them distinct across
// products: "demo-game" gives "demo-game-installer" with the file "demo-game-setup.exe", and
// "demo-game-mirror" with "demo-game-setup-mirror.exe". Both rows carry the same size, and the
// mirror has no note.
std::vector<DownloadFile> pc_links(const std::string& id, long long size) {
  return {
      {id + "-installer", "فایل نصبی فارسی\u200cساز (ویندوز)", "installer", id + "-setup.exe", size,
       "برای نصب دستی؛ نصب خودکار از کتابخانه\u200cی لانچر پیشنهاد می\u200cشود."},
      {id + "-mirror", "لینک کمکی", "mirror", id + "-setup-mirror.exe", size, ""},
  };
}

std::vector<Credit> team(std::vector<std::string> translators, std::vector<std::string> editors) {
  return {
      {"مترجم", std::move(translators)},
      {"ویراستار", std::move(editors)},
      {"برنامه\u200cنویس ابزار", {"آرش نیک\u200cنام"}},
      {"آزمون\u200cگر", {"مهسا فرهادی", "پویا شریفی"}},
  };
}

// The position of a product matters beyond display: make_catalog draws its random numbers in list
// order, so inserting, removing or moving an entry changes the sales and ratings of those after
// it, even with the same seed. Append new products at the end to keep the existing figures.
std::vector<Product> products() {
  std::vector<Product> list;

  {
    // Each product is built in its own block with a fresh p, so a field that a block does not
    // assign keeps the default of Product and cannot inherit a value from the product before it.
    Product p;
    // Ids are stable keys and need not resemble the titles, as here or in "misty-city", titled
    // Misty Harbor. Collections, hero slides, store paths, link names and picture ids all repeat
    // or derive from this string.
    p.id = "demo-game";
    p.game_id = "g-alborz";
    p.title = "افسانه\u200cی البرز";
    p.title_en = "Legend of Alborz";
    p.cover_color = "#7c3aed";
    p.category = "pc";
    p.price = 149000;
    p.regular_price = 199000;
    p.genres = {"rpg", "open-world", "adventure", "fantasy"};
    p.tags = {"full-translation", "custom-font", "steam", "gog"};
    // "bestseller" is the one badge value that also changes data: make_catalog tests for this
    // exact string and adds 10000 to the sales.
    p.badge = "bestseller";
    // Times are ISO 8601 text in UTC. The oldest changelog entry bears the same time as
    // released_at, and the newest the same as last_updated_at where that is set, so a new
    // changelog entry should come with a new last_updated_at.
    p.released_at = "2024-03-12T09:30:00Z";
    p.last_updated_at = "2025-04-02T10:00:00Z";
    // The long texts are Markdown. Adjacent literals are joined with nothing between them, so a
    // line break exists only where "\n" is written, and a sentence wrapped in the source needs a
    // blank before the closing quote or two words run together.
    p.game_intro =
        "## دنیایی در دامنه\u200cی کوه\n"
        "**افسانه\u200cی البرز** یک نقش\u200cآفرینی جهان\u200cباز است که در سرزمینی خیالی در "
        "دامنه\u200cهای البرز می\u200cگذرد.\n"
        "- بیش از ۶۰ ساعت داستان اصلی و فرعی\n"
        "- سیستم مبارزه\u200cی آزاد با شمشیر و کمان\n"
        "- دنیایی که با انتخاب\u200cهای شما تغییر می\u200cکند";
    p.story_summary =
        "پهلوانی جوان پس از ویرانی روستایش راهی قله می\u200cشود تا راز سنگ\u200cنبشته\u200cای کهن "
        "را "
        "بیابد؛ سفری که او را با *دیوان کوهستان* و پادشاهی در تبعید رودررو می\u200cکند.";
    p.long_description =
        "## درباره\u200cی این فارسی\u200cساز\n"
        "تمام متن\u200cهای بازی، از گفت\u200cوگوها تا نامه\u200cها و رابط کاربری، به فارسی روان "
        "ترجمه شده است.\n\n"
        "### ویژگی\u200cها\n"
        "- ترجمه\u200cی کامل **بیش از ۴۰۰ هزار کلمه**\n"
        "- فونت اختصاصی هماهنگ با حال\u200cوهوای بازی\n"
        "- پشتیبانی از نسخه\u200cهای استیم و GOG\n\n"
        "برای نصب، بازی را یک بار اجرا و سپس از کتابخانه\u200cی لانچر گزینه\u200cی «دانلود و نصب» "
        "را انتخاب کنید.";
    p.compatibility_notes =
        "این فارسی\u200cساز با نسخه\u200cی **1.4.2** استیم و **1.4.1** GOG هماهنگ است. "
        "نسخه\u200cهای "
        "قدیمی\u200cتر را ابتدا به\u200cروزرسانی کنید.";
    p.editions = pc_editions("1.4.2", "1.4.1");
    p.credits = team({"نگار رضایی", "امید کاظمی", "سپیده مرادی"}, {"لیلا احمدی"});
    p.credits.push_back({"طراح فونت", {"بهراد صالحی"}});
    // Entries are listed newest first, and the last one is the first release of the translation.
    // Keep that order when adding one, as the other products do.
    p.changelog = {
        {"2025-04-02T10:00:00Z",
         {"هماهنگی با نسخه\u200cی 1.4.2 بازی",
          "ترجمه\u200cی مأموریت\u200cهای افزونه\u200cی زمستان"}},
        {"2024-09-18T08:00:00Z",
         {"بازبینی گفت\u200cوگوهای فصل سوم", "رفع بریدگی متن در فهرست وسایل"}},
        {"2024-03-12T09:30:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}},
    };
    // p.id must be assigned before this call, since the link ids and file names are built from it.
    // Sizes in the catalogue are whole multiples of 1048576: 184549376 is 176 times that.
    p.links = pc_links(p.id, 184549376);
    // make_catalog draws this many extra pictures, numbered from 1, so 4 gives "demo-game-shot-1"
    // to "demo-game-shot-4" besides the poster, banner, thumb and logo.
    p.screenshots = 4;
    // The second video leaves the first of its two addresses empty, so code that reads videos has
    // to cope with one source as well as two.
    p.videos = {
        {"alborz-trailer", "تریلر فارسی\u200cساز افسانه\u200cی البرز",
         "https://example.com/mavlet/alborz-trailer/aparat",
         "https://example.com/mavlet/alborz-trailer/youtube", true},
        {"alborz-team", "پشت صحنه\u200cی ترجمه", "",
         "https://example.com/mavlet/alborz-team/youtube", false},
    };
    list.push_back(p);
  }
  {
    Product p;
    p.id = "desert-shadows";
    p.game_id = "g-dunes";
    p.title = "سایه\u200cهای کویر";
    p.title_en = "Shadows of the Dunes";
    p.cover_color = "#d97706";
    p.category = "pc";
    p.price = 120000;
    p.regular_price = 120000;
    p.genres = {"stealth", "action", "third-person"};
    p.tags = {"full-translation", "subtitles", "steam"};
    p.badge = "new";
    p.released_at = "2025-05-28T12:00:00Z";
    p.game_intro =
        "بازی مخفی\u200cکاری سوم\u200cشخص در شهرهای کاروانی کویر؛ در سایه حرکت کنید و بی\u200cصدا "
        "مأموریت را تمام کنید.";
    p.story_summary =
        "یک جاسوس کاروان\u200cسرا باید پیش از رسیدن طوفان شن، نقشه\u200cی خیانت به شاه را فاش کند.";
    p.long_description =
        "## فارسی\u200cساز سایه\u200cهای کویر\n"
        "زیرنویس همه\u200cی میان\u200cپرده\u200cها و ترجمه\u200cی کامل رابط کاربری.\n"
        "- هماهنگ با نسخه\u200cی استیم\n"
        "- **زیرنویس با اندازه\u200cی قابل تنظیم**";
    p.compatibility_notes = "فقط نسخه\u200cی استیم پشتیبانی می\u200cشود.";
    // The empty second argument leaves out the GOG edition, in line with the compatibility note,
    // which names Steam as the only supported version.
    p.editions = pc_editions("2.0.1", "");
    p.credits = team({"امید کاظمی", "کاوه جعفری"}, {"نرگس کریمی"});
    p.changelog = {{"2025-05-28T12:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 92274688);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "misty-city";
    p.game_id = "g-misty";
    p.title = "بندر مه\u200cآلود";
    p.title_en = "Misty Harbor";
    p.cover_color = "#0ea5e9";
    p.category = "pc";
    // Both prices are zero for a free product. For a paid product without a discount they are
    // equal too, so it is a regular price above the price that marks a reduction.
    p.price = 0;
    p.regular_price = 0;
    p.genres = {"mystery", "point-and-click", "drama"};
    p.tags = {"full-translation", "textures", "gog"};
    p.released_at = "2023-11-05T07:00:00Z";
    p.last_updated_at = "2024-06-10T07:00:00Z";
    p.game_intro = "ماجرایی اشاره و کلیک در بندری که هیچ\u200cوقت مه از آن کنار نمی\u200cرود.";
    p.story_summary =
        "کارآگاهی بازنشسته برای پیدا کردن دخترخوانده\u200cاش به بندر زادگاهش برمی\u200cگردد.";
    p.long_description =
        "## رایگان برای همه\n"
        "این فارسی\u200cساز رایگان است؛ کافی است آن را به کتابخانه\u200cی خود اضافه کنید.\n"
        "- ترجمه\u200cی تصاویر و تابلوهای شهر\n"
        "- ترجمه\u200cی کامل معماها";
    p.compatibility_notes = "با نسخه\u200cی GOG و استیم هماهنگ است.";
    p.editions = pc_editions("1.1.0", "1.1.0");
    p.credits = team({"سپیده مرادی"}, {"لیلا احمدی"});
    p.changelog = {
        {"2024-06-10T07:00:00Z", {"ترجمه\u200cی تصاویر فصل آخر"}},
        {"2023-11-05T07:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}},
    };
    p.links = pc_links(p.id, 31457280);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "star-fleet";
    p.game_id = "g-starfleet";
    p.title = "ناوگان ستاره\u200cها";
    p.title_en = "Star Fleet Tactics";
    p.cover_color = "#2563eb";
    p.category = "pc";
    // The reduction is (240000 - 180000) / 240000, or 25 percent. The text of the slide
    // "hero-starfleet" states that figure in words, so changing either price means editing the
    // slide as well.
    p.price = 180000;
    p.regular_price = 240000;
    p.genres = {"strategy", "tactical", "science-fiction"};
    p.tags = {"ui-translation", "full-translation", "steam"};
    p.badge = "updated";
    p.released_at = "2024-07-20T10:00:00Z";
    p.last_updated_at = "2025-05-10T10:00:00Z";
    p.game_intro = "استراتژی نوبتی در فضا: ناوگان خود را بسازید و کهکشان را فتح کنید.";
    p.story_summary =
        "پس از فروپاشی اتحادیه\u200cی سیارات، هر فرمانده\u200cای برای خودش می\u200cجنگد.";
    p.long_description =
        "## فارسی\u200cساز ناوگان ستاره\u200cها\n"
        "ترجمه\u200cی کامل درخت فناوری، توضیح واحدها و کارزار داستانی.\n"
        "- واژه\u200cنامه\u200cی یکدست اصطلاحات نظامی و فضایی\n"
        "- [راهنمای واژه\u200cها](https://example.com/mavlet/star-fleet-glossary)";
    p.compatibility_notes = "با نسخه\u200cی 3.2 استیم هماهنگ است.";
    p.editions = pc_editions("3.2.0", "");
    p.credits = team({"کاوه جعفری", "نگار رضایی"}, {"امید کاظمی"});
    p.changelog = {
        {"2025-05-10T10:00:00Z", {"ترجمه\u200cی افزونه\u200cی «لبه\u200cی کهکشان»"}},
        {"2024-07-20T10:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}},
    };
    p.links = pc_links(p.id, 125829120);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "star-fleet-mobile";
    // The same game_id as "star-fleet": one game with two products, one for pc and one for
    // android. The other products each have a game_id of their own, so this pair is the one to try
    // when testing code that groups by game.
    p.game_id = "g-starfleet";
    p.title = "ناوگان ستاره\u200cها — موبایل";
    p.title_en = "Star Fleet Tactics — Mobile";
    p.cover_color = "#1d4ed8";
    p.category = "android";
    p.price = 60000;
    p.regular_price = 60000;
    p.genres = {"strategy", "tactical", "science-fiction"};
    p.tags = {"ui-translation", "full-translation"};
    p.released_at = "2024-12-01T10:00:00Z";
    p.game_intro = "نسخه\u200cی موبایل ناوگان ستاره\u200cها با همان ترجمه\u200cی کامل.";
    p.story_summary =
        "همان کارزار نسخه\u200cی پی\u200cسی، بازطراحی\u200cشده برای صفحه\u200cی لمسی.";
    p.long_description =
        "## نصب روی اندروید\n"
        "فایل APK فارسی\u200cشده را از همین صفحه دریافت و روی گوشی نصب کنید.";
    p.compatibility_notes = "اندروید ۹ و بالاتر.";
    p.editions = {{"play", "گوگل\u200cپلی", "3.1.4", "", true}};
    p.credits = team({"کاوه جعفری"}, {"امید کاظمی"});
    p.changelog = {{"2024-12-01T10:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    // pc_links describes Windows installers, so android products write their single APK link by
    // hand, following the same pattern of product id plus suffix.
    p.links = {{p.id + "-apk", "فایل APK فارسی\u200cشده", "installer", p.id + ".apk", 73400320,
                "پیش از نصب، نسخه\u200cی قبلی بازی را حذف کنید."}};
    list.push_back(p);
  }
  {
    Product p;
    p.id = "secret-garden";
    p.game_id = "g-garden";
    p.title = "باغ رازها";
    p.title_en = "Garden of Whispers";
    p.cover_color = "#16a34a";
    p.category = "pc";
    p.price = 45000;
    p.regular_price = 65000;
    p.genres = {"puzzle", "indie"};
    p.tags = {"full-translation", "custom-font"};
    p.released_at = "2024-01-15T09:00:00Z";
    p.game_intro = "بازی معمایی آرام در باغی که هر گیاهش رازی دارد.";
    p.story_summary = "باغبانی پیر خاطراتش را در دل گل\u200cها پنهان کرده است.";
    p.long_description =
        "## فارسی\u200cساز باغ رازها\n"
        "شعرهای بازی با حفظ وزن و قافیه به فارسی برگردانده شده\u200cاند.";
    p.compatibility_notes = "با همه\u200cی نسخه\u200cهای پی\u200cسی هماهنگ است.";
    p.editions = pc_editions("1.0.6", "1.0.6");
    p.credits = team({"نرگس کریمی"}, {"سپیده مرادی"});
    p.changelog = {{"2024-01-15T09:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 15728640);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "road-vanguard";
    p.game_id = "g-road";
    p.title = "پیشتاز جاده";
    p.title_en = "Road Vanguard";
    p.cover_color = "#dc2626";
    p.category = "pc";
    p.price = 99000;
    p.regular_price = 99000;
    p.genres = {"racing", "sports-game"};
    p.tags = {"ui-translation", "subtitles", "steam"};
    p.released_at = "2023-08-22T11:00:00Z";
    p.last_updated_at = "2025-02-14T11:00:00Z";
    p.game_intro = "مسابقه\u200cی اتومبیل\u200cرانی در جاده\u200cهای کوهستانی و شهری.";
    p.story_summary = "از مسابقات محلی تا قهرمانی جهان، پشت فرمان بنشینید.";
    p.long_description =
        "## فارسی\u200cساز پیشتاز جاده\n"
        "ترجمه\u200cی رابط کاربری، آموزش\u200cها و گفت\u200cوگوهای حالت داستانی.";
    p.compatibility_notes = "با نسخه\u200cی 5.0 استیم هماهنگ است.";
    p.editions = pc_editions("5.0.3", "");
    p.credits = team({"پویا شریفی"}, {"نگار رضایی"});
    p.changelog = {
        {"2025-02-14T11:00:00Z", {"ترجمه\u200cی پیست\u200cهای تازه"}},
        {"2023-08-22T11:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}},
    };
    p.links = pc_links(p.id, 52428800);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "survival-isle";
    // "g-embers" differs from the "g-ember" of "ember-saga" by one letter. They are two separate
    // games, so match game ids in full and not by prefix.
    p.game_id = "g-embers";
    p.title = "جزیره\u200cی اخگر";
    p.title_en = "Isle of Embers";
    p.cover_color = "#ea580c";
    p.category = "pc";
    p.price = 210000;
    p.regular_price = 210000;
    p.genres = {"survival", "sandbox", "coop"};
    p.tags = {"full-translation", "steam"};
    // A pre-order has a price but no release: released_at stays unset, which makes make_catalog
    // skip its ratings, and editions, changelog and links hold nothing. The product
    // "oblivion-keep" has the same gaps but sets coming_soon instead.
    p.pre_order = true;
    p.game_intro = "بقا در جزیره\u200cای آتشفشانی، تنها یا همراه دوستان.";
    p.story_summary = "کشتی\u200cتان غرق شده و آتشفشان هر روز بیدارتر می\u200cشود.";
    p.long_description =
        "## پیش\u200cفروش\n"
        "فارسی\u200cساز هم\u200cزمان با نسخه\u200cی نهایی بازی منتشر می\u200cشود؛ با "
        "پیش\u200cخرید، "
        "روز انتشار در کتابخانه\u200cی شما خواهد بود.";
    p.compatibility_notes = "پس از انتشار بازی اعلام می\u200cشود.";
    p.editions = {};
    p.credits = team({"امید کاظمی", "نرگس کریمی"}, {"لیلا احمدی"});
    p.changelog = {};
    list.push_back(p);
  }
  {
    Product p;
    p.id = "oblivion-keep";
    p.game_id = "g-keep";
    p.title = "قلعه\u200cی فراموشی";
    p.title_en = "Oblivion Keep";
    p.cover_color = "#6b21a8";
    p.category = "pc";
    p.price = 160000;
    p.regular_price = 160000;
    p.genres = {"horror", "first-person", "thriller"};
    p.tags = {"full-translation", "subtitles"};
    p.coming_soon = true;
    p.game_intro = "ترس اول\u200cشخص در قلعه\u200cای که نقشه\u200cاش هر شب عوض می\u200cشود.";
    p.story_summary = "نگهبانی تازه\u200cکار باید هفت شب در قلعه دوام بیاورد.";
    p.long_description =
        "## به\u200cزودی\n"
        "ترجمه\u200cی این بازی در حال انجام است و به\u200cزودی منتشر می\u200cشود.";
    p.compatibility_notes = "";
    p.credits = team({"سپیده مرادی"}, {"نگار رضایی"});
    list.push_back(p);
  }
  {
    Product p;
    p.id = "tehran-noir";
    p.game_id = "g-noir";
    p.title = "کارآگاه تهران";
    p.title_en = "Tehran Noir";
    p.cover_color = "#334155";
    p.category = "pc";
    p.price = 0;
    p.regular_price = 0;
    // A supporter release keeps its normal price at zero and carries the amount in
    // supporter_price, so code that looks at price alone sees a free product.
    p.supporter_release = true;
    p.supporter_price = 50000;
    p.genres = {"crime", "drama", "text-base"};
    p.tags = {"full-translation", "custom-font"};
    p.released_at = "2024-10-10T16:00:00Z";
    p.game_intro = "داستانی تعاملی و متنی در تهران دهه\u200cی چهل.";
    p.story_summary =
        "کارآگاهی خسته پرونده\u200cی ناپدید شدن یک خواننده را دوباره باز می\u200cکند.";
    p.long_description =
        "## نسخه\u200cی حمایتی\n"
        "نصب این فارسی\u200cساز برای همه رایگان است. با تهیه\u200cی **نسخه\u200cی حمایتی** از "
        "ادامه\u200cی "
        "کار تیم پشتیبانی می\u200cکنید.";
    p.compatibility_notes = "با نسخه\u200cی 1.2 بازی هماهنگ است.";
    p.editions = pc_editions("1.2.0", "1.2.0");
    p.credits = team({"بهراد صالحی"}, {"لیلا احمدی"});
    p.changelog = {{"2024-10-10T16:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 20971520);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "mountain-explorers";
    p.game_id = "g-summit";
    p.title = "کاوشگران قله";
    p.title_en = "Summit Seekers";
    p.cover_color = "#0d9488";
    // The only console product. Its edition and its package link are written by hand, because
    // pc_editions and pc_links would give it Steam rows and .exe files.
    p.category = "console";
    p.price = 130000;
    p.regular_price = 150000;
    p.genres = {"adventure", "platform"};
    p.tags = {"full-translation", "textures"};
    p.released_at = "2024-05-05T08:00:00Z";
    p.game_intro = "سکوبازی ماجرایی برای کنسول؛ تا قله بالا بروید.";
    p.story_summary = "دو خواهر برای یافتن پدرشان از کوهی افسانه\u200cای بالا می\u200cروند.";
    p.long_description =
        "## نصب روی کنسول\n"
        "این فارسی\u200cساز از طریق لانچر نصب نمی\u200cشود؛ راهنمای نصب را در همین صفحه ببینید.";
    p.compatibility_notes = "نسخه\u200cی 1.3 کنسول.";
    p.editions = {{"console", "کنسول", "1.3.0", "", true}};
    p.credits = team({"پویا شریفی", "کاوه جعفری"}, {"سپیده مرادی"});
    p.changelog = {{"2024-05-05T08:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = {{p.id + "-package", "بسته\u200cی نصب کنسول", "other", p.id + "-console.zip",
                41943040, "طبق راهنمای نصب کنسول عمل کنید."}};
    list.push_back(p);
  }
  {
    Product p;
    p.id = "gate-defence";
    p.game_id = "g-gate";
    p.title = "نگهبانان دروازه";
    p.title_en = "Gatekeepers";
    p.cover_color = "#a16207";
    p.category = "pc";
    p.price = 35000;
    p.regular_price = 35000;
    p.genres = {"defence", "strategy"};
    p.tags = {"ui-translation"};
    // Marks a translation the launcher cannot install by itself. Editions and links are still
    // filled, since the description sends the user to the installer file for a manual install.
    p.legacy = true;
    p.released_at = "2021-06-01T09:00:00Z";
    p.game_intro = "برج\u200cدفاعی کلاسیک با نقشه\u200cهای دست\u200cساز.";
    p.story_summary = "شهر را در برابر موج\u200cهای مهاجمان نگه دارید.";
    p.long_description =
        "## نصب دستی\n"
        "این فارسی\u200cساز قدیمی است و نصب خودکار آن به\u200cزودی فراهم می\u200cشود؛ تا آن زمان "
        "از "
        "فایل نصبی استفاده کنید.";
    p.compatibility_notes = "با نسخه\u200cی 2.4 بازی هماهنگ است.";
    p.editions = pc_editions("2.4.0", "");
    p.credits = team({"نگار رضایی"}, {"امید کاظمی"});
    p.changelog = {{"2021-06-01T09:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 10485760);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "neon-arcade";
    p.game_id = "g-neon";
    p.title = "هجوم نئون";
    p.title_en = "Neon Rush";
    p.cover_color = "#db2777";
    p.category = "android";
    p.price = 25000;
    p.regular_price = 25000;
    p.genres = {"arcade", "indie"};
    p.tags = {"ui-translation"};
    p.released_at = "2025-01-20T13:00:00Z";
    p.game_intro = "آرکید سریع موبایلی با موسیقی سینت\u200cویو.";
    p.story_summary = "در شهر نئونی از دست پهپادها فرار کنید.";
    p.long_description = "## فارسی\u200cساز هجوم نئون\nترجمه\u200cی کامل منوها و مأموریت\u200cها.";
    p.compatibility_notes = "اندروید ۸ و بالاتر.";
    p.editions = {{"play", "گوگل\u200cپلی", "2.2.0", "", true}};
    p.credits = team({"بهراد صالحی"}, {"نرگس کریمی"});
    p.changelog = {{"2025-01-20T13:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = {
        {p.id + "-apk", "فایل APK فارسی\u200cشده", "installer", p.id + ".apk", 48234496, ""}};
    list.push_back(p);
  }
  {
    Product p;
    p.id = "epic-of-pars";
    p.game_id = "g-pars";
    p.title = "حماسه\u200cی پارس";
    p.title_en = "Epic of Pars";
    p.cover_color = "#b91c1c";
    p.category = "pc";
    p.price = 250000;
    p.regular_price = 250000;
    p.genres = {"historical", "action", "hack-and-slash"};
    p.tags = {"full-translation", "dubbing", "steam"};
    // test_release and tester_emails belong together, and no other product sets them. The product
    // has a release time all the same, so it receives ratings and sales like a public one.
    p.test_release = true;
    p.tester_emails = {"demo@example.com"};
    p.released_at = "2025-06-01T09:00:00Z";
    p.game_intro = "اکشن تاریخی با دوبله\u200cی کامل فارسی.";
    p.story_summary = "سرداری جوان در روزگار هخامنشیان برای یکپارچگی سرزمین می\u200cجنگد.";
    p.long_description =
        "## انتشار آزمایشی\n"
        "این نسخه فقط برای آزمون\u200cگران در دسترس است؛ دوبله\u200cی کامل فارسی در حال بازبینی "
        "است.";
    p.compatibility_notes = "با نسخه\u200cی 1.0.2 استیم هماهنگ است.";
    p.editions = pc_editions("1.0.2", "");
    p.credits = team({"امید کاظمی", "سپیده مرادی", "کاوه جعفری"}, {"لیلا احمدی"});
    p.credits.push_back({"گوینده", {"رضا ملکی", "مریم توکلی"}});
    p.changelog = {{"2025-06-01T09:00:00Z", {"انتشار آزمایشی برای آزمون\u200cگران"}}};
    p.links = pc_links(p.id, 734003200);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "endless-nights";
    p.game_id = "g-nights";
    p.title = "شب\u200cهای بی\u200cپایان";
    p.title_en = "Endless Nights";
    p.cover_color = "#4338ca";
    p.category = "pc";
    p.price = 75000;
    p.regular_price = 90000;
    p.genres = {"thriller", "drama", "mystery"};
    p.tags = {"full-translation", "subtitles", "gog"};
    p.badge = "new";
    p.released_at = "2025-06-10T18:00:00Z";
    p.game_intro = "دلهره\u200cآوری داستانی درباره\u200cی شبی که تمام نمی\u200cشود.";
    p.story_summary = "نویسنده\u200cای بی\u200cخواب هر شب همان شب را از نو زندگی می\u200cکند.";
    p.long_description =
        "## فارسی\u200cساز شب\u200cهای بی\u200cپایان\n"
        "ترجمه\u200cی کامل با **زیرنویس هم\u200cگام** و یادداشت\u200cهای مترجم برای ارجاع\u200cهای "
        "ادبی.";
    p.compatibility_notes = "با نسخه\u200cی 1.0.4 استیم و GOG هماهنگ است.";
    p.editions = pc_editions("1.0.4", "1.0.4");
    p.credits = team({"نرگس کریمی", "نگار رضایی"}, {"امید کاظمی"});
    p.changelog = {{"2025-06-10T18:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 62914560);
    list.push_back(p);
  }
  // The product page's install block, one product per case the demo account meets there:
  // supporter releases open to everyone (installable, blocked as legacy, not yet released, for
  // another platform) and a free product to claim.
  {
    Product p;
    p.id = "caravan-tales";
    p.game_id = "g-caravan";
    p.title = "قصه\u200cهای کاروان";
    p.title_en = "Caravan Tales";
    p.cover_color = "#b45309";
    p.category = "pc";
    p.supporter_release = true;
    p.supporter_price = 40000;
    // Supporter release and legacy at once: open to everyone, yet with automatic installation
    // blocked. Price is not assigned here, so it stays at the default of Product.
    p.legacy = true;
    p.genres = {"adventure", "text-base"};
    p.tags = {"full-translation"};
    p.released_at = "2020-09-01T09:00:00Z";
    p.game_intro = "ماجرایی متنی در جاده\u200cی ابریشم.";
    p.story_summary = "کاروانسالاری جوان باید بار امانت را به سمرقند برساند.";
    p.long_description =
        "## نسخه\u200cی حمایتی\n"
        "این فارسی\u200cساز قدیمی برای همه رایگان است؛ نصب خودکار آن به\u200cزودی فراهم "
        "می\u200cشود.";
    p.compatibility_notes = "با نسخه\u200cی 1.1 بازی هماهنگ است.";
    p.editions = pc_editions("1.1.0", "");
    p.credits = team({"سپیده مرادی"}, {"امید کاظمی"});
    p.changelog = {{"2020-09-01T09:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 8388608);
    list.push_back(p);
  }
  {
    Product p;
    p.id = "lantern-night";
    p.game_id = "g-lantern";
    p.title = "شب فانوس";
    p.title_en = "Lantern Night";
    p.cover_color = "#0f766e";
    // A supporter release for android: the category is what keeps the launcher from installing it,
    // while the APK link remains available for the phone.
    p.category = "android";
    p.supporter_release = true;
    p.supporter_price = 30000;
    p.genres = {"puzzle", "indie"};
    p.tags = {"ui-translation"};
    p.released_at = "2025-02-01T09:00:00Z";
    p.game_intro = "معمای آرام موبایلی با فانوس\u200cهایی که باید روشن شوند.";
    p.story_summary = "دختری فانوس\u200cدار شهر تاریک را شب به شب روشن می\u200cکند.";
    p.long_description =
        "## نسخه\u200cی حمایتی اندروید\n"
        "فایل APK فارسی\u200cشده برای همه رایگان است.";
    p.compatibility_notes = "اندروید ۹ و بالاتر.";
    p.editions = {{"play", "گوگل\u200cپلی", "1.3.0", "", true}};
    p.credits = team({"نرگس کریمی"}, {"لیلا احمدی"});
    p.changelog = {{"2025-02-01T09:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = {
        {p.id + "-apk", "فایل APK فارسی\u200cشده", "installer", p.id + ".apk", 36700160, ""}};
    list.push_back(p);
  }
  {
    Product p;
    p.id = "ember-saga";
    p.game_id = "g-ember";
    p.title = "حماسه\u200cی اخگر";
    p.title_en = "Ember Saga";
    p.cover_color = "#be123c";
    p.category = "pc";
    p.supporter_release = true;
    p.supporter_price = 60000;
    // Not released yet, so released_at, editions, changelog and links are left unset. It still
    // gets a sales figure and its pictures in make_catalog, because only the ratings depend on a
    // release time.
    p.coming_soon = true;
    p.genres = {"fantasy", "adventure"};
    p.tags = {"full-translation", "custom-font"};
    p.game_intro = "نقش\u200cآفرینی حماسی که به\u200cزودی فارسی می\u200cشود.";
    p.story_summary = "آخرین نگهبان آتش باید شعله را به قله برساند.";
    p.long_description =
        "## به\u200cزودی\n"
        "این فارسی\u200cساز پس از انتشار برای همه رایگان خواهد بود.";
    p.credits = team({"کاوه جعفری"}, {"نرگس کریمی"});
    list.push_back(p);
  }
  {
    Product p;
    p.id = "paper-kingdom";
    p.game_id = "g-paper";
    p.title = "پادشاهی کاغذی";
    p.title_en = "Paper Kingdom";
    p.cover_color = "#4d7c0f";
    p.category = "pc";
    // No price, supporter or pre-order field is assigned. That, with a release time and a Steam
    // edition, is what makes this the plain free product, unlike "misty-city", which writes its
    // zero prices out.
    p.genres = {"indie", "arcade"};
    p.tags = {"ui-translation", "steam"};
    p.released_at = "2024-08-12T09:00:00Z";
    p.game_intro = "استراتژی کوچک و رایگان در سرزمینی از کاغذ تاشده.";
    p.story_summary = "شاه کاغذی باید پیش از باران قلمرو را یکپارچه کند.";
    p.long_description =
        "## رایگان\n"
        "این فارسی\u200cساز را رایگان به کتابخانه\u200cی خود اضافه کنید.";
    p.compatibility_notes = "با نسخه\u200cی 2.0 استیم هماهنگ است.";
    p.editions = pc_editions("2.0.0", "");
    p.credits = team({"پویا شریفی"}, {"لیلا احمدی"});
    p.changelog = {{"2024-08-12T09:00:00Z", {"انتشار نخستین نسخه\u200cی فارسی\u200cساز"}}};
    p.links = pc_links(p.id, 12582912);
    list.push_back(p);
  }
  return list;
}

// The last list holds product ids, which must match p.id exactly; nothing here reports a wrong
// one. A product may be in several collections, as "desert-shadows" is in two. In each row exactly
// one of the two numbers is nonzero.
std::vector<Collection> collections() {
  return {
      {"col-adventurers",
       "بسته\u200cی ماجراجویان",
       20,
       0,
       {"demo-game", "desert-shadows", "secret-garden"}},
      {"col-commanders", "بسته\u200cی فرماندهان", 0, 30000, {"star-fleet", "gate-defence"}},
      {"col-nights", "بسته\u200cی شب\u200cهای دلهره", 15, 0, {"endless-nights", "desert-shadows"}},
  };
}

// A slide's picture id is also the key under which make_catalog stores the drawn picture. A logo
// id, where given, has to equal what picture_id makes: "demo-game" with "logo" gives
// "demo-game-logo". Buttons that lead to a product repeat its id after the path, and general links
// leave it empty.
std::vector<HeroSlide> hero_slides() {
  return {
      {"hero-alborz",
       "افسانه\u200cی البرز، حالا کاملاً فارسی",
       "پرفروش\u200cترین فارسی\u200cساز",
       "سفری شصت\u200cساعته در دامنه\u200cهای البرز با ترجمه\u200cی کامل و فونت اختصاصی.",
       "#7c3aed",
       "hero-alborz",
       "demo-game-logo",
       {{"مشاهده\u200cی فارسی\u200cساز", "primary", "/store/demo-game", "demo-game"},
        {"همه\u200cی محصولات", "secondary", "/store", ""}}},
      {"hero-dunes",
       "سایه\u200cهای کویر منتشر شد",
       "تازه\u200cترین انتشار",
       "مخفی\u200cکاری در شهرهای کاروانی با زیرنویس کامل فارسی.",
       "#d97706",
       "hero-dunes",
       "",
       {{"مشاهده\u200cی فارسی\u200cساز", "primary", "/store/desert-shadows", "desert-shadows"}}},
      {"hero-starfleet",
       "افزونه\u200cی لبه\u200cی کهکشان ترجمه شد",
       "به\u200cروزرسانی",
       "ناوگان ستاره\u200cها با ترجمه\u200cی افزونه\u200cی تازه، با ۲۵ درصد تخفیف.",
       "#2563eb",
       "hero-starfleet",
       "",
       {{"مشاهده\u200cی فارسی\u200cساز", "primary", "/store/star-fleet", "star-fleet"},
        {"تازه\u200cها و به\u200cروزرسانی\u200cها", "secondary", "/store/timeline", ""}}},
      {"hero-keep",
       "قلعه\u200cی فراموشی در راه است",
       "به\u200cزودی",
       "ترجمه\u200cی این ترسناک اول\u200cشخص در حال انجام است.",
       "#6b21a8",
       "hero-keep",
       "",
       {{"بیشتر بدانید", "secondary", "/store/oblivion-keep", "oblivion-keep"}}},
  };
}

// One guide for each platform slug, with the text in Markdown. The console guide has an empty
// removal text and no questions, so readers of this data must accept both being empty.
std::vector<InstallGuide> install_guides() {
  return {
      {"pc",
       "پی\u200cسی",
       "## نصب خودکار\n"
       "1. بازی را یک بار اجرا کنید و ببندید.\n"
       "2. در کتابخانه روی «دانلود و نصب» بزنید و پوشه\u200cی بازی را انتخاب کنید.\n"
       "3. لانچر نسخه\u200cی بازی را شناسایی می\u200cکند، فارسی\u200cساز را دانلود و نصب "
       "می\u200cکند.\n\n"
       "## نصب دستی\n"
       "فایل نصبی را اجرا کنید و پوشه\u200cی بازی را به آن بدهید.",
       "از کارت کتابخانه گزینه\u200cی **حذف و بازگردانی** را بزنید تا فایل\u200cهای اصلی بازی "
       "بازگردانده شوند.",
       {{"پوشه\u200cی بازی کجاست؟",
         "در استیم روی بازی راست\u200cکلیک کنید و *Manage → Browse local files* را بزنید."},
        {"آنتی\u200cویروس فایل را پاک کرد؟",
         "پوشه\u200cی لانچر را به فهرست استثناهای آنتی\u200cویروس اضافه کنید."}},
       "2025-03-01T08:00:00Z"},
      {"android",
       "اندروید",
       "## نصب روی اندروید\n"
       "1. فایل APK را دانلود کنید.\n"
       "2. نصب از منابع ناشناس را برای مرورگر یا مدیر فایل فعال کنید.\n"
       "3. فایل را باز کنید و نصب را تأیید کنید.",
       "بازی را از تنظیمات گوشی حذف و نسخه\u200cی اصلی را از فروشگاه دوباره نصب کنید.",
       {{"پیام «برنامه نصب نشد» می\u200cبینم؟", "ابتدا نسخه\u200cی قبلی بازی را حذف کنید."}},
       "2025-02-10T08:00:00Z"},
      {"console",
       "کنسول",
       "## نصب روی کنسول\n"
       "بسته\u200cی نصب را دانلود کنید و طبق فایل راهنمای داخل آن روی حافظه\u200cی جانبی کپی کنید.",
       "",
       {},
       "2024-12-20T08:00:00Z"},
  };
}

// Listed newest first. Button label and path are either both filled or both empty. An empty
// picture id means no picture is drawn; the one given here becomes a key in the same picture store
// as the product pictures. The path with price=paid relies on "paid" being a price the catalogue
// filter knows.
std::vector<Announcement> announcements() {
  return {
      {"ann-endless-nights", "فارسی\u200cساز شب\u200cهای بی\u200cپایان منتشر شد",
       "## شب\u200cهای بی\u200cپایان\n"
       "فارسی\u200cساز کامل این بازی داستانی منتشر شد؛ تا پایان هفته با **۱۵ درصد تخفیف**.",
       true, "ann-endless-nights", "مشاهده\u200cی فارسی\u200cساز", "/store/endless-nights",
       "2025-06-10T18:30:00Z", "2025-06-10T18:30:00Z"},
      {"ann-launcher-1-2", "لانچر ماولت ۱.۲: نصب خودکار با پشتیبان\u200cگیری",
       "در نسخه\u200cی تازه\u200cی لانچر:\n"
       "- شناسایی خودکار نسخه\u200cی بازی\n"
       "- پشتیبان\u200cگیری از همه\u200cی فایل\u200cهای جایگزین\u200cشده\n"
       "- بازگردانی با یک کلیک",
       false, "", "", "", "2025-05-01T09:00:00Z", "2025-05-02T09:00:00Z"},
      {"ann-nowruz", "حراج نوروزی",
       "به مناسبت نوروز، فارسی\u200cسازهای منتخب با تخفیف عرضه شده\u200cاند. نوروزتان پیروز!",
       false, "", "رفتن به فروشگاه", "/store?price=paid", "2025-03-15T06:00:00Z",
       "2025-03-15T06:00:00Z"},
  };
}

MarkdownPage about_page() {
  return {
      "## ماولت\n"
      "ماولت خانه\u200cی فارسی\u200cسازهای بازی است: ترجمه\u200cی متن\u200cها، فونت\u200cها و "
      "تصاویر بازی\u200cها به فارسی، بسته\u200cبندی\u200cشده برای هر نسخه\u200cی بازی.\n\n"
      "### تیم ما\n"
      "گروهی از مترجمان، ویراستاران و برنامه\u200cنویسان که بازی را به زبان مادری دوست "
      "دارند.\n\n"
      "### تماس\n"
      "از بخش پشتیبانی لانچر تیکت ثبت کنید.",
      "2025-01-05T08:00:00Z"};
}

MarkdownPage install_terms() {
  return {
      "## شرایط نصب و استفاده\n"
      "1. فارسی\u200cساز فقط روی نسخه\u200cی اصلی و قانونی بازی نصب شود.\n"
      "2. پیش از نصب، لانچر از فایل\u200cهای جایگزین\u200cشده نسخه\u200cی پشتیبان تهیه "
      "می\u200cکند.\n"
      "3. انتشار دوباره\u200cی فایل\u200cهای فارسی\u200cساز بدون اجازه مجاز نیست.\n"
      "4. خرید برای حساب کاربری شما ثبت می\u200cشود و قابل انتقال نیست.",
      "2024-11-20T08:00:00Z"};
}

// Counts that add up to `count`, leaning towards the higher stars as the reviews of a well-liked
// translation do.
Rating seeded_rating(std::mt19937& rng, int base) {
  // One rating takes five numbers from rng: one for the count and one for each of the four lower
  // stars. Changing how many are drawn shifts all figures that follow for the same seed.
  Rating rating;
  // The count lies between base and base + 299, so with the bases used here it is never zero.
  rating.count = base + static_cast<int>(rng() % 300);
  // Shares for one to five stars. They add up to 25, the divisor used below, so a changed weight
  // means a changed divisor. The fifth weight is not read in the loop, since five stars get the
  // remainder.
  static constexpr int weights[5] = {1, 1, 3, 8, 12};
  int left = rating.count;
  for (int star = 0; star < 4; ++star) {
    int share = rating.count * weights[star] / 25;
    // Adds up to about a third at random. With a count of 100 the four-star share is 100 * 8 / 25
    // = 32, and 32 / 3 + 1 = 11 allows 0 to 10 more, so 32 to 42. The + 1 keeps the modulo from
    // dividing by zero when a share is 0.
    share += static_cast<int>(rng() % static_cast<unsigned>(std::max(1, share / 3 + 1)));
    // Caps the share at what is left, so the remainder given to five stars cannot turn negative
    // even if the weights are changed.
    share = std::min(share, left);
    rating.distribution[star] = share;
    left -= share;
  }
  // Five stars take whatever remains, which makes the five buckets add up to count exactly in
  // spite of the rounding and the random extras. For a count of 100 that leaves 32 to 48.
  rating.distribution[4] = left;
  double sum = 0;
  for (int star = 0; star < 5; ++star) sum += (star + 1) * rating.distribution[star];
  // Rounds to one decimal: a sum of 387 over 100 reviews is 3.87, times ten 38.7, rounded 39, so
  // 3.9. The test for zero avoids a division by zero should a base of 0 ever meet a draw of 0.
  rating.average = rating.count ? std::round(sum / rating.count * 10) / 10 : 0;
  // Integer division rounds down, so 100 reviews give 66 verified ones, and the figure never
  // exceeds count.
  rating.verified_count = rating.count * 2 / 3;
  return rating;
}

}  // namespace

// The one rule for naming product pictures: id, hyphen, kind. make_catalog stores pictures under
// these names, so a lookup must use the same kinds: "poster", "banner", "thumb", "logo" or "shot-"
// with a number from 1.
std::string picture_id(const Product& product, const std::string& kind) {
  return product.id + "-" + kind;
}

// The seed affects only sales and ratings; texts, prices and picture arguments do not use it.
// Equal seeds give equal catalogues on any platform, because the C++ standard fixes the output of
// std::mt19937 and the code reduces it with a plain modulo instead of a library distribution,
// whose results may differ between implementations.
Catalog make_catalog(uint32_t seed) {
  Catalog catalog;
  catalog.products = products();
  catalog.genres = genre_terms();
  catalog.tags = tag_terms();
  catalog.platforms = platform_terms();
  catalog.collections = collections();
  catalog.hero_slides = hero_slides();
  catalog.install_guides = install_guides();
  catalog.announcements = announcements();
  catalog.about = about_page();
  catalog.install_terms = install_terms();

  const std::string trailer = make_trailer_webm();
  // One clip serves the whole catalogue, held as a data URL so that it needs no separate request.
  // Base64 turns 3 bytes into 4 characters, so the text is about a third larger than the clip. If
  // no clip could be made, the URL is left as it was.
  if (!trailer.empty()) catalog.trailer_data_url = "data:video/webm;base64," + base64(trailer);

  std::mt19937 rng(seed);
  for (Product& p : catalog.products) {
    // Gives 50 to 5049. The bonus on the next line lifts a bestseller to between 10050 and 15049,
    // so it outsells every product without the badge whatever the seed.
    p.sales = 50 + static_cast<long long>(rng() % 5000);
    if (p.badge == "bestseller") p.sales += 10000;
    // An empty release time is the test for unreleased, so pre-orders and announced titles keep a
    // default rating. They also draw one number instead of eleven, which means that giving such a
    // product a release time changes the figures of those after it.
    if (!p.released_at.empty()) {
      p.rating = seeded_rating(rng, 20);
      p.game_rating = seeded_rating(rng, 100);
    }
  }

  // The id is copied out as the key before the picture is moved into the store. On a standard map,
  // emplace leaves an existing entry alone, so a repeated id would silently drop the later
  // picture: ids must differ across products, slides and announcements.
  auto add = [&catalog](Picture picture) {
    std::string id = picture.id;
    catalog.pictures.emplace(std::move(id), std::move(picture));
  };
  for (const Product& p : catalog.products) {
    add(make_picture(picture_id(p, "poster"), 400, 600, p.cover_color, p.title, p.title_en));
    add(make_picture(picture_id(p, "banner"), 1280, 720, p.cover_color, p.title, p.title_en));
    add(make_picture(picture_id(p, "thumb"), 320, 180, p.cover_color, p.title, p.title_en));
    // The logo passes the English title for both texts, where the other product pictures pair the
    // Persian title with the English one.
    add(make_picture(picture_id(p, "logo"), 600, 200, p.cover_color, p.title_en, p.title_en));
    for (int i = 1; i <= p.screenshots; ++i) {
      add(make_picture(picture_id(p, "shot-" + std::to_string(i)), 1280, 720, p.cover_color,
                       "تصویر " + std::to_string(i) + " از " + p.title,
                       p.title_en + " #" + std::to_string(i)));
    }
  }
  for (const HeroSlide& slide : catalog.hero_slides) {
    // Takes the English title from the first button whose id finds a product. A button with an
    // empty or unknown id leaves the pointer null, so the next one is tried, and a slide with none
    // falls back to the fixed name. This needs catalog.products to be filled already.
    const Product* shown = nullptr;
    for (const HeroButton& button : slide.buttons) {
      if (!shown && !button.product_id.empty()) shown = find_product(catalog, button.product_id);
    }
    add(make_picture(slide.picture_id, 1920, 1080, slide.color, slide.title,
                     shown ? shown->title_en : "Mavlet"));
  }
  for (const Announcement& a : catalog.announcements) {
    if (!a.picture_id.empty()) {
      add(make_picture(a.picture_id, 1200, 630, "#4338ca", a.title, "Mavlet"));
    }
  }
  return catalog;
}

// Compares ids exactly, case included, and gives null when none matches, so callers must check.
// The pointer refers to an element of catalog.products and is valid only while that catalogue
// lives and its vector is not changed.
const Product* find_product(const Catalog& catalog, const std::string& id) {
  for (const Product& p : catalog.products) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Matches the slug alone; a Persian label finds nothing here. The pointer refers into the vector
// passed in, so calling this with a temporary list would leave it dangling once the statement
// ends.
const Term* find_term(const std::vector<Term>& terms, const std::string& slug) {
  for (const Term& t : terms) {
    if (t.slug == slug) return &t;
  }
  return nullptr;
}

}  // namespace mavlet::sandbox
