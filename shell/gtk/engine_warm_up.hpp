#pragma once
// The engine's OpenGL driver, loaded on a thread while the toolkit starts. WebKitGTK opens an EGL
// display in this process before the first page can start: as the web view is made where it
// composites, as the first load starts where it does not. The first EGL display of a process
// loads the GL driver (Mesa's, which brings LLVM: some 20 to 30 ms of the dynamic loader's work),
// and the window waited for it. A display of the program's own, on Mesa's surfaceless platform,
// loads the same driver on a thread while the main thread reads the toolkit's theme and makes
// the web context; the engine's display then finds the driver loaded.
//
// The dynamic loader holds one lock for a whole load, so what the main thread would load in the
// meantime is loaded before the thread starts (GIO's modules, which the theme reads through, and
// the TLS backend where a certificate is trusted): otherwise the main thread would wait for the
// thread instead of going on beside it.

#include <EGL/egl.h>

#include <thread>

namespace shell::gtk {

class EngineWarmUp {
 public:
  // Starts the thread; `trusts_certificate`: the web context will be told of a certificate.
  explicit EngineWarmUp(bool trusts_certificate);
  // Waits for the thread and closes its display (the engine's own keeps the driver loaded).
  ~EngineWarmUp();
  EngineWarmUp(const EngineWarmUp&) = delete;
  EngineWarmUp& operator=(const EngineWarmUp&) = delete;

 private:
  EGLDisplay display_ = EGL_NO_DISPLAY;  // the thread's, read once it has been joined
  std::thread thread_;
};

}  // namespace shell::gtk
