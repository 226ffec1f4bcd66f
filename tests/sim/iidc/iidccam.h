// The simulated IIDC camera on the USB fixture as a kind-1 device: one
// vendor interface (bulk IN 0x81 for the stream), registers through vendor
// requests (request 0x7F; type 0xC0 reads, 0x40 writes; value the address's
// low half, index its high half), model at string 2 and the camera version
// in bcdDevice. (A device that is not found again after a reset is the
// fixture's lose_on_reset.)
#pragma once

#include "iidcsim.h"
#include "usbsim.h"

class iidccam : public usbsim_device
{
public:
	explicit iidccam(const iidcsim_config &config = iidcsim_config(), uint16_t pid = 0x1416);
	~iidccam() override;

	iidcsim &camera() { return m_camera; }

	static usbsim_spec spec_of(const iidcsim_config &config, uint16_t pid);

protected:
	int on_control(uint8_t requesttype, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
		       uint16_t length) override;
	int on_bulk_in(uint8_t ep, uint8_t *data, int length) override;
	void on_reset() override;
	void on_resetep(uint8_t ep) override;

private:
	iidcsim m_camera;
};
