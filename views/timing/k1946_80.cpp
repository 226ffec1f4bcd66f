/*
 * K1946-80 readout sequence and the conversions built on it.
 */
#include "k1946_80.h"

#include <math.h>
#include <string.h>

#include "TAVOCMD.h"
#include "timingmath.h"

namespace {

// Models a frame as a list of readout slots, each costing a number of 0.1 us clocks, and answers
// exposure questions by walking that list. fill builds the list from a command set and must run
// before totals or conversions are asked for. A partial frame is counted in slots from the end of
// the list: tail turns such a count into seconds, exposure_to_sht turns seconds into a count. The
// free functions that need a frame fill an object of their own, so calls share no state.
const int32_t SENSOR_WIDTH = 656;
const int32_t SENSOR_HEIGHT = 494;
const int64_t LINES_PER_FRAME = 497;

/* ceil(a / b) as the camera counts it: truncation plus one when short. */
int64_t ceilq(double a, double b)
{
	// 5 / 2 truncates to 2, and 5 > 2 x 2 adds the missing one; 4 / 2 stays 2.
	int32_t q = timing_int32(a / b);
	if (a > (double)q * b)
		return (int64_t)q + 1;
	return q;
}

/*
 * Whole frames in an exposure. A quotient within rounding noise below a
 * whole number counts as that number: 7 x T / T computes as 6.9999999999999991
 * and must give 7 frames, not 6 frames and a full frame of slots.
 */
int32_t wholeframes(double e, double T)
{
	// The negated comparisons also send a NaN to 0 frames.
	if (!(T > 0) || !(e > 0))
		return 0;
	return timing_int32(trunc(e / T + 1e-9));
}

} // namespace

// slots points into this object's own storage, so a memberwise copy would still walk the source's
// list.
readouttiming::readouttiming()
	: tick(1e-7), clocks_dump(737), clocks_image(737), clocks_shift(13), clocks_framestart(737),
	  region{0, 0, SENSOR_WIDTH, SENSOR_HEIGHT, 1}, slots(storage), m_used(0)
{
	memset(storage, 0, sizeof storage);
}

readouttiming::~readouttiming() = default;

const readoutslot *readouttiming::get_readout_timeinfo() const
{
	return slots;
}

// The start is clamped before the size, which may use only what is left: x = 600 with w = 100
// gives w = 56. Binning is at least 1 because callers divide by it.
void k1946_80_region(const TAVO_COMMAND &cmd, int32_t r[5])
{
	int32_t x = 0, y = 0, w = 0, h = 0, b = 1;
	cmd.SAR.get_value(x, y, w, h, b);
	x = (int32_t)timing_clamp64(x, 0, SENSOR_WIDTH);
	w = (int32_t)timing_clamp64(w, 0, SENSOR_WIDTH - x);
	y = (int32_t)timing_clamp64(y, 0, SENSOR_HEIGHT);
	h = (int32_t)timing_clamp64(h, 0, SENSOR_HEIGHT - y);
	if (b < 1)
		b = 1;
	r[0] = x;
	r[1] = y;
	r[2] = w;
	r[3] = h;
	r[4] = b;
}

void readouttiming::add(int64_t kind)
{
	// The last storage slot stays the end slot whatever the region.
	if (m_used >= STORAGE_SLOTS - 1)
		return;
	storage[m_used++] = readoutslot{kind, 1, 0, 0};
}

void readouttiming::fill(const TAVO_COMMAND &cmd)
{
	// Reset on every call, since clocks_image is added to below and would grow if the object were
	// filled twice.
	tick = 1e-7;
	clocks_dump = 737;
	clocks_image = 737;
	clocks_shift = 13;
	clocks_framestart = 737;
	if (cmd.SMD.get_value() == 'E') {
		k1946_80_region(cmd, region);
	} else {
		region[0] = 0;
		region[1] = 0;
		region[2] = SENSOR_WIDTH;
		region[3] = SENSOR_HEIGHT;
		region[4] = 1;
	}
	int32_t y = region[1], height = region[3], binning = region[4];
	// 656 unbinned columns make an image line of 737 + 656 x 31 = 21073 clocks, or 5329 with
	// variant 2.
	if (cmd.SSP.get_value() == 'S')
		clocks_image += (int64_t)(region[2] / binning) * (cmd.k1946_80_readout_variant == 2 ? 7 : 31);

	memset(storage, 0, sizeof storage);
	m_used = 0;
	// Start, 12 shifts, 494 sensor rows and 2 shifts make 509 slots for any region.
	add(READOUTSLOT_FRAMESTART);
	for (int i = 0; i < 12; ++i)
		add(READOUTSLOT_SHIFT);
	for (int32_t i = 0; i < y; ++i)
		add(i % 7 == 6 ? READOUTSLOT_DUMP : READOUTSLOT_SHIFT);
	// Binning 2 alternates a shift with an image line, so 494 rows give 247 image lines.
	for (int32_t j = 0; j < height; ++j)
		add(j % binning == binning - 1 ? READOUTSLOT_IMAGE : READOUTSLOT_SHIFT);
	// c is the row on the sensor, so the dump on every seventh row does not restart behind the
	// region.
	if (y + height <= SENSOR_HEIGHT - 1)
		for (int32_t c = y + height; c <= SENSOR_HEIGHT - 1; ++c)
			add(c % 7 == 6 ? READOUTSLOT_DUMP : READOUTSLOT_SHIFT);
	add(READOUTSLOT_SHIFT);
	add(READOUTSLOT_SHIFT);
}

