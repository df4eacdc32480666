// The window front-end: the emulated PC in an SDL2 window, as the VGA showed it.
#pragma once

#include <memory>
#include <string>

#include "platform/frontend.h"

// Opens the window; nullptr with a reason if it cannot.
std::unique_ptr<FrontEnd> CreateWindowFrontEnd(std::string* error);
