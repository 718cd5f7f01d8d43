/* The least a window with two level meters can cost: wakes 50 times a second, redraws two
 * 20 x 112 images with new levels (XPutImage) and flushes. Nothing else: no toolkit, no
 * events, no sound. compare-desktop builds it with cc and measures it as a floor.
 *
 *   meter-window SECONDS
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { WIDTH = 20, HEIGHT = 112, TICK_NS = 20000000 };

/* Straight into the image's rows, as a meter that owns its pixels would: XPutPixel goes
 * through a function pointer for every pixel and would make the floor cost more than the
 * drawing it stands for. The default visual here is 24-bit TrueColor in 32-bit pixels. */
static void draw_level(XImage *image, int level) {
  for (int y = 0; y < HEIGHT; ++y) {
    int lit = HEIGHT - y <= level;
    uint32_t colour = lit ? (y < HEIGHT / 4 ? 0xe04030u : 0x40c060u) : 0x202020u;
    uint32_t *row = (uint32_t *)(image->data + (size_t)y * (size_t)image->bytes_per_line);
    for (int x = 0; x < WIDTH; ++x)
      row[x] = colour;
  }
}

int main(int argc, char **argv) {
  double seconds = argc > 1 ? atof(argv[1]) : 60;
  if (seconds <= 0 || seconds > 3600)
    seconds = 60;
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "meter-window: no display\n");
    return 1;
  }
  int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 80, 132, 0,
                                      0, BlackPixel(display, screen));
  XMapWindow(display, window);
  GC gc = XCreateGC(display, window, 0, NULL);
  XImage *images[2];
  for (int i = 0; i < 2; ++i) {
    char *data = malloc((size_t)WIDTH * HEIGHT * 4);
    if (!data)
      return 1;
    images[i] = XCreateImage(display, DefaultVisual(display, screen),
                             (unsigned)DefaultDepth(display, screen), ZPixmap, 0, data, WIDTH,
                             HEIGHT, 32, 0);
    if (!images[i] || images[i]->bits_per_pixel != 32) {
      fprintf(stderr, "meter-window: the display's pixels are not 32-bit\n");
      return 1;
    }
  }
  struct timespec next;
  clock_gettime(CLOCK_MONOTONIC, &next);
  long ticks = (long)(seconds * 1e9 / TICK_NS);
  for (long tick = 0; tick < ticks; ++tick) {
    for (int i = 0; i < 2; ++i) {
      /* A level that moves every tick, differently in each channel, like music does. */
      int level = (int)((tick * (7 + 4 * i) + 37 * i) % (2 * HEIGHT));
      draw_level(images[i], level < HEIGHT ? level : 2 * HEIGHT - level);
      XPutImage(display, window, gc, images[i], 0, 0, 10 + 40 * i, 10, WIDTH, HEIGHT);
    }
    XFlush(display);
    next.tv_nsec += TICK_NS;
    if (next.tv_nsec >= 1000000000) {
      next.tv_nsec -= 1000000000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
  }
  for (int i = 0; i < 2; ++i)
    XDestroyImage(images[i]);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return 0;
}
