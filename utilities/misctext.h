// Number, list and version readers for configuration values and camera
// replies. They never allocate; cursors move past what they read.
#pragma once

char *passspc(char *p);
const char *passspc(const char *p);
char *skipword(char *p);
const char *skipword(const char *p);

// Decimal integer; digits beyond the int range clamp to INT_MAX / INT_MIN.
int _atoi(const char *&cur, int &v);
int _atof(const char *&cur, double &v);

// The run of decimal digits at cur as an int, negated when negative, clamped
// to INT_MAX / INT_MIN; cur moves past the digits. 0 (nothing moved) when cur
// is at no digit.
int read_decimal_clamped(const char *&cur, bool negative, int &v);

// Numbers of camera replies: as _atoi and _atof, but a number that does not
// fit (an int beyond its range, a real that overflows to infinity) is no
// number: 0, and the cursor and v stay as they were.
int reply_atoi(const char *&cur, int &v);
int reply_atof(const char *&cur, double &v);

int csv2long(const char *text, int *out, int n);
int csv2double(const char *text, double *out, int n);
int omitted_csv2long(const char *text, int *out, int n);
int omitted_csv2double(const char *text, double *out, int n);

int version_str2long(const char *text, int *out, int n);
int replace_last_version_digit(char *version, int size, const char *other);
