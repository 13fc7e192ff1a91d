/*
 * Runs a PackHost on the loopback address for each test, fetches from it with libcurl and compares
 * the answers with the bytes of a zip image built in memory. The tests steer the host through one
 * shared PackHostControl: they set a fault, a rate or a new epoch under its mutex, send a request,
 * then read the record of served requests under the same mutex. Requests that have to overlap with
 * a reset or a stop run on a second thread, because a fetch blocks until the transfer ends.
 */
#include "pack_host.hpp"

#include <curl/curl.h>

#include <gtest/gtest.h>

#include <chrono>

namespace mavlet::sandbox {
namespace {

using Clock = std::chrono::steady_clock;

// The curl result and the HTTP status are kept apart because a transfer can fail after a good
// status line. The body then still holds the bytes that arrived before the failure.
struct Fetched {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string headers;
};

// libcurl may deliver one body in many pieces, so each call appends. Returning anything other than
// size * count would make libcurl abort the transfer. The same function serves body and header
// lines.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

class PackHostTest : public ::testing::Test {
 protected:
  // A failed ASSERT in here keeps the test body from running, so the tests can use host_ and
  // image_ without checking them.
  void SetUp() override {
    auto image = build_zip({{"install.ini", "[Files]\nSource: a; Dest: a\n"}}, {{"a", 300000, 5}});
    ASSERT_TRUE(image);
    image_ = *image;
    bytes_ = image_->bytes();
    auto host = PackHost::start(
        [this](const Request& request) {
          return request.path == "/packs/p/1/pack.mpk" ? PackLookup{image_, 200}
                                                       : PackLookup{nullptr, 404};
        },
        control_);
    ASSERT_TRUE(host) << host.error();
    host_ = std::move(*host);
  }

  std::string url(const std::string& path = "/packs/p/1/pack.mpk") const {
    return "http://127.0.0.1:" + std::to_string(host_->port()) + path;
  }

  // Blocks until the transfer ends and returns failures in the result instead of asserting, since
  // several tests expect one.
  Fetched fetch(const std::string& range = "", long low_speed_seconds = 0,
                const std::string& path = "/packs/p/1/pack.mpk") {
    Fetched fetched;
    CURL* curl = curl_easy_init();
    // libcurl copies string options, so the temporary string may go away right after this call.
    curl_easy_setopt(curl, CURLOPT_URL, url(path).c_str());
    // Ends a transfer that hangs. The tests that measure time compare with 10 s to tell their own
    // ending from this one.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &fetched.headers);
    // libcurl puts the unit in front: "1000-" goes out as "bytes=1000-", which is what the host's
    // record shows.
    if (!range.empty()) curl_easy_setopt(curl, CURLOPT_RANGE, range.c_str());
    if (low_speed_seconds > 0) {
      // Gives up once the transfer stays below one byte per second for the given number of
      // seconds, well before the overall limit.
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, low_speed_seconds);
    }
    fetched.code = curl_easy_perform(curl);
    // Has to come before the cleanup, which frees the handle the status is read from.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_easy_cleanup(curl);
    return fetched;
  }

  void set_fault(const std::string& kind, uint64_t after = 0, std::optional<int> times = {},
                 int status = 503) {
    std::lock_guard lock(control_.mutex);
    // The order of the fields differs from the order of the parameters: status comes before after.
    control_.fault = {kind, status, after, times};
  }

  // Returns a copy, so the checks can run without holding the mutex.
  std::vector<PackServed> served() {
    std::lock_guard lock(control_.mutex);
    return control_.served;
  }

  PackHostControl control_;
  std::shared_ptr<const ZipImage> image_;
  std::string bytes_;
  // Declared last and so destroyed first: its lookup reads image_ through this, and control_ must
  // still exist while it winds up.
  std::unique_ptr<PackHost> host_;
};

TEST_F(PackHostTest, WholePackAndRanges) {
  Fetched whole = fetch();
  EXPECT_EQ(whole.code, CURLE_OK);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes_);
  EXPECT_NE(whole.headers.find("Accept-Ranges: bytes"), std::string::npos);

  // The last position in Content-Range is inclusive, hence size - 1 for a range that runs to the
  // end.
  Fetched tail = fetch("1000-");
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, bytes_.substr(1000));
  EXPECT_NE(tail.headers.find("Content-Range: bytes 1000-" + std::to_string(bytes_.size() - 1) +
                              "/" + std::to_string(bytes_.size())),
            std::string::npos);

  Fetched middle = fetch("10-19");
  EXPECT_EQ(middle.status, 206);
  EXPECT_EQ(middle.body, bytes_.substr(10, 10));

  // Offsets start at 0, so an offset equal to the size is the first one past the end.
  Fetched beyond = fetch(std::to_string(bytes_.size()) + "-");
  EXPECT_EQ(beyond.status, 416);
  EXPECT_NE(beyond.headers.find("Content-Range: bytes */" + std::to_string(bytes_.size())),
            std::string::npos);

  EXPECT_EQ(fetch("", 0, "/packs/p/1/other.mpk").status, 404);
}

