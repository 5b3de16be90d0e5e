// Build-time rasteriser for the desktop icons: draws one SVG file into a square PNG.
//
//     tw-icon IN.svg SIZE OUT.png
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: tw-icon IN.svg SIZE OUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    // atoi gives 0 for text that is not a number, so this rejects it too. At the upper limit the
    // surface takes 4096 x 4096 x 4 bytes, or 64 MiB.
    if (size <= 0 || size > 4096) {
        std::fprintf(stderr, "error: %s: bad size\n", argv[2]);
        return 2;
    }
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(argv[1], &error);
    if (!handle) {
        std::fprintf(stderr, "error: %s: %s\n", argv[1], error ? error->message : "unreadable");
        if (error) g_error_free(error);
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    // The drawing is scaled to fit this square with its proportions kept, so a wide SVG does not
    // fill the height.
    RsvgRectangle viewport{0, 0, static_cast<double>(size), static_cast<double>(size)};
    bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
    // The surface holds its own reference and outlives the context, so it can still be written.
    cairo_destroy(cr);
    int status = 0;
    if (!drawn) {
        std::fprintf(stderr, "error: %s: %s\n", argv[1], error ? error->message : "cannot draw");
        status = 2;
    } else if (cairo_surface_write_to_png(surface, argv[3]) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "error: %s: cannot write\n", argv[3]);
        status = 2;
    }
    // Success and failure both reach this clean-up; error is set only if rendering reported one.
    if (error) g_error_free(error);
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return status;
}
