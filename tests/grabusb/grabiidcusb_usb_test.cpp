// grabiidcusb over Debian's libusb 0.1 and the simulated IIDC camera on the
// USB fixture: the vendor requests a register access becomes (address halves
// in value and index, 8-byte pieces of a block), the kind-1 factory, and a
// snap whose frames and footers arrive whole.
#include <gtest/gtest.h>

#include "grabiidcusb.h"
#include "grabiidcusb_factory.h"
#include "iidccam.h"
#include "iidctest.h"
#include "qThreadBulkRead.h"
#include "usbtest.h"

namespace {

class IidcUsb : public ::testing::Test
{
protected:
	void SetUp() override { usbsim::instance(); }
};

iidcsim_config camera(const std::string &serial, const std::string &model = "K30910-50U-54")
{
	iidcsim_config c;
	c.serial = serial;
	c.model = model;
	return c;
}

// Control events carry the request type in a, the request in b, wValue in c and wIndex in d.
// Keeping only request 0x7F drops the standard control traffic, so a test can count register
// accesses exactly.
std::vector<usbsim_event> vendor(const usbsim_device &d)
{
	std::vector<usbsim_event> out;
	for (const usbsim_event &e : d.events(usbsim_event::CONTROL)) {
		if (e.b == 0x7F)
			out.push_back(e);
	}
	return out;
}

TEST_F(IidcUsb, RegisterAccessAsVendorRequests)
{
	iidccam cam(camera("R1"));
	cam.plug();
	bool found = false;
	const tagLIBUSBINFO rec = usbtest::take("R1", found);
	ASSERT_TRUE(found);
	grabiidcusb g(rec);
	ASSERT_EQ(1, g.initialize(""));
	// An address splits into its low half (value) and high half (index). Offset 0x634 goes out as
	// 0xF0F00634, so value 0x0634 and index 0xF0F0; node offset 0xE00000 goes out as 0xF0E00000,
	// so index 0xF0E0. Type 0xC0 is a vendor read, 0x40 a vendor write.
	struct row
	{
		const char *what;
		std::function<int()> call;
		uint8_t type;
		uint32_t value, index, length;
	} const rows[] = {
		{ "offset", [&] { uint32_t v; return g.iidc_regread(0x634, v); }, 0xC0, 0x0634, 0xF0F0, 4 },
		{ "full", [&] { uint32_t v; return g.iidc_regread(0xF0F10100u, v); }, 0xC0, 0x0100, 0xF0F1, 4 },
		{ "node", [&] { uint32_t v; return g.iidc_noderead(0xE00000, v); }, 0xC0, 0x0000, 0xF0E0, 4 },
		{ "write", [&] { return g.iidc_regwrite(0x1108, 3); }, 0x40, 0x1108, 0xF0F0, 4 },
	};
	for (const row &r : rows) {
		// Without this the requests of initialize() or of the previous row would break the count
		// of one below.
		cam.clear_events();
		EXPECT_EQ(1, r.call()) << r.what;
		const std::vector<usbsim_event> e = vendor(cam);
		ASSERT_EQ(1u, e.size()) << r.what;
		EXPECT_EQ(r.type, e[0].a) << r.what;
		EXPECT_EQ(r.value, e[0].c) << r.what;
		EXPECT_EQ(r.index, e[0].d) << r.what;
		EXPECT_EQ(r.length, e[0].data.size()) << r.what;
	}
	uint32_t v = 0;
	ASSERT_EQ(1, g.iidc_regread(0x634, v));
	EXPECT_EQ(0x40000000u, v);

	// Split writes: two 8-byte pieces to the one address.
	const uint32_t block[4] = { 1, 2, 3, 4 };
	cam.clear_events();
	EXPECT_EQ(1, g.iidc_regwriteblock(0x2000, block, 16));
	const std::vector<usbsim_event> e = vendor(cam);
	ASSERT_EQ(2u, e.size());
	for (const usbsim_event &x : e) {
		EXPECT_EQ(0x40, x.a);
		EXPECT_EQ(0x2000u, x.c);
		EXPECT_EQ(0xF0F0u, x.d);
		EXPECT_EQ(8u, x.data.size());
	}
	// The second piece starts at block[2], whose value 3 has its low byte first on the wire; this
	// shows the pieces go out in order although both name the same address.
	EXPECT_EQ(3u, e[1].data[0]);

	// A stalled read answers the transport's failure mapped.
	cam.camera().fail_reads(0xF0F00810u, -EPIPE, 1);
	// The stall is -32, which the transport maps to its general code 0x80001FFF; in OEM mode 3 the
	// grabber reports it as 0x80000F0B.
	g.set_oem_mode(3);
	EXPECT_EQ((int)0x80000F0B, g.iidc_regread(0x810, v));
}

TEST_F(IidcUsb, ShortRegisterReadsAreFailuresNotValues)
{
	iidccam cam(camera("R2"));
	cam.plug();
	bool found = false;
	const tagLIBUSBINFO rec = usbtest::take("R2", found);
	ASSERT_TRUE(found);
	grabiidcusb g(rec);
	ASSERT_EQ(1, g.initialize(""));
	// Nothing moved and half a word moved are both short of the 4 bytes a register needs. The
	// shortening is armed for one transfer, so it is armed anew before the read and before the
	// write.
	for (const int moved : { 0, 2 }) {
		cam.short_transfers(moved, 1);
		uint32_t v = 0xDEADBEEF;
		EXPECT_GT(0, g.iidc_regread(0x634, v)) << moved;
		cam.short_transfers(moved, 1);
		EXPECT_GT(0, g.iidc_regwrite(0x1108, 3)) << moved;
	}
	// The shortening is used up by now, so the same register must read whole again and give its
	// normal value.
	uint32_t v = 0;
	ASSERT_EQ(1, g.iidc_regread(0x634, v));
	EXPECT_EQ(0x40000000u, v);
}

TEST_F(IidcUsb, FactoryBuildsKnownModelsAndGivesUnknownOnesBack)
{
	iidccam known(camera("F1")), unknown(camera("F2", "K99999-01"));
	known.plug();
	unknown.plug();
	{
		bool found = false;
		const tagLIBUSBINFO rec = usbtest::take("F1", found);
		ASSERT_TRUE(found);
		grabimpl *g = new_grabiidcusb(rec, "", 0x40000005);
		ASSERT_NE(nullptr, g);
		int oem = 0;
		g->get_oem_mode(oem);
		EXPECT_EQ(0, oem) << "an OEM word no mode carries is not taken";
		EXPECT_EQ(11, g->get_cameratype());
		// This has to come before the delete; the client count of 0 afterwards shows that the USB
		// handle was given back.
		uninitialize_grabiidcusb(g);
		delete g;
		EXPECT_EQ(0, usbtest::settled_clients(known, 0));
	}
	{
		bool found = false;
		const tagLIBUSBINFO rec = usbtest::take("F2", found);
		ASSERT_TRUE(found);
		// With a null result the caller has no object to close, so the factory itself must release
		// the handle that came in the record.
		EXPECT_EQ(nullptr, new_grabiidcusb(rec, "", 0));
		EXPECT_EQ(0, usbtest::settled_clients(unknown, 0));
	}
}

TEST_F(IidcUsb, SnapThroughLibusb)
{
	iidcsim_config c = camera("S1", "K30910-50U-50");
	iidccam cam(c);
	cam.plug();
	bool found = false;
	const tagLIBUSBINFO rec = usbtest::take("S1", found);
	ASSERT_TRUE(found);
	grabiidcusb g(rec);
	ASSERT_EQ(1, g.initialize(""));
	g.set_streamtype(streamtype((streamtype_value)16));
	g.open();
	iidctest::events ev;
	// 64 x 8 pixels of 2 bytes make 1024 bytes per frame. The recorder copies frame contents only
	// when this is above zero, so it is set before the capture starts.
	ev.framebytes = 64 * 8 * 2;
	g.set_callback(&iidctest::events::callback, &ev);
	GRABAREA area = {};
	area.width = 64;
	area.height = 8;
	ASSERT_EQ(1, g.allocbuffer(area, 2, nullptr));
	// The footers are delivered through these raw pointers, so the vectors must keep their size
	// and stay alive until the comparison after the capture.
	std::vector<std::vector<uint8_t>> entries(3, std::vector<uint8_t>(16, 0));
	void *pointers[3] = { entries[0].data(), entries[1].data(), entries[2].data() };
	ASSERT_EQ(1, g.attach_footerbuffer(pointers, 3, 4, 16));
	g.iidc_precapture(0);
	g.set_framepercycle(3);
	ASSERT_EQ(1, g.captureex(3));
	// The capture runs on the grabber's own thread; frames and footers are only looked at once it
	// has stopped and the grabber is idle.
	ASSERT_TRUE(iidctest::eventually([&] { return !g.get_thread()->is_running(); }, 20000));
	g.idle();
	g.wait_idle();
	// An assertion, not an expectation, because the loop below indexes frames 0 to 2.
	ASSERT_EQ((std::vector<int>{ 0, 1, 2 }), ev.args(GRAB_CALLBACK_FRAMEREADY));
	for (int k = 0; k < 3; k++) {
		EXPECT_TRUE(iidctest::is_image(ev.frames[k], k)) << k;
		// A 32-byte footer is generated but only its first 16 bytes are compared, as each attached
		// entry holds 16.
		const std::vector<uint8_t> f = iidcsim::footer(k, 32);
		EXPECT_TRUE(std::equal(entries[k].begin(), entries[k].end(), f.begin())) << k;
	}
	EXPECT_FALSE(cam.camera().capturing());
	g.close(1);
}

} // namespace
