// An issue read straight from the archive it was passed around in, never
// unpacked to disk: the members are found by name as the PC's files are
// (letter case ignored, the name spelled as asked winning), at the archive's
// top or else inside its one folder, and each is read afresh from the archive
// when opened. Built only where the archive library is; elsewhere every call fails.
//
// The bounds that hold it, so that no archive can hold the program, are
// those of platform/archivebounds.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/archivebounds.h"

// Whether two names are the same to the PC's file system, which ignores the
// letter case of A to Z (other bytes must be equal).
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

// Takes fd, an open regular file, as the issue's archive and lists its
// members; on failure closes fd and gives a one-line reason.
bool OpenIssueArchive(int fd, std::string* error);
void CloseIssueArchive();
bool IssueArchiveOpen();

// The member of the name into slot (0 to kFileHandles - 1, one per file handle), and its bytes in order. Each
// returns 0 or an extended error code, as the PC's file services do.
int OpenArchiveMember(int slot, const std::string& name);
int ReadArchiveMember(int slot, void* buffer, size_t count, size_t* got);
void CloseArchiveMember(int slot);
