// Archives made by hand, for the tests and the fuzz targets' seeds: the LHA
// form of the DOS archivers, which the archive library only reads, and a
// zip whose directory is grown beyond what an issue may have.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using Members = std::vector<std::pair<std::string, std::string>>;  // name, bytes

// v's low bytes, least significant first.
inline std::string LittleEndian(uint64_t v, int bytes) {
  std::string s;
  for (int k = 0; k < bytes; ++k) s += char((v >> (8 * k)) & 0xFF);
  return s;
}

// An LHA archive of level-0 headers and stored (-lh0-) members, as the DOS
// archivers wrote it; the archive library only reads this form.
inline std::string LhaArchive(const Members& members) {
  auto crc16 = [](const std::string& s) {
    uint16_t crc = 0;
    for (unsigned char c : s) {
      crc ^= c;
      for (int k = 0; k < 8; ++k) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
    }
    return crc;
  };
  auto le = LittleEndian;
  std::string out;
  for (const auto& [name, bytes] : members) {
    std::string h = "-lh0-" + le(uint32_t(bytes.size()), 4) + le(uint32_t(bytes.size()), 4) +
                    le(0x1D580000, 4) /* a DOS time in 1994 */ + char(0x20) + char(0) + char(name.size()) + name +
                    le(crc16(bytes), 2);
    int sum = 0;
    for (unsigned char c : h) sum += c;
    out += char(h.size()) + std::string(1, char(sum & 0xFF)) + h + bytes;
  }
  return out + std::string(1, '\0');
}

// The zip with extra entries added to its central directory, each a copy of
// its first entry (so pointing at the first member's local header), and its
// end record rewritten, in the zip64 form when asked, counting claimed
// entries where that is not 0 (else as many as there are).
inline std::string WithExtraDirectoryEntries(const std::string& zip, int extra, bool zip64, uint64_t claimed = 0) {
  auto le = LittleEndian;
  auto get = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | (unsigned char)zip[at + size_t(k)];
    return v;
  };
  size_t end = zip.rfind("PK\5\6");
  uint64_t count = get(end + 10, 2), size = get(end + 12, 4), offset = get(end + 16, 4);
  std::string directory = zip.substr(offset, size);
  size_t first = 46 + get(offset + 28, 2) + get(offset + 30, 2) + get(offset + 32, 2);
  std::string copies;
  copies.reserve(first * size_t(extra));
  for (int k = 0; k < extra; ++k) copies.append(directory, 0, first);
  std::string out = zip.substr(0, offset) + directory + copies;
  uint64_t total = claimed ? claimed : count + uint64_t(extra), cdSize = out.size() - offset;
  if (zip64) {
    uint64_t at = out.size();
    out += "PK\6\6" + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4) + le(total, 8) + le(total, 8) +
           le(cdSize, 8) + le(offset, 8);
    out += "PK\6\7" + le(0, 4) + le(at, 8) + le(1, 4);
    return out + "PK\5\6" + le(0, 4) + le(0xFFFF, 2) + le(0xFFFF, 2) + le(0xFFFFFFFF, 4) + le(0xFFFFFFFF, 4) + le(0, 2);
  }
  return out + "PK\5\6" + le(0, 4) + le(total, 2) + le(total, 2) + le(cdSize, 4) + le(offset, 4) + le(0, 2);
}
