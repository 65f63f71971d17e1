#include "engine_warm_up.hpp"

#include <EGL/eglext.h>
#include <gio/gio.h>

#include <cstring>
#include <system_error>

namespace shell::gtk {

namespace {

// Mesa's display without a window system: it loads the driver that the engine's display would.
// Another EGL (without that platform) is left alone: the engine loads its driver as before. The
// empty attribute list (where a caller without attributes passes none at all) gives this display a
// handle of its own, so that closing it closes no one else's.
EGLDisplay open_surfaceless_display() {
  const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!extensions || !std::strstr(extensions, "EGL_MESA_platform_surfaceless")) return EGL_NO_DISPLAY;
  const EGLAttrib own[] = {EGL_NONE};
  EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, own);
  if (display == EGL_NO_DISPLAY) return EGL_NO_DISPLAY;
  if (!eglInitialize(display, nullptr, nullptr)) return EGL_NO_DISPLAY;
  return display;
}

}  // namespace

EngineWarmUp::EngineWarmUp(bool trusts_certificate) {
  g_vfs_get_default();
  if (trusts_certificate) g_tls_backend_get_default();
  try {
    thread_ = std::thread([this] { display_ = open_surfaceless_display(); });
  } catch (const std::system_error&) {
    // No thread to be had: the engine loads its driver itself, as without this.
  }
}

EngineWarmUp::~EngineWarmUp() {
  if (thread_.joinable()) thread_.join();
  if (display_ != EGL_NO_DISPLAY) eglTerminate(display_);
}

}  // namespace shell::gtk
