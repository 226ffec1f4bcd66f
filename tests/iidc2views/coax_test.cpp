// The CoaXPress IIDC2 view over a simulated camera on a CoaXPress grabber:
// the factory's link check, the identity and the restrictions of the
// camera types, the recovery the grabber's abilities decide, open with the
// connection configuration, the limits of the link and the grabber's
// answers, the area units and the sub-array rounded onto the board's steps,
// and the footer in its three pixel layouts with the frame-order
// check and the recovery it starts.
#include "iidc2view.h"

#include <algorithm>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "apitree.h"
#include "camera_regparam.h"
#include "grabsim.h"
#include "iidc2factories.h"
#include "iidc2reg.h"
#include "property.h"
#include "qMisc.h"
#include "qRegistry.h"
#include "testclock.h"
#include "viewfactory.h"
#include "viewiidc2coax.h"
#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::description;
using iidc2viewtest::put;
using iidc2viewtest::recordingdevice;
using iidc2viewtest::replaced;

// The simulated grabber with the CoaXPress answers a test sets, logging the
// recovery calls in order.
class coaxgrabber : public grabsim
{
public:
	using grabsim::grabsim;
	int notify = 0, restart = 0, firmware = 0, packed = 1, crc = 0;
	std::vector<std::string> calls;

	int is_support_notify_coaxmissorder() override { return notify; }
	int is_support_recover_coaxmissorder_by_restart() override { return restart; }
	int is_necessary_firmwareupdate() override { return firmware; }
	int is_support_packeddata(int) override { return packed; }
	int is_happen_crcerror() override
	{
		const int c = crc;
		crc = 0; // one report per error
		return c;
	}
	int stop_to_recover() override { return call("stop_to_recover"); }
	int restart_to_recover() override { return call("restart_to_recover"); }
	int set_protectiontime_for_recovery(int ms) override
	{
		return call("set_protectiontime_for_recovery " + std::to_string(ms));
	}
	int set_ignore_cxp_acktimeout(int ms) override { return call("set_ignore_cxp_acktimeout " + std::to_string(ms)); }
	int set_ignoreframeevent(int) override { return 1; }
	// The board's adjustment of an area unit: steps and minimum it widens
	// (negative: left as the camera gives them).
	int posstep = -1, sizestep = -1, sizemin = -1, vposstep = -1;
	int inquiry_grabareaunit(GRABAREAUNIT &unit) override
	{
		if (vposstep >= 0)
			unit.vpos_step = vposstep;
		if (posstep >= 0)
			unit.hpos_step = posstep;
		if (sizestep >= 0)
			unit.hsize_step = sizestep;
		if (sizemin >= 0)
			unit.hsize_min = sizemin;
		return 1;
	}

private:
	int call(const std::string &what)
	{
		calls.push_back(what);
		return 1;
	}
};

// A view whose packed 12-bit support and emulated data stream the test
// decides.
class testview : public viewiidc2coax
{
public:
	int packed = 0, primaryalloc = 0, primaryattach = 0;
	int is_support_pixeltype_packedmono12() override { return packed; }
	int is_support_primaryallocframe() override { return primaryalloc; }
	int is_support_primaryattachbuffer() override { return primaryattach; }
	void emulate_datastream() { m_grab_options2 |= 0x08; }
	void set_datatype(int type) { m_datatype = type; }
	uint32_t precapture() const { return m_precapturemode; }
};

// The K30910-52U-50's registers in the CoaXPress word order, with the link
// words (one connection, as the camera's default) at their absolute
// addresses.
std::string coaxdescription(const std::string &link = "area.word 0x4014 0x10000\narea.word 0x4018 0x10000\n")
{
	return description("k30910-52u.cam") + "\nwordorder coaxpress\n" + link;
}

class coaxcamera
{
public:
	// `grabber` adds settings of the simulated grabber after the model.
	explicit coaxcamera(const std::string &text = coaxdescription(), const std::string &model = "K50050-22",
			    const std::string &version = "1.20", const std::string &grabber = "grabspec.0 268435456\n" /* CoaXPress */)
		: tree("iidc2coax")
	{
		const std::string desc = tree.writeEtc("cameras/test.cam", text);
		const std::string conf =
			tree.writeEtc("modules/grabsim.conf", "camera.type 16\niidc2.camera " + desc + "\ncamera.model " +
								      model + "\ncamera.version " + version + "\n" + grabber);
		registry.reset(new qRegistry(conf.c_str(), 0));
		sim.reset(new coaxgrabber(registry.get(), 0, tree.etc() + "modules/"));
		EXPECT_EQ(sim->get_iidc2error(), "");
		clear_camera_regparam(settings);
	}

	// Initialises the view as the factory does; its answer.
	int make()
	{
		view.reset(new testview);
		EXPECT_EQ(1, view->initialize(sim.get(), nullptr));
		return view->initialize_iidc2coax(settings);
	}

	int open()
	{
		int r = view->check_camera_status();
		if (r < 0)
			return r;
		r = view->check_camera_requestversion();
		if (r < 0)
			return r;
		r = view->open(&device);
		if (r < 0)
			return r;
		view->on_open();
		return r;
	}

	iidc2sim &camera() { return *sim->get_iidc2sim(); }
	std::vector<std::string> writes()
	{
		std::vector<std::string> out;
		for (const iidc2sim::transfer &t : camera().get_log()) {
			if (t.direction != 'w')
				continue;
			char v[32];
			snprintf(v, sizeof(v), " =0x%X", t.value);
			out.push_back(t.where + v);
		}
		return out;
	}

	zelotest::ApiTree tree;
	std::unique_ptr<qRegistry> registry;
	std::unique_ptr<coaxgrabber> sim;
	CAMERA_REGPARAM settings;
	recordingdevice device;
	std::unique_ptr<testview> view;
};

/*
 * Factory and initialisation.
 */

TEST(Iidc2Coax, FactoryNeedsACoaxPressLink)
{
	coaxcamera plain(coaxdescription(), "K50050-22", "1.20", "grabspec.0 0\n");
	VIEWFACTORY_ARGS args = {};
	args.grabber = plain.sim.get();
	EXPECT_EQ(nullptr, new_viewiidc2coax(args));

	coaxcamera linked;
	args.grabber = linked.sim.get();
	std::unique_ptr<viewbase> view(new_viewiidc2coax(args));
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(124, static_cast<viewiidc2coax *>(view.get())->get_cameratype());
}

TEST(Iidc2Coax, UnknownCameraOnlyWhenEnabled)
{
	coaxcamera cam(coaxdescription(), "K99999-10");
	EXPECT_EQ(0, cam.make());
	EXPECT_EQ(nullptr, cam.view->get_iidc2()) << "no register map";
	cam.settings.enable_unknown_iidc2camera = 1;
	EXPECT_EQ(1, cam.make());
	EXPECT_NE(nullptr, cam.view->get_iidc2());
}

TEST(Iidc2Coax, ReplacementModelOfTheSoftDipSwitch)
{
	const struct {
		const char *model;
		uint32_t dip;
		const char *shown;
	} cases[] = {
		{ "K68257-22UP", 0x8000, "K17816-20C" },
		{ "K68257-22UP-A12", 0x8000, "K17816-20C-A12" },
		{ "K68257-22UP-A12", 0x4000, "K68257-22UP-A12" },
	};
	for (const auto &c : cases) {
		coaxcamera cam(replaced(coaxdescription(), "implemented 0xFF\nvalue 0x5",
					"implemented 0xFFFF\nvalue " + std::to_string(c.dip)),
			       c.model);
		ASSERT_EQ(1, cam.make()) << c.model;
		char text[64] = {};
		ASSERT_GE(cam.view->getstring(ZELO_IDSTR_MODEL, text, sizeof(text)), 0);
		EXPECT_STREQ(c.shown, text) << c.model;
		EXPECT_EQ(c.dip == 0x8000, (cam.view->get_featurerestrictions() & COAXHIDE_TWOSPEEDS) != 0);
	}
}

