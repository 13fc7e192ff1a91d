// The webview's painting: WebKit's own unless the display's GL is drawn in software, and the
// user's own setting of WebKit's variable above both.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "platform/painting.hpp"

namespace mavlet {
namespace {

TEST(Painting, TellsASoftwareDeviceByItsExtension) {
  struct Case {
    const char* extensions;
    bool software;
  };
  const Case cases[] = {
      {"EGL_MESA_device_software EGL_EXT_device_drm_render_node", true},
      {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node EGL_MESA_device_software", true},
      {"EGL_MESA_device_software", true},
      {"EGL_EXT_device_drm EGL_EXT_device_drm_render_node", false},
      // Another extension whose name begins like it is not it.
      {"EGL_MESA_device_software_x EGL_EXT_device_drm", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(egl_device_is_software(c.extensions), c.software) << c.extensions;
  }
}

TEST(Painting, LeavesGlOnlyWhereTheGlIsSoftwareUnlessTheUserSaid) {
  EXPECT_EQ(choose_painting(true, nullptr), Painting::Software);
  EXPECT_EQ(choose_painting(false, nullptr), Painting::Gpu);
  EXPECT_EQ(choose_painting(true, "0"), Painting::Gpu);
  EXPECT_EQ(choose_painting(false, "1"), Painting::Cpu);
  EXPECT_EQ(choose_painting(false, "yes"), Painting::Cpu);
}

// The test's desktop is Xvfb, whose only GL is Mesa's software rasteriser.
class DisplayPainting : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)); }
};

TEST_F(DisplayPainting, FindsTheSoftwareRasteriserOfXvfbAndHandsCpuPaintingOn) {
  unsetenv(kCpuPaintingVariable);
  EXPECT_TRUE(display_gl_is_software());
  EXPECT_EQ(choose_webview_painting(), Painting::Software);
  const char* handed_on = std::getenv(kCpuPaintingVariable);
  ASSERT_NE(handed_on, nullptr);
  EXPECT_STREQ(handed_on, "1");
}

TEST_F(DisplayPainting, LeavesTheUsersOwnSettingAsItIs) {
  setenv(kCpuPaintingVariable, "0", 1);
  EXPECT_EQ(choose_webview_painting(), Painting::Gpu);
  EXPECT_STREQ(std::getenv(kCpuPaintingVariable), "0");
}

}  // namespace
}  // namespace mavlet
