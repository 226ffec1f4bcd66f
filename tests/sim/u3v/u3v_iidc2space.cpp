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

u3vcam_config u3v_iidc2space::config(u3vcam_config base) const
{
	base.iidc2base = m_camera.get_registerbase();
	return base;
}
