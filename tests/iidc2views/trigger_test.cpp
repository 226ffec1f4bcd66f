// The trigger group of the IIDC2 views: the trigger setting written as one
// code (the generic, USB3 and abstract view's forms) and read back, the
// image-format records that keep it, the other trigger writes, the
// software trigger and the inquiry, and the refresh that offers the values.
#include "iidc2view.h"

#include <math.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::contains;
using iidc2viewtest::effective_attr;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;

// The K17816-20CU with TRIGGER SEQUENCE and TRIGGER SOURCE taking these
// values, and further registers.
std::string triggercamera(const std::string &sequences, const std::string &sources = "0 64 127",
			  const std::string &extra = "")
{
	// The two value lists are swapped as one block of text, since they stand next to each other in
	// the description. The appended registers fix numbers the tests count on: 3 presets, and a
	// delay in microseconds, where 10000000 is 10 s.
	return replaced(description("k17816-20cu.cam"),
			"register TRIGGER SEQUENCE\nvalues 0 1 126 127\nregister TRIGGER SOURCE\nvalues 0 64 127\n",
			"register TRIGGER SEQUENCE\nvalues " + sequences + "\nregister TRIGGER SOURCE\nvalues " + sources +
				"\n") +
	       "\n# Further trigger registers\n"
	       "register SEQUENTIAL NUMBER OF PRESET\nrange 1 8\nvalue 3\n"
	       "register SEQUENTIAL START INDEX\nrange 0 7\n"
	       "register IO LINE INVERTER ALL\nimplemented 7\n"
	       "register TRIGGER DELAY\nscale 1 1000000\nrange 0 10000000\n" +
	       extra;
}

// The registers of a master pulse that can start on a trigger.
std::string masterpulse_registers()
{
	// The interval counts microseconds too, so the value 100000 is a period of 0.1 s.
	return "register MASTER PULSE CONTROL\nvalues 0 1\n"
	       "register MASTER PULSE MODE\nvalues 0 1 2\n"
	       "register MASTER PULSE SYNCHRONOUS CHANNEL\nvalues 0 1\n"
	       "register MASTER PULSE INTERVAL\nscale 1 1000000\nrange 10 10000000\nvalue 100000\n";
}

// The three trigger registers compared as one value. The order mode, sequence, source matters,
// because the tests fill the struct by position, as in { 1, 126, 64 }.
struct registers {
	uint32_t mode, sequence, source;
	bool operator==(const registers &o) const
	{
		return mode == o.mode && sequence == o.sequence && source == o.source;
	}
};

// EXPECT_EQ finds this by argument-dependent lookup and prints a failed comparison as a readable
// triple instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const registers &r)
{
	return out << "(" << r.mode << ", " << r.sequence << ", " << r.source << ")";
}

template <class CAM>
registers camera_trigger(CAM &cam)
{
	// No expected triple contains a 9, so a register that get_value leaves unfilled fails the
	// comparison instead of passing as 0. That matters because the results of the three reads are
	// not checked.
	registers r = { 9, 9, 9 };
	cam.sim().get_value("TRIGGER MODE", r.mode);
	cam.sim().get_value("TRIGGER SEQUENCE", r.sequence);
	cam.sim().get_value("TRIGGER SOURCE", r.source);
	return r;
}

// Settings that ask for the internal trigger to be emulated by a software START. A view gets them
// through make(), before the camera is opened, and may still drop the request when the camera
// lacks the needed values.
CAMERA_REGPARAM softwarestart()
{
	CAMERA_REGPARAM settings;
	clear_camera_regparam(settings);
	settings.trigger_softwarestart = 0x100;
	return settings;
}

/*
 * The trigger setting as one code.
 */

struct triplecase {
	// Becomes the last part of the test's name, so it must be unique and hold letters and digits
	// alone, as googletest demands.
	const char *name;
	const char *sequences;
	bool emulation;
	// The arguments in the properties' numbering, not the registers': source 1 is internal, 2
	// external, 3 software (register 64) and 4 master pulse (register 127).
	int source, mode, active;
	// START INDEX (value and user's last value), -1 to leave it; TRIGGER
	// MODE's present value, 0 to leave it.
	int startindex;
	int presentmode;
	// 1 for success, otherwise the negative error code that the call must return.
	int32_t result;
	// Not compared when the call is refused and nothing is written, so the zeros in such a row
	// carry no expectation.
	registers after;
	// The first write, empty for none at all.
	const char *firstwrite;
};

class Iidc2TriggerCode : public testing::TestWithParam<triplecase>
{
};

