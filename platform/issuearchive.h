// An issue read straight from the archive it was passed around in, never
// unpacked to disk: the members are found by name as the PC's files are
// (letter case ignored, the name spelled as asked winning), at the archive's
// top or else inside its one folder, and each is read afresh from the archive
// when opened. Built only where the archive library is; elsewhere every call fails.
//
// Bounds, so that no archive can hold the program: at most kMostMembers
// members; a pass over the archive (looking for a member) unpacks at most
// kMostUnpacked bytes in at most kLongestPass; a member larger than
// kLargestMember, damaged or encrypted is an unreadable file (access denied).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kMostMembers = 1000;                    // members of an issue's archive, at most
constexpr int64_t kLargestMember = int64_t(8) << 20;  // bytes of a member that is read, at most
constexpr int64_t kMostUnpacked = int64_t(64) << 20;  // bytes unpacked by one pass over the archive, at most
constexpr int64_t kLongestPass = 1000;                // milliseconds of one pass over the archive, at most

// Whether two names are the same to the PC's file system, which ignores the
// letter case of A to Z (other bytes must be equal).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// Takes fd, an open regular file, as the issue's archive and lists its
// members; on failure closes fd and gives a one-line reason.
bool OpenIssueArchive(int fd, std::string* error);
void CloseIssueArchive();
bool IssueArchiveOpen();

// The member of the name into slot (0 to 7), and its bytes in order. Each
// returns 0 or an extended error code, as the PC's file services do.
int OpenArchiveMember(int slot, const std::string& name);
int ReadArchiveMember(int slot, void* buffer, size_t count, size_t* got);
void CloseArchiveMember(int slot);
