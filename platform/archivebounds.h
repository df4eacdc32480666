// The bounds an issue's archive is held to, wherever it is read (the
// program's archive reader, platform/issuearchive.cpp, and the web page's),
// so that no archive can hold the program. Each bound counts work done
// (bytes, members, headers), never time, so that an archive is taken or
// refused alike on every machine and in every build.
//
// - An archive file larger than kLargestArchive is refused before it is read:
//   members that unpack to kMostUnpacked, with their headers, need less under
//   every method of packing.
// - An archive whose directory (a zip's central directory, as its end record
//   counts it) lists more than kMostMembers entries is refused before the
//   directory is read.
// - At most kMostMembers entries (headers) in all, and at most kMostUnpacked
//   bytes unpacked by one pass over the archive: beyond either, the archive is
//   refused when it is opened; a later pass that reaches the bound fails.
// - A member larger than kLargestMember, damaged or encrypted is an unreadable
//   file (access denied).
#pragma once

#include <cstdint>

constexpr int kMostMembers = 1000;                      // entries of an issue's archive, at most
constexpr int64_t kLargestMember = int64_t(8) << 20;    // bytes of a member that is read, at most
constexpr int64_t kMostUnpacked = int64_t(64) << 20;    // bytes unpacked by one pass over the archive, at most
constexpr int64_t kLargestArchive = 2 * kMostUnpacked;  // bytes of the archive file, at most
