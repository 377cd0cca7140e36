/* Watches a rectangle of an X display and prints the wall-clock time (CLOCK_REALTIME, in
 * nanoseconds) at which any of its pixels first differs from how it looked when the probe
 * started. Writes "ready" to stderr once that first look is taken, so the caller starts the
 * program under test only then.
 *
 *   first_pixel_probe X Y WIDTH HEIGHT TIMEOUT_MS
 *
 * Prints nothing and exits 1 when nothing changed within the time-out. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static long long now_ns(clockid_t clock) {
    struct timespec t;
    clock_gettime(clock, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: first_pixel_probe X Y WIDTH HEIGHT TIMEOUT_MS\n");
        return 2;
    }
    const int x = atoi(argv[1]), y = atoi(argv[2]);
    const unsigned w = (unsigned)atoi(argv[3]), h = (unsigned)atoi(argv[4]);
    const long long timeout_ns = atoll(argv[5]) * 1000000LL;
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "first_pixel_probe: no display\n");
        return 2;
    }
    const Window root = DefaultRootWindow(display);
    XImage* first = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
    if (!first) {
        fprintf(stderr, "first_pixel_probe: the rectangle could not be read\n");
        return 2;
    }
    const size_t bytes = (size_t)first->bytes_per_line * h;
    fprintf(stderr, "ready\n");
    const long long end = now_ns(CLOCK_MONOTONIC) + timeout_ns;
    while (now_ns(CLOCK_MONOTONIC) < end) {
        XImage* current = XGetImage(display, root, x, y, w, h, AllPlanes, ZPixmap);
        if (current) {
            const int changed = memcmp(first->data, current->data, bytes) != 0;
            XDestroyImage(current);
            if (changed) {
                printf("%lld\n", now_ns(CLOCK_REALTIME));
                return 0;
            }
        }
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, NULL);
    }
    return 1;
}
