#include "downloads/downloads.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <stdexcept>
#include <thread>

#include "lib/file_lock.hpp"
#include "lib/secret_store.hpp"
#include "testing/command_harness.hpp"
#include "testing/download_world.hpp"
#include "testing/exchange_case.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

const std::string kBase = test::pack_bytes(3000, 1);

// The commands as the interface calls them, against the fake service, with a data folder of
// their own. The process-wide download state is shared by every test of this process, so each
// test uses product ids of its own.
struct CommandWorld {
  CommandWorld() : service("p", "1.0.0", {{"", kBase}}) {
    env.set("MAVLET_CORE_URL", service.origin());
    harness.store.put_raw(kAccessTokenKey, "a1");
    harness.services.paths = {data.path(), {}};
  }
  test::DownloadService service;
  test::ScopedEnv env;
  test::TempDir data;
  test::CommandHarness harness;

  fs::path product_dir(const std::string& id) const { return data.path() / "downloads" / id; }

  // Services of their own, so that the fake service's one product id is free in them, with the
  // given events and tasks in place of the harness's.
  Services own_services(EventSink& events, TaskRunner& tasks) {
    return {harness.store, events, tasks, harness.services.paths, nullptr, nullptr, {}};
  }
  // Starts the fake service's product in `services`, its tickets checked with the service's key.
  bool start(Services& services) {
    const JobSettings settings{service.signer().key(), 30, 30};
    return start_download(downloads(services), services, {"p", {}, {}}, settings).ok();
  }
};