// Opens a new camera for each row, brings the properties into the row's starting state, then
// checks the result, the first write and the registers at the end.
TEST_P(Iidc2TriggerCode, SettingToRegisters)
{
	const triplecase &c = GetParam();
	viewcamera<viewiidc2> cam(triggercamera(c.sequences), false, "camera.model K17816-20CU\n");
	const CAMERA_REGPARAM settings = softwarestart();
	viewiidc2 &v = cam.make(0, c.emulation ? &settings : nullptr);
	ASSERT_EQ(1, cam.open());
	// 0 is a real start index, so -1 marks the rows that leave it alone. With 3 presets the
	// indexes run from 0 to 2: a row asking for 3 is refused, while one asking for 2 goes through.
	if (c.startindex >= 0) {
		put(v, ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET, 3);
		put(v, ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX, c.startindex);
		cam.prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX)->set_userset_lastvalue(c.startindex, 1);
	}
	if (c.presentmode)
		put(v, ZELO_IDPROP_TRIGGERMODE, c.presentmode);
	// Opening writes registers of its own. Clearing the log here makes writes[0] the first write
	// of the call under test.
	cam.clearlog();
	EXPECT_EQ(c.result, v.set_triggermode_to_iidc2reg(c.source, c.mode, c.active));
	const std::vector<std::string> writes = cam.writes();
	if (*c.firstwrite == 0) {
		EXPECT_TRUE(writes.empty()) << writes.size() << " writes";
		// Success without a write means that the registers held the setting already, so they must
		// still match the row.
		if (c.result == 1) {
			EXPECT_EQ(c.after, camera_trigger(cam));
		}
		return;
	}
	ASSERT_FALSE(writes.empty());
	// Pins the order as well as the content: a sequential trigger has to set the start index
	// before it touches the trigger registers. Later writes are judged by their final values
	// alone.
	EXPECT_NE(std::string::npos, writes[0].find(c.firstwrite)) << writes[0];
	EXPECT_EQ(c.after, camera_trigger(cam));
}

// The numbers after the emulation flag are source, mode and active. In
// UnsupportedPairBecomesNormal, mode 6 would need TRIGGER SEQUENCE 126, which that camera does not
// list. The mode falls back to normal, and active 2 then selects sequence 1, giving { 1, 1, 0 }.
// In SoftwareHasNoSyncReadout, active 3 falls back to sequence 0.
INSTANTIATE_TEST_SUITE_P(
	Cases, Iidc2TriggerCode,
	testing::Values(
		triplecase{ "SequentialIndexAtThePresets", "0 1 124 126 127", false, 2, 9, 1, 3, 0,
			    (int32_t)0x8000083D, { 0, 0, 0 }, "" },
		triplecase{ "SequentialIndexWrittenFirst", "0 1 124 126 127", false, 2, 9, 1, 2, 0, 1, { 1, 124, 0 },
			    "SEQUENTIAL START INDEX+28 =0x2" },
		triplecase{ "SoftwareHasNoSyncReadout", "0 1 124 126 127", false, 3, 1, 3, -1, 0, 1, { 1, 0, 64 },
			    "TRIGGER MODE+28 =0x1" },
		triplecase{ "UnsupportedPairBecomesNormal", "0 1 127", false, 2, 6, 2, -1, 9, 1, { 1, 1, 0 },
			    "TRIGGER MODE+28 =0x1" },
		// Open wrote it already: the camera waits for a software START.
		triplecase{ "EmulatedInternalIsSoftwareStart", "0 1 124 126 127", true, 1, 1, 1, -1, 0, 1,
			    { 1, 126, 64 }, "" },
		triplecase{ "Internal", "0 1 124 126 127", false, 1, 1, 1, -1, 0, 1, { 0, 0, 0 },
			    "TRIGGER MODE+28 =0x0" },
		triplecase{ "MasterPulseSyncReadout", "0 1 124 126 127", false, 4, 1, 3, -1, 0, 1, { 1, 127, 127 },
			    "TRIGGER MODE+28 =0x1" }),
	[](const testing::TestParamInfo<triplecase> &info) { return std::string(info.param.name); });

// A setting takes several register writes, so one refused halfway could leave a mixture of old and
// new. The test makes the source write fail and expects the earlier software trigger to be back in
// full.
TEST(Iidc2Trigger, RefusedCodeRestoresTheRegisters)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_EQ(1, v.set_triggermode_to_iidc2reg(3, 1, 1));
	// The last argument limits the fault to one write. The write that restores the registers could
	// not succeed if the fault stayed on.
	ASSERT_TRUE(cam.sim().add_fault("TRIGGER SOURCE", 28, 'w', (int32_t)0x83002000, 1));
	// The caller gets the view's own error code, not the 0x83002000 that the failing write
	// reported.
	EXPECT_EQ((int32_t)0x80000808, v.set_triggermode_to_iidc2reg(2, 1, 2));
	EXPECT_EQ((registers{ 1, 0, 64 }), camera_trigger(cam));
}

