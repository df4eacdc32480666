// The web front-end: the emulated PC on a canvas of a web page, compiled to
// WebAssembly. The page's script (page.js) holds the canvas, the key queue and
// the timers; this side rasters the screen as the window does and waits by
// suspending in the page's promises, so a wait costs the browser nothing.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"
#include "render/vgafont.h"

// The front-end over the page, drawing with this font.
std::unique_ptr<FrontEnd> CreateWebFrontEnd(const VgaFont& font);
