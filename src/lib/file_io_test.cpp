#include "lib/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "testing/download_service.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

constexpr std::size_t kWindow = DropBehindWriter::kWindowBytes;

// The file holds exactly the stream, however its pieces fall against the windows: the pages
// handed to the disk and dropped from the cache are read back from the disk.
TEST(DropBehindWriterTest, TheFileHoldsTheWholeStream) {
  struct Case {
    const char* name;
    std::size_t total;
    std::size_t piece;
  };
  const Case cases[] = {
      {"nothing", 0, 1},
      {"less than a window", kWindow - 1, 4096},
      {"exactly two windows", 2 * kWindow, kWindow},
      {"windows and a tail in odd pieces", 3 * kWindow + 12345, 1000003},
      {"one piece larger than a window", 5 * kWindow / 2, 3 * kWindow / 2},
  };
  test::TempDir root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = test::pack_bytes(c.total, 7);
    const auto path = root.path() / "out.bin";
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.valid());
    DropBehindWriter writer(fd.get());
    for (std::size_t at = 0; at < stream.size(); at += c.piece) {
      ASSERT_TRUE(writer.write(std::string_view(stream).substr(at, c.piece)).ok());
    }
    fd = Fd();
    EXPECT_TRUE(test::read_file(path) == stream);
  }
}

TEST(DropBehindWriterTest, AFailedWriteIsAnIoError) {
  test::TempDir root;
  const auto path = root.path() / "read-only.bin";
  Fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  DropBehindWriter writer(fd.get());
  auto written = writer.write("bytes");
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().kind(), AppError::Kind::Io);
}

// More descriptors than wait at once: each is closed by the time the closer is gone.
TEST(LateCloserTest, EveryDescriptorIsClosedWhenTheCloserEnds) {
  std::vector<int> handed;
  {
    LateCloser closer;
    for (std::size_t i = 0; i < 3 * LateCloser::kWaiting; ++i) {
      Fd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
      ASSERT_TRUE(fd.valid());
      handed.push_back(fd.get());
      closer.close_later(std::move(fd));
    }
    closer.close_later(Fd());  // nothing to close
  }
  for (const int fd : handed) EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << fd;
}

}  // namespace
}  // namespace mavlet
