// Writes the window's icon as a C++ header: the program's icon (a PNG file)
// as rows of red, green, blue and alpha bytes, for the window front-end to
// hand to the window system.
//   make_icon ICON.png OUT.h
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_icon ICON.png OUT.h\n");
    return 2;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, argv[1])) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "make_icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  std::string out = "// Written by tools/make_icon from the program's icon; not to be edited.\n#pragma once\n\n";
  out += "constexpr int kIconWidth = " + std::to_string(image.width) +
         ", kIconHeight = " + std::to_string(image.height) + ";\n";
  out += "// Red, green, blue, alpha; row by row.\nconstexpr unsigned char kIconPixels[] = {";
  for (size_t i = 0; i < pixels.size(); ++i) out += (i % 16 ? " " : "\n    ") + std::to_string(pixels[i]) + ",";
  out += "\n};\n";
  FILE* f = std::fopen(argv[2], "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "make_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
