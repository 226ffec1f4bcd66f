// grabiidc2 against simulated cameras that use what the USB3 Vision standard
// leaves open to a device: acknowledges that do not echo the request id, a
// late acknowledge of a request the host gave up on, pending acknowledges
// that never end, and a final payload transfer padded to the size the host
// set (with reads that end inside a packet overflowing, as on a bus).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "grabiidc2.h"
#include "qThreadStreaming.h"
#include "usbtest.h"

using namespace usbtest;

namespace {

constexpr int SNAP = 0x100;
constexpr int FRAMEINDEX = 0x1000;

class Standard : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		LIBUSB::g_max_bulksize = 0xA20000;
	}
};

// The last 32-bit value the host wrote at SIRM + `offset` (0: none).
uint32_t sirm_write(const u3vcam &cam, uint64_t offset)
{
	uint32_t v = 0;
	for (const auto &w : cam.register_writes())
		if (w.first == cam.config().sirm + offset && w.second.size() == 4)
			memcpy(&v, w.second.data(), 4);
	return v;
}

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

// A camera that names a response time of 10 ms, with 0x12345678 in its
// register 0x5000, and a camera's pace of pending acknowledges.
struct quickcamera : camera
{
	explicit quickcamera(const char *serial) : camera(serial, config())
	{
		cam->set_register(0x5000, 0x12345678);
	}
	static u3vcam_config config()
	{
		u3vcam_config c;
		c.maxresponsetime = 10;
		return c;
	}
};

struct pendingrow
{
	const char *serial;
	int interval;  // ms between the camera's pending acknowledges
};

