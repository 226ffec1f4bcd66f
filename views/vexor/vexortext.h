/*
 * Text helpers of the line-scan command objects: texts are written whole
 * into the caller's buffer or refused, and numbers read from camera replies
 * never run past the reply nor overflow.
 */
#pragma once

#include <stdint.h>

/*
 * Formats into buffer (size bytes with the terminator); the length written,
 * or ZELOERR_INVALIDPARAM when the text does not fit whole (the buffer then
 * holds an empty text when size > 0).
 */
int vexortext_format(char *buffer, int size, const char *format, ...) __attribute__((format(printf, 3, 4)));
/* Appends to a text of `used` characters in the same way; the new length or ZELOERR_INVALIDPARAM. */
int vexortext_append(char *buffer, int size, int used, const char *format, ...) __attribute__((format(printf, 4, 5)));

/* Length of a reply: its terminated length, at most `length` when that is not negative. */
int vexortext_length(const char *reply, int length);
/* Copies at most n characters and a terminator into a buffer of size bytes; the length copied. */
int vexortext_copy(char *buffer, int size, const char *text, int n);

/*
 * The decimal integer at text[0 .. n-1]: blanks, an optional sign, digits;
 * saturated to int32. `end` gets the index after the digits; `digits` whether
 * any digit was read.
 */
int32_t vexortext_decimal(const char *text, int n, int *end = nullptr, int *digits = nullptr);
/* The same over a terminated text. */
int32_t vexortext_decimal(const char *text);
/*
 * A number of a camera reply at text[0 .. n-1], read as vexortext_decimal
 * reads it: 1 with value and end when there are digits and the number fits
 * int32, else 0 (no number, or one that does not fit) and nothing set.
 */
int vexortext_number(const char *text, int n, int32_t &value, int *end = nullptr);

/* The three numbers of a version text "%d.%d.%d"; numbers that cannot be read are 0. */
void vexortext_version(const char *text, int numbers[3]);
/* The version as "%d.%02d.%02d" (buffer of at least 48 bytes). */
void vexortext_normalversion(const char *text, char *buffer, int size);
/* Case-insensitive comparison of two texts; <0, 0, >0. Null is "". */
int vexortext_compare(const char *a, const char *b);
/* Rounds x through the text "%.*f" with `decimals` digits, as the camera will read it. */
double vexortext_round(double x, int decimals);
