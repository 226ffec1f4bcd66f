/*
 * Utilities a defect-list loader of the TAVO view uses: a defect coordinate
 * written as text and the point it gives, the neighbours that replace a
 * defect in a validity map (one byte per sensor pixel, 0 defective, 1
 * valid) and the match of a calibration data set's model pattern with the
 * camera's model text.
 */
#pragma once

#include <stdint.h>

#include "tavoprocess.h"

/* A pixel of the sensor: x, then y. */
struct POINT {
	int32_t x, y;
};
static_assert(sizeof(POINT) == 8, "POINT is two int32");

/* Stores x and y (nothing into a null point). */
void set_POINT_value(POINT *p, int x, int y);
/* "x,y" in decimal; 1 with both, 0 when a part is missing or longer than 15 characters. */
int interpret_coordinate_string(const char *text, int &x, int &y);
/* Fills the defect's weights and neighbours from its x and y; the map has
 * width x height bytes. */
void search_cross_validpixel(tavodefect &d, const char *map, int width, int height);
/* '*' ends the match, '?' takes any character, '#' any decimal digit;
 * otherwise the pattern and the model text must end together. */
int is_fit_modelpattern(const char *pattern, const char *model);
