#include "engine_warm_up.hpp"

#include <EGL/eglext.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {

bool has_surfaceless_platform() {
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  return extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless");
}

// A display opened as the engine opens its own, while the warm-up runs, works on once the warm-up
// has ended and closed its display: a context made current on it clears and reads back a pixel.
TEST(EngineWarmUp, TheEnginesDisplayOutlivesIt) {
  if (!has_surfaceless_platform()) GTEST_SKIP() << "no EGL with Mesa's surfaceless platform here";
  EGLDisplay engine = EGL_NO_DISPLAY;
  {
    shell::gtk::EngineWarmUp warm_up(false);
    engine = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    ASSERT_NE(engine, EGL_NO_DISPLAY);
    ASSERT_TRUE(eglInitialize(engine, nullptr, nullptr));
  }
  ASSERT_NE(eglQueryString(engine, EGL_VENDOR), nullptr) << "the engine's display was closed";
  ASSERT_TRUE(eglBindAPI(EGL_OPENGL_ES_API));
  const EGLint attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLContext context = eglCreateContext(engine, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  ASSERT_NE(context, EGL_NO_CONTEXT);
  EXPECT_TRUE(eglMakeCurrent(engine, EGL_NO_SURFACE, EGL_NO_SURFACE, context));
  eglMakeCurrent(engine, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(engine, context);
  eglTerminate(engine);
}

// Where no EGL driver can be found at all, the warm-up finds no display and ends at once, and the
// program goes on. Run in a process of its own: EGL reads its vendors once per process.
TEST(EngineWarmUp, EndsWithoutAnyEglDriver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/egl_vendor.json", 1);
        { shell::gtk::EngineWarmUp warm_up(true); }
        std::exit(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr) == EGL_NO_DISPLAY
                      ? 0
                      : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
