// The IIDC feature flags (put and get block 0x02007163) as the camera module
// sends them: from the grabber bridge through module_grab's grabproc into
// each grabber of libgrabusb that decodes the block, the IIDC grabber over
// the simulated IIDC camera (the exposure shutter, the temperature and the
// mechanical shutter) and the USB3 Vision grabber, which serves no feature.
#include <gtest/gtest.h>

#include "grabbridge.h"
#include "grabiidc2.h"
#include "iidctest.h"
#include "module_grab.h"

using namespace iidctest;

namespace {

constexpr uint32_t CSR = 0xF0F00000u;

module_grab *g_module = nullptr;

_graberr entry(_grabbase *handle, _grabmsg *message)
{
	return module_grab::grabproc(g_module, handle, message);
}

// The module holding the IIDC grabber (not owned) and a USB3 Vision grabber,
// a bridge to each.
class BridgeBlocks : public testing::Test
{
protected:
	void SetUp() override
	{
		ASSERT_EQ(1, usb.initialized);
		g_module = &module;
		module.add_handle(usb.g.get());
		// No camera behind it: its feature blocks answer before any transfer.
		grabiidc2 *vision = new grabiidc2;
		module.add_grabber(vision);
		iidc.reset(new grabbridge(entry, 0, module_grab::handle_of(usb.g.get())));
		u3v.reset(new grabbridge(entry, 0, module_grab::handle_of(vision)));
	}
	void TearDown() override
	{
		iidc.reset();
		u3v.reset();
		g_module = nullptr;
	}

	usbgrabber usb;
	module_grab module;
	std::unique_ptr<grabbridge> iidc, u3v;
};

TEST_F(BridgeBlocks, IidcFeatureFlagsReadAndWrittenOnTheCamera)
{
	const uint32_t on = 0x82000000u, autobit = 1u << 24;
	const struct {
		int feature;
		uint32_t control; // its control register, and the word there
		uint32_t before;
		int flags;	  // what the get reads
		int set;	  // the flags then written
		uint32_t after;	  // the control word they leave
	} rows[] = {
		// The exposure shutter: on and automatic, switched off.
		{ 14, 0x81C, on | autobit | 100u, 0x1000001, 0x2000000, 0x80000000u | autobit | 100u },
		// The temperature counts bit 24 the other way round.
		{ 15, 0x82C, on | autobit, 0x1000002, 0x1000001, on },
		{ 15, 0x82C, on, 0x1000001, 0x1000002, on | autobit },
		// The mechanical shutter (optical filter): closed, opened, automatic.
		{ 16, 0x88C, on, 0x1000002, 0x2000000, 0x80000000u },
		{ 16, 0x88C, 0x80000000u, 0x2000000, 0x1000001, on | autobit },
		{ 16, 0x88C, on | autobit, 0x1000001, 0x1000002, on },
	};
	for (const auto &r : rows) {
		usb.camera.set(CSR + r.control, r.before);
		int flags = -1;
		EXPECT_EQ(1, iidc->iidc_getfeatureflags(r.feature, flags)) << r.feature << " " << std::hex << r.before;
		EXPECT_EQ(r.flags, flags) << r.feature << " " << std::hex << r.before;
		EXPECT_EQ(1, iidc->iidc_setfeatureflags(r.feature, r.set)) << r.feature << " " << std::hex << r.before;
		EXPECT_EQ(r.after, usb.camera.get(CSR + r.control)) << r.feature << " " << std::hex << r.before;
		EXPECT_EQ(1, iidc->iidc_getfeatureflags(r.feature, flags)) << r.feature;
		EXPECT_EQ(r.set, flags) << r.feature << " " << std::hex << r.before;
	}

	// The flags the camera already has are not written again.
	usb.camera.clear_log();
	EXPECT_EQ(1, iidc->iidc_setfeatureflags(16, 0x1000002));
	EXPECT_TRUE(usb.camera.writes_to(CSR + 0x88C).empty());
	// A feature without flags control answers its code and leaves the
	// caller's flags alone.
	int flags = -1;
	EXPECT_EQ((int)0x80000803, iidc->iidc_getfeatureflags(2, flags));
	EXPECT_EQ(-1, flags);
	EXPECT_EQ((int)0x80000803, iidc->iidc_setfeatureflags(2, 0x2000000));
	// A feature the camera cannot switch on and off takes no flags.
	usb.camera.set(CSR + 0x58C, 0x80000000u | (1u << 24));
	EXPECT_EQ((int)0x80000F03, iidc->iidc_setfeatureflags(16, 0x2000000));
	EXPECT_EQ(on, usb.camera.get(CSR + 0x88C));
}

// The USB3 Vision grabber takes the block whole and answers that it serves
// no IIDC feature.
TEST_F(BridgeBlocks, Usb3VisionGrabberTakesTheBlockAndServesNoFeature)
{
	for (int feature : { 14, 15, 16 }) {
		int flags = -1;
		EXPECT_EQ((int)0x80000F03, u3v->iidc_getfeatureflags(feature, flags)) << feature;
		EXPECT_EQ(-1, flags) << feature;
		EXPECT_EQ((int)0x80000F03, u3v->iidc_setfeatureflags(feature, 0x2000000)) << feature;
	}
}

} // namespace