// A camera that answers with pending acknowledges for ever, each naming
// 65,535 ms, one every few ms or one a second: the request ends in a
// time-out (its retries and the control recovery included), and the camera
// is still there for the next one. The camera's short response time bounds
// the wait.
TEST_F(Standard, EndlessPendingAcknowledgesTimeOut)
{
	const pendingrow rows[] = { { "U05", 5 }, { "U06", 1000 } };
	for (const pendingrow &r : rows) {
		quickcamera k(r.serial);
		ASSERT_EQ(1, k.initialized) << r.serial;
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

// A request whose caller names a time-out of its own (an extraction write
// takes 15 s) waits for a camera that keeps answering pending acknowledges
// while it works, however short the camera's response time and however
// many acknowledges it sends: the register's value arrives, with one
// command and no recovery. Without a time-out of its own the request keeps
// the camera's response-time budget (above).
TEST_F(Standard, PendingAcknowledgesWithinTheCallersTimeOut)
{
	const pendingrow rows[] = { { "U07", 20 }, { "U08", 2 } };
	for (const pendingrow &r : rows) {
		quickcamera k(r.serial);
		ASSERT_EQ(1, k.initialized) << r.serial;
		k.cam->clear_events();
		k.cam->pending_while(400, 50, r.interval);
		uint32_t value = 0;
		ASSERT_EQ(1, k.g->u3v_read_packet(0x5000, &value, 4, nullptr, 15000, 0)) << r.serial;
		EXPECT_EQ(0x12345678u, value) << r.serial;
		EXPECT_EQ(1u, k.commands()) << r.serial;
		value = 0xA5A5A5A5;
		k.cam->pending_while(400, 50, r.interval);
		ASSERT_EQ(1, k.g->u3v_write_packet(0x5000, &value, 4, nullptr, 15000, 0)) << r.serial;
		EXPECT_EQ(2u, k.commands()) << r.serial;
		EXPECT_TRUE(k.cam->events(usbsim_event::RESETEP).empty()) << r.serial;
		EXPECT_EQ(0u, k.g->get_devicestate()) << r.serial;
	}
}

// Streams whose final transfer the camera sends as the host sized it,
// padded past the payload, or cut where the payload ends: every frame of a
// snap arrives whole in the grabber's buffers and in the application's
// frames, the frame-index footers are the payload's, and no frame is
// lost. Reads that end inside a packet overflow, as on a bus.
TEST_F(Standard, PaddedAndUnpaddedFinalTransfersDeliverEveryFrame)
{
	struct row
	{
		const char *serial;
		bool pad, attach;
		uint32_t footer;
		uint32_t transfersize, transfercount;  // 0: the host sizes the transfers
	} const rows[] = {
		{ "U10", false, false, 0, 0, 0 },
		{ "U11", true, false, 0, 0, 0 },
		{ "U12", false, true, 0, 0, 0 },
		{ "U13", true, true, 0, 0, 0 },
		{ "U14", true, false, 32, 0, 0 },
		// The camera's own transfers, longer than the payload.
		{ "U15", true, false, 32, 4096, 8 },
		{ "U16", true, true, 0, 4096, 8 },
	};
	const int width = 60, height = 7;
	const int framebytes = width * height * 2;
	for (const row &r : rows) {
		u3vcam_config c;
		c.alignshift = 9;  // 512-byte transfers: the rest goes in a final one
		c.imagebytes = (uint32_t)framebytes;
		c.padfinal = r.pad;
		c.babble = true;
		c.footerbytes = r.footer;
		c.indexform = r.footer ? 2 : 0;
		c.transfersize = r.transfersize;
		c.transfercount = r.transfercount;
		camera k(r.serial, c);
		ASSERT_EQ(1, k.initialized) << r.serial;
		events ev;
		ev.framebytes = framebytes;
		grabiidc2 &g = *k.g;
		g.set_streamtype(streamtype((streamtype_value)16));
		g.open();
		g.set_callback(&events::callback, &ev);
		GRABAREA area = {};
		area.width = width;
		area.height = height;
		ASSERT_EQ(1, g.allocbuffer(area, 4, nullptr)) << r.serial;
		std::vector<std::vector<uint8_t>> memory(4, std::vector<uint8_t>((size_t)framebytes, 0xEE));
		if (r.attach) {
			ASSERT_GE(g.releasebuffer(), 0) << r.serial;
			void *frames[4];
			for (int i = 0; i < 4; i++)
				frames[i] = memory[(size_t)i].data();
			ASSERT_EQ(1, g.attachbuffer(area, frames, 4, nullptr)) << r.serial;
		}
		std::vector<std::vector<uint8_t>> footers(3, std::vector<uint8_t>(32, 0xEE));
		void *pointers[3] = { footers[0].data(), footers[1].data(), footers[2].data() };
		if (r.footer) {
			ASSERT_EQ(1, g.attach_footerbuffer(pointers, 3, 1, 32)) << r.serial;
		}
		g.iidc_precapture(SNAP | (r.footer ? FRAMEINDEX : 0));
		g.set_framepercycle(3);
		ASSERT_EQ(1, g.captureex(3)) << r.serial;
		qThreadStreaming *t = g.get_streamingthread();
		EXPECT_EQ(1, t->wait_aborted(10000)) << r.serial;
		g.idle();
		g.wait_idle();
		ASSERT_EQ(3u, ev.frames.size()) << r.serial;
		for (int i = 0; i < 3; i++) {
			EXPECT_TRUE(is_image(ev.frames[(size_t)i], i)) << r.serial << " " << i;
			if (r.attach) {
				EXPECT_TRUE(is_image(memory[(size_t)i], i)) << r.serial << " the application's frame " << i;
			}
			if (r.footer) {
				// The little-endian form: marker words, then the index.
				EXPECT_EQ(0xFF, footers[(size_t)i][0]) << r.serial << " " << i;
				EXPECT_EQ(i, footers[(size_t)i][16] | footers[(size_t)i][17] << 8) << r.serial << " " << i;
			}
		}
		EXPECT_EQ(0, t->get_lostframes()) << r.serial;
		EXPECT_EQ(2, t->get_lastblockid()) << r.serial;
		if (r.footer) {
			EXPECT_EQ(2, t->get_lastframeindex()) << r.serial;
		}
		EXPECT_TRUE(k.cam->events(usbsim_event::RESETEP).empty()) << r.serial << ": no stream recovery";
		// The grabber's own buffers, and its reads, take the transfer
		// schedule it wrote whole.
		if (!r.attach && !r.transfersize) {
			const uint64_t schedule = (uint64_t)sirm_write(*k.cam, 0x1C) * sirm_write(*k.cam, 0x20) +
						  sirm_write(*k.cam, 0x24) + sirm_write(*k.cam, 0x28);
			EXPECT_LT((uint64_t)framebytes + r.footer, schedule) << r.serial;
			EXPECT_EQ(schedule, g.get_capturebufferbytes()) << r.serial;
			EXPECT_EQ(schedule, (uint64_t)t->get_readsize()) << r.serial;
		}
		g.close(1);
	}
}

} // namespace
