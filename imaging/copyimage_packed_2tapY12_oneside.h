/* Two-tap Y12 stream (each 3-byte group carries a left-tap and a right-tap
 * pixel) whose region lies in one tap: unpacked to 16-bit pixels. */
#pragma once

#include "copyimage.h"

class copyimage_packed_2tapY12_oneside : public copyimage
{
public:
	copyimage_packed_2tapY12_oneside();
	~copyimage_packed_2tapY12_oneside() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

	/* One tap's walk: its table (false first, true second), source start,
	 * steps and counts, destination offset. */
	struct part {
		bool second = false;
		copywalk walk;
	};

protected:
	/* Sets a part for the tap columns left..left+width-1 of a region. */
	static part make_part(int code, const IMAGEPARAM &src, const IMAGEPARAM &dst, int32_t half,
			      int32_t left, int32_t width, int64_t R);
	bool setup_frames(const IMAGEPARAM &src, const IMAGEPARAM &dst, const BUNDLEINFO *bundle,
			  int64_t &R);
	bool part_fits(const part &p) const;
	void run_part(const part &p, uint8_t *dst, const uint8_t *src) const;

	part m_part[2];
	int m_parts = 0;
	int32_t m_frames = 1;
	int32_t m_srcframestep = 0;
	int32_t m_dstframestep = 0;
};
