/*
 * Loads the whole file into memory, checks the header fields against its size, and only then
 * decodes, so the pixel loop needs no bounds checks on the file data. Pictures of up to 8 bits per
 * pixel go through a palette, the others hold their colours directly. A file that fails a check
 * gives nullopt, never a partial picture.
 */
#include "platform/os/bmp_file.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/os/files.h"

namespace wendrix {

namespace {

std::uint32_t le32(const std::vector<unsigned char>& d, size_t at) {
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) | (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::uint16_t le16(const std::vector<unsigned char>& d, size_t at) {
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}

}  // namespace

std::optional<Picture> readBmpFile(const std::string& path) {
    std::ifstream in(FilePath(path), std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14 of the file header and the 40 of the smallest info header accepted,
    // which hold each fixed field read below.
    if (d.size() < 54 || d[0] != 'B' || d[1] != 'M') return std::nullopt;
    const std::uint32_t offset = le32(d, 10);
    const std::uint32_t headerSize = le32(d, 14);
    if (headerSize < 40) return std::nullopt;
    const auto width = static_cast<std::int32_t>(le32(d, 18));
    const auto rawHeight = static_cast<std::int32_t>(le32(d, 22));
    const std::uint16_t bpp = le16(d, 28);
    const std::uint32_t compression = le32(d, 30);
    if (width <= 0 || rawHeight == 0 || width > 32768 || rawHeight > 32768 || rawHeight < -32768)
        return std::nullopt;
    if (compression != 0 && !(compression == 3 && bpp == 32)) return std::nullopt;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return std::nullopt;
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // = 3 words, so 12 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
    // The order matters: the subtraction would wrap if offset were past the end.
    if (offset > d.size() || stride * static_cast<size_t>(height) > d.size() - offset) return std::nullopt;

    std::vector<Colour> palette;
    if (bpp <= 8) {
        std::uint32_t colours = le32(d, 46);
        // Zero stands for the full palette, 16 colours at 4 bits.
        if (colours == 0) colours = 1u << bpp;
        const size_t paletteAt = 14 + headerSize;
        if (colours > 256 || paletteAt + colours * 4 > offset) return std::nullopt;
        for (std::uint32_t i = 0; i < colours; ++i) {
            const size_t p = paletteAt + i * 4;
            palette.push_back(rgb(d[p + 2], d[p + 1], d[p]));
        }
    }

    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.sourcePath = path;
    pic.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // A positive height means the last row is stored first.
        const size_t row = offset + stride * static_cast<size_t>(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            Colour c = 0;
            if (bpp == 24 || bpp == 32) {
                const size_t p = row + static_cast<size_t>(x) * (bpp / 8);
                c = rgb(d[p + 2], d[p + 1], d[p]);
            } else {
                const size_t bit = static_cast<size_t>(x) * bpp;
                const unsigned byte = d[row + bit / 8];
                // The leftmost pixel has the highest bits: at 4 bits, x = 3 gives bit 12, so byte
                // 1 shifted by 0, its low half.
                const unsigned idx = (byte >> (8 - bpp - bit % 8)) & ((1u << bpp) - 1);
                if (idx >= palette.size()) return std::nullopt;
                c = palette[idx];
            }
            pic.pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = c;
        }
    }
    return pic;
}

}  // namespace wendrix
