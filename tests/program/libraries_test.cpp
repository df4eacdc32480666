// The PNG, font and compression libraries are loaded only when a picture is
// made, and the archive library only for an archive: a run on a folder that writes no
// snapshot never loads them (the dynamic loader's own report
// of what it loads, which the system's C library gives under LD_DEBUG).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace {

// The loader's report of a headless run with the key script, and more
// arguments; empty when the C library gives none.
std::string LoadedBy(const TempFolder& folder, const std::string& keys, const std::string& more) {
  const std::string report = folder.path() + "/.loaded";
  const std::string command = "cd " + ShellQuote(IssueFolder()) +
                              " && LD_DEBUG=libs LD_DEBUG_OUTPUT=" + ShellQuote(report) + " " +
                              ShellQuote(BCNEWS_BINARY) + " --headless --keys " + ShellQuote(keys) + " " + more +
                              " </dev/null >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    if (entry.path().filename().string().rfind(".loaded", 0) == 0) loaded += folder.Read(entry.path().filename());
  return loaded;
}

TEST(Libraries, PngFontAndArchiveLibrariesAreLoadedOnlyWhenNeeded) {
  TempFolder plain;
  std::string loaded = LoadedBy(plain, "x Enter PgDn Esc Esc", "");
  if (loaded.find("libc.so") == std::string::npos) GTEST_SKIP() << "the C library reports no loading here";
  EXPECT_EQ(loaded.find("libpng"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libfreetype"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libz.so"), std::string::npos) << loaded;
#if BCNEWS_PRIVATE_LIBSTDCXX
  // The C++ library is the program's own and nothing calls the maths library.
  EXPECT_EQ(loaded.find("libstdc++"), std::string::npos) << loaded;
  EXPECT_EQ(loaded.find("libm.so"), std::string::npos) << loaded;
#endif
  EXPECT_EQ(loaded.find("libarchive"), std::string::npos) << loaded;  // the issue is a folder
#if BCNEWS_HAVE_PNG && BCNEWS_HAVE_FREETYPE
  TempFolder snapped;
  loaded = LoadedBy(snapped, "x snap:menu Esc", "--snap-dir " + ShellQuote(snapped.path()));
  EXPECT_NE(loaded.find("libpng"), std::string::npos) << loaded;
  EXPECT_NE(loaded.find("libfreetype"), std::string::npos) << loaded;
#endif
}

}  // namespace
