/*
 * Turns the compiled-in pixels into an opaque picture by blending each one with the dialog face
 * colour.
 */
#include "ui/about/app_icon.h"

#include "ui/about/program_icon_pixels.h"

namespace wendrix {
namespace {

constexpr Colour kDialogFace = rgb(240, 240, 240);

// One channel of `over` laid with opacity alpha (0..255) on the same channel of `under`.
constexpr Colour blend(Colour over, Colour under, Colour alpha, int shift) {
    const Colour top = (over >> shift) & 0xFF, bottom = (under >> shift) & 0xFF;
    // Adding 127 rounds to the nearest value: 0 over 240 at alpha 128 gives (30480 + 127) / 255 =
    // 120. Alpha 0 keeps `under` and 255 keeps `over` exactly.
    return ((top * alpha + bottom * (255 - alpha) + 127) / 255) << shift;
}

}  // namespace

std::optional<Picture> ProgramIcon() {
    Picture icon;
    icon.width = program_icon::kWidth;
    icon.height = program_icon::kHeight;
    icon.pixels.reserve(program_icon::kPixels.size());
    for (const std::uint32_t pixel : program_icon::kPixels) {
        // The top byte is the opacity; the blended pixel leaves that byte 0.
        const Colour alpha = pixel >> 24;
        icon.pixels.push_back(blend(pixel, kDialogFace, alpha, 0) | blend(pixel, kDialogFace, alpha, 8) |
                              blend(pixel, kDialogFace, alpha, 16));
    }
    return icon;
}

}  // namespace wendrix