int64_t readouttiming::slot_repeat(const readoutslot &s) const
{
	int64_t n = s.count;
	if (s.divy != 0)
		n += region[1] / s.divy;
	if (s.divh != 0)
		n += region[3] / s.divh;
	return n;
}

int64_t readouttiming::slot_clocks(const readoutslot &s) const
{
	switch (s.kind) {
	case READOUTSLOT_SHIFT:
		return clocks_shift;
	case READOUTSLOT_FRAMESTART:
		return clocks_framestart;
	case READOUTSLOT_DUMP:
		return clocks_dump;
	case READOUTSLOT_IMAGE:
		return clocks_image;
	default:
		return 0;
	}
}

int64_t readouttiming::total_slots() const
{
	int64_t n = 0;
	for (const readoutslot *s = slots; s->kind != READOUTSLOT_END; ++s)
		n += slot_repeat(*s);
	return n;
}

int64_t readouttiming::total_ticks() const
{
	int64_t n = 0;
	for (const readoutslot *s = slots; s->kind != READOUTSLOT_END; ++s)
		n += slot_repeat(*s) * slot_clocks(*s);
	return n;
}

int64_t readouttiming::last_clocks() const
{
	const readoutslot *last = nullptr;
	for (const readoutslot *s = slots; s->kind != READOUTSLOT_END; ++s)
		last = s;
	return last ? slot_clocks(*last) : 0;
}

int64_t readouttiming::storage_kind(int64_t index) const
{
	if (index < 0 || index >= STORAGE_SLOTS)
		return READOUTSLOT_END;
	return storage[index].kind;
}

double readouttiming::tail(int64_t k) const
{
	if (k <= 0)
		return 0;
	int64_t S = total_slots(), F = total_ticks();
	// Beyond one frame, each further slot costs as much as the last one.
	if (S < k)
		return ((double)F + (double)last_clocks() * (double)(k - S)) * tick;
	int64_t P = 0, G = 0;
	for (const readoutslot *s = slots; s->kind != READOUTSLOT_END; ++s) {
		int64_t r = slot_repeat(*s), c = slot_clocks(*s);
		// The clocks of the first S - k slots come off the total. After fill, tail(1) is the
		// closing shift: 13 clocks, 1.3 us.
		if (P + r >= S - k)
			return (double)(F - (G + c * (S - k - P))) * tick;
		P += r;
		G += r * c;
	}
	return 0;
}

bool readouttiming::exposure_to_sht(double e, int64_t &result) const
{
	int64_t S = total_slots(), F = total_ticks();
	if (!(e > 0))
		e = 0;
	if (S == 0) {
		result = 0;
		return true;
	}
	if (e > (double)F * tick) {
		double last = (double)last_clocks() * tick;
		int64_t more = last > 0 ? timing_int64(ceil((e - (double)F * tick) / last)) : 0;
		result = more > INT64_MAX - S ? INT64_MAX : S + more;
		return true;
	}
	// Skipped slots are rounded down, so the exposure is not cut short: 2 us needs more than the
	// 13 clocks of the last shift and gives 2 slots.
	int64_t target = F - timing_int64(ceil(e / tick));
	int64_t G = 0, C = 0;
	for (const readoutslot *s = slots; s->kind != READOUTSLOT_END; ++s) {
		int64_t r = slot_repeat(*s), c = slot_clocks(*s);
		if (G + r * c >= target) {
			if (c > 0)
				C += (target - G) / c;
			break;
		}
		G += r * c;
		C += r;
	}
	result = S - C;
	return true;
}

// Moves a multiple of 7 that falls on a shift slot up by one, 14 to 15. The slot is looked up from
// the end of the storage array.
void readouttiming_K1946_80::sevenline_rule(int64_t &n) const
{
	if (n < 1 || n > 510)
		return;
	while (n % 7 == 0 && storage_kind(STORAGE_SLOTS - n) == READOUTSLOT_SHIFT) {
		++n;
		if (n >= STORAGE_SLOTS)
			break;
	}
}

bool readouttiming_K1946_80::exposure_to_sht(double e, int64_t &result) const
{
	readouttiming::exposure_to_sht(e, result);
	sevenline_rule(result);
	return true;
}

double k1946_80_time_fastreadoutline()
{
	return 7.37e-5;
}

double k1946_80_time_readoutline(const TAVO_COMMAND &cmd)
{
	if (cmd.SSP.get_value() == 'H')
		return k1946_80_time_fastreadoutline();
	int32_t r[5];
	k1946_80_region(cmd, r);
	// 656 columns give 101 x 0.1 us + 656 x 3.2 us = 2109.3 us.
	int32_t n = r[2] / r[4];
	return (757 - n) * 1e-7 + n * 3.2e-6;
}