// An emulated internal trigger and a real software START trigger leave the same registers, 1, 126,
// 64. The property's source has to tell them apart when the code is read back: source 1 gives code
// 1, source 3 gives code 17.
TEST(Iidc2Trigger, EmulatedInternalReadsBackByTheSource)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	const CAMERA_REGPARAM settings = softwarestart();
	viewiidc2 &v = cam.make(0, &settings);
	ASSERT_EQ(1, cam.open());
	ASSERT_EQ(1, v.set_triggermode_to_iidc2reg(1, 1, 1));
	unsigned int code = 0;
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 1);
	ASSERT_EQ(1, v.get_triggermode_from_iidc2reg(code));
	EXPECT_EQ(1u, code);
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 3);
	ASSERT_EQ(1, v.get_triggermode_from_iidc2reg(code));
	EXPECT_EQ(17u, code);
}

// The abstract view's own form, on a camera whose software trigger is
// TRIGGER SOURCE 125.
TEST(Iidc2Trigger, BaseFormWithSoftwareSource125)
{
	// 64 stays in the list beside 125, so the test shows which of the two each form prefers when
	// both are available.
	const std::string text = replaced(description("k68257-22up.cam"), "register TRIGGER SOURCE\nvalues 0 64 127",
					  "register TRIGGER SOURCE\nvalues 0 64 125 127");
	viewcamera<viewiidc2usb> cam(text, false, "camera.model K68257-22UP\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// The qualified name bypasses virtual dispatch. A plain call would run the USB3 view's own
	// form, which the end of the test checks separately.
	ASSERT_EQ(1, v.viewiidc2base::set_triggermode_to_iidc2reg(3, 6, 1));
	EXPECT_EQ((registers{ 1, 126, 125 }), camera_trigger(cam));
	ASSERT_EQ(1, v.viewiidc2base::set_triggermode_to_iidc2reg(3, 1, 1));
	EXPECT_EQ((registers{ 1, 0, 125 }), camera_trigger(cam));
	unsigned int code = 0;
	// Registers 1, 0, 125 read back as code 32, which has no row in fgtrigger_map. The refresh
	// tests rely on the same triple for a code without a meaning.
	ASSERT_EQ(1, v.get_triggermode_from_iidc2reg(code));
	EXPECT_EQ(32u, code);
	// The USB3 view's own form stays on register 64.
	ASSERT_EQ(1, v.set_triggermode_to_iidc2reg(3, 1, 1));
	EXPECT_EQ((registers{ 1, 0, 64 }), camera_trigger(cam));
}

/*
 * Writes of the group.
 */

TEST(Iidc2Trigger, SourceWriteKeepsTheSettingInTheRecords)
{
	// The USB3 view numbers its records 0 area, 1 progressive, 2 dual
	// light sheet, 3 split view.
	viewcamera<viewiidc2usb> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// Holds copies of the first three words. Keeping the returned pointers would not do, since the
	// same records are read again after the writes.
	double before[9][3];
	for (int i = 0; i < 9; i++) {
		const double *r = v.get_imageformat_record(i);
		ASSERT_NE(nullptr, r);
		for (int w = 0; w < 3; w++)
			before[i][w] = r[w];
	}
	// ACTIVE is written before SOURCE, so both are in place when the registers are checked below:
	// software trigger on an edge is 1, 0, 64.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERACTIVE, 1, 0, 0));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 3, 0, 0));
	EXPECT_EQ((registers{ 1, 0, 64 }), camera_trigger(cam));
	for (int i = 0; i < 9; i++) {
		const double *r = v.get_imageformat_record(i);
		for (int w = 0; w < 3; w++)
			EXPECT_EQ(before[i][w], r[w]) << "record " << i << " word " << w;
		// Words 7, 8 and 9 of a record hold the trigger's source, mode and active. The source must
		// reach all nine records, while words 0 to 2 stay as they were.
		EXPECT_EQ(3, r[7]) << i;
		EXPECT_EQ(cam.prop(ZELO_IDPROP_TRIGGERMODE)->get_userset_lastvalue(), r[8]) << i;
	}
	// ACTIVE goes to the area-type records only.
	put(v, ZELO_IDPROP_TRIGGERACTIVE, 2);
	cam.prop(ZELO_IDPROP_TRIGGERACTIVE)->set_userset_lastvalue(2, 1);
	// Called directly with source 3, mode 1 and active 2, so this part tests the choice of records
	// apart from any register write.
	v.store_trigger_in_records(3, 1, 2);
	EXPECT_EQ(2, v.get_imageformat_record(0)[9]);
	EXPECT_EQ(2, v.get_imageformat_record(3)[9]);
	EXPECT_NE(2, v.get_imageformat_record(1)[9]);
	EXPECT_NE(2, v.get_imageformat_record(2)[9]);
}

TEST(Iidc2Trigger, PolarityConnectorAndGlobalExposure)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127", "0 64 127",
						"register ACQUIRE TRIGGER MODE\nvalues 0 3\n"),
				  false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// An external trigger is what makes the polarity usable. The refresh that follows brings the
	// property's attributes up to date before they are checked.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0));
	v.update_properties();

	// POSITIVE sets line 0's inverter bit and keeps the others.
	ASSERT_TRUE(cam.sim().set_value("IO LINE INVERTER ALL", 0x6));
	zelo_property *polarity = cam.prop(ZELO_IDPROP_TRIGGERPOLARITY);
	ASSERT_TRUE(writable_attr(polarity));
	ASSERT_EQ(1, v.set_propertyvalue_trigger(polarity, 2));
	uint32_t word = 0;
	ASSERT_TRUE(cam.sim().get_value("IO LINE INVERTER ALL", word));
	EXPECT_EQ(0x7u, word);
	// With the inhibit mark the value is only kept.
	polarity->set_inhibit(1);
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue_trigger(polarity, 1));
	EXPECT_TRUE(cam.writes().empty());
	EXPECT_EQ(1, polarity->get_userset_lastvalue());

	// SMA has no input source code.
	zelo_property *connector = cam.prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	static const int all[] = { 1, 2, 4, 11 };
	// SMA is put into the support list by hand and the property made writable, so that the refusal
	// must come from the missing input code and not from an earlier check of the list.
	connector->add_attribute(ZPROP_ATTR_WRITABLE);
	connector->support_modearray(all, 4);
	cam.clearlog();
	EXPECT_EQ((int32_t)0x80000808, v.set_propertyvalue_trigger(connector, 4));
	EXPECT_TRUE(cam.writes().empty());

	zelo_property *global = cam.prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE);
	ASSERT_TRUE(writable_attr(global));
	// The register holds the exposure code less one: GLOBAL RESET, code 4, is written as 3, and
	// DELAYED, code 1, as 0. The property has its own numbering, 5 and 3 for these two.
	ASSERT_EQ(1, v.set_propertyvalue_trigger(global, 5));
	ASSERT_TRUE(cam.sim().get_value("ACQUIRE TRIGGER MODE", word));
	EXPECT_EQ(3u, word) << "GLOBAL RESET, code 4";
	ASSERT_EQ(1, v.set_propertyvalue_trigger(global, 3));
	ASSERT_TRUE(cam.sim().get_value("ACQUIRE TRIGGER MODE", word));
	EXPECT_EQ(0u, word) << "DELAYED, code 1";
}

