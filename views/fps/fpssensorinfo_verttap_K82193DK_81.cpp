/*
 * K82193DK-81: the highest frame rate of the two-window mode from the first
 * window's length and the binning code.
 */
#include "fpssensorinfo_verttap_K82193DK_81.h"

namespace {

/* Microseconds per line read out, per timing variant, for binning 2 and 4. */
struct linetimes
{
	double bin2, bin4;
};
const linetimes variant_linetimes[] = {{21.28, 21.1}, {28.2, 28.2}};

} // namespace

int fpssensorinfo_verttap_K82193DK_81::calc_maxframerate(double &fps)
{
	if (!fpscmd.SMD()->is_support('W'))
		return 0;
	if (timing_variant != 1 && timing_variant != 2)
		return 0;
	const linetimes &lt = variant_linetimes[timing_variant - 1];
	// Camera values: lengths are formed in doubles so that none overflows.
	const int length = fpscmd.FDV()->get_value(2);
	const double L = length;
	double us;
	switch (fpscmd.SPX()->get_value()) {
	case 2: {
		const double half = length / 2;
		us = (half + 3) * lt.bin2 + (1533 - L) * 2.5 + 250;
		break;
	}
	case 4: {
		const double q = length / 4;
		us = (q + 3) * lt.bin4 + (1533 - L) * 2.5 + 170;
		break;
	}
	default:
		us = (L + 3) * 42.9 + (1533 - L) * 5 + 221;
		break;
	}
	const double t = us / 1000 / 1000;
	if (!(t > 0))
		return 0;
	fps = 1 / t;
	return 1;
}