TEST(Iidc2Coax, EarlyFirmwareHidesFeaturesAndCoarsensTheSubarray)
{
	const struct {
		const char *version;
		int oem;
		bool hidden;
		int hunit, vunit;
	} cases[] = {
		{ "0.90", 0, true, 128, 4 },
		{ "0.90", 1, false, 128, 4 }, // the OEM flag lifts the hiding, not the units
		{ "1.20", 0, false, 0, 0 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(coaxdescription() + "register HIGH DYNAMIC RANGE MODE\nvalues 0 1\n", "K50050-22", c.version);
		cam.settings.oemflag = c.oem;
		ASSERT_EQ(1, cam.make()) << c.version;
		viewiidc2coax &v = *cam.view;
		unsigned int mask = 0;
		EXPECT_EQ(c.hidden, v._getsupporthighdynamicrangemode(mask) < 0) << c.version << " " << c.oem;
		EXPECT_EQ(c.hidden, (v.get_featurerestrictions() & (COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR)) ==
					    (COAXHIDE_LUT | COAXHIDE_FAN | COAXHIDE_CONVERSIONFACTOR));
		EXPECT_EQ(c.hunit, v.get_subarrayunit(0)) << c.version;
		EXPECT_EQ(c.vunit, v.get_subarrayunit(1)) << c.version;
	}
}

TEST(Iidc2Coax, RecoveryByWhatTheGrabberAndCameraCan)
{
	const struct {
		int notify, restart;
		bool devicereset;
		uint8_t flags;
	} cases[] = {
		{ 1, 1, true, 0 },
		{ 0, 1, true, COAXFLAG_RECOVER_RESTART },
		{ 0, 0, true, COAXFLAG_RECOVER_RESTART | COAXFLAG_RECOVER_DEVICERESET },
		{ 0, 0, false, 0 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(c.devicereset ? coaxdescription()
					     : replaced(coaxdescription(), "values 0 1 127", "values 0 1"));
		cam.sim->notify = c.notify;
		cam.sim->restart = c.restart;
		ASSERT_EQ(1, cam.make());
		EXPECT_EQ(c.flags, cam.view->get_coaxflags() & (COAXFLAG_RECOVER_RESTART | COAXFLAG_RECOVER_DEVICERESET))
			<< c.notify << c.restart << c.devicereset;
	}
}

/*
 * Open.
 */

TEST(Iidc2Coax, OpenChecksTheLinkAndTheGrabber)
{
	const uint32_t mismatch = 0x83001011;
	const struct {
		const char *name;
		std::string text;
		int firmware, packed;
		int32_t result;
		int32_t budget;
	} cases[] = {
		{ "one connection", coaxdescription(), 0, 1, 1, 0x3F00000 },
		{ "two connections", coaxdescription("area.word 0x4014 0x20000\narea.word 0x4018 0x20000\n"), 0, 1, 1,
		  0x3F00000 },
		{ "four connections", coaxdescription("area.word 0x4014 0x40000\narea.word 0x4018 0x40000\n"), 0, 1, 1,
		  0x27600000 },
		{ "not the default", coaxdescription("area.word 0x4014 0x10000\narea.word 0x4018 0x40000\n"), 0, 1,
		  (int32_t)mismatch, 0x3F00000 },
		{ "default unreadable", coaxdescription("area.word 0x4014 0x10000\n"), 0, 1, (int32_t)mismatch, 0x3F00000 },
		{ "factory mode", replaced(coaxdescription(), "register CONFIGRATION STATUS\nreadonly",
					   "register CONFIGRATION STATUS\nvalue 1\nreadonly"),
		  0, 1, (int32_t)0x84002004, 0x3F00000 },
		{ "firmware update", coaxdescription(), 1, 1, (int32_t)0x80001002, 0x3F00000 },
		{ "packed refused for firmware", coaxdescription(), 0, (int32_t)0x80001002, (int32_t)0x80001002, 0x3F00000 },
		{ "packed refused", coaxdescription(), 0, (int32_t)0x80000808, (int32_t)0x80000F01, 0x3F00000 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(c.text);
		cam.sim->firmware = c.firmware;
		cam.sim->packed = c.packed;
		ASSERT_EQ(1, cam.make()) << c.name;
		EXPECT_EQ(c.result, cam.open()) << c.name;
		EXPECT_EQ(c.budget, cam.view->get_attachbudget()) << c.name;
		// Capture buffers of 2 MiB frames: four links take what their
		// budget holds, the others the small set of 20.
		EXPECT_EQ(c.budget == 0x27600000 ? 315 : 20, cam.view->compute_buffercount(0x200000, 0)) << c.name;
	}
}

TEST(Iidc2Coax, SecondOpenResetsTheControlsFirst)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	cam.camera().clear_log();
	ASSERT_EQ(1, cam.open());
	EXPECT_FALSE(contains(cam.writes(), "+8 =0x4")) << "first open";
	cam.view->close(0);
	cam.camera().clear_log();
	ASSERT_EQ(1, cam.open());
	EXPECT_TRUE(contains(cam.writes(), "+8 =0x4")) << "second open";
}

// The old interface's 1394 register blocks are the USB3 views' road to the
// camera: this view knows none of their ids and reaches no register with
// them, even on a grabber that would read one.
TEST(Iidc2Coax, RegisterParameterBlocksAreUnknown)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	const uint64_t address = cam.camera().address_of("EXPOSURE TIME");
	ASSERT_NE(0u, address);
	for (uint32_t id : { 0x40108161u, 0x801081A1u, 0x801081A2u }) {
		// The block: size, id, kind, result, the address (bits 32-47 at
		// 18, 0-31 at 20), the word count and the destination.
		uint8_t block[40] = {};
		uint32_t word = 0;
		void *destination = &word;
		const uint32_t size = sizeof block, words = 1, low = (uint32_t)address;
		const uint16_t high = (uint16_t)(address >> 32);
		memcpy(block, &size, 4);
		memcpy(block + 4, &id, 4);
		memcpy(block + 18, &high, 2);
		memcpy(block + 20, &low, 4);
		memcpy(block + 24, &words, 4);
		memcpy(block + 32, &destination, sizeof destination);
		cam.camera().clear_log();
		EXPECT_EQ(ZELOERR_UNKNOWNPARAMID, cam.view->setgetparam((_ZELO_HDR_PARAM *)block, (int)sizeof block, 2))
			<< std::hex << id;
		EXPECT_TRUE(cam.camera().get_log().empty()) << std::hex << id;
	}
}

TEST(Iidc2Coax, FooterModeAndRestrictedSpeedAtOpen)
{
	const struct {
		int disable;
		uint32_t speed, kept;
		uint32_t footer;
	} cases[] = {
		{ 0, 2, 2, 1 }, // the alternative speed (top 3 - step 1) stays; footer on
		{ 1, 3, 3, 0 }, // the top speed stays; footer off
		{ 0, 1, 3, 1 }, // a third speed becomes the top
	};
	for (const auto &c : cases) {
		coaxcamera cam(replaced(coaxdescription(), "implemented 0xFF\nvalue 0x5", "implemented 0xFFFF\nvalue 0x8000"),
			       "K68257-22UP");
		cam.settings.disable_imagingdevice_footer = c.disable;
		ASSERT_EQ(1, cam.make());
		EXPECT_EQ(3u, cam.view->get_readoutspeed_top());
		EXPECT_EQ(2u, cam.view->get_readoutspeed_alternative());
		// The model defaults as open applies them before the property
		// defaults (whose readout speed group comes with the sensor groups).
		// (The register map's bring-up set the camera default first.)
		ASSERT_TRUE(cam.camera().set_value("READOUT SPEED", c.speed));
		EXPECT_EQ(1, cam.view->additional_defaultsetting());
		uint32_t raw = 0;
		ASSERT_TRUE(cam.camera().get_value("READOUT SPEED", raw));
		EXPECT_EQ(c.kept, raw) << c.speed;
		ASSERT_TRUE(cam.camera().set_value("FOOTER MODE", 1 - c.footer));
		ASSERT_EQ(1, cam.open());
		ASSERT_TRUE(cam.camera().get_value("FOOTER MODE", raw));
		EXPECT_EQ(c.footer, raw) << c.disable;
	}
}

/*
 * Footers and the frame order.
 */

struct layoutcase {
	const char *name;
	int bits;
	bool packed;
	std::vector<uint8_t> bytes; // from byte 0
	std::vector<uint16_t> words; // W0.. as the layout reads them
};

class Iidc2CoaxFooter : public testing::TestWithParam<layoutcase>
{
};

TEST_P(Iidc2CoaxFooter, WordsOfThePixelLayout)
{
	const layoutcase &c = GetParam();
	std::vector<uint8_t> footer(32, 0);
	std::copy(c.bytes.begin(), c.bytes.end(), footer.begin());
	uint16_t w[16];
	coax_footerwords(footer.data(), 32, c.bits, c.packed, w);
	for (size_t i = 0; i < c.words.size(); i++)
		EXPECT_EQ(c.words[i], w[i]) << "W" << i;
	EXPECT_EQ(0, c.packed ? w[15] : 0) << "packed W15";
}

INSTANTIATE_TEST_SUITE_P(
	Layouts, Iidc2CoaxFooter,
	testing::Values(layoutcase{ "EightBitHighByteFirst", 8, false, { 0x12, 0x34, 0x56, 0x78 }, { 0x1234, 0x5678 } },
			layoutcase{ "SixteenBitLowByteFirst", 16, false, { 0x34, 0x12, 0x78, 0x56 }, { 0x1234, 0x5678 } },
			layoutcase{ "TwelveBitUnpacked", 12, false, { 0x34, 0x12 }, { 0x1234 } },
			// Pixels 0x321 and 0x654, then 0xABC and 0xDEF: their
			// nibbles four to a word.
			layoutcase{ "PackedTwelveBit", 12, true, { 0x21, 0x43, 0x65, 0xBC, 0xFA, 0xDE },
				    { 0x3216, 0x54AB, 0xCDEF } }),
	[](const testing::TestParamInfo<layoutcase> &info) { return std::string(info.param.name); });

TEST(Iidc2CoaxFooterRecord, StampsOfTheWords)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	// 8-bit: bytes 8..11 = 12 34 56 78 are the microsecond counter; 16-bit
	// needs them as 34 12 78 56.
	const struct {
		int bits;
		uint8_t counter[4];
	} cases[] = { { 8, { 0x12, 0x34, 0x56, 0x78 } }, { 16, { 0x34, 0x12, 0x78, 0x56 } } };
	for (const auto &c : cases) {
		put(v, ZELO_IDPROP_BITPERCHANNEL, c.bits);
		uint8_t footer[32] = {};
		memcpy(footer + 8, c.counter, 4);
		footer[14] = footer[15] = 0x11; // W7: the frame counter
		footer[12] = footer[13] = 0x22; // W6
		footer[24] = footer[25] = footer[26] = footer[27] = 0x33; // W12, W13: the camera stamp
		STAMPINFO info = {};
		ASSERT_EQ(1, v.get_coax_footerinfo(info, footer, 32));
		EXPECT_EQ(0x12345678u, info.timecounter) << c.bits;
		EXPECT_EQ(0x1111, info.framestamp);
		EXPECT_EQ(0x2222, info.camerastamp);
		EXPECT_EQ(0x33333333u, info.imageattribute);
	}
}

