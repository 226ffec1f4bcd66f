// The code tables of the feature accessors: register values against the
// API codes and support masks the views use, one table over the
// enumerated, numeric, array, selector and composite families.
#include <functional>

#include "iidc2camera.h"

namespace {

using iidc2test::camera;

// The expected value is held in an int64_t, so -1 lies outside the range of the unsigned results
// and no mask, not even 0x80000000, can be mistaken for it.
const int64_t ANY = -1;

// One camera, one call on it and what must come of the call. Rows do not depend on each other: the
// loop in TableOfFeatures makes a new simulated camera and a new map for each, so a call may leave
// registers or the acquisition state changed.
struct coderow {
	const char *what;
	// A register line opens a block, and the lines after it describe that register until the next
	// register line. What is not named is absent from the camera, which is how the rows that name
	// only GAIN test a missing feature.
	const char *description;
	// The second argument carries the reported value, and plain setters ignore it. Rows with
	// several results pack them into it: readout speeds 1 and 3 give minimum 1, maximum 3, step 1
	// and default 1, one hex digit each, so 0x1311. Binning puts the vertical mask above the
	// horizontal one, 0x0F << 8 | 0x07 = 0xF07.
	std::function<bool(myIIDC2 &, unsigned int &)> call;
	// False does not mean that the camera was left alone. Asking for footer resets 3 where only
	// bit 0 is implemented writes 0x1 and still reports failure.
	bool result;
	// Value the call reports (ANY: not checked).
	int64_t value;
	// The writes in their order, as register name, byte offset and value. The list is compared in
	// every row, so an empty one demands that nothing was written. In these rows the value word of
	// a single-value register is at offset 28, and the word of the bit registers with ALL in their
	// name is at 16.
	std::vector<std::string> writes;
	// No transfer at all.
	bool silent;
};

// The support masks do not share one numbering. Image format code n is bit n - 1: register values
// 0, 17 and 65 are codes 1, 3 and 9, which makes 0x1 | 0x4 | 0x100 = 0x105. The cooler mask starts
// with state 0 at bit 0: states 0 and 2 are bits 0 and 2, and register value 33 is bit 17,
// together 0x20005. A new row has to follow the numbering of its own family.
TEST(Iidc2Codes, TableOfFeatures)
{
	const coderow rows[] = {
		{ "image format 9 is register value 65", "register IMAGE FORMAT SELECTOR\nvalues 0 16 65\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setimageformat(9); }, true, ANY, { "IMAGE FORMAT SELECTOR+28 =0x41" }, false },
		{ "image format value 23 has no code", "register IMAGE FORMAT SELECTOR\nvalues 0 16\nvalue 23\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getimageformat(v); }, false, ANY, {}, false },
		{ "image formats of a camera without the register", "register GAIN\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportimageformat(v); }, true, 0, {}, true },
		{ "image formats 0, 17, 65", "register IMAGE FORMAT SELECTOR\nvalues 0 17 65\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportimageformat(v); }, true, 0x105, {}, false },
		{ "cooler status 40 is code 24", "register COOLER STATUS\nvalues 0 1 2\nvalue 40\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getcoolerstatus(v); }, true, 24, {}, false },
		{ "cooler status 3 has no code", "register COOLER STATUS\nvalues 0 1 2\nvalue 3\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getcoolerstatus(v); }, false, ANY, {}, false },
		{ "cooler states 0, 2 and 33", "register COOLER STATUS\nvalues 0 2 33\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportcoolerstatus(v); }, true, 0x20005, {}, false },
		{ "cooler without listed states: its value is the mask", "register COOLER STATUS\nvalues 5\nvalue 9\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportcoolerstatus(v); }, true, 9, {}, false },
		{ "readout direction 3 is register value 8", "register READOUT DIRECTION\nvalues 0 1 8 9\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setreadoutdirection(3); }, true, ANY, { "READOUT DIRECTION+28 =0x8" }, false },
		{ "readout direction value 3 is code 6", "register READOUT DIRECTION\nvalues 0 1 2 3\nvalue 3\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getreadoutdirection(v); }, true, 6, {}, false },
		{ "device status 0xC reports 4", "register DEVICE STATUS ALL\nvalue 0xC\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getdevicestatusall(v); }, true, 4, {}, false },
		{ "device status 0x8 reports 8", "register DEVICE STATUS ALL\nvalue 0x8\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getdevicestatusall(v); }, true, 8, {}, false },
		{ "device status 0x10 reports 0", "register DEVICE STATUS ALL\nvalue 0x10\nreadonly\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getdevicestatusall(v); }, true, 0, {}, false },
		{ "zigzag configurations 0, 3 and 9", "register ZIGZAG SENSOR CONFIGURATION SELECTOR\nvalues 0 3 9\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportzigzagsensorconfigurationselector(v); }, true, 0x30F, {}, false },
		{ "background banks 0 and 2", "register BGS BANK SELECTOR\nvalues 0 2\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportbgsbankselector(v); }, true, 0x7, {}, false },
		{ "footer resets 3 with bit 0 alone", "register FOOTER RESET ALL\nimplemented 1\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setfooteroffset(3); }, false, ANY, { "FOOTER RESET ALL+16 =0x1" }, false },
		{ "footer resets 3 with both bits", "register FOOTER RESET ALL\nimplemented 3\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setfooteroffset(3); }, true, ANY, { "FOOTER RESET ALL+16 =0x3" }, false },
		{ "footer reset 4 is no reset the camera has", "register FOOTER RESET ALL\nimplemented 3\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setfooteroffset(5); }, false, ANY, { "FOOTER RESET ALL+16 =0x1" }, false },
		{ "polarity of all outputs, two connectors", "register IO LINE SELECTOR\nvalues 0 1 2\nregister IO LINE INVERTER ALL\nimplemented 7\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setoutputtriggerpolarityall(1); }, true, ANY, { "IO LINE INVERTER ALL+16 =0x6" }, false },
		{ "polarity of all outputs off", "register IO LINE SELECTOR\nvalues 0 1 2\nregister IO LINE INVERTER ALL\nimplemented 7\nvalue 7\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setoutputtriggerpolarityall(2); }, true, ANY, { "IO LINE INVERTER ALL+16 =0x0" }, false },
		{ "frame count above the maximum", "register ACQUISITION FRAME COUNT\nrange 1 100\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setacquisitionframecount(101); }, false, ANY, {}, true },
		{ "frame count at the maximum", "register ACQUISITION FRAME COUNT\nrange 1 100\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setacquisitionframecount(100); }, true, ANY, { "ACQUISITION FRAME COUNT+28 =0x64" }, false },
		{ "device reset 127", "register DEVICE RESET\nvalues 0 1 127\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setdevicereset(127); }, true, ANY, { "DEVICE RESET+28 =0x7F" }, false },
		{ "input trigger polarity of line 0 set", "register IO LINE INVERTER ALL\nimplemented 7\nvalue 5\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.gettriggerpolarity(v, 0); }, true, 1, {}, false },
		{ "input trigger polarity cleared, other lines kept", "register IO LINE INVERTER ALL\nimplemented 7\nvalue 5\n",
		  [](myIIDC2 &m, unsigned int &) { return m.settriggerpolarity(2, 0); }, true, ANY, { "IO LINE INVERTER ALL+16 =0x4" }, false },
		{ "trigger parameters of a camera", "register TRIGGER MODE\nvalues 0 1\nregister TRIGGER SEQUENCE\nvalues 0 126\nregister TRIGGER SOURCE\nvalues 0 64\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupporttriggerparam(v); }, true, 0x1000000 | 0x10001 | 0x20000 | 0x6000000, {}, false },
		{ "trigger parameters without sequences", "register TRIGGER MODE\nvalues 1\nregister TRIGGER SOURCE\nvalues 127\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupporttriggerparam(v); }, true, 0x10001 | 0x8000000, {}, false },
		{ "trigger mode 0 whatever else", "register TRIGGER MODE\nvalues 0 1\nregister TRIGGER SEQUENCE\nvalue 5\nregister TRIGGER SOURCE\nvalue 99\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.gettriggerparam(v); }, true, 1, {}, false },
		{ "trigger pair without a code", "register TRIGGER MODE\nvalue 1\nregister TRIGGER SEQUENCE\nvalue 1\nregister TRIGGER SOURCE\nvalue 64\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.gettriggerparam(v); }, false, ANY, {}, false },
		{ "acquisition commands with image buffer", "register ACQUISITION COMMAND\nvalues 1 8 10\nregister IMAGE BUFFER MODE\nvalues 0 1\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportacquisitioncommand(v); }, true, 0x502, {}, false },
		{ "acquisition command 10 without image buffer", "register ACQUISITION COMMAND\nvalues 10\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportacquisitioncommand(v); }, false, ANY, {}, false },
		{ "acquisition command recorded only", "register ACQUISITION COMMAND\nvalues 1 9\n",
		  [](myIIDC2 &m, unsigned int &v) { bool r = m.acquisitioncommand(9, 1); v = m.is_enable_acquisition(); return r; }, true, 1, {}, true },
		{ "acquisition command 3 unknown", "register ACQUISITION COMMAND\nvalues 1 9\n",
		  [](myIIDC2 &m, unsigned int &) { return m.acquisitioncommand(3, 0); }, false, ANY, {}, true },
		{ "acquisition command written", "register ACQUISITION COMMAND\nvalues 1 8\n",
		  [](myIIDC2 &m, unsigned int &v) { bool r = m.acquisitioncommand(8, 0); v = m.is_enable_acquisition(); return r; }, true, 1, { "ACQUISITION COMMAND+28 =0x8" }, false },
		{ "image buffer mode runs the acquisition", "register IMAGE BUFFER MODE\nvalues 0 1\n",
		  [](myIIDC2 &m, unsigned int &v) { bool r = m.setimagebuffermode(2); v = m.is_enable_acquisition(); return r; }, true, 1, { "IMAGE BUFFER MODE+28 =0x1" }, false },
		{ "pixel formats none listed", "register PIXEL CODING\nvalues 1\nregister PIXEL SIZE\nvalues 10\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportpixelformat(v); }, true, 0x8, {}, false },
		{ "pixel formats 8, 12 and packed 12", "register PIXEL CODING\nvalues 0 2\nregister PIXEL SIZE\nvalues 8 12\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportpixelformat(v); }, true, 0x7, {}, false },
		{ "binning 1 to 4", "register BINNING HORIZONTAL\nrange 1 4\nregister BINNING VERTICAL\nrange 1 8\n",
		  [](myIIDC2 &m, unsigned int &v) { unsigned int w; bool r = m.getsupportbinning(v, w); v |= w << 8; return r; }, true, 0xF07, {}, false },
		{ "readout speeds 1 and 3", "register READOUT SPEED\nvalues 1 3\n",
		  [](myIIDC2 &m, unsigned int &v) { unsigned int a, b, c, d; bool r = m.getsupportreadoutspeed(a, b, c, d); v = a << 12 | b << 8 | c << 4 | d; return r; }, true, 0x1311, {}, false },
		{ "readout speed 2 alone", "register READOUT SPEED\nvalues 2\n",
		  [](myIIDC2 &m, unsigned int &v) { unsigned int a, b, c, d; bool r = m.getsupportreadoutspeed(a, b, c, d); v = a << 12 | b << 8 | c << 4 | d; return r; }, true, 0x2202, {}, false },
		{ "frame bundle not effective reports off", "register FRAME BUNDLE MODE\nvalues 0 1\nvalue 1\ninquiry readable writable\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getframebundlemode(v); }, true, 1, {}, false },
		{ "frame bundle on offered only when effective", "register FRAME BUNDLE MODE\nvalues 0 1\ninquiry readable writable\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportframebundlemode(v); }, true, 0x1, {}, false },
		{ "confocal scan mode on a camera without it", "register GAIN\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportconfocalscanmode(v); }, true, 0, {}, true },
		{ "sub-unit 4 has no control", "register OUTPUT CHANNEL ENABLE ALL\nimplemented 3\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportsubunitcontrol(v, 4); }, false, ANY, {}, true },
		{ "a sub-unit without a switch", "register OUTPUT CHANNEL ENABLE ALL\nimplemented 3\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportsubunitcontrol(v, 2); }, true, 0x80000000, {}, false },
		{ "exposure time without the on/off switch", "register EXPOSURE TIME\nrange 1 100\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportexposuretimecontrol(v); }, true, 0x2, {}, false },
		{ "exposure time control code 3", "register EXPOSURE TIME\nrange 1 100\ncontrol 1\n",
		  [](myIIDC2 &m, unsigned int &) { return m.setexposuretimecontrol(3); }, false, ANY, {}, true },
		{ "user gain tables up to 3", "register USER GAIN TABLE NUMBER\nvalues 1 3\n",
		  [](myIIDC2 &m, unsigned int &v) { return m.getsupportusergaintablenumber(v); }, true, 0xF, {}, true },
		{ "output kinds whose timers do not match", "register IO LINE SELECTOR\nvalues 0 1\nregister IO LINE SOURCE\nvalues 64 65 123\n"
							       "register TIMER SELECTOR\nvalues 0 1 2\n",
		  [](myIIDC2 &m, unsigned int &v) { unsigned int n; m.getnumberof_outputtrigerconnector(n); return m.getsupportoutputtriggerkind(v, 0); }, true, 0x2, { "IO LINE SELECTOR+28 =0x1" }, false },
		{ "output kinds with one timer each", "register IO LINE SELECTOR\nvalues 0 1\nregister IO LINE SOURCE\nvalues 64 65 123\n"
							"register IO LINE SOURCE EXPANDED\nvalues 0 2\nregister TIMER SELECTOR\nvalues 0 1\n",
		  [](myIIDC2 &m, unsigned int &v) { unsigned int n; m.getnumberof_outputtrigerconnector(n); return m.getsupportoutputtriggerkind(v, 0); }, true, 0x8032, { "IO LINE SELECTOR+28 =0x1" }, false },
	};
	for (const coderow &r : rows) {
		// Adds the row's name to every failure in this pass, as all rows fail at the same source
		// lines.
		SCOPED_TRACE(r.what);
		camera c(r.description);
		// The checks below take the whole log as the work of the one call, so they need build() to
		// hand over the map with an empty log. The reference is good only as long as c lives.
		myIIDC2 &m = c.build();
		// A start value that no row expects. A getter that returns true without storing anything
		// leaves 0xDEAD and fails the comparison, also in the rows that expect 0.
		unsigned int v = 0xDEAD;
		EXPECT_EQ(r.call(m, v), r.result);
		if (r.value != ANY) {
			EXPECT_EQ(v, (unsigned int)r.value);
		}
		EXPECT_EQ(c.writes(), r.writes);
		// Stricter than an empty write list, because reads count too. It marks calls that are
		// answered or refused from what the map already knows, such as frame count 101 against a
		// range of 1 to 100. A row with false here makes no claim that a transfer took place.
		if (r.silent) {
			EXPECT_TRUE(c.log().empty());
		}
	}
}

// Arrays, rectangles and the line-bundle emulation of the image height.
TEST(Iidc2Codes, ArraysAndLineBundles)
{
	// The rect line gives x, width, y and height, so the camera starts with 2048 by 64 lines. The
	// last word of rectinq is the largest height, 2048. Each of the eight gain elements holds its
	// own position, which makes a wrong index visible in the value.
	camera c("register ARRAY OF GAIN\ncount 2\ncount2 4\nrange 0 100\nelements 0 1 2 3 4 5 6 7\n"
		 "register IMAGE SIZE\nrectinq 0 4 4 4 2048 1 1 1 1 2048\nrect 0 2048 0 64\n"
		 "register ACQUISITION FRAME INTERVAL\nscale 1 1000000\nrange 10 1000\n"
		 "register APPLY IMAGE FORMAT\nvalues 0 1 8\n");
	myIIDC2 &m = c.build();
	// Row 1, column 3 of the 2 by 4 array is element 1 * 4 + 3 = 7. The third entry matters only
	// to the second call, which passes one dimension more than the array has.
	unsigned int index[3] = { 1, 3, 1 };
	double v = -1;
	EXPECT_TRUE(m.getarrayofgain(v, index, 2));
	EXPECT_EQ(v, 7);
	// Too many dimensions are no failure: the call returns true and stores 0 over the 7 from
	// before.
	EXPECT_TRUE(m.getarrayofgain(v, index, 3));
	EXPECT_EQ(v, 0);

	double min = 0;
	// The false returned here is no refusal, since the next call already takes the interval as a
	// time per line. The smallest interval is 10 raw steps of 1/1000000 s, and 64 lines of 10 us
	// make 640 us.
	EXPECT_FALSE(m.set_acquisitionframeinterval_is_for_line(true));
	EXPECT_TRUE(m.getminimumframeinterval(min));
	EXPECT_DOUBLE_EQ(min, 64 * 10e-6);

	// Lets the map offer images of up to 4096 lines, twice what the camera can do by itself, by
	// counting several camera frames as one image.
	m.setup_linebundle_emulation(4096);
	c.sim().clear_log();
	// 512 lines are 8 frames of the 64 lines the camera is set to. Only the map's own state
	// changes, hence no write. The size and the smallest interval read below follow the emulated
	// height, so the interval grows from 640 us to 512 * 10 us = 5.12 ms.
	EXPECT_TRUE(m.setlinebundleheight(512));
	EXPECT_EQ(m.get_emulatedbundle_number(), 8u);
	EXPECT_TRUE(c.writes().empty());
	unsigned int x, w, y, h;
	EXPECT_TRUE(m.getimagesize(x, w, y, h));
	EXPECT_EQ(h, 512u);
	EXPECT_TRUE(m.getminimumframeinterval(min));
	EXPECT_DOUBLE_EQ(min, 512 * 10e-6);
	// Offset 64 is the height word, changed here directly in the simulated camera. As 512 is no
	// multiple of 100, the next call still succeeds but leaves a bundle number of 0. With a
	// remembered height of 64 it would again be 8, so the map has to read the height anew.
	c.sim().poke(c.sim().address_of("IMAGE SIZE") + 64, 100);
	EXPECT_TRUE(m.setlinebundleheight(512));
	EXPECT_EQ(m.get_emulatedbundle_number(), 0u);

	// With the emulation the camera gets its largest height.
	c.sim().clear_log();
	EXPECT_TRUE(m.setimagesize(0, 1024, 0, 2048));
	// Offset 56 is the width and 64 the height. Both start positions were 0 already and are asked
	// for as 0, and no write for them appears.
	EXPECT_EQ(c.writes(), (std::vector<std::string>{ "IMAGE SIZE+56 =0x400", "IMAGE SIZE+64 =0x800" }));
	_RECTANGLE_INQ inq;
	EXPECT_TRUE(m.getsupportimagesize(&inq));
	// Element 9 is the largest height. The camera still gives 2048 there, and the map reports the
	// 4096 passed to setup_linebundle_emulation() instead.
	EXPECT_EQ(inq.value[9], 4096u);
}

} // namespace

namespace {

// The confocal unit's sub-units behind SUBUNIT SELECTOR: each accessor
// selects its unit, whose bank of the camera answers.
TEST(Iidc2Codes, ConfocalSubunits)
{
	// With true as the second argument the first one names a description file instead of being the
	// description itself.
	camera c("k90584-confocal.cam", true);
	myIIDC2 &m = c.build();
	unsigned int units = 0;
	// This is a count, while the accessors take an index from 0. Four units are indexes 0 to 3,
	// and 4 is the first index refused further down.
	ASSERT_TRUE(m.getnumberof_subunit(units));
	EXPECT_EQ(units, 4u);
	for (unsigned int unit = 0; unit < 4; unit++) {
		double power = 0;
		EXPECT_TRUE(m.getsubunitlaserpower(power, unit));
		// The banks hold 10, 20, 30 and 40, so an accessor that did not move the selector would
		// read another unit's power and fail here.
		EXPECT_DOUBLE_EQ(power, 10.0 * (unit + 1));
		char name[16] = {};
		// The size is in bytes although the buffer is passed as a pointer to words.
		EXPECT_TRUE(m.get_dev_subunitstring(reinterpret_cast<unsigned int *>(name), sizeof(name), IIDC2ID_DEVICE_MODEL_NAME_SUBUNIT, (int)unit));
		// The sum is an unsigned int, and only the cast makes it a character that can be appended:
		// unit 2 gives UNIT-C.
		EXPECT_EQ(std::string(name), std::string("UNIT-") + (char)('A' + unit));
	}
	unsigned int code = 0;
	// Unit 2 is read before unit 1, so the selector has to move backwards as well.
	EXPECT_TRUE(m.getsubunitpinholesize(code, 2));
	EXPECT_EQ(code, 4u);
	EXPECT_TRUE(m.getsubunitpinholesize(code, 1));
	EXPECT_EQ(code, 2u);
	double power = 0;
	EXPECT_FALSE(m.getsubunitlaserpower(power, 4)) << "no fifth unit";
	EXPECT_TRUE(m.setsubunitlaserpower(55.5, 3));
	uint32_t raw = 0;
	// Read from bank 3 of the simulator and not through the getter, as a wrong scale used in both
	// directions would cancel out. The register counts tenths, so 55.5 is stored as 555.
	EXPECT_TRUE(c.sim().get_value("LASERPOWER", raw, 3));
	EXPECT_EQ(raw, 555u);
	EXPECT_TRUE(m.get_numberof_enablesubunit(units));
	EXPECT_EQ(units, 2u);
	// The first 2 is the code for on, the second is the unit. That the count goes from 2 to 3
	// shows that unit 2 was off before.
	EXPECT_TRUE(m.setsubunitcontrol(2, 2));
	EXPECT_TRUE(m.get_numberof_enablesubunit(units));
	EXPECT_EQ(units, 3u);
	double lines = 0;
	EXPECT_TRUE(m.setconfocalscanlines(1024));
	EXPECT_TRUE(m.getconfocalscanlines(lines));
	// The line count comes back as a double, which holds 1024 exactly, so plain equality is
	// enough.
	EXPECT_EQ(lines, 1024);
}

} // namespace
