// Pixel operations behind the filters and colour transforms of the compositor. They work
// on cairo ARGB32 image surfaces (premultiplied) in device pixels; `scaleX` and `scaleY`
// turn the filters' content-unit sizes into device pixels.
#pragma once

#include "platform/display/ColorTransform.h"

typedef struct _cairo_surface cairo_surface_t;

namespace tw::filters {

// Device pixels a filter may draw beyond the object's bounds.
double marginX(const Filter& f, double scaleX);
double marginY(const Filter& f, double scaleY);
// Applies the filter to the image in place.
void apply(cairo_surface_t* surface, const Filter& f, double scaleX, double scaleY);
// A new surface: `source` passed through the colour transform.
cairo_surface_t* transformed(cairo_surface_t* source, const ColorTransform& ct);

}  // namespace tw::filters
