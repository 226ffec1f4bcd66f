// The simulated IIDC camera's USB side: vendor requests to its registers,
// its stream on bulk IN 0x81, and its resets.
#include "iidccam.h"

#include <errno.h>

// Static because the constructor calls it to build the base class, before m_camera exists.
usbsim_spec iidccam::spec_of(const iidcsim_config &config, uint16_t pid)
{
	usbsim_spec s;
	s.pid = pid;
	s.product = config.model;
	s.serial = config.serial;
	s.bcddevice = config.bcddevice;
	s.layout = 1;
	return s;
}

iidccam::iidccam(const iidcsim_config &config, uint16_t pid)
	: usbsim_device(spec_of(config, pid)), m_camera(config)
{
}

iidccam::~iidccam()
{
	// Runs here because m_camera is still alive in this body; members are destroyed only after it.
	unplug();
}

int iidccam::on_control(uint8_t requesttype, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
			uint16_t length)
{
	if (request != 0x7F || (length && !data))
		return -EPIPE;
	// Index 0xF0F0 with value 0x0634 gives 0xF0F00634, the capture state register.
	const uint32_t address = (uint32_t)index << 16 | value;
	int r;
	if (requesttype == 0xC0)
		r = m_camera.read(address, data, length);
	else if (requesttype == 0x40)
		r = m_camera.write(address, data, length);
	else
		return -EPIPE;
	// The camera answers 0 for success, while a control transfer reports the bytes moved, so
	// success becomes `length`.
	return r < 0 ? r : length;
}

int iidccam::on_bulk_in(uint8_t ep, uint8_t *data, int length)
{
	if (ep != 0x81)
		return -EPIPE;
	const int r = m_camera.stream(data, (uint32_t)length);
	// The camera knows nothing of USB and has its own pending code, which is translated here; byte
	// counts and errors pass through.
	return r == IIDCSIM_PENDING ? USBSIM_PENDING : r;
}

void iidccam::on_reset()
{
	m_camera.reset_device();
}

void iidccam::on_resetep(uint8_t)
{
	m_camera.reset_endpoint();
}
