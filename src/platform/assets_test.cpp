/*
 * Checks how a request path finds its entry in the table, and that the entry's bytes and content
 * type come back intact. Two parameterized suites walk tables of cases, one through serve_asset
 * and one through content_type_for. Single tests cover a large file, a table without an entry page
 * and a damaged entry. The lookup cases share one table built on first use, while the single tests
 * each build their own, so a damaged or incomplete table cannot reach the others.
 */
#include "platform/assets.hpp"

#include <gtest/gtest.h>

#include "testing/desktop/asset_fixture.hpp"

namespace mavlet {
namespace {

using testing::AssetFixture;

struct LookupCase {
  const char* path;
  const char* key;  // the entry that answers
};

// GoogleTest finds this by argument-dependent lookup and prints the path in a failure message;
// without it the struct would appear as raw bytes.
void PrintTo(const LookupCase& c, std::ostream* out) {
  *out << c.path;
}

class AssetLookup : public ::testing::TestWithParam<LookupCase> {
 protected:
  // Built once for the whole suite: the static outlives the single cases, and the empty check
  // fills it on the first call only.
  static AssetFixture& fixture() {
    static AssetFixture files;
    if (files.table().files.empty()) {
      files.add("/index.html", "<entry>")
          .add("/about.html", "<about>")
          .add("/docs/index.html", "<docs>")
          .add("/assets/index-abc.js", "js")
          .add("/assets/index-abc.css", "css")
          .add("/brand/mavlet-logo.svg", "<svg/>")
          .add("/assets/vazirmatn-arabic-wght-normal-x.woff2", "font")
          .add("/assets/نقشه.json", "{}");
    }
    return files;
  }
};

TEST_P(AssetLookup, ExactThenHtmlThenIndexThenEntryPage) {
  // ASSERT stops the case here when there is no answer, because the next line dereferences the
  // optional.
  auto served = serve_asset(fixture().table(), GetParam().path);
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->key, GetParam().key);
}

// Percent escapes are decoded before the lookup, so "%2d" becomes "-" and finds the script's exact
// key. A broken escape ("%zz"), a path with ".." and a key in the wrong case match nothing and get
// the entry page.
INSTANTIATE_TEST_SUITE_P(
    Paths, AssetLookup,
    ::testing::Values(LookupCase{"/index.html", "/index.html"},
                      LookupCase{"/assets/index-abc.js", "/assets/index-abc.js"},
                      LookupCase{"/about", "/about.html"}, LookupCase{"/docs", "/docs/index.html"},
                      LookupCase{"/docs/", "/docs/index.html"}, LookupCase{"/", "/index.html"},
                      LookupCase{"", "/index.html"},
                      // Interface routes: the entry page, which then routes by the path.
                      LookupCase{"/library", "/index.html"},
                      LookupCase{"/store/abc-123", "/index.html"},
                      // An unlisted asset is answered with the entry page, not an error page.
                      LookupCase{"/assets/index-old.js", "/index.html"},
                      LookupCase{"/assets/index-abc.js?v=2", "/assets/index-abc.js"},
                      LookupCase{"/about#top", "/about.html"},
                      LookupCase{"/assets/%D9%86%D9%82%D8%B4%D9%87.json", "/assets/نقشه.json"},
                      LookupCase{"/assets/index%2dabc.js", "/assets/index-abc.js"},
                      LookupCase{"/assets/%zzbad", "/index.html"},
                      LookupCase{"/../index.html", "/index.html"},
                      LookupCase{"/INDEX.HTML", "/index.html"}));

TEST(Assets, ServedBytesAreTheDecompressedFile) {
  AssetFixture files;
  std::string big(200000, 'x');
  // Breaks up the run of "x" with changing letters: i = 0, 7, 14, 21, 28 writes a, h, o, v, c.
  for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
  files.add("/index.html", "<!doctype html>").add("/assets/index-1.js", big);
  auto served = serve_asset(files.table(), "/assets/index-1.js");
  ASSERT_TRUE(served.has_value());
  EXPECT_EQ(served->bytes, big);
  EXPECT_EQ(served->content_type, "text/javascript; charset=utf-8");
}

// The fallback needs "/index.html" in the table; an exact key is still answered without it.
TEST(Assets, NoEntryPageNoAnswer) {
  AssetFixture files;
  files.add("/assets/index-1.js", "x");
  EXPECT_FALSE(serve_asset(files.table(), "/library").has_value());
  EXPECT_TRUE(serve_asset(files.table(), "/assets/index-1.js").has_value());
}

TEST(Assets, DamagedEntryDoesNotUnpack) {
  AssetFixture files;
  // The entry page is present here, yet the answer is nullopt: the fallback is for unknown paths,
  // not for a known entry that fails to unpack.
  files.add("/index.html", "<entry>").add_damaged("/assets/index-1.js", std::string(5000, 'q'));
  EXPECT_FALSE(serve_asset(files.table(), "/assets/index-1.js").has_value());
}

struct TypeCase {
  const char* key;
  const char* type;
};

void PrintTo(const TypeCase& c, std::ostream* out) {
  *out << c.key;
}

class ContentTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentTypes, ByExtension) {
  EXPECT_EQ(content_type_for(GetParam().key), GetParam().type);
}

// A key without an extension, such as "/LICENSE", gets the general binary type.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ContentTypes,
    ::testing::Values(TypeCase{"/index.html", "text/html; charset=utf-8"},
                      TypeCase{"/assets/core-x.js", "text/javascript; charset=utf-8"},
                      TypeCase{"/assets/index-x.css", "text/css; charset=utf-8"},
                      TypeCase{"/brand/mavlet-logo.svg", "image/svg+xml"},
                      TypeCase{"/assets/v.woff2", "font/woff2"}, TypeCase{"/a.png", "image/png"},
                      TypeCase{"/a.json", "application/json"},
                      TypeCase{"/LICENSE", "application/octet-stream"}));

}  // namespace
}  // namespace mavlet
