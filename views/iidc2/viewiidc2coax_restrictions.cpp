// Pixel formats the early K50050 firmware must not offer: with its high
// dynamic range mode off, the 16-bit format and the 16-bit pixel size are
// taken from what the camera answers. The other hidden features are
// answered with the view's identity (viewiidc2coax.cpp).
#include "viewiidc2coax.h"

#include "myIIDC2.h"

namespace {

// The high dynamic range mode reads OFF.
bool hdr_off(myIIDC2 *map)
{
	unsigned int code = 0;
	return map != nullptr && map->gethighdynamicrangemode(code) && code == 1;
}

} // namespace

int viewiidc2coax::_getsupportpixelformat(unsigned int &mask)
{
	const int r = viewiidc2base::_getsupportpixelformat(mask);
	if (r >= 0 && (m_restrictions & COAXHIDE_HDRPIXELFORMAT) && hdr_off(m_iidc2)) {
		mask &= ~0x8u;
		m_pixelformats = mask;
	}
	return r;
}

int viewiidc2coax::_getsupportpixelsize(unsigned int &mask)
{
	const int r = viewiidc2base::_getsupportpixelsize(mask);
	if (r >= 0 && (m_restrictions & COAXHIDE_HDRPIXELFORMAT) && hdr_off(m_iidc2))
		mask &= ~0x10000u;
	return r;
}
