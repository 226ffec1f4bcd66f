#include "e2edataview.h"

#include "zeloapi4.h"

int e2edataview::initialize(grabbase3 *grabber, grabbase3 *second)
{
	const int r = e2eview::initialize(grabber, second);
	if (r <= 0)
		return r;
	// Type 1 of each block (type 2 as well for regions: byte mask and
	// rectangles), allowed while the camera is ready.
	const uint32_t ready = ZELODATA_ATTRIBUTE__ACCESSREADY;
	m_capability_region_type = 0x3 | ready;
	m_capability_lut_type = 0x1 | ready;
	m_capability_directio_type = 0x1 | ready;
	m_capability_auxdata_type = 0x1 | ready;
	m_capability_ipaddrv4 = 0x11; /* persistent address and address assignment */
	return 1;
}

int e2edataview::getvalue_capability_directio_size(int &a, int &b, int &unit)
{
	a = 0;
	b = 0x10000;
	unit = 4;
	return 1;
}