double k1946_80_exposure_step(const TAVO_COMMAND &cmd)
{
	int32_t r[5];
	k1946_80_region(cmd, r);
	return k1946_80_time_readoutline(cmd) + (r[4] - 1) * 1.2e-6;
}

double k1946_80_exposure_step_outofview()
{
	return 7.37e-5 + 7.2e-6;
}

double k1946_80_getframetime(const TAVO_COMMAND &cmd)
{
	readouttiming rt;
	rt.fill(cmd);
	return (double)rt.total_ticks() * rt.tick;
}

double k1946_80_get_defaultexposuretime(const TAVO_COMMAND &cmd)
{
	return k1946_80_getframetime(cmd);
}

double k1946_80_getexposure(const TAVO_COMMAND &cmd)
{
	readouttiming rt;
	rt.fill(cmd);
	double T = (double)rt.total_ticks() * rt.tick;
	int32_t s = cmd.SHT.get_value(), a = cmd.AET_long.get_value();
	// sht 0 means aet whole frames; otherwise the last of the aet frames is only partly exposed.
	if (s == 0)
		return a * T;
	return ((double)a - 1) * T + rt.tail(s);
}

bool k1946_80_getexposure_range(const TAVO_COMMAND &cmd, double &min, double &max, double &step)
{
	readouttiming rt;
	rt.fill(cmd);
	step = k1946_80_exposure_step(cmd);
	min = rt.tail(1);
	max = (double)rt.total_ticks() * rt.tick * 32000;
	return true;
}

bool k1946_80_vline_to_exposure(const TAVO_COMMAND &cmd, int64_t v, double &exposure)
{
	readouttiming rt;
	rt.fill(cmd);
	int64_t q = v / LINES_PER_FRAME;
	int32_t r = (int32_t)(v % LINES_PER_FRAME);
	// A frame counts 497 vertical lines for its whole-frame part.
	exposure = (double)q * (double)rt.total_ticks() * rt.tick + (r > 0 ? rt.tail(r) : 0);
	return true;
}

bool k1946_80_exposure_to_vline(const TAVO_COMMAND &cmd, double e, int64_t &vlines)
{
	readouttiming rt;
	rt.fill(cmd);
	double T = (double)rt.total_ticks() * rt.tick;
	int32_t n = wholeframes(e, T);
	int64_t v = LINES_PER_FRAME * n;
	double rem = e - n * T;
	// rem can be slightly negative after wholeframes rounds up; it then ends here as whole frames.
	if (rem <= 8e-6) {
		vlines = v;
		return true;
	}
	if (rem <= 1e-4) {
		vlines = v + 17;
		return true;
	}
	int32_t r[5];
	k1946_80_region(cmd, r);
	int64_t A = 480 - (int64_t)r[1] - r[3];
	int64_t B = 480 - (int64_t)r[1];
	double tA = rt.tail(A + 17);
	if (rem <= tA) {
		// Outside the region lines are counted in groups of seven, one group per step.
		vlines = v + 7 * ceilq(rem - 1e-4, k1946_80_exposure_step_outofview()) + 17;
		return true;
	}
	double tB = rt.tail(B + 17);
	double step = k1946_80_exposure_step(cmd);
	int64_t L;
	if (rem <= tB) {
		// Full region, binning 1, SSP 'H', 1 ms left: A = -14 and tA = 76.3 us, so 13 steps give L
		// = -14 + 13 + 17 = 16.
		L = A + ceilq(rem - tA, step) * r[4] + 17;
		if (L % 7 == 0)
			L += 1;
	} else {
		L = B + ceilq(rem - tB, step) * r[4] + 17;
		if (L % 7 == 0)
			L += 1;
		// 496 keeps the remainder below the 497 lines of a further frame and is no multiple of 7.
		if (L > 496)
			L = 496;
	}
	vlines = v + L;
	return true;
}

void k1946_80_exposure_to_aetsht(const TAVO_COMMAND &cmd, double e, int32_t &aet, int32_t &sht)
{
	readouttiming_K1946_80 rt;
	rt.fill(cmd);
	double T = (double)rt.total_ticks() * rt.tick;
	int64_t frames = wholeframes(e, T);
	double l = e > 0 ? e - (double)frames * T : 0;
	int64_t a = 0;
	// The base version is named so that the raw count meets the 510 limit before the seven-line
	// rule changes it.
	rt.readouttiming::exposure_to_sht(l, a);
	if (a > 510) {
		frames += 1;
		sht = 0;
	} else {
		rt.sevenline_rule(a);
		if (a >= 511) {
			frames += 1;
			sht = 0;
		} else {
			sht = (int32_t)a;
			// The partial frame counts in aet: 2.5 frames give aet 3 with a nonzero sht, which
			// k1946_80_getexposure reads back as 2 frames plus the tail.
			if (a > 0)
				frames += 1;
		}
	}
	// aet never drops below 1, so an exposure of 0 becomes one whole frame.
	aet = frames == 0 ? 1 : timing_sat32(frames);
}