// One footer of each kind through the order check, against the window a
// device-reset recovery opened.
TEST(Iidc2CoaxOrder, MarkersCrcErrorsAndTheProtectionWindow)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	ASSERT_EQ(COAXFLAG_RECOVER_RESTART | COAXFLAG_RECOVER_DEVICERESET,
		  v.get_coaxflags() & (COAXFLAG_RECOVER_RESTART | COAXFLAG_RECOVER_DEVICERESET));
	put(v, ZELO_IDPROP_BITPERCHANNEL, 16);
	const uint8_t marker[32] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF };
	const uint8_t regular[32] = { 1, 2, 3, 4 };
	STAMPINFO info;

	// A CRC error outside a window marks the order broken; the next frame
	// recovers: stop, reset with reconfiguration, the window, restart, and
	// the lost frame reported.
	cam.sim->crc = 1;
	v.get_coax_footerinfo(info, regular, 32);
	EXPECT_EQ(1, v.is_missorder_detected());
	cam.camera().clear_log();
	cam.sim->calls.clear();
	size_t events = cam.device.events().size();
	v.decode_footers(0, regular, 1, 32, 32);
	EXPECT_EQ(0, v.is_missorder_detected());
	const std::vector<std::string> recovery = { "stop_to_recover", "set_protectiontime_for_recovery 2000",
						    "restart_to_recover" };
	EXPECT_EQ(recovery, cam.sim->calls);
	EXPECT_TRUE(contains(cam.writes(), "DEVICE RESET+28 =0x7F"));
	EXPECT_EQ(2000u, v.get_recovery_protection_left());
	ASSERT_EQ(events + 1, cam.device.events().size());
	EXPECT_EQ(28, cam.device.events().back());

	// Inside the window a CRC error does not count; a marker closes it and
	// tells the grabber.
	cam.sim->calls.clear();
	cam.sim->crc = 1;
	v.get_coax_footerinfo(info, regular, 32);
	EXPECT_EQ(0, v.is_missorder_detected());
	cam.sim->crc = 0;
	v.get_coax_footerinfo(info, marker, 32);
	EXPECT_EQ(0, v.is_missorder_detected());
	EXPECT_EQ(0u, v.get_recovery_protection_left());
	EXPECT_EQ((std::vector<std::string>{ "set_protectiontime_for_recovery 0" }), cam.sim->calls);

	// A regular footer 2001 ms after a recovery marks the order broken and
	// closes the window without telling the grabber; the next frame
	// recovers again.
	v.recover_from_missorder();
	v.set_recovery_start_tick(qMisc::tickcount64() - 2001);
	cam.sim->calls.clear();
	v.get_coax_footerinfo(info, regular, 32);
	EXPECT_EQ(1, v.is_missorder_detected());
	EXPECT_EQ(0u, v.get_recovery_protection_left());
	EXPECT_TRUE(cam.sim->calls.empty());
	events = cam.device.events().size();
	v.decode_footers(0, regular, 1, 32, 32);
	EXPECT_EQ(recovery, cam.sim->calls);
	ASSERT_EQ(events + 1, cam.device.events().size());
	EXPECT_EQ(28, cam.device.events().back());
}

// The window a device-reset recovery opens (2000 ms), asked about by a
// regular footer a second later (still open: nothing happens), days later or
// a whole turn of the 32-bit tick later (long closed: the order is broken),
// from 1000 ms and from just before the 32-bit wrap; a step of the time of
// day inside the window neither closes nor stretches it.
TEST(Iidc2CoaxOrder, TheProtectionWindowHoldsForAnyAgeAndAnyStepOfTheTimeOfDay)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	put(v, ZELO_IDPROP_BITPERCHANNEL, 16);
	const uint8_t marker[32] = { 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF };
	const uint8_t regular[32] = { 1, 2, 3, 4 };
	STAMPINFO info;
	// After each case: no broken order left, no window open.
	auto settle = [&] {
		if (v.is_missorder_detected())
			v.decode_footers(0, regular, 1, 32, 32);
		v.get_coax_footerinfo(info, marker, 32);
		ASSERT_EQ(0, v.is_missorder_detected());
		ASSERT_EQ(0u, v.get_recovery_protection_left());
	};
	zelotest::each_stamp_and_age("a recovery", [&](uint64_t stamp, uint64_t age) {
		zelotest::testclock clock(stamp);
		v.recover_from_missorder();
		ASSERT_EQ(2000u, v.get_recovery_protection_left());
		clock.advance(age);
		v.get_coax_footerinfo(info, regular, 32);
		EXPECT_EQ(age > 2000 ? 1 : 0, v.is_missorder_detected());
		settle();
	});
	const struct {
		uint64_t stamp, after;
		int64_t step;
		int broken;
	} cases[] = {
		{ 0x100000000ull - 1000, 1500, 0, 0 }, // still open 500 ms past the wrap
		{ 0x100000000ull - 1000, 2001, 0, 1 }, // closed 1001 ms past it
		{ 1000, 1500, 3600, 0 },		       // a step forward closes nothing
		{ 1000, 2001, -3600, 1 },	       // nor does a step back stretch it
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.after) + " ms after a recovery at " + std::to_string(c.stamp) +
			     ", the time of day stepped by " + std::to_string(c.step) + " s");
		zelotest::testclock clock(c.stamp);
		v.recover_from_missorder();
		clock.advance(c.after);
		clock.step_wall(c.step);
		v.get_coax_footerinfo(info, regular, 32);
		EXPECT_EQ(c.broken, v.is_missorder_detected());
		settle();
	}
}

TEST(Iidc2CoaxOrder, EmulatedStreamGivesZeroStamps)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	cam.view->emulate_datastream();
	const uint8_t regular[32] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
	STAMPINFO info;
	memset(&info, 0xAB, sizeof(info));
	cam.sim->crc = 1;
	ASSERT_EQ(1, cam.view->get_coax_footerinfo(info, regular, 32));
	const STAMPINFO zero = {};
	EXPECT_EQ(0, memcmp(&zero, &info, sizeof(info)));
	EXPECT_EQ(0, cam.view->is_missorder_detected());
}

TEST(Iidc2CoaxOrder, ReadsStayInsideTheFooterAndTheBuffer)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	put(v, ZELO_IDPROP_BITPERCHANNEL, 8);
	// An 8-byte footer in a buffer of exactly 8 bytes: the counter's bytes
	// (8..11) are not in it and read 0.
	std::unique_ptr<uint8_t[]> small(new uint8_t[8]);
	memset(small.get(), 0xEE, 8);
	STAMPINFO info = {};
	ASSERT_EQ(1, v.get_coax_footerinfo(info, small.get(), 8));
	EXPECT_EQ(0u, info.timecounter);
	// Two 32-byte footers announced, 40 bytes there: the second is read
	// only as far as the buffer goes (ASan watches).
	std::unique_ptr<uint8_t[]> two(new uint8_t[40]);
	memset(two.get(), 0, 40);
	v.decode_footers(0, two.get(), 2, 32, 40);
	v.decode_footers(0, two.get(), 2, 64, 40);
}

/*
 * Readout area.
 */

TEST(Iidc2CoaxArea, SubarrayRoundedOntoTheBoardSteps)
{
	const struct {
		int posstep, sizestep, sizemin;
		int hpos, hsize;
		int left, width;
	} cases[] = {
		{ 16, 16, -1, 10, 100, 0, 112 }, // left edge down, width up: the right edge stays covered
		{ 16, 16, -1, 32, 100, 32, 112 },
		{ 16, 48, -1, 2016, 20, 2000, 48 }, // past the right edge: shifted, not shrunk
		{ 16, 16, 64, 32, 20, 32, 64 }, // up to the minimum in whole steps
		{ -1, 0, 64, 32, 20, 32, 64 }, // no size step: the minimum itself
	};
	for (const auto &c : cases) {
		coaxcamera cam(replaced(coaxdescription(), "rectinq 0 4 4 4 2048 1 4 4 4 2048",
					"rectinq 0 2 2 2 2048 1 2 2 2 2048"));
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
		put(v, ZELO_IDPROP_SUBARRAYHPOS, c.hpos);
		put(v, ZELO_IDPROP_SUBARRAYHSIZE, c.hsize);
		put(v, ZELO_IDPROP_SUBARRAYVPOS, 10);
		put(v, ZELO_IDPROP_SUBARRAYVSIZE, 100);
		cam.sim->posstep = c.posstep;
		cam.sim->sizestep = c.sizestep;
		cam.sim->sizemin = c.sizemin;
		int hpos = -1, vpos = -1, hsize = -1, vsize = -1;
		ASSERT_EQ(1, v.property2subarrayparam(hpos, vpos, hsize, vsize)) << c.hpos << "," << c.hsize;
		EXPECT_EQ(c.left, hpos) << c.hpos << "," << c.hsize;
		EXPECT_EQ(c.width, hsize) << c.hpos << "," << c.hsize;
		EXPECT_EQ(10, vpos);
		EXPECT_EQ(100, vsize);

		// Off, the whole binned area goes out unrounded.
		put(v, ZELO_IDPROP_SUBARRAYMODE, 1);
		ASSERT_EQ(1, v.property2subarrayparam(hpos, vpos, hsize, vsize));
		EXPECT_EQ(0, hpos);
		EXPECT_EQ(2048, hsize);
		EXPECT_EQ(2048, vsize);
	}
}

// The unit's words in the order hpos min, max, step, hsize min, max, step,
// then the same vertically.
std::vector<int> unitwords(const GRABAREAUNIT &u)
{
	return { u.hpos_min, u.hpos_max, u.hpos_step, u.hsize_min, u.hsize_max, u.hsize_step,
		 u.vpos_min, u.vpos_max, u.vpos_step, u.vsize_min, u.vsize_max, u.vsize_step };
}

