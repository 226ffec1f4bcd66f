/* The plain copy object: copies the region of a capture buffer row by row,
 * with the look-up table state and the geometry every derived copy uses. */
#pragma once

#include "copyimagebase.h"
#include "copylut.h"
#include "copywalk.h"

class copyimage : public copyimagebase
{
public:
	copyimage();
	~copyimage() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int set_procdata(COPYIMG_PROCHDR *hdr) override;
	void set_copyfooterbytes(int bytes) override;

	/* Checks that the region fits the source and chooses the sample mode;
	 * derived classes call it first. */
	virtual int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra);
	virtual int set_lutparam(COPYLUTPARAM &param);
	virtual int get_dstframebytes();

	const uint16_t *get_lut() const { return m_lut.lut; }
	const uint16_t *get_lut2() const { return m_lut.lut2; }
	bool is_lut_enabled() const { return m_lut.enabled != 0; }

	/* Bytes per output sample of a region's stream type: ceil(bits / 8),
	 * times 3 for colour, 1 with packed output, halved for the sub-array
	 * interleave kinds. */
	static int output_samplebytes(const streamtype &st);

protected:
	copylut_state m_lut;

	int32_t m_srcoffset = 0;
	int32_t m_srcrowstep = 0;
	int32_t m_dstoffset = 0;
	int32_t m_dstrowbytes = 0;
	int32_t m_samples = 0;
	int32_t m_rows = 0;
	int32_t m_copybytes = 0;
	int32_t m_footerbytes = 0;
	int32_t m_samplestep = 0;
	int32_t m_stridestep = 0;
	int32_t m_samplemode = 0;

	/* Bytes of one source frame (input row bytes x height), the bound of
	 * every read; valid once initialize succeeded. */
	int64_t m_srcframebytes = 0;
	bool m_valid = false;
	bool m_plainfits = false;
};
