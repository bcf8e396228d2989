// orbex-skin: draws every skin picture into resources/ as skin-<id>.png (1x) and
// skin-<id>@2x.png (twice the width and height), from the editor's layout table.
//
//   orbex-skin <resources folder>

#include <cairo.h>

#include <cstdio>
#include <string>

#include "ControlPictures.h"
#include "PageBackgrounds.h"
#include "SkinPainter.h"
#include "editor/OrbexLayout.h"

using namespace orbex_layout;

namespace {

bool drawPicture(cairo_t* cr, const SkinPicture& picture, std::string& problem) {
  SkinPainter painter(cr);
  // A page that fails describes the cause in `problem`; drawControlPicture has no such text, so
  // its failures are reported as "not drawn".
  if (picture.id == kMainPage) return drawPageBackground(painter, PageId::kMain, problem);
  if (picture.id == kSecondPage) return drawPageBackground(painter, PageId::kSecond, problem);
  return drawControlPicture(painter, picture.id);
}

bool writePicture(const SkinPicture& picture, int32_t scale, const std::string& folder) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.width * scale, picture.height * scale);
  cairo_t* cr = cairo_create(surface);
  // Drawing code keeps working in layout pixels: at scale 2 a 1 pixel line covers 2 device pixels,
  // so shapes and text are redrawn sharply, not enlarged.
  cairo_scale(cr, scale, scale);
  cairo_font_options_t* options = cairo_font_options_create();
  // Grey smoothing avoids the coloured fringes that subpixel smoothing would bake into the
  // pictures.
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);

  std::string problem;
  const bool drawn = drawPicture(cr, picture, problem);
  // Only the context ends here; the surface has its own reference and is needed for the PNG.
  cairo_destroy(cr);
  const std::string path =
      folder + "/skin-" + std::to_string(picture.id) + (scale == 2 ? "@2x.png" : ".png");
  bool written = false;
  // Nothing is written for a picture that failed to draw, so an existing file stays as it was.
  if (drawn) {
    written = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    if (!written) problem = "cannot write " + path;
  }
  cairo_surface_destroy(surface);
  if (!written) {
    std::fprintf(stderr, "orbex-skin: picture %d: %s\n", picture.id,
                 problem.empty() ? "not drawn" : problem.c_str());
  }
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orbex-skin <resources folder>\n");
    return 2;
  }
  for (size_t i = 0; i < kSkinPictureCount; ++i) {
    for (int32_t scale : {1, 2}) {
      // The first failure ends the run with code 1, leaving the files written before it in place;
      // wrong usage gives 2.
      if (!writePicture(kSkinPictures[i], scale, argv[1])) return 1;
    }
  }
  std::printf("orbex-skin: %zu pictures at 1x and 2x in %s\n", kSkinPictureCount, argv[1]);
  return 0;
}
