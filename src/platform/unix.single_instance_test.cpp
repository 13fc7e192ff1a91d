/*
 * Checks, against real lock files, sockets and folders, which role a start of the program gets and
 * what a running instance receives from a later start. The fixture gives each test a fresh
 * temporary root; first() asks for an instance that records the starts handed to it in starts_,
 * while second() and send_raw() talk to that instance from another thread. The test thread must
 * keep turning the main loop meanwhile, since the answers come from there. The last tests cover
 * the payload text and the choice of folder without the fixture.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>

#include "platform/main_thread.hpp"
#include "platform/single_instance.hpp"
#include "testing/desktop/main_loop.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;
using testing::run_for;
using testing::run_until;
using Role = SingleInstance::Role;

struct Start {
  std::vector<std::string> args;
  std::string cwd;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    adopt_main_thread();
    char pattern[] = "/tmp/mavlet-instance-XXXXXX";
    root_ = mkdtemp(pattern);
    // Only named here, not created, so a test can first put a link, a folder with a wide mode or
    // one of another owner in its place.
    folder_ = root_ / "ir.mavlet.launcher";
  }
  void TearDown() override { fs::remove_all(root_); }

  SingleInstance first() {
    return acquire_single_instance(
        folder_, "", [this](const std::vector<std::string>& args, const std::string& cwd) {
          starts_.push_back({args, cwd});
        });
  }

  // A second start runs on a thread of its own: it waits for the answer the main loop gives.
  SingleInstance second(const std::string& payload) {
    auto started = std::async(std::launch::async, [this, payload] {
      return acquire_single_instance(folder_, payload, [](const auto&, const auto&) {
        ADD_FAILURE() << "a second start never serves";
      });
    });
    // Polls with a zero wait while the loop runs. A plain get() would block the very thread whose
    // loop has to answer, and neither side would go on.
    run_until(
        [&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return started.get();
  }

  // Sends raw bytes to the running instance's socket; true when it answered.
  bool send_raw(const std::string& bytes) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (folder_ / "instance.sock").string();
    // The zeroed address supplies the terminator that this copy leaves out. The path must fit
    // sun_path: with the usual folder_ it has 27 + 19 + 14 = 60 bytes, under the 108 of Linux.
    std::memcpy(address.sun_path, path.c_str(), path.size());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(fd);
      return false;
    }
    auto answered = std::async(std::launch::async, [fd, bytes] {
      if (send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) < 0) return false;
      // Ends the outgoing bytes but keeps the reading side open, so the instance can see where a
      // cut message stops and can still answer.
      shutdown(fd, SHUT_WR);
      char answer = 0;
      return recv(fd, &answer, 1, 0) == 1;
    });
    run_until(
        [&] { return answered.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    bool result = answered.get();
    close(fd);
    return result;
  }

  fs::path root_;
  fs::path folder_;
  std::vector<Start> starts_;
};

// Both numbers go out highest byte first: header(1542, 4) gives 00 00 06 06 00 00 00 04, since
// 1542 is 0x0606.
std::string header(std::uint32_t tag, std::uint32_t length) {
  std::string bytes;
  for (std::uint32_t value : {tag, length}) {
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes += static_cast<char>((value >> shift) & 0xff);
  }
  return bytes;
}

TEST_F(SingleInstanceTest, FirstStartServesInAPrivateFolder) {
  SingleInstance instance = first();
  EXPECT_EQ(instance.role, Role::First) << instance.note;
  struct stat info {};
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(folder_ / "instance.sock"));
}

TEST_F(SingleInstanceTest, SecondStartHandsOverItsFolderAndArguments) {
  SingleInstance running = first();
  ASSERT_EQ(running.role, Role::First);
  SingleInstance later = second("/home/user/بازی|/usr/bin/mavlet-launcher|--extra|x");
  EXPECT_EQ(later.role, Role::HandedOver) << later.note;
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].cwd, "/home/user/بازی");
  EXPECT_EQ(starts_[0].args,
            (std::vector<std::string>{"/usr/bin/mavlet-launcher", "--extra", "x"}));
  // Once for each start.
  EXPECT_EQ(second("|a").role, Role::HandedOver);
  EXPECT_EQ(starts_.size(), 2u);
}

TEST_F(SingleInstanceTest, StaleSocketOfACrashedInstanceDoesNotBlock) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Serves, then dies without any clean-up, leaving its socket file behind.
    SingleInstance crashed = acquire_single_instance(folder_, "", {});
    // _exit skips destructors and exit handlers, so crashed is never torn down and the child does
    // not go on into the rest of the test. The exit code tells the parent whether it really
    // served.
    _exit(crashed.role == Role::First ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(fs::exists(folder_ / "instance.sock"));

  SingleInstance instance = first();
  EXPECT_EQ(instance.role, Role::First) << instance.note;
  EXPECT_EQ(second("|again").role, Role::HandedOver);
  EXPECT_EQ(starts_.size(), 1u);
}

// An instance on its way out (quit, killed): it still holds its lock and its socket, accepts a
// second start and closes the connection without taking it, then the system closes its lock.
class EndingInstance {
 public:
  EndingInstance(const fs::path& folder, bool lets_go) {
    mkdir(folder.c_str(), 0700);
    lock_fd_ = open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // An flock belongs to one opening of the file, so it also shuts out another opening within the
    // same process; one test can thus play both instances.
    flock(lock_fd_, LOCK_EX);
    listen_fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string path = (folder / "instance.sock").string();
    std::memcpy(address.sun_path, path.c_str(), path.size());
    bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listen_fd_, 4);
    ending_ = std::async(std::launch::async, [this, lets_go] {
      int peer = accept(listen_fd_, nullptr, nullptr);
      char bytes[64];
      (void)recv(peer, bytes, sizeof bytes, 0);
      close(peer);
      close(listen_fd_);
      if (lets_go) close(lock_fd_);
    });
  }
  // Waits for the thread, which uses the members. The thread gets past accept only once somebody
  // connects, so a test must make a connection before this object goes.
  ~EndingInstance() {
    ending_.wait();
    close(lock_fd_);
  }

 private:
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::future<void> ending_;
};

TEST_F(SingleInstanceTest, AStartHandedToAnEndingInstanceTakesItsPlace) {
  EndingInstance ending(folder_, true);
  auto started = std::async(std::launch::async, [this] { return first(); });
  run_until([&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
  SingleInstance instance = started.get();
  // Counted as taken, the start would be lost: nothing would open.
  ASSERT_EQ(instance.role, Role::First) << instance.note;
  EXPECT_EQ(second("|again").role, Role::HandedOver);
  EXPECT_EQ(starts_.size(), 1u);
}

TEST_F(SingleInstanceTest, AnInstanceThatDropsTheStartAndStaysStartsAFurtherOne) {
  EndingInstance stuck(folder_, false);
  SingleInstance instance = second("|again");
  EXPECT_EQ(instance.role, Role::Further);
  EXPECT_EQ(instance.note, "the running instance did not take the start");
}

TEST_F(SingleInstanceTest, FolderOpenToOthersIsClosed) {
  ASSERT_EQ(mkdir(folder_.c_str(), 0777), 0);
  // The umask cuts the mode given to mkdir, for example 0777 to 0755 under 022; chmod sets the
  // wide mode regardless.
  chmod(folder_.c_str(), 0777);
  SingleInstance instance = first();
  EXPECT_EQ(instance.role, Role::First) << instance.note;
  struct stat info {};
  ASSERT_EQ(stat(folder_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(SingleInstanceTest, LinkedOrForeignFolderIsNotUsed) {
  fs::create_directory(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", folder_);
  SingleInstance linked = first();
  EXPECT_EQ(linked.role, Role::Further);
  EXPECT_FALSE(fs::exists(root_ / "elsewhere" / "instance.sock"));

  // Giving a folder to another owner normally takes root, so this half runs for root alone.
  // Removing folder_ takes away the link, not its target.
  if (getuid() == 0) {
    fs::remove(folder_);
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0);
    ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
    SingleInstance foreign = first();
    EXPECT_EQ(foreign.role, Role::Further);
    EXPECT_FALSE(fs::exists(folder_ / "instance.sock"));
  }
}

TEST_F(SingleInstanceTest, TooLongASocketPathStartsAFurtherInstance) {
  // The folder's name alone, at 120 characters, exceeds the 108 bytes that sun_path has on Linux.
  folder_ = root_ / std::string(120, 'x');
  SingleInstance instance = first();
  EXPECT_EQ(instance.role, Role::Further);
}

TEST_F(SingleInstanceTest, MessagesOfAnotherKindAreAnsweredAndIgnored) {
  SingleInstance running = first();
  ASSERT_EQ(running.role, Role::First);
  // The length 3 matches the text a|b, so the tag is all that keeps this message from counting as
  // a start.
  EXPECT_TRUE(send_raw(header(7, 3) + "a|b"));
  EXPECT_TRUE(starts_.empty());
  // A start of exactly the announced length still works afterwards.
  EXPECT_TRUE(send_raw(header(1542, 4) + "c|de"));
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].cwd, "c");
}

TEST_F(SingleInstanceTest, OversizedOrCutMessagesAreDropped) {
  SingleInstance running = first();
  EXPECT_FALSE(send_raw(header(1542, 0xffffffffu)));
  EXPECT_FALSE(send_raw(header(1542, 10) + "short"));
  EXPECT_FALSE(send_raw("\x01\x02"));
  // Leaves the loop time to run a handler call that comes late, so the empty list below means more
  // than that none has come yet.
  run_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(starts_.empty());
}

TEST(SecondInstancePayload, WorkingFolderThenArguments) {
  std::string payload = second_instance_payload({"/usr/bin/mavlet-launcher", "--x", "y z"});
  EXPECT_EQ(payload, fs::current_path().string() + "|/usr/bin/mavlet-launcher|--x|y z");
}

TEST(SecondInstancePayload, ParsingReplacesInvalidUtf8AndSplitsAtEveryBar) {
  std::vector<std::string> args;
  std::string cwd;
  // The first bar ends the folder. The three bars after it separate four arguments, the first and
  // last of them empty.
  parse_second_instance_payload("/tmp/caf\xe9||a|b|", args, cwd);
  EXPECT_EQ(cwd, "/tmp/caf\xef\xbf\xbd");
  EXPECT_EQ(args, (std::vector<std::string>{"", "a", "b", ""}));
  // The outputs still hold the previous result, so this also checks that parsing clears them.
  parse_second_instance_payload("", args, cwd);
  EXPECT_EQ(cwd, "");
  EXPECT_TRUE(args.empty());
}

TEST(SecondInstancePayload, UnreadableOrNonUtf8FolderIsEmpty) {
  fs::path before = fs::current_path();
  char pattern[] = "/tmp/mavlet-cwd-XXXXXX";
  fs::path root = mkdtemp(pattern);
  fs::path odd = root / "caf\xe9";
  fs::create_directory(odd);
  fs::current_path(odd);
  EXPECT_EQ(second_instance_payload({"p"}), "|p");
  // The working folder belongs to the whole process, so it is put back before the odd one is
  // removed; later tests would otherwise run in a deleted folder.
  fs::current_path(before);
  fs::remove_all(root);
}

TEST(SingleInstanceFolder, RuntimeFolderElseTemporary) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // Copied because setenv may invalidate the pointer from getenv. Afterwards saved only tells an
  // unset variable from an empty one.
  std::string keep = saved != nullptr ? saved : "";
  setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(single_instance_folder("ir.mavlet.launcher"),
            fs::path("/run/user/1000/ir.mavlet.launcher"));
  // A relative runtime folder is no runtime folder.
  setenv("XDG_RUNTIME_DIR", "relative", 1);
  EXPECT_EQ(single_instance_folder("ir.mavlet.launcher").filename(),
            "ir.mavlet.launcher-" + std::to_string(getuid()));
  if (saved != nullptr) {
    setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
  } else {
    unsetenv("XDG_RUNTIME_DIR");
  }
}

}  // namespace
}  // namespace mavlet