TEST(Iidc2CoaxArea, SubarrayUnitsInSensorPixels)
{
	const std::string active = "register ACTIVE REGIONS OF IMAGE SIZE\nrect 0 2000 0 1000\n";
	const struct {
		const char *what;
		std::string text;
		const char *model, *version;
		int bin;
		int sizestep; // the board's width step (-1: the camera's)
		bool linemode;
		std::vector<int> words;
	} cases[] = {
		{ "camera steps", coaxdescription(), "K50050-22", "1.20", 1, -1, false,
		  { 0, 2044, 4, 4, 2048, 4, 0, 2044, 4, 4, 2048, 4 } },
		{ "binned 2 x 2", coaxdescription(), "K50050-22", "1.20", 2, -1, false,
		  { 0, 4088, 8, 8, 4096, 8, 0, 4088, 8, 8, 4096, 8 } },
		{ "the board widens the width step", coaxdescription(), "K50050-22", "1.20", 1, 32, false,
		  { 0, 2016, 4, 4, 2048, 32, 0, 2044, 4, 4, 2048, 4 } },
		{ "a smaller active region", coaxdescription() + active, "K50050-22", "1.20", 1, -1, false,
		  { 0, 2040, 4, 4, 2000, 4, 0, 2040, 4, 4, 1000, 4 } },
		{ "early firmware units 128 x 4", coaxdescription(), "K50050-22", "0.90", 1, -1, false,
		  { 0, 1920, 128, 128, 2048, 128, 0, 2044, 4, 4, 2048, 4 } },
		{ "fixed area", coaxdescription(), "K50289-535", "1.20", 1, -1, false,
		  { 0, 0, 4, 2048, 2048, 4, 0, 0, 4, 2048, 2048, 4 } },
		{ "line mode: one bundle of 64 lines", coaxdescription(), "K50050-22", "1.20", 2, -1, true,
		  { 0, 4088, 8, 8, 4096, 8, 0, 62, 2, 2, 64, 2 } },
	};
	for (const auto &c : cases) {
		coaxcamera cam(c.text, c.model, c.version);
		ASSERT_EQ(1, cam.make()) << c.what;
		testview &v = *cam.view;
		put(v, ZELO_IDPROP_BINNING, 2); // the largest binning offered
		if (c.linemode) {
			put(v, ZELO_IDPROP_SENSORMODE, 3);
			put(v, ZELO_IDPROP_SENSORMODELINEBUNDLEHEIGHT, 64);
		}
		cam.sim->sizestep = c.sizestep;
		GRABAREAUNIT unit;
		int hbin = c.bin, vbin = c.bin;
		ASSERT_EQ(1, v.get_subarray_areaunit(unit, hbin, vbin)) << c.what;
		EXPECT_EQ(c.words, unitwords(unit)) << c.what;
	}
}

// The offsets the sub-array properties offer are the unit's: a fixed
// area keeps them at 0 (any other would only be refused later as an
// invalid sub-array), a smaller active region takes one step off. The
// camera has no two-view format, so no per-view copies stand for the
// offsets.
TEST(Iidc2CoaxArea, SubarrayOffsetsRangeOverTheUnit)
{
	const std::string active = "register ACTIVE REGIONS OF IMAGE SIZE\nrect 0 2000 0 1000\n";
	const std::string oneview = iidc2viewtest::replaced(coaxdescription(), "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 65",
							     "register IMAGE FORMAT SELECTOR\nvalues 0 16 65");
	const struct {
		const char *what;
		std::string text;
		const char *model;
		double hmax, vmax; // SUBARRAY HPOS and VPOS maxima
	} cases[] = {
		{ "camera steps", oneview, "K50050-22", 2044, 2044 },
		{ "a smaller active region", oneview + active, "K50050-22", 2040, 2040 },
		{ "fixed area", oneview, "K50289-535", 0, 0 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(c.text, c.model, "1.20");
		ASSERT_EQ(1, cam.make()) << c.what;
		ASSERT_EQ(1, cam.open()) << c.what;
		testview &v = *cam.view;
		ASSERT_EQ(0, v.get_viewcopycount()) << c.what;
		v.update_properties_readoutarea(0, 0x400);
		zelo_property *hpos = iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYHPOS);
		zelo_property *vpos = iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYVPOS);
		EXPECT_DOUBLE_EQ(0, hpos->get_valuemin()) << c.what;
		EXPECT_DOUBLE_EQ(c.hmax, hpos->get_valuemax()) << c.what;
		EXPECT_DOUBLE_EQ(c.vmax, vpos->get_valuemax()) << c.what;
		EXPECT_EQ(c.hmax > 0, hpos->is_support(4)) << c.what;
	}
}

TEST(Iidc2CoaxArea, RoiSwitchingShowsTheCameraRegionReadOnly)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	const int ids[4] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
			     ZELO_IDPROP_SUBARRAYVSIZE };
	ASSERT_TRUE(v.get_iidc2()->setimagesize(16, 512, 8, 256));
	put(v, ZELO_IDPROP_SENSORMODE, 20);
	v.update_properties_readoutarea(1, 1);
	const double shown[4] = { 16, 512, 8, 256 };
	for (int i = 0; i < 4; i++) {
		zelo_property *p = iidc2viewtest::workprop(v, ids[i]);
		EXPECT_FALSE(iidc2viewtest::writable_attr(p)) << std::hex << ids[i];
		EXPECT_DOUBLE_EQ(shown[i], p->get_value(0)) << std::hex << ids[i];
	}
	zelo_property *mode = iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYMODE);
	ASSERT_EQ(1, mode->get_supportcount());
	EXPECT_EQ(2, mode->get_supportlist()[0]);
	EXPECT_DOUBLE_EQ(2, mode->get_value(0));

	// Back in area mode the sub-array is the user's again.
	put(v, ZELO_IDPROP_SENSORMODE, 1);
	v.update_properties_readoutarea(0, 1);
	EXPECT_EQ(2, mode->get_supportcount());
	EXPECT_TRUE(iidc2viewtest::writable_attr(iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYHSIZE)));
}

TEST(Iidc2CoaxArea, RoiSwitchingRegionsWriteBothRectangles)
{
	const struct {
		const char *what;
		bool largewritable;
		int id, value;
		int code;
		_RECTANGLE_VALUE large, small; // the camera's rectangles after the write
		double largeshown;		// the large region's height or width shown
	} cases[] = {
		{ "small width, large read only", false, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE, 512, 1,
		  { 0, 512, 0, 1024 }, { 0, 512, 0, 256 }, 512 },
		{ "small width, large its own", true, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE, 512, 1,
		  { 0, 1024, 0, 1024 }, { 0, 512, 0, 256 }, 1024 },
		{ "small height twice for the large", false, ZELO_IDPROP_ROISWITCHINGSMALLVSIZE, 300, 1,
		  { 0, 1024, 0, 600 }, { 0, 1024, 0, 300 }, 600 },
		{ "small region past the right edge", false, ZELO_IDPROP_ROISWITCHINGSMALLHPOS, 1200, (int)ZELOERR_INVALIDSUBARRAY,
		  { 0, 1024, 0, 1024 }, { 0, 1024, 0, 256 }, 1024 },
	};
	const int roi[] = { ZELO_IDPROP_ROISWITCHINGLARGEHPOS, ZELO_IDPROP_ROISWITCHINGLARGEHSIZE,
			    ZELO_IDPROP_ROISWITCHINGLARGEVPOS, ZELO_IDPROP_ROISWITCHINGLARGEVSIZE,
			    ZELO_IDPROP_ROISWITCHINGSMALLHPOS, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE,
			    ZELO_IDPROP_ROISWITCHINGSMALLVPOS, ZELO_IDPROP_ROISWITCHINGSMALLVSIZE,
			    ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE };
	const double start[] = { 0, 1024, 0, 1024, 0, 1024, 0, 256, 2 };
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		for (size_t i = 0; i < sizeof(roi) / sizeof(roi[0]); i++) {
			put(v, roi[i], start[i]);
			zelo_property *p = iidc2viewtest::workprop(v, roi[i]);
			p->support_range(0, 2048, 1);
			const bool large = roi[i] == ZELO_IDPROP_ROISWITCHINGLARGEHSIZE || roi[i] == ZELO_IDPROP_ROISWITCHINGLARGEVSIZE;
			if (!large || c.largewritable)
				p->add_attribute(ZPROP_ATTR_WRITABLE);
		}
		_RECTANGLE_VALUE before[2] = { { 0, 1024, 0, 1024 }, { 0, 1024, 0, 256 } };
		ASSERT_TRUE(v.get_iidc2()->setarrayofimagesize(before, 2));

		zelo_property *p = iidc2viewtest::workprop(v, c.id);
		const double old = p->get_value(0);
		EXPECT_EQ(c.code, v.set_propertyvalue_roiswitching(p, c.value)) << c.what;
		EXPECT_DOUBLE_EQ(c.code == 1 ? c.value : old, p->get_value(0)) << c.what;
		_RECTANGLE_VALUE got[2] = {};
		ASSERT_TRUE(v.get_iidc2()->getarrayofimagesize(&got[0], 0));
		ASSERT_TRUE(v.get_iidc2()->getarrayofimagesize(&got[1], 1));
		const _RECTANGLE_VALUE *want[2] = { &c.large, &c.small };
		for (int r = 0; r < 2; r++) {
			EXPECT_EQ(want[r]->offsetx, got[r].offsetx) << c.what << " region " << r;
			EXPECT_EQ(want[r]->width, got[r].width) << c.what << " region " << r;
			EXPECT_EQ(want[r]->offsety, got[r].offsety) << c.what << " region " << r;
			EXPECT_EQ(want[r]->height, got[r].height) << c.what << " region " << r;
		}
		const bool vertical = c.id == ZELO_IDPROP_ROISWITCHINGSMALLVSIZE;
		EXPECT_DOUBLE_EQ(c.largeshown,
				 iidc2viewtest::workprop(v, vertical ? ZELO_IDPROP_ROISWITCHINGLARGEVSIZE
								     : ZELO_IDPROP_ROISWITCHINGLARGEHSIZE)
					 ->get_value(0))
			<< c.what;
	}

	// A property the group does not write.
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	zelo_property *p = iidc2viewtest::workprop(*cam.view, ZELO_IDPROP_ROISWITCHINGLARGEHPOS);
	p->set_attribute(ZPROP_ATTR_READABLE);
	EXPECT_EQ((int)ZELOERR_NOTWRITABLE, cam.view->set_propertyvalue_roiswitching(p, 0));
}

