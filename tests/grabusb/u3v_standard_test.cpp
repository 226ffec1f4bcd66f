// grabiidc2 against simulated cameras that use what the USB3 Vision standard
// leaves open to a device: acknowledges that do not echo the request id, a
// late acknowledge of a request the host gave up on, and pending
// acknowledges that never end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grabiidc2.h"
#include "usbtest.h"

using namespace usbtest;

namespace {

class Standard : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		LIBUSB::g_max_bulksize = 0xA20000;
	}
};

// A grabber over its own simulated camera, initialised.
struct camera
{
	camera(const std::string &serial, const u3vcam_config &config)
	{
		cam.reset(new u3vcam(vision(serial), config));
		cam->plug();
		bool found = false;
		const tagLIBUSBINFO rec = take(serial, found);
		g.reset(new grabiidc2);
		if (found)
			g->setup(rec);
		initialized = found ? g->initialize("") : 0;
	}
	~camera()
	{
		g.reset();
		cam.reset();
	}
	camera(const camera &) = delete;
	camera &operator=(const camera &) = delete;

	// GenCP commands the camera received since its events were cleared.
	size_t commands() const
	{
		size_t n = 0;
		for (const usbsim_event &e : cam->events(usbsim_event::BULKOUT))
			n += e.a == 0x01 ? 1 : 0;
		return n;
	}

	std::unique_ptr<u3vcam> cam;
	std::unique_ptr<grabiidc2> g;
	int initialized = 0;
};

// A camera that puts an id of its own into every acknowledge is answered
// as one that echoes the host's: each access is one command and its
// acknowledge, taken at once.
TEST_F(Standard, AcknowledgesThatDoNotEchoTheRequestIdAreTaken)
{
	struct row
	{
		const char *serial;
		int32_t ackid;  // -1: the camera echoes the request id
	} const rows[] = { { "U01", -1 }, { "U02", 0 }, { "U03", 0xBEEF } };
	for (const row &r : rows) {
		u3vcam_config c;
		c.ackrequestid = r.ackid;
		camera k(r.serial, c);
		ASSERT_EQ(1, k.initialized) << r.serial;
		k.cam->set_register(0x5000, 0x12345678);
		k.cam->clear_events();
		uint32_t value = 0;
		uint16_t status = 0xFFFF;
		ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, &status, 200, 0)) << r.serial;
		EXPECT_EQ(0x12345678u, value) << r.serial;
		EXPECT_EQ(0, status) << r.serial;
		value = 0xA5A5A5A5;
		ASSERT_EQ(1, k.g->u3v_write_packet(0x5000, &value, 4, &status, 200, 0)) << r.serial;
		value = 0;
		ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, &status, 200, 0)) << r.serial;
		EXPECT_EQ(0xA5A5A5A5u, value) << r.serial;
		EXPECT_EQ(3u, k.commands()) << r.serial;
		EXPECT_TRUE(k.cam->events(usbsim_event::RESETEP).empty()) << r.serial;
	}
}

// The acknowledge of a request that timed out comes after all, ahead of the
// answer to the retry: it is passed over, and every later access still
// gets its own answer.
TEST_F(Standard, LateAcknowledgeOfATimedOutRequestIsSkipped)
{
	camera k("U04", u3vcam_config());
	ASSERT_EQ(1, k.initialized);
	k.cam->set_register(0x5000, 0x11111111);
	k.cam->set_register(0x5004, 0x22222222);
	k.cam->clear_events();
	k.cam->late_acks(1);
	uint32_t value = 0;
	ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, nullptr, 100, 0));
	EXPECT_EQ(0x11111111u, value);
	EXPECT_EQ(2u, k.commands()) << "the command and its retry";
	ASSERT_EQ(1, k.g->u3v_read_packet(0x5004, &value, 4, nullptr, 100, 0));
	EXPECT_EQ(0x22222222u, value);
	value = 0x33333333;
	ASSERT_EQ(1, k.g->u3v_write_packet(0x5000, &value, 4, nullptr, 100, 0));
	ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, nullptr, 100, 0));
	EXPECT_EQ(0x33333333u, value);
	EXPECT_EQ(5u, k.commands());
}

// A camera that answers with pending acknowledges for ever, each naming
// 65,535 ms, one every few ms or one a second: the request ends in a
// time-out (its retries and the control recovery included), and the camera
// is still there for the next one. The camera's short response time bounds
// the wait.
TEST_F(Standard, EndlessPendingAcknowledgesTimeOut)
{
	struct row
	{
		const char *serial;
		int interval;  // ms between the camera's pending acknowledges
	} const rows[] = { { "U05", 5 }, { "U06", 1000 } };
	for (const row &r : rows) {
		u3vcam_config c;
		c.maxresponsetime = 10;
		camera k(r.serial, c);
		ASSERT_EQ(1, k.initialized) << r.serial;
		k.cam->set_register(0x5000, 0x12345678);
		k.cam->pending_forever(0xFFFF, r.interval);
		uint32_t value = 0;
		EXPECT_EQ(0, k.g->u3v_read_packet(0x5000, &value, 4, nullptr, -1, 0)) << r.serial;
		EXPECT_EQ(0u, value) << r.serial << ": a pending acknowledge is no register";
		// (The camera takes the write; it only never answers it.)
		value = 1;
		EXPECT_EQ(0, k.g->u3v_write_packet(0x5004, &value, 4, nullptr, -1, 0)) << r.serial;
		k.cam->pending_forever(0, 0);
		EXPECT_EQ(0u, k.g->get_devicestate()) << r.serial;
		value = 0;
		ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, nullptr, -1, 0)) << r.serial;
		EXPECT_EQ(0x12345678u, value) << r.serial;
	}
}

} // namespace