TEST_F(PackHostTest, RangeHeaders) {
  // The tuple holds first, last and satisfiable for a body of 100 bytes, whose last offset is 99:
  // "bytes=5-500" is cut to 5..99. "bytes=100-" parses but cannot be satisfied, which differs from
  // a header that yields no range.
  const struct {
    std::optional<std::string> header;
    std::optional<std::tuple<uint64_t, uint64_t, bool>> range;
  } cases[] = {
      {std::nullopt, std::nullopt},
      {"bytes=0-", std::tuple{0, 99, true}},
      {"bytes=5-9", std::tuple{5, 9, true}},
      {"bytes=5-500", std::tuple{5, 99, true}},
      {"bytes=100-", std::tuple{100, 0, false}},
      {"bytes=9-5", std::nullopt},
      {"bytes=-5", std::nullopt},
      {"bytes=0-1,5-6", std::nullopt},
      {"items=0-", std::nullopt},
      {"bytes=x-", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto range = parse_range(c.header, 100);
    // Stops here on a mismatch, because the lines below read both optionals.
    ASSERT_EQ(range.has_value(), c.range.has_value()) << c.header.value_or("-");
    if (!range) continue;
    EXPECT_EQ(range->first, std::get<0>(*c.range));
    if (range->satisfiable) {
      EXPECT_EQ(range->last, std::get<1>(*c.range));
    }
    EXPECT_EQ(range->satisfiable, std::get<2>(*c.range));
  }
}

TEST_F(PackHostTest, Faults) {
  set_fault("status", 0, 1, 503);
  EXPECT_EQ(fetch().status, 503);
  EXPECT_EQ(fetch().body, bytes_);  // used up after one request

  // A cut breaks off before the announced length, so curl reports it. The short answer further
  // down ends properly, and comparing the bytes is the only way to notice it.
  set_fault("cut", 50000, 1);
  Fetched cut = fetch();
  EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
  EXPECT_EQ(cut.body, bytes_.substr(0, 50000));

  set_fault("short", 1234, 1);
  Fetched shorter = fetch();
  EXPECT_EQ(shorter.code, CURLE_OK);
  EXPECT_EQ(shorter.body, bytes_.substr(0, 1234));

  set_fault("long", 77, 1);
  Fetched longer = fetch();
  EXPECT_EQ(longer.body.size(), bytes_.size() + 77);
  EXPECT_EQ(longer.body.substr(0, bytes_.size()), bytes_);

  // The offset counts from the start of the answer, not of the pack: byte 4000 of a body that
  // begins at 1000 is byte 5000 of the pack.
  set_fault("corrupt", 4000, 1);
  Fetched corrupt = fetch("1000-");
  ASSERT_EQ(corrupt.body.size(), bytes_.size() - 1000);
  EXPECT_NE(corrupt.body[4000], bytes_[5000]);
  // Putting the right byte back lets one comparison prove that nothing else was altered.
  corrupt.body[4000] = bytes_[5000];
  EXPECT_EQ(corrupt.body, bytes_.substr(1000));

  set_fault("ignore-range", 0, 1);
  Fetched ignored = fetch("1000-");
  EXPECT_EQ(ignored.status, 200);
  EXPECT_EQ(ignored.body, bytes_);

  set_fault("stall", 20000, 1);
  // The overall limit gives the same curl code as the low speed limit, so only the elapsed time
  // shows which of them ended the transfer.
  const auto started = Clock::now();
  Fetched stalled = fetch("", 1);
  EXPECT_EQ(stalled.code, CURLE_OPERATION_TIMEDOUT);
  EXPECT_EQ(stalled.body, bytes_.substr(0, 20000));
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));

  const auto log = served();
  // Entry 0 is the 503, 1 the fetch after it, then cut, short, long, corrupt, ignore-range and
  // stall as 2 to 7.
  ASSERT_EQ(log.size(), 8u);
  EXPECT_EQ(log[0].status, 503);
  EXPECT_EQ(log[2].fault, "cut");
  EXPECT_EQ(log[2].bytes_sent, 50000u);
  EXPECT_EQ(log[5].range, "bytes=1000-");
  EXPECT_EQ(log[5].status, 206);
  EXPECT_EQ(log[6].status, 200);
}

TEST_F(PackHostTest, RateLimit) {
  {
    std::lock_guard lock(control_.mutex);
    control_.rate = 1000000;
  }
  const auto started = Clock::now();
  Fetched whole = fetch();
  EXPECT_EQ(whole.body, bytes_);
  // 300 kB at 1 MB/s: about 0.3 s.
  EXPECT_GE(Clock::now() - started, std::chrono::milliseconds(250));
  EXPECT_EQ(served().back().bytes_sent, bytes_.size());
}

// A reset forgets the requests still being served too: a slow transfer that began before it does
// not show up in the record afterwards.
TEST_F(PackHostTest, ResetForgetsRequestsInFlight) {
  {
    std::lock_guard lock(control_.mutex);
    control_.rate = 100000;  // 300 kB: some three seconds from the first byte to the last
  }
  std::thread client([this] { fetch(); });
  // The reset comes once the first bytes are out, however long a busy machine takes to get there.
  bool reset = false;
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (!reset && Clock::now() < until) {
    {
      std::lock_guard lock(control_.mutex);
      if (control_.served.size() == 1 && control_.served[0].bytes_sent > 0) {
        // Clearing the record and raising the epoch happen under one lock, so nobody holding the
        // mutex can see one without the other.
        control_.served.clear();
        ++control_.epoch;
        reset = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Join before the ASSERT: it returns on failure, and destroying a thread that is still joinable
  // terminates the program.
  client.join();
  ASSERT_TRUE(reset) << "the transfer never began";
  EXPECT_TRUE(served().empty());
}

TEST_F(PackHostTest, StopEndsAStalledConnection) {
  set_fault("stall", 10);
  std::thread client([this] { fetch(); });
  // Gives the client time to connect and run into the stall before the host is stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto started = Clock::now();
  host_->stop();
  client.join();
  // Against the client's own limit of 20 s.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
}

}  // namespace
}  // namespace mavlet::sandbox
