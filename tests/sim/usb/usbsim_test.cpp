// The fixture itself against plain libusb 0.1 calls: what the transport and
// grabber tests rely on (descriptors and strings, vendor requests, transfers
// ending in short or empty packets, time-outs that resume, stalls, claims
// that exclude other files, resets, a device lost after reset).
#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>
#include <usb.h>

#include <string>
#include <vector>

#include "usbsim.h"

namespace {

struct usb_device *find(const usbsim_device &d)
{
	usb_find_busses();
	usb_find_devices();
	std::string node = d.devnode();
	for (usb_bus *b = usb_get_busses(); b; b = b->next) {
		for (struct usb_device *dev = b->devices; dev; dev = dev->next) {
			if (node == std::string("/dev/bus/usb/") + b->dirname + "/" + dev->filename)
				return dev;
		}
	}
	return nullptr;
}

class UsbSim : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		usb_init();
	}
};

TEST_F(UsbSim, EnumeratesDescriptorsAndStrings)
{
	usbsim_spec spec;
	spec.pid = 0x1433;
	spec.bcddevice = 0x0123;
	spec.product = "K72455-01";
	spec.serial = "S0042";
	spec.iserial = 5;
	usbsim_device d(spec);
	ASSERT_FALSE(d.plug().empty());
	struct usb_device *dev = find(d);
	ASSERT_NE(nullptr, dev);
	EXPECT_EQ(0xF5C2, dev->descriptor.idVendor);
	EXPECT_EQ(0x1433, dev->descriptor.idProduct);
	EXPECT_EQ(0x0123, dev->descriptor.bcdDevice);
	EXPECT_EQ(0x0300, dev->descriptor.bcdUSB);
	ASSERT_NE(nullptr, dev->config);
	ASSERT_EQ(3, dev->config->bNumInterfaces);
	EXPECT_EQ(0x83, dev->config->interface[2].altsetting[0].endpoint[0].bEndpointAddress);

	usb_dev_handle *h = usb_open(dev);
	ASSERT_NE(nullptr, h);
	char text[256];
	ASSERT_GT(usb_get_string_simple(h, 2, text, sizeof text), 0);
	EXPECT_STREQ("K72455-01", text);
	ASSERT_GT(usb_get_string_simple(h, 5, text, sizeof text), 0);
	EXPECT_STREQ("S0042", text);
	usb_close(h);
}

TEST_F(UsbSim, TransfersEndAtShortOrEmptyPacketsAndResumeAfterTimeout)
{
	usbsim_spec spec;
	spec.layout = 1;
	spec.pid = 0x1416;
	usbsim_device d(spec);
	d.plug();
	struct usb_device *dev = find(d);
	ASSERT_NE(nullptr, dev);
	usb_dev_handle *h = usb_open(dev);
	ASSERT_NE(nullptr, h);
	ASSERT_EQ(0, usb_claim_interface(h, 0));

	// A vendor write lands in the record with its setup words.
	uint32_t zero = 0;
	EXPECT_EQ(4, usb_control_msg(h, 0x40, 0x7F, 0x0634, 0xF0F0, (char *)&zero, 4, 1000));
	auto ctrl = d.events(usbsim_event::CONTROL);
	ASSERT_FALSE(ctrl.empty());
	EXPECT_EQ(0x40, ctrl.back().a);
	EXPECT_EQ(0x0634u, ctrl.back().c);
	EXPECT_EQ(0xF0F0u, ctrl.back().d);

	// 40000 bytes arrive in 16 KiB URBs and end with a short packet.
	std::vector<uint8_t> a(40000), b(4096);
	for (size_t i = 0; i < a.size(); i++)
		a[i] = (uint8_t)(i * 7);
	d.queue_in(0x81, a);
	d.queue_in(0x81, b);
	std::vector<char> got(100000);
	EXPECT_EQ(40000, usb_bulk_read(h, 0x81, got.data(), (int)got.size(), 1000));
	EXPECT_EQ(0, memcmp(got.data(), a.data(), a.size()));
	EXPECT_EQ(4096, usb_bulk_read(h, 0x81, got.data(), 4096, 1000));

	// Nothing to send: the read times out, then the stream goes on.
	EXPECT_EQ(-110, usb_bulk_read(h, 0x81, got.data(), 1024, 50));
	d.empty_packet(0x81);
	EXPECT_EQ(0, usb_bulk_read(h, 0x81, got.data(), 1024, 50));
	d.queue_in(0x81, std::vector<uint8_t>(100, 5));
	EXPECT_EQ(100, usb_bulk_read(h, 0x81, got.data(), 1024, 1000));

	// A stall halts the endpoint until it is reset.
	d.stall_after(0x81, 16384);
	d.queue_in(0x81, std::vector<uint8_t>(50000, 1));
	EXPECT_EQ(16384, usb_bulk_read(h, 0x81, got.data(), 50000, 1000));
	EXPECT_EQ(0, usb_bulk_read(h, 0x81, got.data(), 50000, 1000));
	EXPECT_EQ(0, usb_resetep(h, 0x81));
	EXPECT_EQ(50000 - 16384, usb_bulk_read(h, 0x81, got.data(), 50000, 1000));
	usb_release_interface(h, 0);
	usb_close(h);
}

TEST_F(UsbSim, ClaimsExcludeOtherFilesUntilReset)
{
	usbsim_spec spec;
	usbsim_device d(spec);
	d.plug();
	struct usb_device *dev = find(d);
	ASSERT_NE(nullptr, dev);
	usb_dev_handle *h1 = usb_open(dev);
	usb_dev_handle *h2 = usb_open(dev);
	ASSERT_EQ(0, usb_set_configuration(h1, 1));
	ASSERT_EQ(0, usb_claim_interface(h1, 0));
	EXPECT_GT(0, usb_claim_interface(h2, 0));
	EXPECT_GT(0, usb_set_configuration(h2, 1));
	EXPECT_EQ(0, usb_reset(h1));
	EXPECT_EQ(0, usb_claim_interface(h2, 0));
	usb_close(h2);
	usb_close(h1);
	for (int i = 0; i < 200 && d.open_clients() > 0; i++)
		usleep(1000);  // umockdev learns of a close a moment later
	EXPECT_EQ(0, d.open_clients());

	d.fail_claims(1);
	usb_dev_handle *h3 = usb_open(dev);
	EXPECT_GT(0, usb_claim_interface(h3, 0));
	EXPECT_EQ(0, usb_claim_interface(h3, 0));
	d.lose_on_reset(true);
	usb_reset(h3);
	EXPECT_EQ(1, d.is_lost());
	char text[64];
	EXPECT_GT(0, usb_get_string_simple(h3, 2, text, sizeof text));
	usb_close(h3);
}

TEST_F(UsbSim, UnpluggedDeviceIsGoneFromTheBus)
{
	usbsim_spec spec;
	auto d = std::make_unique<usbsim_device>(spec);
	d->plug();
	ASSERT_NE(nullptr, find(*d));
	std::string node = d->devnode();
	d->unplug();
	usb_find_busses();
	usb_find_devices();
	bool seen = false;
	for (usb_bus *b = usb_get_busses(); b; b = b->next)
		for (struct usb_device *dev = b->devices; dev; dev = dev->next)
			seen |= node == std::string("/dev/bus/usb/") + b->dirname + "/" + dev->filename;
	EXPECT_FALSE(seen);
}

} // namespace
