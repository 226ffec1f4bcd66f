// The system, readout speed and auxiliary data groups of the IIDC2 views:
// SYSTEM ALIVE as each view's grabber tells it (or cannot tell), the older
// interface's scan speed on a camera with one speed, and the read of one
// "USER" record of the device's data buffers.
#include "iidc2view.h"

#include <string.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "coaxcamera.h"
#include "selvaunit.h"
#include "viewiidc2selva.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::put;
using iidc2viewtest::recordingdevice;
using iidc2viewtest::viewcamera;

TEST(Iidc2System, AliveReadsOfflineWhenTheGrabberCannotTell)
{
	for (int alive : { 0, 2 }) {
		viewcamera<viewiidc2> cam("k17816-20cu.cam", true,
					  "camera.model K17816-20CU\ncamera.alive " + std::to_string(alive) + "\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		zelo_property *p = cam.prop(ZELO_IDPROP_SYSTEMALIVE);
		ASSERT_NE(nullptr, p);
		EXPECT_EQ(1, v.on_inquire_propertyvalue(p, ZELO_IDPROP_SYSTEMALIVE));
		EXPECT_EQ(alive == 0 ? 1.0 : 2.0, p->get_value(0)) << alive;
	}
}

// SYSTEM ALIVE read on a view opened over a grabber that answers `alive`
// (0: it cannot tell), with the modes it offers.
struct aliveread {
	int opened;
	double value;
	std::vector<int> offered;
};

template <class CAMERA>
aliveread alive_of(CAMERA &cam)
{
	aliveread out = { cam.open(), -1, {} };
	zelo_property *p = cam.prop(ZELO_IDPROP_SYSTEMALIVE);
	if (out.opened != 1 || p == nullptr)
		return out;
	EXPECT_GE(cam.view->get_propertyvalue(ZELO_IDPROP_SYSTEMALIVE, out.value, 0, 1), 0);
	out.offered.assign(p->get_supportlist(), p->get_supportlist() + p->get_supportcount());
	return out;
}

std::string alivekey(int alive)
{
	return "camera.alive " + std::to_string(alive) + "\n";
}

aliveread generic_alive(int alive)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n" + alivekey(alive));
	cam.make();
	return alive_of(cam);
}

aliveread usb_alive(int alive)
{
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n" + alivekey(alive));
	cam.make();
	return alive_of(cam);
}

aliveread confocal_alive(int alive)
{
	viewcamera<viewiidc2selva> cam(selvaunit::unit(selvaunit::identity_tables()), false,
				       "camera.model K90584-01\n" + alivekey(alive));
	viewiidc2selva &v = cam.make();
	v.m_apiversion = 4000;
	v.set_propertyapilevel(400);
	return alive_of(cam);
}

aliveread coax_alive(int alive)
{
	coaxtest::coaxtrigger cam("", "2.00", "K50050-22", {}, alivekey(alive));
	return alive_of(cam);
}

// Every IIDC2 view shows the grabber's state as the grabber tells it, ERROR
// too, which SYSTEM ALIVE has a text for but does not offer; a grabber that
// cannot tell shows OFFLINE.
TEST(Iidc2System, AliveShowsTheGrabbersStateInEveryView)
{
	const struct {
		const char *view;
		aliveread (*read)(int alive);
	} views[] = {
		{ "generic", generic_alive },
		{ "USB3", usb_alive },
		{ "confocal unit", confocal_alive },
		{ "CoaXPress", coax_alive },
	};
	const struct {
		int alive;
		double shown;
	} states[] = { { 1, 1 }, { 2, 2 }, { 3, 3 }, { 0, 1 } };
	for (const auto &v : views) {
		for (const auto &s : states) {
			const aliveread r = v.read(s.alive);
			ASSERT_EQ(1, r.opened) << v.view << " " << s.alive;
			EXPECT_EQ(s.shown, r.value) << v.view << " " << s.alive;
			EXPECT_EQ((std::vector<int>{ 1, 2 }), r.offered) << v.view << " " << s.alive;
		}
	}
}

