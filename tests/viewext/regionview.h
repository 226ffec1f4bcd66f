// The scripted test view with a detector and a family that keeps the region
// mask it is handed, so region blocks can be followed end to end.
#pragma once

#include <vector>

#include "testview.h"

class regionview : public testview
{
public:
	enum { SLOT_NUMBEROFVIEW = 6686, SLOT_DETECTOR_HORZ = 6692, SLOT_DETECTOR_VERT = 6693 };

	regionview(int width, int height, int views = 0)
	{
		enable_properties();
		expose_range(SLOT_DETECTOR_HORZ, 1, 8192, 1, width);
		expose_range(SLOT_DETECTOR_VERT, 1, 8192, 1, height);
		if (views > 0)
			expose_range(SLOT_NUMBEROFVIEW, 1, 4, 1, views);
		m_capability_region_type = 0x3 | (views > 0 ? ZELODATA_ATTRIBUTE__HASVIEW : 0);
		open(nullptr);
		status = ZELOCAP_STATUS_STABLE;
	}

	int setdata_maskregion(unsigned char *mask, int bytes) override
	{
		handed++;
		if (mask_result < 0)
			return mask_result;
		store_regionmask(mask, bytes);
		return mask_result;
	}
	std::vector<unsigned char> mask() const
	{
		int bytes = 0;
		const unsigned char *m = get_regionmask(bytes);
		return m ? std::vector<unsigned char>(m, m + bytes) : std::vector<unsigned char>();
	}

	int handed = 0;
	int mask_result = 1;
};

// The region block as an application fills it.
struct regionblock {
	ZELODATA_HDR hdr;
	int32_t reserved;
	int32_t type;
	void *data;
	int32_t datasize;
	int32_t reserved2;

	regionblock(int kind, void *d, int bytes, int view = 0)
		: hdr{ 40, 1, view << 20, 0 }, reserved(0), type(kind), data(d), datasize(bytes), reserved2(0)
	{
	}
};