// A delay set under the internal trigger has no effect yet, so it is stored as the user's last
// value and written once an external trigger is chosen.
TEST(Iidc2Trigger, DelayKeptUntilTheTriggerUsesIt)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *delay = cam.prop(ZELO_IDPROP_TRIGGERDELAY);
	ASSERT_TRUE(writable_attr(delay));
	ASSERT_FALSE(effective_attr(delay)) << "internal trigger";
	cam.clearlog();
	// Past the camera's 10 s: kept as asked.
	delay->support_range(0, 20, 0);
	ASSERT_EQ(1, v.set_propertyvalue_trigger(delay, 15));
	EXPECT_TRUE(cam.writes().empty());
	EXPECT_EQ(15, delay->get_userset_lastvalue());
	// The camera's own range returns before the source changes, so the kept 15 s has to be clamped
	// on its way out: 10 s in microseconds is 10000000, where 15 s would be 15000000.
	delay->support_range(0, 10, 1e-6);
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("TRIGGER DELAY", raw));
	EXPECT_EQ(10000000u, raw) << "clamped to the range";
}

TEST(Iidc2Trigger, InquiryOfTheSource)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// TRIGGER MODE cannot be inquired on its own and returns an error, unlike the source below.
	EXPECT_EQ((int32_t)0x80000F02, v.inquire_propertyvalue_trigger(cam.prop(ZELO_IDPROP_TRIGGERMODE)));
	// The property is made to disagree with the camera, which still uses the internal trigger. An
	// inquiry that merely returned the stored value would give 2 instead of 1.
	put(v, ZELO_IDPROP_TRIGGERSOURCE, 2);
	put(v, ZELO_IDPROP_TRIGGERTIMES, 1);
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	source->add_attribute(0x80000);
	ASSERT_EQ(1, v.inquire_propertyvalue_trigger(source));
	EXPECT_EQ(1, source->get_value(0));
	EXPECT_EQ(1, source->get_userset_lastvalue());
	EXPECT_FALSE(source->get_attribute() & 0x80000);
	// Once the source is known to be internal, the properties that depend on an external signal
	// must lose their effective mark as part of the same inquiry.
	for (int id : { ZELO_IDPROP_TRIGGERMODE, ZELO_IDPROP_TRIGGERACTIVE, ZELO_IDPROP_TRIGGERPOLARITY,
			ZELO_IDPROP_TRIGGERTIMES })
		EXPECT_FALSE(effective_attr(cam.prop(id))) << std::hex << id;
}