TEST(DownloadsTest, ArgumentsAreRead) {
  CommandWorld world;
  EXPECT_EQ(
      world.harness.call("download_pause", "{}"),
      R"(err "invalid args `productId` for command `download_pause`: command download_pause missing required key productId")");
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"a1","version":5})").substr(0, 42),
            R"(err "invalid args `version` for command `d)");
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":null})").substr(0, 18),
            "err \"invalid args ");
}

TEST(DownloadsTest, SecondStartWhileRunningIsRefused) {
  CommandWorld world;
  const std::size_t gate = world.service.server.add_gate();
  world.service.manifest_data = std::nullopt;
  world.service.server.set_handler([&](const test::RecordedRequest&) {
    test::ScriptedReply reply = test::json_reply(404, R"({"error":{"code":"NO","message":"نه"}})");
    reply.gate = gate;
    return reply;
  });
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"twice","version":"2.0"})"),
            "ok null");
  EXPECT_EQ(world.harness.call("download_resume", R"({"productId":"twice"})"),
            R"(err "download error: download already running")");
  EXPECT_TRUE(world.service.server.wait_for_requests(1));
  world.service.server.open_gate(gate);
  world.harness.tasks.wait_idle();
  // One job ran; its failure came as one "error" event with the version it was started with.
  EXPECT_EQ(world.service.server.request_count(), 1u);
  EXPECT_EQ(
      world.harness.events.seen(),
      std::vector<std::string>{
          R"(download://progress {"downloadId":"twice","productId":"twice","version":"2.0","state":"error","downloadedBytes":0,"totalBytes":0,"error":"نه"})"});
  // After a failed job the product is idle again.
  EXPECT_FALSE(downloads(world.harness.services).find("twice")->running.load());
}

TEST(DownloadsTest, FailedJobWithoutVersionReportsAnEmptyVersion) {
  CommandWorld world;
  world.harness.store.remove(kAccessTokenKey).value();
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"nologin","component":null})"),
            "ok null");
  world.harness.tasks.wait_idle();
  EXPECT_EQ(
      world.harness.events.seen(),
      std::vector<std::string>{
          R"(download://progress {"downloadId":"nologin","productId":"nologin","version":"","state":"error","downloadedBytes":0,"totalBytes":0,"error":"not authenticated"})"});
  // The next start is accepted.
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"nologin"})"), "ok null");
  world.harness.tasks.wait_idle();
}

// A credential store that throws: something of the job outside its own guarded file work fails
// by exception (memory running out, a library that throws).
class ThrowingStore final : public SecretStore {
 public:
  Outcome<std::optional<std::string>> get(std::string_view) override {
    throw std::runtime_error("store exploded");
  }
  Outcome<Done> set(std::string_view, std::string_view) override { return Done{}; }
  Outcome<Done> remove(std::string_view) override { return Done{}; }
};

TEST(DownloadsTest, AJobThatThrowsEndsWithAnErrorEventAndIsIdleAgain) {
  CommandWorld world;
  ThrowingStore store;
  Services services{store,
                    world.harness.events,
                    world.harness.tasks,
                    world.harness.services.paths,
                    nullptr,
                    nullptr,
                    {}};
  ASSERT_TRUE(
      start_download(downloads(services), services, {"throws", std::nullopt, std::nullopt}));
  world.harness.tasks.wait_idle();
  EXPECT_EQ(
      world.harness.events.seen(),
      std::vector<std::string>{
          R"(download://progress {"downloadId":"throws","productId":"throws","version":"","state":"error","downloadedBytes":0,"totalBytes":0,"error":"download error: download task failed: store exploded"})"});
  EXPECT_FALSE(downloads(services).find("throws")->running.load());
}

// Calls `on_event` with each event's payload before passing it on.
class WatchingEvents final : public EventSink {
 public:
  WatchingEvents(EventSink& inner, std::function<void(const std::string&)> on_event)
      : inner_(inner), on_event_(std::move(on_event)) {}
  void emit(std::string_view name, std::string payload_json) override {
    on_event_(payload_json);
    inner_.emit(name, std::move(payload_json));
  }

 private:
  EventSink& inner_;
  std::function<void(const std::string&)> on_event_;
};

// A user who presses "resume" the moment the screen says "paused" starts a new run: by the time
// the event is out, the job has freed the product in this process and across processes.
TEST(DownloadsTest, TheProductIsFreeWhenPausedIsSaid) {
  CommandWorld world;
  world.service.part_size = 1000;
  const std::size_t rest = world.service.server.add_gate();
  world.service.gate_after_first_part = rest;
  std::optional<Services> services;
  bool paused_seen = false;
  bool running_when_paused = true;
  bool locked_when_paused = true;
  bool resumed = false;
  WatchingEvents events(world.harness.events, [&](const std::string& payload) {
    if (payload.find(R"("state":"running")") != std::string::npos && !paused_seen) {
      pause_download(downloads(*services), "p");
      world.service.server.open_gate(rest);
    }
    if (payload.find(R"("state":"paused")") != std::string::npos) {
      paused_seen = true;
      running_when_paused = downloads(*services).find("p")->running.load();
      locked_when_paused = !try_lock_file(download_lock_file(world.data.path(), "p")).ok();
      resumed = world.start(*services);
    }
  });
  services.emplace(world.own_services(events, world.harness.tasks));
  ASSERT_TRUE(world.start(*services));
  world.harness.tasks.wait_idle();
  ASSERT_TRUE(paused_seen) << testing::PrintToString(world.harness.events.seen());
  EXPECT_FALSE(running_when_paused);
  EXPECT_FALSE(locked_when_paused);
  EXPECT_TRUE(resumed);
  const std::vector<std::string> seen = world.harness.events.seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_NE(seen.back().find(R"("state":"done")"), std::string::npos) << seen.back();
}

// Runs every task on `inner`, and calls `after` on the caller's thread once each blocking job has
// ended.
class WatchingTasks final : public TaskRunner {
 public:
  WatchingTasks(TaskRunner& inner, std::function<void()> after)
      : inner_(inner), after_(std::move(after)) {}
  void spawn(std::function<void()> task) override { inner_.spawn(std::move(task)); }
  void run_blocking(const std::function<void()>& job) override {
    inner_.run_blocking(job);
    after_();
  }

 private:
  TaskRunner& inner_;
  std::function<void()> after_;
};

// A cancel pressed once the job has looked at its flags for the last time (here: the pack has
// just got its final name) is still a cancel: the run ends "cancelled" and its files go, rather
// than "done" over files the user asked to be rid of.
TEST(DownloadsTest, ACancelAfterTheJobsLastLookStillCancels) {
  CommandWorld world;
  const fs::path pack = world.product_dir("p") / "1.0.0" / "pack.mpk";
  std::optional<Services> services;
  std::optional<bool> cancel_answered;
  WatchingTasks tasks(world.harness.tasks, [&] {
    if (!cancel_answered && fs::exists(pack)) {
      cancel_answered = cancel_download(downloads(*services), *services, "p").ok();
    }
  });
  services.emplace(world.own_services(world.harness.events, tasks));
  ASSERT_TRUE(world.start(*services));
  world.harness.tasks.wait_idle();
  ASSERT_EQ(cancel_answered, true);
  const std::vector<std::string> seen = world.harness.events.seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(
      seen.back(),
      R"(download://progress {"downloadId":"p","productId":"p","version":"1.0.0","state":"cancelled","downloadedBytes":0,"totalBytes":)" +
          std::to_string(kBase.size()) + R"(,"error":null})");
  for (const std::string& event : seen) {
    EXPECT_EQ(event.find(R"("state":"done")"), std::string::npos) << event;
  }
  EXPECT_FALSE(fs::exists(world.product_dir("p")));
  EXPECT_FALSE(downloads(*services).find("p")->running.load());
}

// A cancel that finds the product idle while the job's "done" is still on its way waits for it:
// its "cancelled" comes after that "done", so the screen ends on the cancel, and the files go
// only once the job has said its last.
TEST(DownloadsTest, ACancelMeetingTheLastEventComesAfterIt) {
  CommandWorld world;
  std::optional<Services> services;
  std::thread canceller;
  std::promise<bool> cancel_answered;
  std::future<bool> answer = cancel_answered.get_future();
  bool answered_during_the_event = false;
  WatchingEvents events(world.harness.events, [&](const std::string& payload) {
    if (payload.find(R"("state":"done")") == std::string::npos || canceller.joinable()) return;
    canceller = std::thread([&] {
      cancel_answered.set_value(cancel_download(downloads(*services), *services, "p").ok());
    });
    // However long the cancel is given here, it must not get ahead of the event being sent; the
    // wait only bounds how long the test gives it to try.
    answered_during_the_event =
        answer.wait_for(std::chrono::milliseconds(500)) == std::future_status::ready;
  });
  services.emplace(world.own_services(events, world.harness.tasks));
  ASSERT_TRUE(world.start(*services));
  world.harness.tasks.wait_idle();
  ASSERT_TRUE(canceller.joinable());
  canceller.join();
  EXPECT_FALSE(answered_during_the_event);
  EXPECT_TRUE(answer.get());
  const std::vector<std::string> seen = world.harness.events.seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_NE(seen[seen.size() - 2].find(R"("state":"done")"), std::string::npos)
      << testing::PrintToString(seen);
  EXPECT_EQ(
      seen.back(),
      R"(download://progress {"downloadId":"p","productId":"p","version":"","state":"cancelled","downloadedBytes":0,"totalBytes":0,"error":null})");
  EXPECT_FALSE(fs::exists(world.product_dir("p")));
}

TEST(DownloadsTest, AProductDownloadingInAnotherProcessCanBeNeitherStartedNorCancelled) {
  CommandWorld world;
  fs::create_directories(world.product_dir("elsewhere") / "1.0.0");
  // The lock as another process's job holds it.
  auto held = try_lock_file(download_lock_file(world.data.path(), "elsewhere"));
  ASSERT_TRUE(held.ok());
  const std::string busy = R"(err "download error: download already running")";
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"elsewhere"})"), busy);
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":"elsewhere"})"), busy);
  EXPECT_TRUE(fs::exists(world.product_dir("elsewhere")));
  EXPECT_FALSE(downloads(world.harness.services).find("elsewhere")->running.load());
  EXPECT_EQ(world.service.server.request_count(), 0u);
  EXPECT_EQ(world.harness.events.seen(), std::vector<std::string>{});

  held = fail(0);  // that job ended
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":"elsewhere"})"), "ok null");
  EXPECT_FALSE(fs::exists(world.product_dir("elsewhere")));
}

TEST(DownloadsTest, PauseOfAProductNeverStartedDoesNothing) {
  CommandWorld world;
  EXPECT_EQ(world.harness.call("download_pause", R"({"productId":"never"})"), "ok null");
  EXPECT_EQ(downloads(world.harness.services).find("never"), nullptr);
  EXPECT_EQ(world.harness.events.seen(), std::vector<std::string>{});
}

TEST(DownloadsTest, StartClearsAnEarlierPause) {
  CommandWorld world;
  world.harness.store.remove(kAccessTokenKey).value();
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"again"})"), "ok null");
  world.harness.tasks.wait_idle();
  EXPECT_EQ(world.harness.call("download_pause", R"({"productId":"again"})"), "ok null");
  EXPECT_TRUE(downloads(world.harness.services).find("again")->paused.load());
  EXPECT_EQ(world.harness.call("download_resume", R"({"productId":"again"})"), "ok null");
  EXPECT_FALSE(downloads(world.harness.services).find("again")->paused.load());
  world.harness.tasks.wait_idle();
}

TEST(DownloadsTest, CancelOfAnIdleProductRemovesItsDownloads) {
  CommandWorld world;
  fs::create_directories(world.product_dir("idle") / "1.0.0");
  fs::create_directories(world.product_dir("idle") / "0.9");
  test::write_file(world.product_dir("idle") / "1.0.0" / "pack.mpk.part", "abc");
  fs::create_directories(world.product_dir("other"));
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":"idle"})"), "ok null");
  EXPECT_FALSE(fs::exists(world.product_dir("idle")));
  EXPECT_TRUE(fs::exists(world.product_dir("other")));
  // Nothing to remove is no failure either.
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":"idle"})"), "ok null");
  const std::string cancelled =
      R"(download://progress {"downloadId":"idle","productId":"idle","version":"","state":"cancelled","downloadedBytes":0,"totalBytes":0,"error":null})";
  EXPECT_EQ(world.harness.events.seen(), (std::vector<std::string>{cancelled, cancelled}));
  EXPECT_EQ(world.service.server.request_count(), 0u);
}

TEST(DownloadsTest, CancelRefusesIdsThatCannotNameAFolder) {
  CommandWorld world;
  fs::create_directories(world.product_dir("kept"));
  for (const std::string id : {"..", ".", "", "a/..", "..\\x", "c:"}) {
    SCOPED_TRACE(id);
    const std::string args = nlohmann::json({{"productId", id}}).dump();
    EXPECT_EQ(
        world.harness.call("download_cancel", args),
        "err " + nlohmann::json("download error: product id cannot name a folder: " + id).dump());
  }
  EXPECT_TRUE(fs::exists(world.product_dir("kept")));
  EXPECT_EQ(world.harness.events.seen(), std::vector<std::string>{});
}

TEST(DownloadsTest, CancelWithoutDataFolder) {
  CommandWorld world;
  world.harness.services.paths = {{}, "neither XDG_DATA_HOME nor HOME is an absolute path"};
  EXPECT_EQ(
      world.harness.call("download_cancel", R"({"productId":"nodata"})"),
      R"(err "download error: no app data dir: neither XDG_DATA_HOME nor HOME is an absolute path")");
  EXPECT_EQ(world.harness.events.seen(), std::vector<std::string>{});
}

TEST(DownloadsTest, CancelOfARunningJobIsLeftToTheJob) {
  CommandWorld world;
  const std::size_t gate = world.service.server.add_gate();
  world.service.server.set_handler([&](const test::RecordedRequest&) {
    test::ScriptedReply reply = test::json_reply(500, "{}");
    reply.gate = gate;
    return reply;
  });
  fs::create_directories(world.product_dir("busy"));
  EXPECT_EQ(world.harness.call("download_start", R"({"productId":"busy"})"), "ok null");
  EXPECT_TRUE(world.service.server.wait_for_requests(1));
  EXPECT_EQ(world.harness.call("download_cancel", R"({"productId":"busy"})"), "ok null");
  EXPECT_TRUE(downloads(world.harness.services).find("busy")->cancelled.load());
  // Nothing removed, nothing said: the job does both when it next looks at its flags.
  EXPECT_TRUE(fs::exists(world.product_dir("busy")));
  EXPECT_EQ(world.harness.events.seen(), std::vector<std::string>{});
  world.service.server.open_gate(gate);
  world.harness.tasks.wait_idle();
}

}  // namespace
}  // namespace mavlet
