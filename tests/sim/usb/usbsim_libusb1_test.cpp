// The fixture against libusb 1.0, which reaches the device otherwise than
// libusb 0.1: descriptors from sysfs, every control transfer as a URB, claims
// with the kernel driver detached first, and bulk transfers larger than
// 16 KiB as URBs that continue one another (a short packet ends the transfer:
// the rest of its URBs carry nothing).
#include <gtest/gtest.h>

#include <libusb.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "usbsim.h"

namespace {

class UsbSim1 : public ::testing::Test
{
protected:
	void SetUp() override
	{
		usbsim::instance();
		ASSERT_EQ(0, libusb_init(&ctx));
	}
	void TearDown() override
	{
		if (ctx)
			libusb_exit(ctx);
	}
	// The device at the node of `d`, opened.
	libusb_device_handle *open(const usbsim_device &d)
	{
		const std::string node = d.devnode();
		const int bus = atoi(node.substr(13, 3).c_str()), addr = atoi(node.substr(17, 3).c_str());
		libusb_device **list = nullptr;
		const ssize_t n = libusb_get_device_list(ctx, &list);
		libusb_device_handle *h = nullptr;
		for (ssize_t i = 0; i < n; i++) {
			if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == addr)
				libusb_open(list[i], &h);
		}
		libusb_free_device_list(list, 1);
		return h;
	}
	libusb_context *ctx = nullptr;
};

TEST_F(UsbSim1, DescriptorsStringsAndClaimsAsAUsb3VisionDevice)
{
	usbsim_spec spec;
	spec.serial = "L1";
	usbsim_device d(spec);
	ASSERT_FALSE(d.plug().empty());
	libusb_device_handle *h = open(d);
	ASSERT_NE(nullptr, h);
	libusb_device_descriptor dd;
	ASSERT_EQ(0, libusb_get_device_descriptor(libusb_get_device(h), &dd));
	EXPECT_EQ(0xEF, dd.bDeviceClass);
	EXPECT_EQ(0x02, dd.bDeviceSubClass);
	EXPECT_EQ(0x01, dd.bDeviceProtocol);
	libusb_config_descriptor *config = nullptr;
	ASSERT_EQ(0, libusb_get_config_descriptor(libusb_get_device(h), 0, &config));
	ASSERT_EQ(3, config->bNumInterfaces);
	for (uint8_t i = 0; i < 3; i++) {
		const libusb_interface_descriptor &a = config->interface[i].altsetting[0];
		EXPECT_EQ(0xEF, a.bInterfaceClass) << (int)i;
		EXPECT_EQ(0x05, a.bInterfaceSubClass) << (int)i;
		EXPECT_EQ(i, a.bInterfaceProtocol) << (int)i;
	}
	// The interface association ahead of the interfaces, the device-info
	// descriptor with the control interface, a companion per endpoint.
	ASSERT_GE(config->extra_length, 8);
	EXPECT_EQ(0x0B, config->extra[1]);
	const libusb_interface_descriptor &control = config->interface[0].altsetting[0];
	ASSERT_GE(control.extra_length, 20);
	EXPECT_EQ(0x24, control.extra[1]);
	ASSERT_GE(control.endpoint[0].extra_length, 6);
	EXPECT_EQ(0x30, control.endpoint[0].extra[1]);
	libusb_free_config_descriptor(config);

	unsigned char text[64];
	ASSERT_GT(libusb_get_string_descriptor_ascii(h, dd.iManufacturer, text, sizeof text), 0);
	EXPECT_EQ(spec.manufacturer, std::string(reinterpret_cast<char *>(text)));
	ASSERT_GT(libusb_get_string_descriptor_ascii(h, dd.iSerialNumber, text, sizeof text), 0);
	EXPECT_EQ(spec.serial, std::string(reinterpret_cast<char *>(text)));

	// No kernel driver holds the interfaces: detaching first finds none.
	libusb_set_auto_detach_kernel_driver(h, 1);
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(0, libusb_claim_interface(h, i)) << i;
	EXPECT_EQ(LIBUSB_ERROR_NOT_FOUND, libusb_detach_kernel_driver(h, 1));
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(0, libusb_release_interface(h, i)) << i;
	std::vector<uint32_t> claimed;
	for (const usbsim_event &e : d.events(usbsim_event::CLAIM))
		claimed.push_back(e.c);
	EXPECT_EQ((std::vector<uint32_t>{ 0, 1, 2 }), claimed);
	libusb_close(h);
}

// Transfers shorter than the read: each read takes one transfer whole and
// nothing of the next, whichever of its 16 KiB URBs the short packet ends.
// (A transfer ending exactly at a URB's end sends no empty packet after it:
// the device knows no more than libusb 0.1 tells it.)
TEST_F(UsbSim1, ShortPacketEndsAContinuedTransfer)
{
	usbsim_spec spec;
	spec.serial = "L2";
	usbsim_device d(spec);
	ASSERT_FALSE(d.plug().empty());
	libusb_device_handle *h = open(d);
	ASSERT_NE(nullptr, h);
	ASSERT_EQ(0, libusb_claim_interface(h, 2));
	const std::vector<size_t> sizes = { 20000, 5000, 16000, 40000, 1 };
	for (size_t k = 0; k < sizes.size(); k++) {
		std::vector<uint8_t> t(sizes[k]);
		for (size_t i = 0; i < t.size(); i++)
			t[i] = (uint8_t)(i * 3 + k);
		d.queue_in(0x83, t);
	}
	std::vector<uint8_t> buffer(3 * 16384 + 100);
	for (size_t k = 0; k < sizes.size(); k++) {
		int got = -1;
		ASSERT_EQ(0, libusb_bulk_transfer(h, 0x83, buffer.data(), (int)buffer.size(), &got, 2000)) << k;
		ASSERT_EQ((int)sizes[k], got) << k;
		size_t wrong = 0;
		for (int i = 0; i < got; i++)
			wrong += buffer[i] != (uint8_t)(i * 3 + k);
		EXPECT_EQ(0u, wrong) << k;
	}
	libusb_release_interface(h, 2);
	libusb_close(h);
}

} // namespace