// A view whose buffer-filled estimate the test sets.
class estimateview : public viewiidc2
{
public:
	double estimate = 0;
	double get_estimated_bufferfilled() override { return estimate; }
};

TEST(Iidc2Trigger, SoftwareTriggerBoundByTheEstimate)
{
	viewcamera<estimateview> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	estimateview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// The estimate is in seconds and the timeout in whole milliseconds, so 0.0504 gives 50. Zero,
	// negative, not-a-number and far too large estimates all give 0, which keeps an unusable
	// double from being converted to an integer.
	const struct {
		double estimate;
		int ms;
	} cases[] = { { 0.0504, 50 }, { 0, 0 }, { -1, 0 }, { NAN, 0 }, { 1e12, 0 } };
	for (const auto &c : cases) {
		v.estimate = c.estimate;
		EXPECT_EQ(c.ms, v.get_firetrigger_timeout()) << c.estimate;
	}
	// Taken at once; then a camera that never takes it.
	v.estimate = 0.0504;
	EXPECT_EQ(1, v.firetrigger(0, 0));
	// Without a count the fault stays on, so repeated attempts are refused too and the call has to
	// end with the timeout's error code.
	ASSERT_TRUE(cam.sim().add_fault("SOFTWARE TRIGGER", 28, 'w', (int32_t)0x83002000));
	EXPECT_EQ((int32_t)0x80000303, v.firetrigger(0, 0));
}

/*
 * Refresh.
 */

TEST(Iidc2TriggerRefresh, EveryCodeReadsBackAsItsRow)
{
	// Writes the code of every table row to the camera and checks that a refresh turns it back
	// into that row's source, mode and active.
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	zelo_property *mode = cam.prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = cam.prop(ZELO_IDPROP_TRIGGERACTIVE);
	int rows = 0;
	// The table ends with a row of zeros, so code 0 stops the loop and cannot be used by a real
	// row.
	for (const FGTRIGGERMAP *row = fgtrigger_map; row->code != 0; row++, rows++) {
		ASSERT_TRUE(v.get_iidc2()->settriggerparam((unsigned int)row->code)) << row->code;
		// The users' last values stand for the columns without a value.
		source->set_userset_lastvalue(1, 1);
		mode->set_userset_lastvalue(1, 1);
		active->set_userset_lastvalue(1, 1);
		v.update_properties_trigger(1, 1);
		EXPECT_EQ(row->source, source->get_value(0)) << row->code;
		// A 0 in the table means that the code does not determine this column. The refresh then
		// falls back on the user's last value, set to 1 above.
		EXPECT_EQ(row->mode ? row->mode : 1, mode->get_value(0)) << row->code;
		EXPECT_EQ(row->active ? row->active : 1, active->get_value(0)) << row->code;
		// Compares addresses: fgtrigger_row must return the table's own row, not a copy or an
		// earlier row with the same code.
		EXPECT_EQ(row, &fgtrigger_row((unsigned int)row->code));
	}
	// Proves that the loop covered the table; with an empty table the checks inside would pass
	// without running. A row added to the table has to be counted here as well.
	EXPECT_EQ(11, rows);
	EXPECT_EQ(0, fgtrigger_row(32).code) << "no row: the final zero row";
}

