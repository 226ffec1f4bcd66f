// A USB3 Vision grabber over its own simulated camera, and the GenCP
// commands the camera received, for the grabiidc2 tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "grabiidc2.h"
#include "usbtest.h"

namespace usbtest {

struct gencp
{
	uint16_t flags, id, length, request;
	uint64_t address;
	uint16_t count;			// READMEM
	std::vector<uint8_t> data;	// WRITEMEM
	size_t bytes;			// the whole command
};

inline std::vector<gencp> commands(const usbsim_device &cam)
{
	std::vector<gencp> out;
	for (const usbsim_event &e : cam.events(usbsim_event::BULKOUT)) {
		if (e.a != 0x01 || e.data.size() < 20)
			continue;
		const uint8_t *p = e.data.data();
		gencp c;
		memcpy(&c.flags, p + 4, 2);
		memcpy(&c.id, p + 6, 2);
		memcpy(&c.length, p + 8, 2);
		memcpy(&c.request, p + 10, 2);
		memcpy(&c.address, p + 12, 8);
		c.count = 0;
		if (e.data.size() >= 24)
			memcpy(&c.count, p + 22, 2);
		c.data.assign(p + 20, p + e.data.size());
		c.bytes = e.data.size();
		out.push_back(c);
	}
	return out;
}

inline int commands_at(const usbsim_device &cam, uint64_t address)
{
	int n = 0;
	for (const gencp &c : commands(cam))
		n += c.address == address ? 1 : 0;
	return n;
}

// `timeout`, when positive, replaces the device table's transfer time-out
// (the slices in which no-wait stream reads wait); `grabber`, when given, is
// the grabber to set up (a test's subclass), owned from then on.
class vision_grabber
{
public:
	explicit vision_grabber(const std::string &serial, const u3vcam_config &config = u3vcam_config(),
				const std::string &model = "K1369-23B", int timeout = 0, grabiidc2 *grabber = nullptr)
	{
		cam.reset(new u3vcam(vision(serial, model), config));
		cam->plug();
		bool found = false;
		tagLIBUSBINFO rec = take(serial, found);
		if (timeout > 0)
			rec.timeout = timeout;
		g.reset(grabber ? grabber : new grabiidc2);
		if (found)
			g->setup(rec);
	}
	~vision_grabber()
	{
		g.reset();
		cam.reset();
	}
	vision_grabber(const vision_grabber &) = delete;
	vision_grabber &operator=(const vision_grabber &) = delete;

	std::unique_ptr<u3vcam> cam;
	std::unique_ptr<grabiidc2> g;
};

} // namespace usbtest
