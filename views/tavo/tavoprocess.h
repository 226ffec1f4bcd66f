/*
 * The TAVO view's host-side frame processing as plain per-pixel loops over
 * a frame and buffers sized when the capture is prepared: the sums and the
 * result of correlated double sampling (non-destructive readout), the
 * reference subtraction, and the CMOS correction (dark frame, gain table,
 * defect pixels). Nothing here allocates per frame: what a data set needs
 * beyond its tables is made when they are installed or when a frame
 * geometry is first corrected.
 */
#pragma once

#include <stdint.h>

#include <vector>

class copybands;

/* A defect pixel and the four neighbours whose weighted mean replaces it
 * (sensor coordinates; a weight of 0 leaves a neighbour out). */
struct tavodefect {
	int32_t x, y;
	uint8_t weight[4];
	int32_t nx[4], ny[4];
};

/* The defect pass of a data set prepared for one frame geometry: each
 * defect inside the frame with its neighbours inside it as offsets from
 * its pixel. Built on the first frame of a geometry, not per frame. */
struct tavodefectplan {
	struct entry {
		uint32_t at;		// the defect's pixel in the frame
		int32_t delta[4];	// its neighbours' pixels from it (0: unused)
		uint8_t weight[4];	// 0: unused
		uint32_t weights;	// their sum, not 0
	};
	bool built = false;
	int32_t width = 0, height = 0, left = 0, top = 0;
	/* No defect reads another one's pixel: the entries are in pixel order
	 * and rowstart[y] is the first entry in row y or below (height + 1
	 * of them); else the entries keep the list's order. */
	bool independent = false;
	std::vector<entry> entries;
	std::vector<uint32_t> rowstart;
};

/* One CMOS correction data set: tables over width x height sensor pixels.
 * The tables and the defect list are installed whole, never changed in
 * place, so that what is derived from them when they are installed (a
 * narrower copy that gives the same results) or when a frame geometry is
 * first corrected (the defect plan) always belongs to them. One thread at
 * a time corrects frames with a set (the view's copy thread): the plan is
 * built by the correcting thread. */
struct tavocmosdata {
	int32_t width = 0, height = 0;
	int32_t offset = 0;

	/* width x height values each; empty: none. */
	void set_dark(std::vector<uint16_t> dark);
	void set_gain(std::vector<double> gain);
	void set_defects(std::vector<tavodefect> defects);

	const std::vector<uint16_t> &dark() const { return m_dark; }
	const std::vector<double> &gain() const { return m_gain; }
	const std::vector<tavodefect> &defects() const { return m_defects; }
	/* The dark values as bytes when each is below 256, else empty. */
	const std::vector<uint8_t> &dark_bytes() const { return m_darkbytes; }
	/* The gains as floats when each converts to float and back unchanged
	 * (a product with the widened float is then the product with the
	 * gain), else empty. */
	const std::vector<float> &gain_floats() const { return m_gainfloats; }
	/* The defect pass for a frame geometry, built when it differs from
	 * the last one asked for. */
	const tavodefectplan &defect_plan(int32_t width, int32_t height, int32_t left, int32_t top) const;

private:
	std::vector<uint16_t> m_dark;
	std::vector<uint8_t> m_darkbytes;
	std::vector<double> m_gain;
	std::vector<float> m_gainfloats;
	std::vector<tavodefect> m_defects;
	mutable tavodefectplan m_plan;
};

/* Where a frame lies in the sensor and what it holds. */
struct tavoframe {
	void *pixels;
	int32_t width, height;
	int32_t bits;		// significant bits; more than 8: 16-bit samples
	int32_t left, top;	// the frame's origin in the sensor
};

/* The CMOS correction switches. */
enum : unsigned {
	TAVOCMOS_DARK = 0x1,
	TAVOCMOS_GAIN = 0x2,
	TAVOCMOS_DEFECT = 0x4,
};

/* Adds frame `index` of a cycle of n into sum a (first half) or b (second
 * half, or every frame when n is 1); the middle frame of an odd n > 1 is
 * left out. The first frame of each half starts its sum afresh. */
void tavo_cds_sum(const void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b);
/* Which sums the running CDS cycle has put frames into. */
struct tavocdscycle {
	bool fresh[2] = { false, false };	// a, b
};
/* One frame of a CDS cycle of n, index counting from 0: a frame before the
 * last is summed as tavo_cds_sum sums it; the last (index n - 1 or later)
 * is summed and its result written into the frame as tavo_cds_result
 * writes it, in one pass (answers 1, else 0). The frames come out as when
 * both sums are cleared after every result, but nothing is cleared: a sum
 * that no frame of the running cycle has reached counts as 0, and what the
 * sums hold after a result is of no use. */
int tavo_cds_frame(void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b, tavocdscycle &cycle);
/* The same, a large frame's pixels shared with the copy workers (bands may
 * be null). */
int tavo_cds_frame(void *frame, int bits, int64_t pixels, int n, int index, uint32_t *a, uint32_t *b, tavocdscycle &cycle,
		   copybands *bands);
/* Writes ((b - a) x 4) / n (0 where b < a), clamped to the pixel's range. */
void tavo_cds_result(void *frame, int bits, int64_t pixels, int n, const uint32_t *a, const uint32_t *b);
/* Subtracts the reference pixel by pixel, with a floor of 0. */
void tavo_subtract_reference(void *frame, const void *reference, int bits, int64_t pixels);
/* Corrects a frame with a data set; 0 (frame untouched) when the set does
 * not cover the frame or lacks a table a switch asks for, else 1. */
int tavo_cmos_correct(const tavoframe &frame, const tavocmosdata &data, unsigned switches, int already_subtracted);
/* The same, a large frame's dark and gain pass split by rows over the copy
 * workers (bands may be null). Defects are corrected after it: in the
 * list's order on the calling thread when a defect reads another one's
 * pixel, else in pixel order, a long list's rows also shared with the
 * workers (the order cannot change a pixel then). */
int tavo_cmos_correct(const tavoframe &frame, const tavocmosdata &data, unsigned switches, int already_subtracted,
		      copybands *bands);