TEST(Iidc2TriggerRefresh, ListsFollowTheCode)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *mode = cam.prop(ZELO_IDPROP_TRIGGERMODE);
	zelo_property *active = cam.prop(ZELO_IDPROP_TRIGGERACTIVE);
	zelo_property *source = cam.prop(ZELO_IDPROP_TRIGGERSOURCE);
	EXPECT_TRUE(source->is_support(4)) << "the K17816 offers master pulse";
	EXPECT_FALSE(effective_attr(mode)) << "code 1";

	// External sequential (code 7): LEVEL is offered by the camera, not
	// for presets.
	ASSERT_TRUE(cam.sim().set_value("TRIGGER MODE", 1));
	ASSERT_TRUE(cam.sim().set_value("TRIGGER SEQUENCE", 124));
	ASSERT_TRUE(cam.sim().set_value("TRIGGER SOURCE", 0));
	// The registers were changed in the simulated camera behind the view's back, so the refresh
	// must read them from the camera to notice the new trigger.
	v.update_properties_trigger(1, 1);
	EXPECT_EQ(1, active->get_supportcount());
	EXPECT_TRUE(active->is_support(1));
	EXPECT_TRUE(effective_attr(mode));

	// Master pulse (code 256): NORMAL alone.
	ASSERT_TRUE(cam.sim().set_value("TRIGGER SEQUENCE", 0));
	// TRIGGER MODE is still 1 from the step above. Together with sequence 0 and source 127 that
	// makes the master pulse code.
	ASSERT_TRUE(cam.sim().set_value("TRIGGER SOURCE", 127));
	v.update_properties_trigger(1, 1);
	EXPECT_EQ(1, mode->get_supportcount());
	EXPECT_TRUE(mode->is_support(1));
	EXPECT_EQ(4, source->get_value(0));

	// A code without a meaning (32) keeps the users' last values.
	source->set_userset_lastvalue(2, 1);
	mode->set_userset_lastvalue(6, 1);
	active->set_userset_lastvalue(2, 1);
	// With mode 1 and sequence 0 this gives code 32. The three last values set above differ from
	// what the master pulse step showed, so stale values cannot pass for kept ones.
	ASSERT_TRUE(cam.sim().set_value("TRIGGER SOURCE", 125));
	v.update_properties_trigger(1, 1);
	EXPECT_EQ(2, source->get_value(0));
	EXPECT_EQ(6, mode->get_value(0));
	EXPECT_EQ(2, active->get_value(0));
}

// The emulation needs both START, sequence 126, and the software source, 64. Each failing row
// removes one of them, and the request is then dropped while the camera opens normally.
TEST(Iidc2TriggerRefresh, EmulationNeedsSoftwareAndStart)
{
	const struct {
		const char *sequences, *sources;
		bool kept;
	} cases[] = { { "0 1 126 127", "0 64 127", true }, { "0 1 127", "0 64 127", false }, { "0 1 126 127", "0 127", false } };
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam(triggercamera(c.sequences, c.sources), false, "camera.model K17816-20CU\n");
		const CAMERA_REGPARAM settings = softwarestart();
		viewiidc2 &v = cam.make(0, &settings);
		ASSERT_EQ(1, cam.open());
		EXPECT_EQ(c.kept, (v.get_triggerswitches() & TRIGGERSWITCH_SOFTWARESTART) != 0) << c.sequences << " / " << c.sources;
	}
}

// Under the internal trigger no input is in use, yet the connector still lists BNC and merely
// lacks the effective mark. Choosing the external source makes it effective after a refresh.
TEST(Iidc2TriggerRefresh, ConnectorOfTheInternalTrigger)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *connector = cam.prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	EXPECT_EQ(1, connector->get_supportcount());
	EXPECT_TRUE(connector->is_support(2)) << "BNC";
	EXPECT_FALSE(effective_attr(connector));
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0));
	v.update_properties();
	EXPECT_TRUE(effective_attr(connector));
}

