// Serial line mode record and its "baud,parity,databits,stopbits" text.
#include "misccomm.h"

#include <ctype.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>

#include "misctext.h"

namespace {

// Reads an int as the "%d" conversion does (white space, sign, digits),
// clamping digit strings beyond the int range.
bool scan_int(const char *&p, int &v)
{
	const char *q = p;
	while (isspace(static_cast<unsigned char>(*q)))
		q++;
	bool negative = false;
	if (*q == '+' || *q == '-') {
		negative = *q == '-';
		q++;
	}
	if (!read_decimal_clamped(q, negative, v))
		return false;
	p = q;
	return true;
}

} // namespace

int MISCCOMMPARAM::parse_commmode(const char *text)
{
	if (!text)
		return 0;
	// The text form is "%d,%c,%d,%lf"; fields are read as far as they match.
	int baud = 0;
	char par = 0;
	int bits = 0;
	double stop = 0;
	int fields = 0;
	const char *p = text;
	if (scan_int(p, baud)) {
		fields = 1;
		if (*p == ',' && p[1]) {
			par = p[1];
			p += 2;
			fields = 2;
			if (*p == ',') {
				p++;
				if (scan_int(p, bits)) {
					fields = 3;
					if (*p == ',') {
						p++;
						char *end = nullptr;
						double d = strtod(p, &end);
						if (end != p) {
							stop = d;
							fields = 4;
						}
					}
				}
			}
		}
	}
	_setup(fields, baud, par, bits, stop);
	return fields;
}

void MISCCOMMPARAM::_setup(int fields, int baud, char par, int bits, double stop)
{
	if (fields >= 1) {
		// Below 1200 the value counts hundreds of baud.
		long long b = baud < 1200 ? static_cast<long long>(baud) * 100 : baud;
		baudrate = b < INT_MIN ? INT_MIN : static_cast<int>(b);
	}
	if (fields >= 2) {
		if (par == 'E' || par == 'e')
			parity = 2;
		else if (par == 'O' || par == 'o')
			parity = 1;
		else
			parity = 0;
	}
	if (fields >= 3)
		databits = static_cast<char>(bits);
	if (fields >= 4) {
		if (stop == 1.5)
			stopbits = 1;
		else if (stop == 2.0)
			stopbits = 2;
		else
			stopbits = 0;
	}
}

int MISCCOMMPARAM::_get_commmode(int &baud, char &par, int &bits, double &stop) const
{
	baud = baudrate;
	par = parity == 1 ? 'o' : parity == 2 ? 'e' : 'n';
	bits = databits;
	stop = stopbits == 1 ? 1.5 : stopbits == 2 ? 2.0 : 1.0;
	return stopbits;
}

int MISCCOMMPARAM::get_commmode_str(char *buf, int size) const
{
	int baud;
	char par;
	int bits;
	double stop;
	_get_commmode(baud, par, bits, stop);
	if (!buf || size <= 0)
		return snprintf(nullptr, 0, "%d,%c,%d,%lf", baud, par, bits, stop);
	int n = snprintf(buf, static_cast<size_t>(size), "%d,%c,%d,%lf", baud, par, bits, stop);
	return n < size ? n : size - 1;
}
