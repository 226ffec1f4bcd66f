/* Region copy of 16-bit frames that emulates camera-side processing: a
 * value clip before a convolution, the convolution, and a value clip after
 * it. Settings arrive at any time through set_procdata. */
#pragma once

#include "copyimage.h"
#include "syncMutex.h"

class copyimage_processemulation : public copyimage
{
public:
	copyimage_processemulation();
	~copyimage_processemulation() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int set_procdata(COPYIMG_PROCHDR *hdr) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

	struct cliptable {
		uint32_t on = 0;
		int32_t mode = 0;
		int32_t low = 0;
		int32_t high = 0;
		uint16_t entries[65536];
		int32_t offsetflag = 0;
	};

private:
	void build_table(cliptable &t);
	uint16_t filtered(const uint8_t *base, int64_t rowbytes, int32_t row, int32_t col) const;

	syncMutex m_mutex;
	int m_code = 0;
	int64_t m_workoffset = 0;
	int32_t m_workwidth = 0;
	int32_t m_workheight = 0;
	int64_t m_workrowbytes = 0;
	uint8_t *m_work = nullptr;

	double *m_kernel = nullptr;
	int32_t m_kw = 0;
	int32_t m_kh = 0;
	int m_filteron = 0;
	double m_weightsum = 0;

	cliptable *m_clip[2] = { nullptr, nullptr };
};