// TRIGGER CONNECTOR and TRIGGER POLARITY by the source the trigger comes
// through: the camera's input (BNC, USER) for an external trigger or a
// master pulse started externally, the interface for a software one; a
// continuous master pulse has none.
TEST(Iidc2TriggerRefresh, ConnectorAndPolarityFollowTheTriggersWay)
{
	const struct {
		const char *name;
		// 0 in pulsemode or pulsesource leaves that property alone. Pulse mode 1 runs continuously
		// and 2 starts on a trigger, which comes from outside with pulse source 1 and from
		// software with 2.
		int source, pulsemode, pulsesource;
		std::vector<int> connectors;
		bool effective, polarity;
		double shown;
	} rows[] = {
		{ "external", 2, 0, 0, { 2, 11 }, true, true, 2 },
		{ "software", 3, 0, 0, { 1 }, true, false, 1 },
		{ "continuous master pulse", 4, 1, 0, { 2 }, false, false, 2 },
		{ "master pulse started externally", 4, 2, 1, { 2, 11 }, true, true, 2 },
		{ "master pulse started by software", 4, 2, 2, { 1 }, true, false, 1 },
	};
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127", "0 64 126 127",
						masterpulse_registers()),
				  false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *connector = cam.prop(ZELO_IDPROP_TRIGGERCONNECTOR);
	zelo_property *polarity = cam.prop(ZELO_IDPROP_TRIGGERPOLARITY);
	// The rows share one camera and run in order, so each starts from the state the one before
	// left behind; a reordered or inserted row may begin from different master pulse settings.
	for (const auto &r : rows) {
		ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, r.source, 0, 0)) << r.name;
		v.update_properties();
		// Source, pulse mode and pulse source go in this order with a refresh after each write, so
		// every later property is written against the state its predecessor produced.
		if (r.pulsemode) {
			ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_MASTERPULSEMODE, r.pulsemode, 0, 0)) << r.name;
			v.update_properties();
		}
		if (r.pulsesource) {
			ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_MASTERPULSETRIGGERSOURCE, r.pulsesource, 0, 0)) << r.name;
			v.update_properties();
		}
		std::vector<int> offered(connector->get_supportlist(), connector->get_supportlist() + connector->get_supportcount());
		EXPECT_EQ(r.connectors, offered) << r.name;
		EXPECT_EQ(r.effective, effective_attr(connector)) << r.name;
		EXPECT_EQ(r.polarity, effective_attr(polarity)) << r.name;
		EXPECT_EQ(r.shown, connector->get_value(0)) << r.name << ": the input the camera's source register names";
	}
	// USER is the source register's 126.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0));
	v.update_properties();
	ASSERT_EQ(1, v.set_propertyvalue_trigger(connector, 11));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("TRIGGER SOURCE", raw));
	EXPECT_EQ(126u, raw);
	// The connector must also be found in the other direction: register value 126 reads back as
	// USER, 11.
	v.update_properties_trigger(1, 0);
	EXPECT_EQ(11, connector->get_value(0));
}

TEST(Iidc2TriggerRefresh, LightSheetDelayInLines)
{
	// The frame interval counted in lines of 10 us.
	viewcamera<viewiidc2> cam(replaced(triggercamera("0 1 124 126 127", "0 64 127",
							 "register OUTPUT PREHSYNC DELAY NUMBER\nrange 10 100\nvalue 10\n"
							 "register OUTPUT PREHSYNC PULSE NUMBER\nrange 0 100\nvalue 15\n"),
					   "register ACQUISITION FRAME INTERVAL\nscale 977 100000000",
					   "register ACQUISITION FRAME INTERVAL\nscale 1 100000"),
				  false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_SENSORMODE, 12);
	double line = 0;
	// Checked first because the delay range is a multiple of this interval; a wrong interval would
	// otherwise show up as a puzzling range.
	ASSERT_EQ(1, v.get_frame_lineinterval(line));
	ASSERT_NEAR(10e-6, line, 1e-12);
	v.update_triggerdelay_support(2, 1);
	zelo_property *delay = cam.prop(ZELO_IDPROP_TRIGGERDELAY);
	// M = 100 - (15 - 10), (M - m) lines of the line interval.
	EXPECT_DOUBLE_EQ(0, delay->get_valuemin());
	// M is 95 and m, the smallest PREHSYNC delay, is 10. The 85 lines between them at 10 us each
	// make 0.00085 s, and the step is a single line.
	EXPECT_NEAR(0.00085, delay->get_valuemax(), 1e-12);
	EXPECT_NEAR(0.00001, delay->get_valuestep(), 1e-12);
	EXPECT_TRUE(effective_attr(delay));
}

// The register exists here but lists 0 and 1 without 3, the value of GLOBAL RESET. The property
// then offers nothing at all, not even the mode for 0.
TEST(Iidc2TriggerRefresh, GlobalExposureNeedsGlobalReset)
{
	viewcamera<viewiidc2> cam(triggercamera("0 1 124 126 127", "0 64 127",
						"register ACQUIRE TRIGGER MODE\nvalues 0 1\n"),
				  false, "camera.model K17816-20CU\n");
	cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(0, cam.prop(ZELO_IDPROP_TRIGGERGLOBALEXPOSURE)->get_supportcount());
}

/*
 * Internal trigger handling of the line sensor mode.
 */

// The K30910-52U-50 reading lines (IMAGE FORMAT 5), with a line interval of
// 20 us in 5 us..1 ms.
std::string linecamera()
{
	// The selector already holds 19, so the view finds line reading when it opens and the tests
	// need not switch the sensor mode.
	return replaced(description("k30910-52u.cam"), "register IMAGE FORMAT SELECTOR\nvalues 0 16 17 65\ndefault 0\n",
			"register IMAGE FORMAT SELECTOR\nvalues 0 19\nvalue 19\n") +
	       "\nregister ACQUISITION LINE INTERVAL\nscale 1 1000000\nrange 5 1000\nvalue 20\n";
}

