// Files written whole or not at all: the file of the name changes only when
// the new one is whole, a link keeps pointing at the file it names, and a
// device is written in place.
#include "render/outfile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/run_program.h"

namespace {

int FilesIn(const TempFolder& folder) {
  int n = 0;
  DIR* dir = opendir(folder.path().c_str());
  while (const dirent* e = readdir(dir)) n += std::string(e->d_name) != "." && std::string(e->d_name) != "..";
  closedir(dir);
  return n;
}

TEST(OutFile, TheFileOfTheNameChangesOnlyWhenTheNewOneIsWhole) {
  TempFolder folder;
  const std::string path = folder.path() + "/out.txt";
  folder.Write("out.txt", "old");
  int why = 0;
  {
    OutFile out;
    ASSERT_TRUE(out.Open(path, &why)) << why;
    EXPECT_TRUE(out.Write("new, "));
    EXPECT_EQ(folder.Read("out.txt"), "old");
    EXPECT_EQ(FilesIn(folder), 2);  // beside it, the temporary file
  }                                 // given up
  EXPECT_EQ(folder.Read("out.txt"), "old");
  EXPECT_EQ(FilesIn(folder), 1);
  ASSERT_TRUE(WriteWholeFile(path, "new", &why)) << why;
  EXPECT_EQ(folder.Read("out.txt"), "new");
  EXPECT_EQ(FilesIn(folder), 1);

  ASSERT_EQ(symlink("out.txt", (folder.path() + "/link").c_str()), 0);
  ASSERT_TRUE(WriteWholeFile(folder.path() + "/link", "through the link", &why)) << why;
  struct stat st;
  ASSERT_EQ(lstat((folder.path() + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(folder.Read("out.txt"), "through the link");

  EXPECT_TRUE(WriteWholeFile("/dev/null", "gone", &why)) << why;  // in place: the device stays
  ASSERT_EQ(stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_FALSE(WriteWholeFile(folder.path() + "/none/x", "", &why));
  EXPECT_EQ(why, ENOENT);
}

TEST(OutFile, AFailedWriteLeavesNothing) {
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  int why = 0;
  EXPECT_FALSE(WriteWholeFile("/dev/full", std::string(100000, 'x'), &why));
  EXPECT_EQ(why, ENOSPC);
}

}  // namespace
