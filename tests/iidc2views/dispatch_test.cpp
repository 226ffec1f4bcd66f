// The property engine side of the IIDC2 views: refused register accesses
// reported from the camera's status, writes and inquiries by group, values
// moved into the range, the refresh in its group order, the per-view copies
// and image-format records made at open, and direct register access.
#include "iidc2view.h"

#include <string.h>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::contains;
using iidc2viewtest::viewcamera;

// One case: the keys that shape the simulated camera's status register, and the code a refused
// exposure write must come back with. Each status string ends in a newline because the text of the
// next register is appended straight after it.
struct statuscase {
	const char *status; // register keys of DEVICE STATUS ALL
	int result;
};

class Iidc2LastError : public testing::TestWithParam<statuscase>
{
};

// An exposure register whose writes the camera refuses.
const char refusing[] = "register EXPOSURE TIME\nscale 1 1000000\nrange 10 1000000\nvalue 10000\n"
			"fault w 0x83002000 at 28\n";

// The camera is built from text alone: a status register, the case's keys, then the exposure
// register that faults on write. Keys apply to the register named before them, so the status keys
// have to stand between the two.
TEST_P(Iidc2LastError, RefusedAccessIsReportedFromTheDeviceStatus)
{
	const statuscase &c = GetParam();
	viewcamera<viewiidc2usb> cam("register DEVICE STATUS ALL\nreadonly\n" + std::string(c.status) + refusing,
				     false, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	// 0.02 s is 20000 in the register's scale, inside its range of 10 to 1000000, so the error
	// comes from the refused write and not from a range check.
	EXPECT_EQ(c.result, v._set_exposuretime(0.02, 0));
}

// Values 1 and 3 give the cooling error, 2 and 0 the handshake error: bit 0 alone decides between
// them here. In the last case reading the status is refused as well, which leaves the default
// code.
INSTANTIATE_TEST_SUITE_P(Status, Iidc2LastError,
			 testing::Values(statuscase{ "value 1\n", (int)ZELOERR_COOLINGTROUBLE },
					 statuscase{ "value 3\n", (int)ZELOERR_COOLINGTROUBLE },
					 statuscase{ "value 2\n", (int)ZELOERR_WRONGHANDSHAKE },
					 statuscase{ "value 0\n", (int)ZELOERR_WRONGHANDSHAKE },
					 statuscase{ "fault r 0x83001002\n", (int)ZELOERR_INVALIDVALUE }));

// The status value is 1, which the USB view reports as cooling trouble; the generic view answers
// with its default code for the same refused write.
TEST(Iidc2Dispatch, GenericViewReportsTheDefaultCode)
{
	viewcamera<viewiidc2> cam("register DEVICE STATUS ALL\nreadonly\nvalue 1\n" + std::string(refusing), false,
				  "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	EXPECT_EQ((int)ZELOERR_INVALIDVALUE, v._set_exposuretime(0.02, 0));
}

// A property may exist in the table while neither view handles its group. Set and inquiry must
// then both report that nothing took the request, instead of succeeding silently. The handlers are
// called directly, and the cameras are made but not opened.
TEST(Iidc2Dispatch, GroupWithoutAnOperationIsUnreached)
{
	viewcamera<viewiidc2> generic("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	generic.make();
	viewcamera<viewiidc2usb> usb("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	usb.make();
	// VIVID COLOR is of group 0x200.
	for (viewbase *v : { (viewbase *)generic.view.get(), (viewbase *)usb.view.get() }) {
		zelo_property *vivid = iidc2viewtest::workprop(*v, 0x300200);
		ASSERT_NE(nullptr, vivid);
		EXPECT_EQ((int)ZELOERR_UNREACH, v->on_set_propertyvalue(vivid, 0x300200, 1));
		EXPECT_EQ((int)ZELOERR_UNREACH, v->on_inquire_propertyvalue(vivid, 0x300200));
	}
}

// Out-of-range requests succeed and store the nearer limit: 1000 becomes 20 and -1000 becomes -50.
// The third request would be 15000000000 in the register's tenths, more than 32 bits hold, so it
// has to be limited before it is scaled.
TEST(Iidc2Dispatch, RoundingPropertyTakesTheNearerEndOfItsRange)
{
	struct {
		double requested;
		double stored;
	} const cases[] = { { 1000, 20 }, { -1000, -50 }, { 1.5e9, 20 } };
	// A new camera for each request: the first and third expect the same 20, so a value left over
	// from an earlier case could hide a failed write.
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
		viewiidc2 &v = cam.make();
		ASSERT_EQ(1, cam.open());
		zelo_property *target = cam.prop(ZELO_IDPROP_SENSORTEMPERATURETARGET);
		// The move into the range is tested on a property carrying this attribute bit; without it
		// the cases below would not be about a rounding property.
		ASSERT_EQ(0x800000u, target->get_attribute() & 0x800000u);
		EXPECT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SENSORTEMPERATURETARGET, c.requested, 0, 1));
		EXPECT_DOUBLE_EQ(c.stored, cam.value(ZELO_IDPROP_SENSORTEMPERATURETARGET));
		uint32_t raw = 0;
		ASSERT_TRUE(cam.sim().get_value("TARGET TEMPERATURE", raw));
		// The register counts in tenths and is signed: 20 is stored as 200 and -50 as -500, hence
		// the comparison as int32_t of a word read as unsigned.
		EXPECT_EQ((int32_t)(c.stored * 10), (int32_t)raw);
	}
}

// The generic view with every group of the refresh order recorded.
class probeview : public viewiidc2
{
public:
	// One entry per group call, in the order the calls were entered, with the two masks the group
	// was handed.
	struct call {
		std::string group;
		int values, attributes;
	};
	std::vector<call> calls;
	// Off until the test sets it, so that group calls made while the view is being built don't get
	// in front of the first refresh.
	bool recording = false;

	int note(const char *group, int values, int attributes)
	{
		if (recording)
			calls.push_back({ group, values, attributes });
		return 1;
	}
// Overrides one group's refresh: notes the call, then passes the same masks on and returns the
// base's result, so the view behaves as without the probe. The base is named explicitly because an
// unqualified call would recurse, and it is a parameter because three of the groups are taken from
// viewgrab. Noting comes first, so a group called from inside another is listed after it.
#define PROBE(group, base)                                                                                        \
	int update_properties_##group(int v, int a) override                                                     \
	{                                                                                                         \
		note(#group, v, a);                                                                               \
		return base::update_properties_##group(v, a);                                                     \
	}
	PROBE(sensormode, viewiidc2)
	PROBE(readoutspeed, viewiidc2)
	PROBE(trigger, viewiidc2)
	PROBE(exposure, viewiidc2)
	PROBE(outputtrigger, viewiidc2)
	PROBE(masterpulse, viewiidc2)
	PROBE(sensorcooler, viewiidc2)
	PROBE(contrastenhance, viewiidc2)
	PROBE(outputdatamode, viewgrab)
	PROBE(readoutarea, viewiidc2)
	PROBE(alu, viewiidc2)
	PROBE(datareduction, viewgrab)
	PROBE(auxdata, viewiidc2)
	PROBE(framebundle, viewiidc2)
	PROBE(sequentialtrigger, viewiidc2)
	PROBE(system, viewiidc2)
	PROBE(synchronoustiming, viewiidc2)
	PROBE(imageinformation, viewiidc2)
	PROBE(recordinfo, viewgrab)
#undef PROBE
};

TEST(Iidc2Dispatch, FirstRefreshRebuildsEveryGroupInOrderLaterOnlyTheFlagged)
{
	viewcamera<probeview> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	probeview &v = cam.make();
	v.recording = true;
	ASSERT_EQ(1, cam.open());
	// The expected order with each group's own bits. The masks overlap: 0x20000 stands in three
	// entries, and synchronoustiming carries 0x4 of exposure besides 0x10000. A new group needs
	// both a PROBE line and an entry here, and the counts of 19 below changed.
	static const struct {
		const char *group;
		int bits;
	} order[] = { { "sensormode", 0x1 },	    { "readoutspeed", 0x800 },	      { "trigger", 0x2 },
		      { "exposure", 0x4 },	    { "outputtrigger", 0x8 },	      { "masterpulse", 0x800000 },
		      { "sensorcooler", 0x80 },	    { "contrastenhance", 0x100 },     { "outputdatamode", 0x2000 },
		      { "readoutarea", 0x400 },	    { "alu", 0x1000 },		      { "datareduction", 0x2000000 },
		      { "auxdata", 0x4000000 },	    { "framebundle", 0x20000 },	      { "sequentialtrigger", 0x1000000 },
		      { "system", 0x40000 },	    { "synchronoustiming", 0x10004 }, { "imageinformation", 0x20000 },
		      { "recordinfo", 0x20000 } };
	// At least 19, since open may refresh again after the first pass; only the first 19 calls are
	// compared.
	ASSERT_GE(v.calls.size(), 19u);
	for (int i = 0; i < 19; i++) {
		EXPECT_EQ(order[i].group, v.calls[(size_t)i].group) << i;
		EXPECT_EQ(order[i].bits, v.calls[(size_t)i].values) << order[i].group;
		EXPECT_EQ(order[i].bits, v.calls[(size_t)i].attributes) << order[i].group;
	}

	// Nothing flagged: every group is handed nothing.
	v.update_properties();
	// The refresh just before uses up flags left over from open. Its calls are dropped, and the
	// next one is checked.
	v.calls.clear();
	v.update_properties();
	// Groups with nothing to do are still called, with both masks 0, so an override has to cope
	// with empty masks.
	ASSERT_EQ(19u, v.calls.size());
	for (const auto &call : v.calls)
		EXPECT_TRUE(call.values == 0 && call.attributes == 0) << call.group;

	// Only the cooler flagged.
	v.calls.clear();
	// 0x80 belongs to one group alone in the table above, which is why exactly one flagged call is
	// expected.
	v.mark_groupupdate(0x80);
	v.update_properties();
	int flagged = 0;
	for (const auto &call : v.calls) {
		if (call.values || call.attributes) {
			flagged++;
			EXPECT_EQ("sensorcooler", call.group);
			EXPECT_EQ(0x80, call.values);
			EXPECT_EQ(0x80, call.attributes);
		}
	}
	// Without this count the loop would also pass if no group had been flagged at all.
	EXPECT_EQ(1, flagged);
}

// A camera whose image formats are AREA and SPLIT VIEW (code 4) only.
const char splitview[] = "register IMAGE FORMAT SELECTOR\nvalues 0 18\n"
			 "register APPLY IMAGE FORMAT\nvalues 0 1 8\n"
			 "register IMAGE SIZE\nrectinq 0 4 4 4 2048 1 4 4 4 2048\nrect 0 2048 0 2048\n"
			 "register ARRAY OF IMAGE SIZE\ncount 2\nrectinq 0 4 4 4 2048 1 4 4 4 1024\n"
			 "rect 0 0 2048 0 1024\nrect 1 0 2048 1024 1024\n"
			 "register PIXEL CODING\nvalues 0\nregister PIXEL SIZE\nvalues 16\nvalue 16\n"
			 "register BINNING HORIZONTAL\nrange 1 4\nvalue 1\nregister BINNING VERTICAL\nrange 1 4\nvalue 1\n"
			 "register EXPOSURE TIME\nscale 1 1000000\nrange 10 10000000\nvalue 10000\n";

// Both cameras carry the same model name and differ in their registers, so it is the offered
// formats that lead to per-view copies, not the model.
TEST(Iidc2Dispatch, TwoViewFormatsGetPerViewCopies)
{
	viewcamera<viewiidc2> twoview(splitview, false, "camera.model K17816-20CU\n");
	twoview.make();
	ASSERT_EQ(1, twoview.open());
	EXPECT_EQ(32, twoview.view->get_viewcopycount());
	EXPECT_NE(nullptr, twoview.view->viewcopy(ZELO_IDPROP_EXPOSURETIME, 4));

	viewcamera<viewiidc2> single("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	single.make();
	ASSERT_EQ(1, single.open());
	EXPECT_EQ(0, single.view->get_viewcopycount());
}

TEST(Iidc2Dispatch, ImageFormatRecordOfEachSupportedFormat)
{
	viewcamera<viewiidc2> cam(splitview, false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	// Cleared before open, so the selector writes checked below are those made by open itself.
	cam.clearlog();
	ASSERT_EQ(1, cam.open());
	// SPLIT VIEW is format 4, kept in record 2 (its sensor-mode index):
	// its settings are read with the format switched to it.
	const double *split = v.get_imageformat_record(2);
	ASSERT_NE(nullptr, split);
	EXPECT_EQ(16, split[0]);
	EXPECT_EQ(2, split[1]);
	EXPECT_EQ(1, split[2]);
	// Words 4 and 6 hold 2048 and 1024, the size of one view in the array of image sizes. Read in
	// the AREA format the second would be 2048, so this shows that the format had really been
	// switched.
	EXPECT_EQ(2048, split[4]);
	EXPECT_EQ(1024, split[6]);
	EXPECT_EQ(1, split[7]);
	// DUAL LIGHT SHEET (format 3, record 3) is not offered: never switched
	// to, its record stays empty.
	EXPECT_EQ(0, v.get_imageformat_record(3)[0]);
	EXPECT_FALSE(contains(cam.writes(), "IMAGE FORMAT SELECTOR+28 =0x11"));
	// 0x12 is the 18 listed among the selector's values in the description.
	EXPECT_TRUE(contains(cam.writes(), "IMAGE FORMAT SELECTOR+28 =0x12"));
	// The format of the camera comes back at the end.
	uint32_t format = 1;
	// The variable starts at 1, so a lookup that left it untouched would fail the check for 0.
	cam.sim().get_value("IMAGE FORMAT SELECTOR", format);
	EXPECT_EQ(0u, format);
}

// At open a K17816 gives its master pulse an interval of 0.1 s, kept within
// the camera's range, unless that is the camera's default already; the
// interval read back is the view's. Other models leave the camera's.
TEST(Iidc2Dispatch, MasterPulseIntervalAtOpen)
{
	// The register counts milliseconds, so 0.1 s is 100 (0x64). With a minimum of 200 it is raised
	// to 200 (0xC8), or 0.2 s. Where the default is already 100, or the model is another one,
	// nothing is written and the view's interval stays 0.
	const struct {
		const char *model;
		const char *range; // MASTER PULSE INTERVAL in ms
		const char *written; // the write, null none
		double interval;
	} cases[] = {
		{ "K17816-20CU", "range 200 10000\ndefault 1000", "MASTER PULSE INTERVAL+28 =0xC8", 0.2 },
		{ "K17816-20CU", "range 1 10000\ndefault 1000", "MASTER PULSE INTERVAL+28 =0x64", 0.1 },
		{ "K17816-20CU", "range 1 10000\ndefault 100", nullptr, 0 },
		{ "K66471-20", "range 1 10000\ndefault 1000", nullptr, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " " + c.range);
		// The case's range and default come last in the text, so they apply to MASTER PULSE
		// INTERVAL, the register named just before them.
		const std::string text = iidc2viewtest::description("k17816-20cu.cam") +
					 "register MASTER PULSE CONTROL\nvalues 0 1\nregister MASTER PULSE MODE\nvalues 0 1 2\n"
					 "register MASTER PULSE INTERVAL\nscale 1 1000\nvalue 1000\n" +
					 c.range + "\n";
		viewcamera<viewiidc2> cam(text, false, std::string("camera.model ") + c.model + "\n");
		viewiidc2 &v = cam.make();
		cam.clearlog();
		ASSERT_EQ(1, cam.open());
		const std::vector<std::string> writes = iidc2viewtest::writes_to(cam.writes(), "MASTER PULSE INTERVAL");
		if (c.written == nullptr) {
			EXPECT_TRUE(writes.empty());
		} else {
			ASSERT_EQ(1u, writes.size());
			EXPECT_EQ(c.written, writes[0]);
		}
		EXPECT_DOUBLE_EQ(c.interval, v.get_masterpulse_default());
	}
}

// Builds a request block with unset fields zeroed. It keeps the caller's pointer, so the buffer
// must outlive the block and hold at least the given number of bytes.
ZELODATA_DIRECTIO directio_block(int type, uint32_t high, uint32_t offset, void *data, int bytes)
{
	ZELODATA_DIRECTIO b;
	memset(&b, 0, sizeof(b));
	b.hdr.size = sizeof(b);
	b.hdr.iKind = ZELODATA_KIND__DIRECTIO;
	b.type = type;
	b.high_offset = high;
	b.offset = offset;
	b.data = data;
	b.datasize = bytes;
	return b;
}

// One request to the generic view: type 1 addresses the user area by offset, type 2 a full address
// made of high offset and offset.
struct directiocase {
	int type;
	uint32_t high, offset;
	int bytes;
	int result;
	uint64_t address; // where the word lands, 0 for nowhere
};

class Iidc2DirectIo : public testing::TestWithParam<directiocase>
{
};

TEST_P(Iidc2DirectIo, GenericViewUserAreaAndHighOffset)
{
	const directiocase &c = GetParam();
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.directio_highoffset = 1;
	viewiidc2 &v = cam.make(0x800, &settings);
	ASSERT_EQ(1, cam.open());
	// Both low bits are set here, while the USB view below lacks bit 0 and refuses type 1: bit 0
	// goes with type 1, bit 1 with type 2.
	EXPECT_EQ(0x3000003, v.getvalue_capability_directio_type());
	// 64 words are 0x100 bytes, enough for the largest size among the cases.
	uint32_t data[64] = { 0xCAFEBABE };
	ZELODATA_DIRECTIO block = directio_block(c.type, c.high, c.offset, data, c.bytes);
	cam.clearlog();
	EXPECT_EQ(c.result, v.devsetdata_directio(&block, sizeof(block)));
	if (c.address != 0) {
		uint32_t w = 0;
		// Looks at the simulated camera directly, so a wrong address can't be hidden by the view
		// reading back from the same wrong place.
		ASSERT_TRUE(cam.sim().peek(c.address, w));
		EXPECT_EQ(0xCAFEBABEu, w);
		uint32_t back[64] = {};
		// The read goes into a zeroed buffer of its own; reusing the written one would pass even
		// if nothing were read.
		block.data = back;
		EXPECT_EQ(1, v.devgetdata_directio(&block, sizeof(block)));
		EXPECT_EQ(0xCAFEBABEu, back[0]);
	} else {
		EXPECT_TRUE(cam.writes().empty());
	}
}

// Type 2 joins its parts: 1 and 0x100 give 0x100000100. The user area starts at 0xFFFFFF001000 and
// ends after 0x100 bytes: 4 bytes at 0xFC just fit, 8 would reach 0x104. In the wrapping case a
// bound check on the 32-bit sum would see 0 and let it through. An unknown type gets a different
// code from a bad range.
INSTANTIATE_TEST_SUITE_P(
	Blocks, Iidc2DirectIo,
	testing::Values(directiocase{ 2, 1, 0x100, 4, 1, 0x100000100ull },
			directiocase{ 1, 0, 0, 4, 1, 0xFFFFFF001000ull },
			directiocase{ 1, 0, 0xFC, 4, 1, 0xFFFFFF0010FCull },
			directiocase{ 1, 0, 0xFC, 8, (int)ZELOERR_INVALIDPARAM, 0 },
			// The sum of offset and size wraps in 32 bits to 0.
			directiocase{ 1, 0, 0xFFFFFF00, 0x100, (int)ZELOERR_INVALIDPARAM, 0 },
			directiocase{ 3, 0, 0, 4, (int)ZELOERR_INVALIDVALUE, 0 }));

// The same settings as for the generic view, yet the user area is not offered, and a type 1
// request is answered as unsupported before anything else about it matters.
TEST(Iidc2DirectIo, UsbViewOffersTheHighOffsetOnly)
{
	viewcamera<viewiidc2usb> cam("k68257-22up.cam", true, "camera.model K68257-22UP\n");
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.directio_highoffset = 1;
	viewiidc2usb &v = cam.make(0x800, &settings);
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(0x3000002, v.getvalue_capability_directio_type());
	int a = -1, b = -1, unit = -1;
	EXPECT_EQ(1, v.getvalue_capability_directio_size(a, b, unit));
	EXPECT_EQ(4, a);
	EXPECT_EQ(1024, b);
	EXPECT_EQ(4, unit);
	uint32_t data[1] = { 1 };
	ZELODATA_DIRECTIO block = directio_block(1, 0, 0, data, 4);
	EXPECT_EQ((int)ZELOERR_NOTSUPPORT, v.devsetdata_directio(&block, sizeof(block)));
}

// The view is made without the arguments the tests above pass. The answer is then 0 and the
// outputs keep their -7, so a caller must look at the result before using the sizes.
TEST(Iidc2DirectIo, NeitherAccessLeavesTheSizesAlone)
{
	viewcamera<viewiidc2> cam("k17816-20cu.cam", true, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	int a = -7, b = -7, unit = -7;
	EXPECT_EQ(0, v.getvalue_capability_directio_size(a, b, unit));
	EXPECT_EQ(-7, a);
	EXPECT_EQ(-7, b);
	EXPECT_EQ(-7, unit);
}

} // namespace