TEST(Iidc2TriggerHandling, UsbLineModeBurstsThroughTheLineInterval)
{
	viewcamera<viewiidc2usb> cam(linecamera(), false, "camera.model K30910-52U-50\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	ASSERT_EQ(1, v.is_sensormode_line());
	zelo_property *handling = cam.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING);
	ASSERT_TRUE(writable_attr(handling));
	std::vector<int> offered(handling->get_supportlist(), handling->get_supportlist() + handling->get_supportcount());
	EXPECT_EQ((std::vector<int>{ 1, 4 }), offered) << "SHORTER EXPOSURE TIME and BURST MODE";
	EXPECT_DOUBLE_EQ(4, handling->get_valuedefault());
	EXPECT_DOUBLE_EQ(4, handling->get_value(0)) << "no user's value yet";
	EXPECT_TRUE(effective_attr(handling)) << "internal trigger";

	// In burst mode EXPOSURE TIME is the line interval.
	zelo_property *exposure = cam.prop(ZELO_IDPROP_EXPOSURETIME);
	// The limits come from the line interval register, in microseconds: 5 becomes 5e-6 s, 1000
	// becomes 0.001 s and the present 20 becomes 20e-6 s.
	EXPECT_NEAR(5e-6, exposure->get_valuemin(), 1e-12);
	EXPECT_NEAR(0.001, exposure->get_valuemax(), 1e-12);
	EXPECT_NEAR(20e-6, exposure->get_value(0), 1e-12);
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.0001, 0, 1));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("ACQUISITION LINE INTERVAL", raw));
	EXPECT_EQ(100u, raw);
	// In these logs +28 is the register's value and +8 its control switch, so this rules out a new
	// exposure value without forbidding a change of the control.
	EXPECT_FALSE(contains(cam.writes(), "EXPOSURE TIME+28")) << "the exposure register untouched";

	// SHORTER EXPOSURE TIME switches the exposure control on, and EXPOSURE
	// TIME writes the exposure again; BURST MODE switches it off.
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 1, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "EXPOSURE TIME+8 =0x1"));
	v.update_properties();
	EXPECT_DOUBLE_EQ(1, handling->get_value(0)) << "the user's value";
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.0002, 0, 1));
	ASSERT_TRUE(cam.sim().get_value("EXPOSURE TIME", raw));
	EXPECT_EQ(200u, raw);
	ASSERT_TRUE(cam.sim().get_value("ACQUISITION LINE INTERVAL", raw));
	// 100 is what the burst mode write left behind. The two modes send the same property to
	// different registers, and neither may disturb the other's.
	EXPECT_EQ(100u, raw) << "the line interval untouched";
	cam.clearlog();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_INTERNALTRIGGERHANDLING, 4, 0, 1));
	EXPECT_TRUE(contains(cam.writes(), "EXPOSURE TIME+8 =0x0"));
}

// The same camera text as in the USB3 test, so the difference lies in the view alone. EXPOSURE
// TIME therefore keeps its 10 s maximum instead of the line interval's 1 ms.
TEST(Iidc2TriggerHandling, OnlyTheUsbViewReadsLines)
{
	// The generic view reads format 5 as area: no handling to offer.
	viewcamera<viewiidc2> cam(linecamera(), false, "camera.model K30910-52U-50\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(0, v.is_sensormode_line());
	EXPECT_FALSE(iidc2viewtest::readable_attr(cam.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING)));
	EXPECT_NEAR(10, cam.prop(ZELO_IDPROP_EXPOSURETIME)->get_valuemax(), 1e-9) << "the exposure's own range";
}

TEST(Iidc2TriggerHandling, UsbLineModeWithoutExposureControlOffersNothing)
{
	// Removing the control entry takes away the switch that choosing between SHORTER EXPOSURE TIME
	// and BURST MODE depends on, so the property is not readable although the sensor reads lines.
	viewcamera<viewiidc2usb> cam(replaced(linecamera(), "default 10000\ncontrol 1\n", "default 10000\n"), false,
				     "camera.model K30910-52U-50\n");
	viewiidc2usb &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_FALSE(iidc2viewtest::readable_attr(cam.prop(ZELO_IDPROP_INTERNALTRIGGERHANDLING)));
	// Without BURST MODE EXPOSURE TIME writes the exposure.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_EXPOSURETIME, 0.0002, 0, 1));
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("EXPOSURE TIME", raw));
	EXPECT_EQ(200u, raw);
}

} // namespace