struct conversioncase {
	int lutmode;
	double coefficient, offset;
};

class Iidc2ConversionFactor : public testing::TestWithParam<conversioncase>
{
};

TEST_P(Iidc2ConversionFactor, OffsetFollowsTheLookUpTable)
{
	const conversioncase &c = GetParam();
	// Coefficients in hundredths: 1.25 plain, 0.5 behind a look-up table
	// with offset2 100 and 10 base electrons.
	const std::string registers = "register CONVERTION COEFF\nscale 1 100\nrange 0 25599\nvalue 125\n"
				      "register CONVERTION OFFSET\nrange 0 65535\nvalue 7\n"
				      "register CONVERTION COEFF2\nscale 1 100\nrange 0 25599\nvalue 50\n"
				      "register CONVERTION OFFSET2\nrange 0 65535\nvalue 100\n"
				      "register CONVERTION BASE ELECTRON\nrange 0 65535\nvalue 10\n";
	viewcamera<viewiidc2> cam(description("k17816-20cu.cam") + registers, false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *offset = cam.prop(ZELO_IDPROP_CONVERSIONFACTOROFFSET);
	ASSERT_NE(nullptr, offset);
	// Both kinds of registers: a range symmetric around 0.
	EXPECT_EQ(-offset->get_valuemax(), offset->get_valuemin());
	put(v, ZELO_IDPROP_INTENSITYLUTMODE, c.lutmode);
	ASSERT_EQ(1, v.update_properties_system(1, 0));
	EXPECT_DOUBLE_EQ(c.coefficient, cam.prop(ZELO_IDPROP_CONVERSIONFACTORCOEFF)->get_value(0));
	EXPECT_DOUBLE_EQ(c.offset, offset->get_value(0));
}

INSTANTIATE_TEST_SUITE_P(LutModes, Iidc2ConversionFactor,
			 testing::Values(conversioncase{ 1, 1.25, 7 }, conversioncase{ 2, 0.5, 80 }));

TEST(Iidc2ReadoutSpeed, ScanSpeedOfACameraWithOneSpeed)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *speed = cam.prop(ZELO_IDPROP_READOUTSPEED);
	ASSERT_NE(nullptr, speed);
	// Two speeds: the scan speed writes the camera.
	cam.clearlog();
	EXPECT_EQ(1, v.setvalue_scanspeed(1));
	uint32_t code = 0;
	ASSERT_TRUE(cam.sim().get_value("READOUT SPEED", code));
	EXPECT_EQ(1u, code);
	EXPECT_EQ(0x70104u, v.get_groupupdate(0) & 0x70104u);
	// One speed: READOUT SPEED shown read-only, speed 1 is the one there is.
	speed->set_attribute(0x10000);
	cam.clearlog();
	EXPECT_EQ(1, v.setvalue_scanspeed(1));
	EXPECT_EQ((int)ZELOERR_OUTOFRANGE, v.setvalue_scanspeed(2));
	EXPECT_TRUE(cam.writes().empty());
}

