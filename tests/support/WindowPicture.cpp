/*
 * Finds a window by its title with xdotool on the virtual display, then reads its pixels back from
 * the X server into a WindowPicture. Each pixel is masked to the 0xRRGGBB form that WindowPicture
 * stores.
 */
#include "support/WindowPicture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace testing_support {

namespace {

// The first window that xdotool finds by that title, or 0.
Window findWindow(const VirtualDisplay& display, const std::string& title) {
  // The search runs with DISPLAY set to the virtual display and stops after 20 seconds.
  ProcessOptions options;
  options.env["DISPLAY"] = display.name();
  options.timeout = std::chrono::seconds(20);
  RunResult r = run({"xdotool", "search", "--name", title}, options);
  if (!r.exited || r.status != 0) return 0;
  // strtoul reads only the leading decimal id. With several matches on separate lines, only the
  // first one counts.
  return std::strtoul(r.out.c_str(), nullptr, 10);
}

}  // namespace

bool captureWindow(const VirtualDisplay& display, const std::string& title,
                   WindowPicture* picture) {
  Window window = findWindow(display, title);
  if (window == 0) return false;
  Display* x = XOpenDisplay(display.name().c_str());
  if (!x) return false;
  XWindowAttributes attributes;
  XImage* image = nullptr;
  bool captured = false;
  // The image is read only when the attributes come back and the window is viewable. Otherwise
  // captured stays false and `picture` is left as it was.
  if (XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable)
    image = XGetImage(x, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
  if (image) {
    picture->width = image->width;
    picture->height = image->height;
    // The count is taken in size_t, so a large width times height cannot overflow int.
    picture->pixels.resize(size_t(image->width) * image->height);
    for (int y = 0; y < image->height; ++y)
      for (int xx = 0; xx < image->width; ++xx)
        picture->pixels[size_t(y) * image->width + xx] = XGetPixel(image, xx, y) & 0xFFFFFF;
    XDestroyImage(image);
    captured = true;
  }
  // The display connection is closed on every path once it has opened.
  XCloseDisplay(x);
  return captured;
}

}  // namespace testing_support