// A view whose capture status a test chooses.
class statusview : public testview
{
public:
	int status = 0;
	int getvalue_status(int &s, int quiet) override
	{
		if (status == 0)
			return testview::getvalue_status(s, quiet);
		s = status;
		return 1;
	}
};

TEST(Iidc2CoaxArea, ReadoutAreaWrites)
{
	coaxcamera cam;
	cam.view.reset(new statusview);
	ASSERT_EQ(1, cam.view->initialize(cam.sim.get(), nullptr));
	ASSERT_EQ(1, cam.view->initialize_iidc2coax(cam.settings));
	ASSERT_EQ(1, cam.open());
	statusview &v = static_cast<statusview &>(*cam.view);
	zelo_property *binning = iidc2viewtest::workprop(v, ZELO_IDPROP_BINNING);
	binning->support_mode(102);
	ASSERT_EQ(1, v.set_propertyvalue_readoutarea(binning, ZELO_IDPROP_BINNING, 102));
	uint32_t h = 0, vb = 0;
	ASSERT_TRUE(cam.camera().get_value("BINNING HORIZONTAL", h));
	ASSERT_TRUE(cam.camera().get_value("BINNING VERTICAL", vb));
	EXPECT_EQ(1u, h);
	EXPECT_EQ(2u, vb);
	EXPECT_EQ((int)ZELOERR_INVALIDPARAM, v.set_propertyvalue_readoutarea(binning, ZELO_IDPROP_BINNING, 204));
	EXPECT_DOUBLE_EQ(102, binning->get_value(0));

	// A camera binning 2 x 4 shows as 1.
	ASSERT_TRUE(cam.camera().set_value("BINNING HORIZONTAL", 2));
	ASSERT_TRUE(cam.camera().set_value("BINNING VERTICAL", 4));
	binning->set_value(8, 0, 1);
	v.update_properties_readoutarea(1, 0);
	EXPECT_DOUBLE_EQ(1, binning->get_value(0));
	ASSERT_TRUE(cam.camera().set_value("BINNING HORIZONTAL", 1));
	ASSERT_TRUE(cam.camera().set_value("BINNING VERTICAL", 1));
	binning->set_value(1, 0, 1);
	v.update_properties_readoutarea(1, 1);

	zelo_property *hsize = iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYHSIZE);
	zelo_property *hpos = iidc2viewtest::workprop(v, ZELO_IDPROP_SUBARRAYHPOS);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 1024, 0, 0));
	// The same value: nothing goes to the camera.
	cam.camera().clear_log();
	EXPECT_EQ(1, v.set_propertyvalue_readoutarea(hsize, ZELO_IDPROP_SUBARRAYHSIZE, 1024));
	EXPECT_TRUE(cam.writes().empty());
	// Capturing or buffers prepared: refused, nothing written.
	const struct {
		int status, code;
	} busy[] = { { ZELOCAP_STATUS_BUSY, (int)ZELOERR_BUSY }, { ZELOCAP_STATUS_READY, (int)ZELOERR_NOTSTABLE } };
	for (const auto &b : busy) {
		v.status = b.status;
		EXPECT_EQ(b.code, v.set_propertyvalue_readoutarea(hsize, ZELO_IDPROP_SUBARRAYHSIZE, 512)) << b.status;
		EXPECT_DOUBLE_EQ(1024, hsize->get_value(0));
	}
	v.status = 0;
	EXPECT_TRUE(cam.writes().empty());
	// Past the sensor's right edge: refused, the old value back.
	EXPECT_EQ((int)ZELOERR_INVALIDSUBARRAY, v.set_propertyvalue_readoutarea(hpos, ZELO_IDPROP_SUBARRAYHPOS, 1100));
	EXPECT_DOUBLE_EQ(0, hpos->get_value(0));
}

TEST(Iidc2CoaxArea, ReadoutAreaWritesKeepTheirModeAndRedoTheExposure)
{
	// BINNING goes into the records of the sensor modes sharing it: TDI
	// keeps its own, the light-sheet modes share one, area, split view
	// and photon number resolving another (indexes as the base counts
	// them).
	const struct {
		double mode;
		std::vector<int> rows;
	} cases[] = {
		{ 1, { 0, 3, 6 } },
		{ 4, { 5 } },
		{ 12, { 1, 2 } },
	};
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		put(v, ZELO_IDPROP_SENSORMODE, c.mode);
		double before[9];
		for (int i = 0; i < 9; i++)
			before[i] = v.get_imageformat_record(i)[2];
		zelo_property *binning = iidc2viewtest::workprop(v, ZELO_IDPROP_BINNING);
		binning->support_mode(102);
		ASSERT_EQ(1, v.set_propertyvalue_readoutarea(binning, ZELO_IDPROP_BINNING, 102)) << c.mode;
		for (int i = 0; i < 9; i++) {
			const bool kept = std::find(c.rows.begin(), c.rows.end(), i) != c.rows.end();
			EXPECT_DOUBLE_EQ(kept ? 102 : before[i], v.get_imageformat_record(i)[2])
				<< "mode " << c.mode << " row " << i;
		}
	}

	// A camera that moved its exposure when the area changed gets the
	// user's exposure again.
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	put(v, ZELO_IDPROP_SENSORMODE, 1);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.01, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0));
	ASSERT_TRUE(cam.camera().set_value("EXPOSURE TIME", 50000));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 1024, 0, 0));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.camera().get_value("EXPOSURE TIME", raw));
	EXPECT_NEAR(10000, raw, 1);
	const double *record = v.get_imageformat_record(0);
	EXPECT_DOUBLE_EQ(1024, record[4]);
}

// The camera's two ROI-switching regions with frame counts, as a camera
// offering the mode has them.
std::string roicamera()
{
	return coaxdescription() + "register ARRAY OF ROISWITCING FRAME COUNT\ncount 2\nrange 1 100\nelements 3 6\n";
}

TEST(Iidc2CoaxArea, RoiSwitchingGroupShowsTheCameraRegions)
{
	const int regions[9] = { ZELO_IDPROP_ROISWITCHINGLARGEHPOS, ZELO_IDPROP_ROISWITCHINGLARGEHSIZE,
				 ZELO_IDPROP_ROISWITCHINGLARGEVPOS, ZELO_IDPROP_ROISWITCHINGLARGEVSIZE,
				 ZELO_IDPROP_ROISWITCHINGSMALLHPOS, ZELO_IDPROP_ROISWITCHINGSMALLHSIZE,
				 ZELO_IDPROP_ROISWITCHINGSMALLVPOS, ZELO_IDPROP_ROISWITCHINGSMALLVSIZE,
				 ZELO_IDPROP_ROISWITCHINGLARGEVSIZEMULTIPLE };
	const struct {
		const char *what;
		double mode;
		_RECTANGLE_VALUE large, small;
		bool shown;	   // the group takes the camera's regions
		double values[9];  // the regions and the multiple shown
		double maxima[9];  // their ranges' tops in ROI switching
	} cases[] = {
		// Steps and minimum 4, maximum 2048: the small height fits three
		// times into the large one; its top is what the large region
		// leaves below it divided by three.
		{ "roi switching", 20, { 16, 1024, 8, 1200 }, { 32, 512, 100, 400 }, true,
		  { 16, 1024, 8, 1200, 32, 512, 100, 400, 3 },
		  { 1536, 2048, 848, 2048, 1536, 2016, 1648, 680, 5 } },
		{ "area mode", 1, { 16, 1024, 8, 1200 }, { 32, 512, 100, 400 }, true,
		  { 16, 1024, 8, 1200, 32, 512, 100, 400, 3 }, {} },
		{ "small height 0", 20, { 16, 1024, 8, 1200 }, { 32, 512, 100, 0 }, false, {}, {} },
	};
	for (const auto &c : cases) {
		coaxcamera cam(roicamera());
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		iidc2viewtest::workprop(v, ZELO_IDPROP_SENSORMODE)->support_mode(20);
		put(v, ZELO_IDPROP_SENSORMODE, c.mode);
		for (int id : regions)
			put(v, id, 7);
		for (int id : { ZELO_IDPROP_ROISWITCHINGLARGEACQNUM, ZELO_IDPROP_ROISWITCHINGSMALLACQNUM,
				ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME, ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME })
			put(v, id, 7);
		_RECTANGLE_VALUE rects[2] = { c.large, c.small };
		ASSERT_TRUE(v.get_iidc2()->setarrayofimagesize(rects, 2));
		ASSERT_EQ(1, v.update_properties_roiswitching(1, 1)) << c.what;

		const bool roi = c.mode == 20;
		for (int i = 0; i < 9; i++) {
			zelo_property *p = iidc2viewtest::workprop(v, regions[i]);
			if (!c.shown) {
				EXPECT_DOUBLE_EQ(7, p->get_value(0)) << c.what << " " << std::hex << regions[i];
				continue;
			}
			EXPECT_DOUBLE_EQ(c.values[i], p->get_value(0)) << c.what << " " << std::hex << regions[i];
			EXPECT_EQ(roi, iidc2viewtest::effective_attr(p)) << c.what << " " << std::hex << regions[i];
			// The large region's sizes follow the small one's; the rest
			// is the user's in ROI switching only.
			const bool largesize = regions[i] == ZELO_IDPROP_ROISWITCHINGLARGEHSIZE ||
					       regions[i] == ZELO_IDPROP_ROISWITCHINGLARGEVSIZE;
			EXPECT_EQ(roi && !largesize, iidc2viewtest::writable_attr(p)) << c.what << " " << std::hex << regions[i];
			if (roi) {
				EXPECT_DOUBLE_EQ(c.maxima[i], p->get_valuemax()) << c.what << " " << std::hex << regions[i];
			}
		}
		if (!c.shown)
			continue;
		zelo_property *large = iidc2viewtest::workprop(v, ZELO_IDPROP_ROISWITCHINGLARGEACQNUM);
		zelo_property *small = iidc2viewtest::workprop(v, ZELO_IDPROP_ROISWITCHINGSMALLACQNUM);
		EXPECT_DOUBLE_EQ(3, large->get_value(0)) << c.what;
		EXPECT_DOUBLE_EQ(6, small->get_value(0)) << c.what;
		EXPECT_EQ(roi, iidc2viewtest::writable_attr(small)) << c.what;
		// Whole multiples of three up to the camera's 100.
		EXPECT_DOUBLE_EQ(3, small->get_valuemin()) << c.what;
		EXPECT_DOUBLE_EQ(99, small->get_valuemax()) << c.what;
		EXPECT_DOUBLE_EQ(3, small->get_valuestep()) << c.what;
		EXPECT_DOUBLE_EQ(100, large->get_valuemax()) << c.what;
		const double times[2] = { 0.01, 0.02 };
		const int timeids[2] = { ZELO_IDPROP_ROISWITCHINGLARGEEXPOSURETIME, ZELO_IDPROP_ROISWITCHINGSMALLEXPOSURETIME };
		for (int k = 0; k < 2; k++)
			EXPECT_NEAR(times[k], iidc2viewtest::workprop(v, timeids[k])->get_value(0), 1e-9) << c.what;
	}
}