// The K30910-52U-50's trigger capabilities are fixed, and so is its readout
// speed: READOUT SPEED shows the one speed 1, read-only, and the older
// interface's scan speed 2 is refused without a write. The K30910-52U reads
// the camera's three speeds.
TEST(Iidc2ReadoutSpeed, FixedTriggerCapabilitiesReadAtOneSpeed)
{
	const struct {
		const char *model;
		bool writable;
		double max;
		int scanspeed2;
	} cases[] = { { "K30910-52U-50", false, 1, (int)ZELOERR_OUTOFRANGE }, { "K30910-52U", true, 3, 1 } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		viewcamera<viewiidc2> cam("k30910-52u.cam", true, std::string("camera.model ") + c.model + "\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		zelo_property *speed = cam.prop(ZELO_IDPROP_READOUTSPEED);
		ASSERT_TRUE(iidc2viewtest::readable_attr(speed));
		EXPECT_EQ(c.writable, iidc2viewtest::writable_attr(speed));
		EXPECT_DOUBLE_EQ(1, speed->get_valuemin());
		EXPECT_DOUBLE_EQ(c.max, speed->get_valuemax());
		ASSERT_TRUE(cam.sim().set_value("READOUT SPEED", 1));
		cam.clearlog();
		EXPECT_EQ(c.scanspeed2, v.setvalue_scanspeed(2));
		EXPECT_EQ(c.writable, !iidc2viewtest::writes_to(cam.writes(), "READOUT SPEED").empty());
	}
}

// A device whose data buffers hold one record each.
class auxdevice : public recordingdevice
{
public:
	void *get_datatransfertarget(int index) override
	{
		return index >= 0 && index < 4 ? buffers[index] : nullptr;
	}
	uint8_t buffers[4][131072 + 64] = {};
};

class auxview : public viewiidc2
{
public:
	void set_latest(int index) { set_updated_dataindex(this, index, nullptr); }
	void set_headersize(uint32_t bytes) { m_headersize = bytes; }
};

struct auxcase {
	const char *mark;
	uint32_t length;
	int index;
	int buffer;
	int result;
	int copied;
};

class Iidc2AuxData : public testing::TestWithParam<auxcase>
{
};

TEST_P(Iidc2AuxData, OneRecord)
{
	const auxcase &c = GetParam();
	viewcamera<auxview> cam("k30910-52u.cam", true, "camera.model K30910-52U-50\n");
	auxview &v = cam.make(0x1000);
	std::unique_ptr<auxdevice> device(new auxdevice);
	ASSERT_GE(v.check_camera_status(), 0);
	ASSERT_GE(v.check_camera_requestversion(), 0);
	ASSERT_EQ(1, v.open(device.get()));
	v.on_open();
	ASSERT_EQ(1, v.is_support_auxdata());
	v.set_headersize(32);
	put(v, ZELO_IDPROP_AUXDATABUFFERCOUNT, 4);
	put(v, ZELO_IDPROP_AUXDATABUFFERSIZE, 131072);
	v.set_latest(2);
	uint8_t *record = device->buffers[2];
	memcpy(record, c.mark, 4);
	memcpy(record + 12, &c.length, 4);
	for (int i = 32; i < (int)sizeof(device->buffers[2]); i++)
		record[i] = (uint8_t)i;
	std::vector<char> buffer(262144, 0x5A);
	char *out = buffer.data();
	int copied = -1;
	EXPECT_EQ(c.result, v.get_auxdata(out, c.buffer, c.index, copied));
	if (c.result != 1) {
		EXPECT_EQ(0x5A, (uint8_t)out[0]);
		return;
	}
	EXPECT_EQ(c.copied, copied);
	EXPECT_EQ(32, (uint8_t)out[0]);
	EXPECT_EQ((uint8_t)(32 + c.copied - 1), (uint8_t)out[c.copied - 1]);
	EXPECT_EQ(0x5A, (uint8_t)out[c.copied]);
}

INSTANTIATE_TEST_SUITE_P(
	Records, Iidc2AuxData,
	testing::Values(auxcase{ "USER", 100, 2, 50, 1, 50 }, auxcase{ "USER", 100, -1, 100, 1, 68 },
			auxcase{ "USER", 100, 3, 100, (int)ZELOERR_BUSY, 0 }, // newer than the latest
			auxcase{ "RESU", 100, 2, 100, (int)ZELOERR_IMAGE_UNKNOWNSIGNATURE, 0 },
			auxcase{ "USER", 32, 2, 100, (int)ZELOERR_IMAGE_HEADERCORRUPTED, 0 },
			// A length past the data buffer copies only what the buffer
			// holds behind the header.
			auxcase{ "USER", 0x7FFFFFF0, 2, 262000, 1, 131072 }));

} // namespace
