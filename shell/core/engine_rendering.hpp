#pragma once
// Whether the web engine composites its pages with the GPU. Platform-free: the rule by which a
// platform layer that chooses the engine's rendering before its first web context decides.

#include <span>
#include <string>
#include <string_view>

namespace shell::detail {

// The engine's own variables that choose how it renders (WebKitGTK's): one the user has set is the
// user's choice, which the program leaves as it is.
inline constexpr std::string_view kEngineRenderingVariables[] = {
    "WEBKIT_DISABLE_COMPOSITING_MODE", "WEBKIT_FORCE_COMPOSITING_MODE", "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_FORCE_DMABUF_RENDERER"};

// Whether the engine is asked to paint without accelerated compositing. The engine composites a
// page's layers with OpenGL; on a machine without a GPU that OpenGL is a software rasteriser,
// which compiles every shader of a first paint on the processor, so the first page comes later and
// the processes keep some 60 MiB more, for no smoother drawing. A machine whose device folder
// (`/dev/dri`, its entries' names in `device_entries`) holds no render node ("renderD128" and on)
// has no GPU a web process could render with. `user_chose`: one of kEngineRenderingVariables is set.
bool paint_without_compositing(std::span<const std::string> device_entries, bool user_chose);

// What the engine is told (each variable set to "1") where it paints without compositing: no
// accelerated compositing, and no DMA-BUF renderer, the way composited frames reach the program's
// own process. Without composited frames that renderer has nothing to show, yet its OpenGL set-up
// in the program's process (Mesa's driver loaded as the first page starts) holds the window back
// from showing and keeps some 1.4 MiB.
inline constexpr std::string_view kWithoutCompositingVariables[] = {"WEBKIT_DISABLE_COMPOSITING_MODE",
                                                                    "WEBKIT_DISABLE_DMABUF_RENDERER"};

}  // namespace shell::detail
