/*
 * Pins down the names, file texts and event texts that the download code shares with its readers.
 * The file tests write into a temporary folder and compare the result byte for byte, so a changed
 * member order, indent or null shows up as a failure. They then read the descriptions back as
 * records. The event test records what the sink receives and compares the complete lines in order.
 */
#include "downloads/download_files.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "testing/command_harness.hpp"
#include "testing/temp_dir.hpp"

namespace mavlet {
namespace {

namespace fs = std::filesystem;

// Both forms of "no component" must give the base name. The folder is computed from the paths
// passed in, and an unknown data folder must carry its reason into the message.
TEST(DownloadFilesTest, Names) {
  EXPECT_EQ(pack_file_name(std::nullopt), "pack.mpk");
  EXPECT_EQ(pack_file_name(std::string()), "pack.mpk");
  EXPECT_EQ(pack_file_name(std::string("voice")), "pack.voice.mpk");

  const auto dir = downloads_dir({"/data/ir.mavlet.launcher", {}});
  ASSERT_TRUE(dir.ok());
  EXPECT_EQ(*dir, fs::path("/data/ir.mavlet.launcher/downloads"));
  const auto none = downloads_dir({{}, "HOME is not set"});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().display(), "download error: no app data dir: HOME is not set");
}

// Covers a parent folder, a separator, an empty version and a colon. The empty component is
// accepted, because it stands for the base pack and adds nothing to the file name.
TEST(DownloadFilesTest, Refusals) {
  EXPECT_TRUE(check_product_id("demo-game").ok());
  EXPECT_EQ(check_product_id("..").error().display(),
            "download error: product id cannot name a folder: ..");
  EXPECT_EQ(check_product_id("a\\b").error().kind(), AppError::Kind::Download);
  EXPECT_EQ(check_version("").error().display(), "download error: version cannot name a folder: ");
  EXPECT_TRUE(check_component("").ok());
  EXPECT_EQ(check_component("a:b").error().display(),
            "download error: component cannot be part of a file name: a:b");
}

TEST(DownloadFilesTest, PackDescription) {
  test::TempDir dir;
  Ticket ticket;
  ticket.productId = "p";
  ticket.version = "1.0.0";
  ticket.sizeBytes = 42;
  // Half upper-case and half lower-case letters, 64 in all, so the test sees that the first half
  // is lowered and the second left alone.
  ticket.checksum = {"sha256", std::string(32, 'A') + std::string(32, 'f')};
  // No component is given, yet the member is written as "" rather than left out or null.
  ASSERT_TRUE(write_pack_sidecar(dir.path(), "pack.mpk", std::nullopt, ticket).ok());
  EXPECT_EQ(test::read_file(dir.path() / "pack.mpk.json"),
            "{\n"
            "  \"component\": \"\",\n"
            "  \"productId\": \"p\",\n"
            "  \"sha256\": \"" +
                std::string(32, 'a') + std::string(32, 'f') +
                "\",\n"
                "  \"sizeBytes\": 42,\n"
                "  \"version\": \"1.0.0\"\n"
                "}");
  ASSERT_TRUE(write_pack_sidecar(dir.path(), "pack.voice.mpk", std::string("voice"), ticket).ok());
  // Decoded as Sidecar, a different record from the PackDescription that was written, so the two
  // must agree on the member names.
  const auto read_back =
      decode_json_text<Sidecar>(test::read_file(dir.path() / "pack.voice.mpk.json"));
  ASSERT_TRUE(read_back.ok());
  EXPECT_EQ(read_back->sha256, std::string(32, 'a') + std::string(32, 'f'));
}

TEST(DownloadFilesTest, ReleaseDescription) {
  test::TempDir dir;
  // One check file has no component and the other has one. In the expected text the first leaves
  // the member out, while the release's own missing component is written as null. The md5 "0F"
  // keeps its case, unlike a pack's sha256.
  const ReleaseSidecar sidecar{
      "p",
      "1.0.0",
      std::nullopt,
      {{"bin\\game.exe", "0F", std::nullopt}, {"data.pak", "1a", "voice"}}};
  ASSERT_TRUE(write_release_sidecar(dir.path(), sidecar).ok());
  EXPECT_EQ(test::read_file(dir.path() / "release.json"),
            "{\n"
            "  \"productId\": \"p\",\n"
            "  \"version\": \"1.0.0\",\n"
            "  \"component\": null,\n"
            "  \"checkFiles\": [\n"
            "    {\n"
            "      \"path\": \"bin\\\\game.exe\",\n"
            "      \"md5\": \"0F\"\n"
            "    },\n"
            "    {\n"
            "      \"path\": \"data.pak\",\n"
            "      \"md5\": \"1a\",\n"
            "      \"component\": \"voice\"\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_EQ(read_release_sidecar(dir.path()), sidecar);

  // Written over the first description, so this also covers replacing an existing release.json. An
  // empty list stays on one line as [].
  const ReleaseSidecar empty{"p", "2", "voice", {}};
  ASSERT_TRUE(write_release_sidecar(dir.path(), empty).ok());
  EXPECT_EQ(test::read_file(dir.path() / "release.json"),
            "{\n  \"productId\": \"p\",\n  \"version\": \"2\",\n  \"component\": \"voice\",\n"
            "  \"checkFiles\": []\n}");

  // Unreadable descriptions are no error: they are simply not there.
  std::ofstream(dir.path() / "release.json") << R"({"productId":"p"})";
  // The JSON parses but lacks members such as version, so it is no ReleaseSidecar. The temporary
  // stream above has closed the file by the end of its statement, so the text is on disk before
  // this read.
  EXPECT_EQ(read_release_sidecar(dir.path()), std::nullopt);
  // The file has to go before a folder can take its name below.
  fs::remove(dir.path() / "release.json");
  EXPECT_EQ(read_release_sidecar(dir.path()), std::nullopt);
  // A folder of that name is no description either, and reading it must not throw.
  fs::create_directory(dir.path() / "release.json");
  EXPECT_EQ(read_release_sidecar(dir.path()), std::nullopt);
}

TEST(DownloadFilesTest, ProgressEvent) {
  test::RecordingEvents events;
  // The version may be empty, and leaving out the error argument gives "error":null.
  emit_download_progress(events, "p", "", kStateCancelled, 0, 0);
  emit_download_progress(events, "p", "1.0", kStateError, 0, 0, "download error: x");
  // The largest 64-bit value must appear digit for digit; passing through a double would round it
  // to 18446744073709551616.
  emit_download_progress(events, "p", "1.0", kStateRunning, 5, 18446744073709551615u);
  EXPECT_EQ(
      events.seen(),
      (std::vector<std::string>{
          R"(download://progress {"downloadId":"p","productId":"p","version":"","state":"cancelled","downloadedBytes":0,"totalBytes":0,"error":null})",
          R"(download://progress {"downloadId":"p","productId":"p","version":"1.0","state":"error","downloadedBytes":0,"totalBytes":0,"error":"download error: x"})",
          R"(download://progress {"downloadId":"p","productId":"p","version":"1.0","state":"running","downloadedBytes":5,"totalBytes":18446744073709551615,"error":null})",
      }));
}

}  // namespace
}  // namespace mavlet