/*
 * Output data mode.
 */

TEST(Iidc2CoaxOutput, BitsPerChannelAsThePixelFormat)
{
	const struct {
		int packed;
		double bits;
		int code;
		unsigned int format; // the camera's pixel format after the write
	} cases[] = {
		{ 0, 8, 1, 1 },
		{ 0, 12, 1, 2 },
		{ 1, 12, 1, 3 }, // packed where the board takes packed data
		{ 0, 16, 1, 4 },
		{ 0, 14, (int)ZELOERR_INVALIDPARAM, 4 }, // no pixel format: refused, the old value stays
	};
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		v.packed = c.packed;
		zelo_property *bits = iidc2viewtest::workprop(v, ZELO_IDPROP_BITPERCHANNEL);
		put(v, ZELO_IDPROP_BITPERCHANNEL, 16);
		bits->add_attribute(ZPROP_ATTR_WRITABLE);
		bits->support_mode((int)c.bits);
		ASSERT_TRUE(v.get_iidc2()->setpixelformat(4));
		EXPECT_EQ(c.code, v.set_propertyvalue_outputdatamode(bits, c.bits)) << c.bits << " packed " << c.packed;
		unsigned int format = 0;
		ASSERT_TRUE(v.get_iidc2()->getpixelformat(format));
		EXPECT_EQ(c.format, format) << c.bits << " packed " << c.packed;
		EXPECT_DOUBLE_EQ(c.code == 1 ? c.bits : 16, bits->get_value(0)) << c.bits;
		if (c.code == 1) {
			const double *record = v.get_imageformat_record(v.get_sensormodeindex(0));
			ASSERT_NE(nullptr, record);
			EXPECT_DOUBLE_EQ(c.bits, record[0]);
		}
	}
}

TEST(Iidc2CoaxOutput, SixteenBitsTakeTheHighDynamicRangeModeAlong)
{
	coaxcamera cam(coaxdescription() + "register HIGH DYNAMIC RANGE MODE\nvalues 0 1\n", "K50050-22", "1.20");
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	ASSERT_NE(0, v.get_featurerestrictions() & COAXHIDE_HDRINTERLOCK);
	zelo_property *bits = iidc2viewtest::workprop(v, ZELO_IDPROP_BITPERCHANNEL);
	put(v, ZELO_IDPROP_BITPERCHANNEL, 16);
	bits->add_attribute(ZPROP_ATTR_WRITABLE);
	bits->support_mode(8);
	const struct {
		double bits;
		unsigned int hdr;
	} steps[] = { { 8, 1 }, { 16, 2 }, { 8, 1 } };
	for (const auto &s : steps) {
		ASSERT_EQ(1, v.set_propertyvalue_outputdatamode(bits, s.bits)) << s.bits;
		unsigned int hdr = 0;
		ASSERT_TRUE(v.get_iidc2()->gethighdynamicrangemode(hdr));
		EXPECT_EQ(s.hdr, hdr) << s.bits;
		EXPECT_DOUBLE_EQ(s.hdr, iidc2viewtest::workprop(v, ZELO_IDPROP_HIGHDYNAMICRANGEMODE)->get_value(0));
	}
}

// Opens the view without the footer row (so that quarter frames fit a
// full frame four times), cuts a band of `vsize` lines and refreshes the
// frame bundle attributes.
void bundle_band(coaxcamera &cam, double vsize)
{
	cam.settings.disable_imagingdevice_footer = 1;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	put(*cam.view, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(*cam.view, ZELO_IDPROP_SUBARRAYVSIZE, vsize);
	cam.view->update_properties_framebundle(0, 1);
}

// The camera bundles: FRAMEBUNDLE MODE offers ON while more than one
// sub-array frame fits in a full frame, and with one frame only OFF, read
// only; the number then stays at 2.
TEST(Iidc2CoaxOutput, CameraBundleOffersOnWhileMoreThanOneFrameFits)
{
	const struct {
		double vsize;
		std::vector<int> modes;
		bool writable;
		double max, step;
	} cases[] = {
		{ 512, { 1, 2 }, true, 4, 1 }, // four quarter frames in a full one
		{ 2048, { 1 }, false, 2, 0 },  // the full frame holds one
	};
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_NO_FATAL_FAILURE(bundle_band(cam, c.vsize));
		testview &v = *cam.view;
		ASSERT_EQ(0, v.is_enable_grabber_framebundle());
		zelo_property *mode = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLEMODE);
		zelo_property *number = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLENUMBER);
		const std::vector<int> modes(mode->get_supportlist(), mode->get_supportlist() + mode->get_supportcount());
		EXPECT_EQ(c.modes, modes) << c.vsize;
		EXPECT_EQ(c.writable, (mode->get_attribute() & ZPROP_ATTR_WRITABLE) != 0) << c.vsize;
		EXPECT_DOUBLE_EQ(2, number->get_valuemin()) << c.vsize;
		EXPECT_DOUBLE_EQ(c.max, number->get_valuemax()) << c.vsize;
		EXPECT_DOUBLE_EQ(c.step, number->get_valuestep()) << c.vsize;
	}
}

TEST(Iidc2CoaxOutput, BoardBundlesAsManyFramesAsAFullFrameHolds)
{
	const std::string text = replaced(coaxdescription(),
					  "register FRAME BUNDLE MODE\nvalues 0 1\nregister FRAME BUNDLE NUMBER\nrange 1 100\nvalue 1\n", "");
	const struct {
		double vsize;
		bool offered;
		double max, step;
	} cases[] = {
		{ 512, true, 4, 1 }, // four quarter frames in a full one
		{ 2048, false, 2, 0 }, // the full frame holds one: no ON
	};
	for (const auto &c : cases) {
		coaxcamera cam(text, "K50050-22", "1.20", "grabspec.0 268435456\ngrabspec.3 16777216\n");
		ASSERT_NO_FATAL_FAILURE(bundle_band(cam, c.vsize));
		testview &v = *cam.view;
		ASSERT_EQ(1, v.is_enable_grabber_framebundle());
		zelo_property *mode = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLEMODE);
		zelo_property *number = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLENUMBER);
		EXPECT_EQ(c.offered ? 2 : 1, mode->get_supportcount()) << c.vsize;
		EXPECT_DOUBLE_EQ(2, number->get_valuemin());
		EXPECT_DOUBLE_EQ(c.max, number->get_valuemax()) << c.vsize;
		EXPECT_DOUBLE_EQ(c.step, number->get_valuestep()) << c.vsize;
		if (!c.offered)
			continue;
		// ON stays with the view; the count follows while bundling.
		cam.camera().clear_log();
		ASSERT_EQ(1, v.set_propertyvalue_framebundle(mode, 2));
		EXPECT_NE(0, v.get_coaxflags() & COAXFLAG_GRABBERBUNDLE_ON);
		ASSERT_EQ(1, v.set_propertyvalue_framebundle(number, 3));
		EXPECT_DOUBLE_EQ(3, number->get_value(0));
		EXPECT_EQ((int)ZELOERR_INVALIDVALUE, v.set_propertyvalue_framebundle(number, 5));
		EXPECT_TRUE(cam.writes().empty());
		ASSERT_EQ(1, v.set_propertyvalue_framebundle(mode, 1));
		EXPECT_EQ(0, v.get_coaxflags() & COAXFLAG_GRABBERBUNDLE_ON);
	}

	// The bundle's layout: 16-bit rows of the sub-array's width, frames of
	// its height, and a row more for the footer where the module
	// allocates the frames.
	const struct {
		int primaryalloc;
		double hsize, hbinning;
		int rowbytes, framestep;
	} layouts[] = {
		{ 0, 1024, 1, 2048, 2048 * 512 },
		{ 1, 1024, 1, 2048, 2048 * 513 },
		{ 0, 2048, 2, 2048, 2048 * 512 },
	};
	for (const auto &l : layouts) {
		coaxcamera cam(text, "K50050-22", "1.20", "grabspec.0 268435456\ngrabspec.3 16777216\n");
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		v.primaryalloc = l.primaryalloc;
		put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
		put(v, ZELO_IDPROP_SUBARRAYHSIZE, l.hsize);
		put(v, ZELO_IDPROP_SUBARRAYVSIZE, 512 * l.hbinning);
		put(v, ZELO_IDPROP_BINNING, l.hbinning);
		v.update_properties_framebundle(1, 1);
		zelo_property *rowbytes = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLEROWBYTES);
		zelo_property *framestep = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLEFRAMESTEPBYTES);
		EXPECT_DOUBLE_EQ(l.rowbytes, rowbytes->get_value(0)) << l.hsize;
		EXPECT_DOUBLE_EQ(l.framestep, framestep->get_value(0)) << l.hsize;
		EXPECT_FALSE(iidc2viewtest::writable_attr(framestep));
		EXPECT_DOUBLE_EQ(l.framestep, framestep->get_valuemax()) << l.hsize;
		// A values-only refresh after buffers are attached shows the same.
		rowbytes->set_value(0, 0, 1);
		v.update_properties_framebundle(1, 0);
		EXPECT_DOUBLE_EQ(l.rowbytes, rowbytes->get_value(0)) << l.hsize;
	}
}

