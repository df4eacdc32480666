// Wuffs's single-file release as a benchmark peer: its base and GIF modules
// only, compiled here with the benchmark's own optimisation flags.
#define WUFFS_IMPLEMENTATION
#define WUFFS_CONFIG__MODULES
#define WUFFS_CONFIG__MODULE__BASE
#define WUFFS_CONFIG__MODULE__GIF
#include "wuffs-v0.4.c"  // NOLINT(bugprone-suspicious-include): its release is one .c file

#include "bench/wuffs_peer.h"

const char* WuffsVersion(void) { return WUFFS_VERSION_STRING; }

int WuffsDecodeFirstImage(const uint8_t* data, size_t size, uint8_t* pixels, size_t capacity, uint32_t* width,
                          uint32_t* height) {
  // One decoder, allocated at the first call; each decode initialises it
  // afresh, leaving its internal buffers as they are (as Wuffs's own
  // benchmarks do: its decoder initialises what it reads before reading it).
  static wuffs_gif__decoder* decoder;
  if (!decoder) decoder = (wuffs_gif__decoder*)malloc(sizeof__wuffs_gif__decoder());
  if (!decoder) return 0;
  wuffs_base__status status = wuffs_gif__decoder__initialize(decoder, sizeof__wuffs_gif__decoder(), WUFFS_VERSION,
                                                             WUFFS_INITIALIZE__LEAVE_INTERNAL_BUFFERS_UNINITIALIZED);
  if (!wuffs_base__status__is_ok(&status)) return 0;
  wuffs_base__io_buffer src = wuffs_base__ptr_u8__reader((uint8_t*)data, size, true);
  wuffs_base__image_config config = {0};
  status = wuffs_gif__decoder__decode_image_config(decoder, &config, &src);
  if (!wuffs_base__status__is_ok(&status)) return 0;
  uint32_t w = wuffs_base__pixel_config__width(&config.pixcfg), h = wuffs_base__pixel_config__height(&config.pixcfg);
  if ((uint64_t)w * h + WUFFS_BASE__PIXEL_FORMAT__INDEXED__PALETTE_BYTE_LENGTH > capacity) return 0;
  wuffs_base__pixel_config__set(&config.pixcfg, WUFFS_BASE__PIXEL_FORMAT__INDEXED__BGRA_BINARY,
                                WUFFS_BASE__PIXEL_SUBSAMPLING__NONE, w, h);
  wuffs_base__pixel_buffer buffer;
  status = wuffs_base__pixel_buffer__set_from_slice(&buffer, &config.pixcfg,
                                                    wuffs_base__make_slice_u8(pixels, capacity));
  if (!wuffs_base__status__is_ok(&status)) return 0;
  status = wuffs_gif__decoder__decode_frame(decoder, &buffer, &src, WUFFS_BASE__PIXEL_BLEND__SRC,
                                            wuffs_base__empty_slice_u8(), NULL);
  if (!wuffs_base__status__is_ok(&status)) return 0;
  *width = w;
  *height = h;
  return 1;
}
