/* Plain 12-bit packed mono rows (two pixels in three bytes) unpacked to
 * 16-bit pixels through two tables; pack type 2 spreads large frames of
 * more than 16 rows over four row-band workers and the calling thread
 * (not those one thread unpacks at memory speed). */
#pragma once

#include "copyimage.h"
#include "packedunpack.h"

class copybands;

enum MONO12PACKTYPE {
	MONO12PACKTYPE_1 = 1,
	MONO12PACKTYPE_2 = 2,
};

class copyimage_packed_iidcMono12 : public copyimage
{
public:
	explicit copyimage_packed_iidcMono12(int packtype);
	~copyimage_packed_iidcMono12() override;

	int copy_frame(void *dst, const char *src, void *extra) override;
	int initialize(COPY_STREAMTYPE type, IMAGEPARAM src, IMAGEPARAM dst, void *extra) override;

	void prepare_lut();

	/* The workers of pack type 2 (null for pack type 1). */
	copybands *get_copybands() { return m_packbands; }

private:
	void copy_pixelwise(uint8_t *dst, const uint8_t *src, const uint8_t *end) const;

	int m_packtype;
	int m_code = 0;
	int32_t m_parity = 0;
	int32_t m_left = 0;
	int32_t m_top = 0;
	int32_t m_width = 0;
	int32_t m_height = 0;
	int64_t m_R = 0;
	int64_t m_srcbytes = 0; // bytes of the source buffer the copy may read
	const uint16_t *m_first = nullptr;
	const uint16_t *m_second = nullptr;
	int32_t m_footeroffset = 0;
	int32_t m_frames = 1;
	int32_t m_srcframestep = 0;
	int32_t m_dstframestep = 0;
	copybands *m_packbands = nullptr;	// pack type 2
};