TEST(Iidc2CoaxOutput, CameraBundleWritesRefusedWithTheCamerasReason)
{
	const struct {
		const char *what;
		int32_t fault;
		uint32_t status; // DEVICE STATUS ALL
		int result;
	} cases[] = {
		{ "refused while cooling", (int32_t)0x83002000, 1, (int)ZELOERR_COOLINGTROUBLE },
		{ "refused while busy", (int32_t)0x83002000, 2, (int)ZELOERR_WRONGHANDSHAKE },
		{ "the write failed", (int32_t)0x83001003, 0, (int)ZELOERR_FAILWRITECAMERA },
	};
	for (const auto &c : cases) {
		for (const int id : { ZELO_IDPROP_FRAMEBUNDLEMODE, ZELO_IDPROP_FRAMEBUNDLENUMBER }) {
			coaxcamera cam;
			ASSERT_EQ(1, cam.make());
			ASSERT_EQ(1, cam.open());
			testview &v = *cam.view;
			ASSERT_EQ(0, v.is_enable_grabber_framebundle());
			put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
			put(v, ZELO_IDPROP_SUBARRAYVSIZE, 512);
			v.update_properties_framebundle(0, 1);
			zelo_property *mode = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLEMODE);
			zelo_property *number = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEBUNDLENUMBER);
			ASSERT_TRUE(cam.camera().set_value("DEVICE STATUS ALL", c.status));
			if (id == ZELO_IDPROP_FRAMEBUNDLENUMBER) {
				ASSERT_EQ(1, v.set_propertyvalue_framebundle(mode, 2)) << c.what;
			}
			zelo_property *p = id == ZELO_IDPROP_FRAMEBUNDLEMODE ? mode : number;
			const double before = p->get_value(0);
			const double value = id == ZELO_IDPROP_FRAMEBUNDLEMODE ? 2 : 3;
			ASSERT_TRUE(cam.camera().add_fault(id == ZELO_IDPROP_FRAMEBUNDLEMODE ? "FRAME BUNDLE MODE" : "FRAME BUNDLE NUMBER",
							   -1, 'w', c.fault));
			EXPECT_EQ(c.result, v.set_propertyvalue_framebundle(p, value)) << c.what << " " << std::hex << id;
			EXPECT_DOUBLE_EQ(before, p->get_value(0)) << c.what << " " << std::hex << id;
		}
	}
}

/*
 * Image information.
 */

TEST(Iidc2CoaxImage, RowBytesOfThePixelLayout)
{
	const struct {
		int packed;
		unsigned int format;
		int datatype;
		double rowbytes, step;
	} cases[] = { { 1, 3, 4, 3072, 3 }, { 0, 4, 2, 4096, 2 }, { 0, 1, 1, 2048, 1 } };
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		v.packed = c.packed;
		if (!v.get_iidc2()->setpixelformat(c.format))
			continue; // a format the camera lacks
		v.set_datatype(c.datatype);
		v.update_properties_imageinformation(0x20000, 0x20000);
		zelo_property *rb = iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMEROWBYTES);
		EXPECT_DOUBLE_EQ(c.rowbytes, rb->get_value(0)) << c.format;
		EXPECT_DOUBLE_EQ(c.step, rb->get_valuestep()) << c.format;
	}
}

TEST(Iidc2CoaxImage, GrabAreaTakesTheFooterRow)
{
	// 16-bit pixels; the camera's footer 32 bytes unless switched off.
	const struct {
		const char *what;
		int footeroff;
		double subarray, hsize, vsize;
		int grabwidth, grabheight, imagewidth, imageheight;
	} cases[] = {
		{ "whole sensor", 0, 1, 0, 0, 2048, 2049, 2048, 2048 },
		{ "whole sensor, no footer", 1, 1, 0, 0, 2048, 2048, 2048, 2048 },
		// Four columns cannot carry 32 bytes: 2 x 32 / 4 columns.
		{ "narrow sub-array", 0, 2, 4, 256, 16, 2049, 4, 256 },
		{ "narrow sub-array, no footer", 1, 2, 4, 256, 4, 256, 4, 256 },
	};
	for (const auto &c : cases) {
		coaxcamera cam;
		cam.settings.disable_imagingdevice_footer = c.footeroff;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		ASSERT_TRUE(v.get_iidc2()->setpixelformat(4));
		put(v, ZELO_IDPROP_SUBARRAYMODE, c.subarray);
		if (c.subarray == 2) {
			put(v, ZELO_IDPROP_SUBARRAYHSIZE, c.hsize);
			put(v, ZELO_IDPROP_SUBARRAYVSIZE, c.vsize);
		}
		GRABAREAUNIT unit;
		GRABAREA grab, image;
		ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0)) << c.what;
		ASSERT_EQ(1, v.get_grabarea(unit, grab, image)) << c.what;
		EXPECT_EQ(c.grabwidth, grab.width) << c.what;
		EXPECT_EQ(c.grabheight, grab.height) << c.what;
		EXPECT_EQ(c.imagewidth, image.width) << c.what;
		EXPECT_EQ(c.imageheight, image.height) << c.what;
	}
}

// A sub-array written through the properties in the area and progressive
// sensor modes: all four of its properties act, and the grab area is the camera's
// rows with the footer row below them.
TEST(Iidc2CoaxImage, SubarrayActsInEverySensorMode)
{
	const double modes[] = { 1, 12 }; // AREA, PROGRESSIVE
	for (const double mode : modes) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORMODE, mode, 0, 0)) << mode;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYMODE, 2, 0, 0)) << mode;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYHSIZE, 64, 0, 0)) << mode;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVSIZE, 8, 0, 0)) << mode;
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SUBARRAYVPOS, 16, 0, 0)) << mode;
		v.on_update_properties(); // the groups the writes marked
		const int ids[] = { ZELO_IDPROP_SUBARRAYHPOS, ZELO_IDPROP_SUBARRAYHSIZE, ZELO_IDPROP_SUBARRAYVPOS,
				    ZELO_IDPROP_SUBARRAYVSIZE };
		for (const int id : ids)
			EXPECT_TRUE(iidc2viewtest::effective_attr(iidc2viewtest::workprop(v, id)))
				<< "mode " << mode << ", property " << std::hex << id;
		GRABAREAUNIT unit;
		GRABAREA grab, image;
		ASSERT_EQ(1, v.get_grabareaunit(unit, 0, 0)) << mode;
		ASSERT_EQ(1, v.get_grabarea(unit, grab, image)) << mode;
		EXPECT_EQ(8, image.height) << mode;
		EXPECT_EQ(9, grab.height) << mode << ": the camera's rows and the footer row";
		EXPECT_EQ(64, image.width) << mode;
	}
}

TEST(Iidc2CoaxImage, BufferGeometryOfTheGrabArea)
{
	// A 256 x 256 sub-array at (16, 4) of the 2048-wide sensor; the board
	// grabs whole rows from row 0 (rows in steps of 8), the camera's footer
	// in a row of its own below them.
	const struct {
		int primaryattach, packed;
		unsigned int format;
		int datatype;
		double rowbytes, top, framebytes;
	} cases[] = {
		{ 1, 0, 1, 1, 2048, 4 * 2048 + 16, 2048 * 2049 }, // the buffer holds the grab area
		{ 1, 1, 3, 4, 3072, 4 * 3072 + 24, 3072 * 2049 },
		{ 1, 0, 4, 2, 4096, 4 * 4096 + 32, 4096 * 2049 },
		{ 0, 0, 1, 1, 256, 0, 256 * 256 }, // the buffer holds the image
		{ 0, 1, 3, 4, 384, 0, 384 * 256 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(coaxdescription(), "K50050-22", "1.20", "grabspec.0 268435456\ngrabspec.3 268435456\n");
		cam.sim->vposstep = 8;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		v.packed = c.packed;
		v.primaryattach = c.primaryattach;
		if (!v.get_iidc2()->setpixelformat(c.format))
			continue; // a format the camera lacks
		v.set_datatype(c.datatype);
		put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
		put(v, ZELO_IDPROP_SUBARRAYHPOS, 16);
		put(v, ZELO_IDPROP_SUBARRAYVPOS, 4);
		put(v, ZELO_IDPROP_SUBARRAYHSIZE, 256);
		put(v, ZELO_IDPROP_SUBARRAYVSIZE, 256);
		v.update_properties_imageinformation(0x20000, 0x20000);
		const struct {
			int id;
			double value;
		} shown[] = {
			{ ZELO_IDPROP_IMAGEWIDTH, 256 },
			{ ZELO_IDPROP_IMAGEHEIGHT, 256 },
			{ ZELO_IDPROP_BUFFERROWBYTES, c.rowbytes },
			{ ZELO_IDPROP_BUFFERTOPOFFSETBYTES, c.top },
			{ ZELO_IDPROP_BUFFERFRAMEBYTES, c.framebytes },
		};
		for (const auto &s : shown) {
			double value = -1;
			EXPECT_EQ(1, v.get_propertyvalue(s.id, value, 0, 1)) << std::hex << s.id;
			EXPECT_DOUBLE_EQ(s.value, value)
				<< "format " << c.format << " attach " << c.primaryattach << " id " << std::hex << s.id;
		}
	}

	// A sub-array past the binned sensor has no grab area: the group stays.
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	zelo_property *width = iidc2viewtest::workprop(v, ZELO_IDPROP_IMAGEWIDTH);
	const double before = width->get_value(0);
	put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(v, ZELO_IDPROP_SUBARRAYHSIZE, 4096);
	EXPECT_GE(0, v.update_properties_imageinformation(0x20000, 0x20000));
	EXPECT_DOUBLE_EQ(before, width->get_value(0));
}

TEST(Iidc2CoaxImage, PackedOutputIsMono12P)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	v.packed = 1;
	ASSERT_TRUE(v.get_iidc2()->setpixelformat(3));
	v.set_datatype(4);
	v.update_properties_imageinformation(0x20000, 0x20000);
	zelo_property *type = iidc2viewtest::workprop(v, ZELO_IDPROP_IMAGEPIXELTYPE);
	zelo_property *bits = iidc2viewtest::workprop(v, ZELO_IDPROP_BITPERCHANNEL);
	EXPECT_TRUE(type->is_support(5));
	EXPECT_FALSE(type->is_support(3));
	EXPECT_DOUBLE_EQ(5, type->get_value(0));
	// MONO12P carries 12 bits and nothing else.
	EXPECT_EQ(1, bits->get_supportcount());
	EXPECT_TRUE(bits->is_support(12));
}

