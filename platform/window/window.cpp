/*
 * Callers always get nullptr, with the reason stored in error.
 */
#include "platform/window/window.h"

std::unique_ptr<FrontEnd> CreateWindowFrontEnd(std::string* error) {
  *error = "the window front-end is not built yet";
  return nullptr;
}
