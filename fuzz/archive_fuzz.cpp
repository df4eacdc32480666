// The issue's archive fed arbitrary bytes, the way the program opens an
// issue: PcOpenIssue on the file, then every issue file's name opened and
// read, alone and then with the next name open at once, their reads taken
// in turn. What must hold:
//  - an archive refused gives a one-line reason;
//  - an open gives 0 or one of the errors the PC's file services give for a
//    regular file (2 file not found, 3 path not found, 5 access denied);
//  - no member reads more than kLargestMember bytes, and a read gives 0 or
//    5 (access denied);
//  - a member reads the same bytes alone as with another open beside it,
//    since each open member reads the archive from its own place.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/archivebounds.h"
#include "platform/pc.h"
#include "tests/support/run_program.h"

#include "fuzz/fuzz_check.h"

namespace {

constexpr size_t kChunk = 4096;  // bytes asked for by each read, as the viewer's reads come

std::string gFolder, gArchive;  // a private folder and the archive in it

// The next chunk of the member open at handle into *bytes; false at its end
// or when the read failed.
bool ReadChunk(int handle, std::string* bytes) {
  char buffer[kChunk];
  size_t got = 0;
  int error = PcReadFile(handle, buffer, sizeof buffer, &got);
  REQUIRE(error == 0 || error == 5);
  REQUIRE(got <= sizeof buffer);
  bytes->append(buffer, got);
  REQUIRE(int64_t(bytes->size()) <= kLargestMember);
  return error == 0 && got > 0;
}

int Open(const char* name, int* handle) {
  int error = PcOpenFile(name, handle);
  REQUIRE(error == 0 || error == 2 || error == 3 || error == 5);
  REQUIRE((error == 0) == (*handle >= kFirstFileHandle && *handle < kFirstFileHandle + kFileHandles));
  return error;
}

// The member's bytes read alone, and whether it could be opened.
bool ReadAlone(const char* name, std::string* bytes) {
  int handle = -1;
  if (Open(name, &handle) != 0) return false;
  while (ReadChunk(handle, bytes)) {
  }
  REQUIRE(PcCloseFile(handle) == 0);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gFolder = MakeFuzzFolder("archive_fuzz", {"issue.arc"});
  gArchive = gFolder + "/issue.arc";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(gArchive.c_str(), "wb");
  REQUIRE(f != nullptr);
  REQUIRE(std::fwrite(data, 1, size, f) == size);
  std::fclose(f);

  std::string error;
  if (!PcOpenIssue(gArchive, &error)) {
    REQUIRE(!error.empty() && error.find('\n') == std::string::npos);
    return 0;
  }
  constexpr int kNames = int(sizeof kIssueFiles / sizeof kIssueFiles[0]);
  for (int i = 0; i < kNames; ++i) {
    std::string alone;
    if (!ReadAlone(kIssueFiles[i], &alone)) continue;
    // Again, with the next name open beside it, the two read in turn.
    int first = -1, second = -1;
    REQUIRE(Open(kIssueFiles[i], &first) == 0);
    bool secondOpen = Open(kIssueFiles[(i + 1) % kNames], &second) == 0;
    std::string together, other;
    bool more = true, moreOther = secondOpen;
    while (more || moreOther) {
      if (more) more = ReadChunk(first, &together);
      if (moreOther) moreOther = ReadChunk(second, &other);
    }
    REQUIRE(together == alone);
    REQUIRE(PcCloseFile(first) == 0);
    if (secondOpen) REQUIRE(PcCloseFile(second) == 0);
  }
  PcCloseIssue();
  return 0;
}