TEST(Iidc2CoaxImage, StampProducersOfTheFooter)
{
	const struct {
		uint32_t footer; // FOOTER INQ ALL
		double time, frame;
	} cases[] = { { 0x7, 5, 5 }, { 0x1, 5, 2 } };
	for (const auto &c : cases) {
		coaxcamera cam(replaced(coaxdescription(), "register FOOTER INQ ALL\nvalue 0x7",
					"register FOOTER INQ ALL\nvalue " + std::to_string(c.footer)));
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		EXPECT_DOUBLE_EQ(c.time, iidc2viewtest::workprop(v, ZELO_IDPROP_TIMESTAMPPRODUCER)->get_value(0)) << c.footer;
		EXPECT_DOUBLE_EQ(c.frame, iidc2viewtest::workprop(v, ZELO_IDPROP_FRAMESTAMPPRODUCER)->get_value(0)) << c.footer;
	}
}

/*
 * The output stream.
 */

TEST(Iidc2CoaxStream, TypeWordOfThePixelFormatAndTheModes)
{
	coaxcamera cam;
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	const struct {
		unsigned int format;
		uint32_t word;
	} cases[] = { { 1, 0x8 }, { 2, 0xC }, { 3, 0x320C }, { 4, 0x310 } };
	streamtype st;
	int checked = 0;
	for (const auto &c : cases) {
		if (!v.get_iidc2()->setpixelformat(c.format))
			continue; // a format the camera lacks
		checked++;
		ASSERT_EQ(1, v.get_cameraoutput_type(st, 0));
		EXPECT_EQ(c.word, (uint32_t)st.value) << c.format;
	}
	EXPECT_GE(checked, 3);
	ASSERT_TRUE(v.get_iidc2()->setpixelformat(4));
	// Frame bundles; PROGRESSIVE read backward reverses the readout.
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	ASSERT_EQ(1, v.get_cameraoutput_type(st, 0));
	EXPECT_EQ(0x70000310u, (uint32_t)st.value);
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 1);
	ASSERT_TRUE(v.get_iidc2()->setimageformat(2));
	put(v, ZELO_IDPROP_READOUTDIRECTION, 2);
	ASSERT_EQ(1, v.get_cameraoutput_type(st, 0));
	EXPECT_EQ(0x310u, (uint32_t)st.value & 0xFFFF);
	EXPECT_EQ(0x02000000u, (uint32_t)st.value & 0x02000000u);
}

TEST(Iidc2CoaxStream, FrameCountOfTheBundles)
{
	const struct {
		int frames, bundle;
		uint32_t count, mode;
	} cases[] = {
		{ 10, 4, 40, 0x101 }, // a frame count: the start command 9
		{ 10, 200, 0, 0x100 }, // 2000 frames refused: continuous, command 8
		{ -1, 1, 0, 0 },
	};
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, c.bundle > 1 ? 2 : 1);
		put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, c.bundle);
		cam.camera().clear_log();
		int frames = c.frames;
		v.on_prepare_captureex(frames);
		EXPECT_EQ(c.mode, v.precapture()) << c.frames << " x " << c.bundle;
		uint32_t raw = 0;
		if (c.count != 0) {
			ASSERT_TRUE(cam.camera().get_value("ACQUISITION FRAME COUNT", raw));
			EXPECT_EQ(c.count, raw);
		}
	}
}

TEST(Iidc2CoaxStream, FooterRowOfTheReadout)
{
	// PROGRESSIVE read backward sends the footer first; every other
	// readout last, in the row the grab adds below the image.
	const struct {
		double mode, direction;
		bool first;
	} cases[] = { { 12, 2, true }, { 12, 1, false }, { 1, 2, false } };
	for (const auto &c : cases) {
		coaxcamera cam;
		ASSERT_EQ(1, cam.make());
		ASSERT_EQ(1, cam.open());
		testview &v = *cam.view;
		ASSERT_TRUE(v.get_iidc2()->setpixelformat(4));
		put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
		put(v, ZELO_IDPROP_SUBARRAYHSIZE, 256);
		put(v, ZELO_IDPROP_SUBARRAYVSIZE, 256);
		ASSERT_EQ(1, v.attachbuffer(nullptr, 2, 0));
		iidc2viewtest::workprop(v, ZELO_IDPROP_SENSORMODE)->support_mode((int)c.mode);
		put(v, ZELO_IDPROP_SENSORMODE, c.mode);
		iidc2viewtest::workprop(v, ZELO_IDPROP_READOUTDIRECTION)->support_mode((int)c.direction);
		put(v, ZELO_IDPROP_READOUTDIRECTION, c.direction);
		void *buffer = nullptr;
		int bytes = 0, offset = -1;
		ASSERT_EQ(1, v.get_extract_footerinfo(buffer, bytes, offset)) << c.mode << "/" << c.direction;
		EXPECT_EQ(32, bytes);
		const VIEW_DIMENSION &d = v.get_dimension();
		EXPECT_EQ(c.first ? 0 : (d.raw_height - 1) * d.raw_rowbytes, offset) << c.mode << "/" << c.direction;
		EXPECT_EQ(2049, d.raw_height) << "the camera's rows and the footer's";
		EXPECT_EQ(1, v.releasebuffer());
	}
}

TEST(Iidc2CoaxStream, FooterBufferHoldsTheBundlesFooters)
{
	coaxcamera cam(replaced(coaxdescription(), "register FOOTER SIZE\nvalue 32", "register FOOTER SIZE\nvalue 64"));
	ASSERT_EQ(1, cam.make());
	ASSERT_EQ(1, cam.open());
	testview &v = *cam.view;
	put(v, ZELO_IDPROP_SUBARRAYMODE, 2);
	put(v, ZELO_IDPROP_SUBARRAYHSIZE, 256);
	put(v, ZELO_IDPROP_SUBARRAYVSIZE, 256);
	put(v, ZELO_IDPROP_FRAMEBUNDLEMODE, 2);
	const struct {
		int bundle;
		int bytes; // the footer buffer after the attach
	} steps[] = {
		{ 8, 512 }, // one 64-byte footer per bundled frame
		{ 4, 512 }, // a smaller bundle keeps the buffer
		{ 16, 1024 },
	};
	for (const auto &s : steps) {
		put(v, ZELO_IDPROP_FRAMEBUNDLENUMBER, s.bundle);
		ASSERT_EQ(1, v.attachbuffer(nullptr, 2, 0)) << s.bundle;
		EXPECT_EQ(s.bytes, v.get_footerbuffer_bytes()) << s.bundle;
		EXPECT_EQ(1, v.releasebuffer());
	}
}

// Where the board takes attached buffers it writes the frames straight
// into the module's: not into the application's own frames, and not for
// an extra primary buffer (outside a recording) of the buffers the
// module's frames are copied from; the later sets of a direct capture are
// marked so that a frame the board did not write shows, and packed 12-bit
// frames wait for their copy out of an extra primary buffer to be
// unpacked.
TEST(Iidc2CoaxStream, BoardWritesTheModulesBuffersWhereItTakesThem)
{
	const struct {
		const char *name;
		bool attach, extra, userframes;
		int direct0, direct1, reset, marker1, unpack;
	} cases[] = {
		{ "a board without attached buffers", false, false, false, 0, 0, 0, 0, 0 },
		{ "a board that takes them", true, false, false, 1, 1, 0, 1, 0 },
		{ "the application's frames", true, false, true, 0, 0, 0, 0, 0 },
		{ "an extra primary buffer", true, true, false, 0, 1, 0, 1, 1 },
		{ "an extra primary buffer, no attaching", false, true, false, 0, 0, 0, 0, 1 },
	};
	for (const auto &c : cases) {
		coaxcamera cam(coaxdescription(), "K50050-22", "1.20",
			       std::string("grabspec.0 268435456\n") + (c.attach ? "grabber.attachbuffer 1\n" : ""));
		cam.settings.force_extra_primary_buffer = c.extra;
		ASSERT_EQ(1, cam.make()) << c.name;
		ASSERT_EQ(1, cam.open()) << c.name;
		testview &v = *cam.view;
		if (c.userframes)
			v.m_captureoption |= 0x02;
		EXPECT_EQ(c.direct0, v.is_necessary_alloc_direct(0)) << c.name;
		EXPECT_EQ(c.direct1, v.is_necessary_alloc_direct(1)) << c.name;
		EXPECT_EQ(c.reset, v.is_necessary_reset_alloc_on_capture()) << c.name;
		EXPECT_EQ(0, v.is_necessary_replace_marker(0)) << c.name << ": no recording";
		EXPECT_EQ(c.marker1, v.is_necessary_replace_marker(1)) << c.name;
		EXPECT_EQ(0, v.get_replace_markersize()) << c.name;
		EXPECT_EQ(0, v.is_delayed_unpack_12bitpack()) << c.name << ": 16 bits";
		put(v, ZELO_IDPROP_IMAGEPIXELTYPE, 2);
		put(v, ZELO_IDPROP_BITPERCHANNEL, 12);
		EXPECT_EQ(c.unpack, v.is_delayed_unpack_12bitpack()) << c.name;
	}
}

} // namespace
