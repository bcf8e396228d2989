// PNG files through cairo.
#include "host/render/PngFile.h"

#include <cairo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Cairo hands over the PNG in pieces; a short write becomes an error status, which makes the whole
// export fail.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  FILE* file = static_cast<FILE*>(closure);
  return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                      : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

bool writePngFile(const uint32_t* pixels, int width, int height, const std::string& path,
                  std::string& error) {
  std::string temporary = path + ".XXXXXX";
  // mkstemp replaces the X's in place, so from here on temporary holds the real name.
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp makes the file private; the picture gets the modes a new file normally has.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it is put back at once. With a mask of 022 the
  // file gets mode 0644.
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
  FILE* file = fdopen(descriptor, "wb");
  if (!file) {
    error = path + ": " + std::strerror(errno);
    // The descriptor is still owned here; once fdopen succeeds, fclose closes it.
    close(descriptor);
    unlink(temporary.c_str());
    return false;
  }
  cairo_surface_t* picture = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels)), CAIRO_FORMAT_ARGB32, width,
      height, width * static_cast<int>(sizeof(uint32_t)));
  const bool written =
      cairo_surface_write_to_png_stream(picture, writeToFile, file) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(picture);
  // fclose writes out the last buffered bytes, so its result counts and it must precede the
  // rename.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    // errno tells the reason only when the rename was the step that failed.
    error = path + ": " + (written && closed ? std::strerror(errno) : "cannot write the picture");
    unlink(temporary.c_str());
    return false;
  }
  return true;
}
