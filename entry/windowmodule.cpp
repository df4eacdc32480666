// Loading the window module: beside the program in the build tree, else in
// the module folder of the installation the program stands in.
#include "entry/windowmodule.h"

#include "entry/sampleissue.h"

#ifdef BCNEWS_WINDOW_MODULE
#include <dlfcn.h>
#include <unistd.h>

namespace {
constexpr char kModulePackage[] = "bcnews-window";  // the package of the window front-end
constexpr char kSdlPackage[] = "libsdl2-2.0-0";     // Debian's package of the SDL2 library
}  // namespace

// Opens the window through the window module, which only this run loads
// (with SDL2 and what it pulls in): beside the program in the build tree,
// else in the module folder of the installation the program stands in.
std::unique_ptr<FrontEnd> OpenWindowModule(const WindowOptions& options, std::string* error) {
  const std::string dir = ProgramFolder();
  void* module = nullptr;
  std::string path;
  for (const std::string& folder : {dir, dir + BCNEWS_MODULE_FROM_BIN + "/"}) {
    path = folder + BCNEWS_WINDOW_MODULE;
    if (access(path.c_str(), F_OK) != 0) continue;
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      std::string why = dlerror();
      *error = "cannot load the window front-end: " + why;
      if (why.find("libSDL2") != std::string::npos)
        *error += " (Debian: install the package " + std::string(kSdlPackage) + ")";
      return nullptr;
    }
    break;
  }
  if (!module) {
    *error = "cannot find the window front-end " BCNEWS_WINDOW_MODULE " beside the program or in " + dir +
             BCNEWS_MODULE_FROM_BIN + " (Debian: install the package " + kModulePackage + ")";
    return nullptr;
  }
  using Open = FrontEnd* (*)(const WindowOptions*, std::string*);
  auto open = reinterpret_cast<Open>(dlsym(module, "BcnewsOpenWindow"));
  if (!open) {
    *error = "the window front-end " + path + " has no entry";
    return nullptr;
  }
  return std::unique_ptr<FrontEnd>(open(&options, error));  // the module stays loaded for the run
}
#else
std::unique_ptr<FrontEnd> OpenWindowModule(const WindowOptions&, std::string* error) {
  *error = "this bcnews was built without the window front-end (SDL2's development files were missing)";
  return nullptr;
}
#endif
