/*
 * Decodes a PNG file into a per-pixel ink coverage image. It checks the signature, then walks the
 * chunks: IHDR gives the size and format, IDAT data is concatenated, and IEND stops the walk. The
 * joined data is inflated with zlib, each row's filter is undone into plain bytes, and every pixel
 * becomes alpha × (1 − grey). Any unsupported format or malformed input gives nullopt.
 */
#include "png_reader.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace text_tools_test {
namespace {

// PNG stores lengths and sizes as four big-endian bytes.
std::uint32_t BigEndian(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The Paeth predictor picks the neighbour nearest to a + b - c, preferring a and then b on ties.
// For a=10, b=20 and c=15, p is 15, so c wins with distance 0.
int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

}  // namespace

std::optional<InkImage> ReadPngInk(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::array<unsigned char, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(kSignature.begin(), kSignature.end(), file.begin())) return std::nullopt;

  std::uint32_t width = 0, height = 0;
  int channels = 0;
  std::vector<unsigned char> compressed;
  // Each chunk has a length, a type and a 4-byte trailer around its data, which is where the 12
  // extra bytes come from.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = BigEndian(&file[at]);
    // A chunk that runs past the end of the file rejects the whole file.
    if (at + 12 + length > file.size()) return std::nullopt;
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    const unsigned char* data = &file[at + 8];
    if (type == "IHDR") {
      width = BigEndian(data);
      height = BigEndian(data + 4);
      const int depth = data[8], color = data[9], interlace = data[12];
      if (depth != 8 || interlace != 0) return std::nullopt;
      // Grey, grey with alpha, RGB and RGBA map to 1 to 4 channels. Any other colour type is
      // refused.
      channels = color == 0 ? 1 : color == 4 ? 2 : color == 2 ? 3 : color == 6 ? 4 : 0;
      if (channels == 0) return std::nullopt;
    } else if (type == "IDAT") {
      compressed.insert(compressed.end(), data, data + length);
    } else if (type == "IEND") {
      break;
    }
    at += 12 + length;
  }
  // A file with no IHDR, an empty image, or a side over 20000 pixels is refused before any
  // allocation.
  if (channels == 0 || width == 0 || height == 0 || width > 20000 || height > 20000) return std::nullopt;

  const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
  // Each inflated row starts with one filter byte, hence stride + 1 per row.
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // The inflated size must fill the buffer exactly, or rows would be misread.
  if (uncompress(raw.data(), &raw_size, compressed.data(), static_cast<uLong>(compressed.size())) != Z_OK ||
      raw_size != raw.size()) {
    return std::nullopt;
  }

  std::vector<unsigned char> pixels(stride * height);
  const auto bpp = static_cast<std::size_t>(channels);
  for (std::size_t y = 0; y < height; ++y) {
    const unsigned char filter = raw[y * (stride + 1)];
    const unsigned char* line = &raw[y * (stride + 1) + 1];
    unsigned char* out = &pixels[y * stride];
    const unsigned char* up = y > 0 ? &pixels[(y - 1) * stride] : nullptr;
    for (std::size_t i = 0; i < stride; ++i) {
      // a is the same channel one pixel to the left, b is the byte above, and c is up-left. Each
      // is 0 outside the image.
      const int a = i >= bpp ? out[i - bpp] : 0;
      const int b = up != nullptr ? up[i] : 0;
      const int c = (up != nullptr && i >= bpp) ? up[i - bpp] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: predicted = 0; break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: predicted = Paeth(a, b, c); break;
        default: return std::nullopt;
      }
      // Filtered bytes add modulo 256.
      out[i] = static_cast<unsigned char>((line[i] + predicted) & 0xFF);
    }
  }

  InkImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.ink.resize(std::size_t{width} * height);
  for (std::size_t p = 0; p < image.ink.size(); ++p) {
    const unsigned char* px = &pixels[p * bpp];
    // RGB is averaged to a grey level. Opaque black gives ink 1, white or transparent gives 0, and
    // grey 51 at full alpha gives 0.8.
    const int level = channels >= 3 ? (px[0] + px[1] + px[2]) / 3 : px[0];
    const float grey = static_cast<float>(level) / 255.0f;
    const float alpha = channels == 2 ? px[1] / 255.0f : channels == 4 ? px[3] / 255.0f : 1.0f;
    image.ink[p] = alpha * (1.0f - grey);
  }
  return image;
}

}  // namespace text_tools_test
