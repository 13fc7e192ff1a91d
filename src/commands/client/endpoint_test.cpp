/*
 * Runs one table of MAVLET_CORE_URL values twice, first as arguments to the functions that take a
 * value and then through the process environment, so both ways must give the same answers. Further
 * tests cover the built-in address and the joining of paths. The built-in address depends on the
 * build, so the table uses a placeholder that expected_base replaces.
 */
#include "commands/client/endpoint.hpp"

#include <gtest/gtest.h>

#include "testing/scoped_env.hpp"

namespace mavlet {
namespace {

using test::ScopedEnv;

struct EndpointCase {
  std::optional<std::string> core_url;
  std::string base;  // "{builtin}" stands for the built-in address
  bool https_only;
};

std::string expected_base(const std::string& base) {
  return base == "{builtin}" ? std::string(builtin_base_url()) : base;
}

const EndpointCase kCases[] = {
    {std::nullopt, "{builtin}", true},
    {"", "{builtin}", true},
    {"   \t\n", "{builtin}", true},
    {"\xc2\xa0\xe3\x80\x80", "{builtin}", true},  // white space beyond ASCII
    {"\xff\xfe", "{builtin}", true},              // not UTF-8: as if not set
    {"http://127.0.0.1:8080/", "http://127.0.0.1:8080", false},
    {"http://127.0.0.1:8080///", "http://127.0.0.1:8080", false},
    {" http://127.0.0.1:8080", " http://127.0.0.1:8080", false},  // the blank stays in the base
    {"\thttp://h\xc2\xa0", "\thttp://h\xc2\xa0", false},
    {"HTTP://127.0.0.1:8080", "HTTP://127.0.0.1:8080", true},  // capitals do not opt out of TLS
    {"Http://h", "Http://h", true},
    {"https://staging.example:8443", "https://staging.example:8443", true},
    {"https://staging.example/", "https://staging.example", true},
    {"http:/h", "http:/h", true},
    {"http://", "http:", false},
    {"///", "", true},
    {"ftp://h", "ftp://h", true},
};

TEST(EndpointTest, RulesForGivenValues) {
  for (const auto& c : kCases) {
    const std::optional<std::string_view> value =
        c.core_url ? std::optional<std::string_view>(*c.core_url) : std::nullopt;
    EXPECT_EQ(base_url_for(value), expected_base(c.base)) << c.core_url.value_or("<unset>");
    EXPECT_EQ(https_only_for(value), c.https_only) << c.core_url.value_or("<unset>");
  }
}

TEST(EndpointTest, ReadsTheVariableAnewOnEveryCall) {
  ScopedEnv env;
  for (const auto& c : kCases) {
    env.set(kCoreUrlVariable, c.core_url);
    EXPECT_EQ(base_url(), expected_base(c.base)) << c.core_url.value_or("<unset>");
    EXPECT_EQ(https_only(), c.https_only) << c.core_url.value_or("<unset>");
  }
}

TEST(EndpointTest, BuiltInAddressIsAnHttpsOrigin) {
  ScopedEnv env;
  env.clear(kCoreUrlVariable);
  const std::string base = base_url();
  EXPECT_EQ(base, builtin_base_url());
  EXPECT_TRUE(base.starts_with("https://"));
  EXPECT_EQ(base.find('/', 8), std::string::npos);
  EXPECT_TRUE(https_only());
}

TEST(EndpointTest, ApiUrlAppendsThePathAsGiven) {
  ScopedEnv env;
  env.set(kCoreUrlVariable, "http://127.0.0.1:9/");
  EXPECT_EQ(api_url("/support/topics"), "http://127.0.0.1:9/api/v1/support/topics");
  // Double slashes, ".." and a query pass through unchanged.
  EXPECT_EQ(api_url("/a//b/../c?x=1"), "http://127.0.0.1:9/api/v1/a//b/../c?x=1");
  env.clear(kCoreUrlVariable);
  EXPECT_EQ(api_url("/support/topics"), std::string(builtin_base_url()) + "/api/v1/support/topics");
}

}  // namespace
}  // namespace mavlet
