// The IIDC2 camera model as the register space of a USB3 Vision camera.
#include "u3v_iidc2space.h"

namespace {

constexpr uint16_t STATUS_INVALIDPARAMETER = 0x8002;

} // namespace

uint16_t u3v_iidc2space::read(uint64_t offset, uint8_t *data, uint32_t bytes)
{
	// Offsets from the base: the model adds its base to the low 32 bits.
	return m_camera.read(offset, data, bytes, 0) == 1 ? 0 : STATUS_INVALIDPARAMETER;
}

uint16_t u3v_iidc2space::write(uint64_t offset, const uint8_t *data, uint32_t bytes)
{
	return m_camera.write(offset, data, bytes, 0) == 1 ? 0 : STATUS_INVALIDPARAMETER;
}

bool u3v_iidc2space::streamgeometry(u3v_streamgeometry &g)
{
	const uint64_t size = m_camera.address_of("IMAGE SIZE");
	uint32_t width = 0, height = 0;
	// The rectangle's words: left, width, top, height from A+52.
	if (size == 0 || !m_camera.peek(size + 56, width) || !m_camera.peek(size + 64, height))
		return false;
	uint32_t coding = 0, bits = 16;
	m_camera.get_value("PIXEL CODING", coding);
	m_camera.get_value("PIXEL SIZE", bits);
	uint64_t row;
	if (coding == 2 && bits == 12)
		row = (uint64_t)width / 2 * 3;
	else
		row = (uint64_t)width * (bits <= 8 ? 1 : 2);
	const uint64_t image = row * height;
	if (image == 0 || image > UINT32_MAX)
		return false;
	g.imagebytes = (uint32_t)image;
	g.framespertransfer = 1;
	uint32_t mode = 0, number = 0;
	if (m_camera.get_value("FRAME BUNDLE MODE", mode) && mode == 1 && m_camera.get_value("FRAME BUNDLE NUMBER", number) &&
	    number > 1 && (uint64_t)image * number <= UINT32_MAX)
		g.framespertransfer = number;
	return true;
}

u3vcam_config u3v_iidc2space::config(u3vcam_config base) const
{
	base.iidc2base = m_camera.get_registerbase();
	return base;
}
