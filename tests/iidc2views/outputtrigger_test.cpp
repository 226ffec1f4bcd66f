// The output trigger group and the sequential trigger presets of the IIDC2
// views: the connectors' array marks, the kinds and their codes, which
// properties act for a kind, the default base sensors of the soft DIP
// switch; the start index and number of presets, the preset arrays with
// their marks, the direct gain table and the 256-preset bound.
#include "iidc2view.h"

#include <fstream>
#include <sstream>

#include "zeloapi4.h"

namespace {

using iidc2viewtest::description;
using iidc2viewtest::replaced;
using iidc2viewtest::effective_attr;
using iidc2viewtest::put;
using iidc2viewtest::viewcamera;
using iidc2viewtest::writable_attr;

// The K17816-20CU with output lines 1 to `lines` (at most 3) and a timer
// per line.
std::string outputcamera(int lines, const std::string &dip = "0x10")
{
	// The selector list begins with 0 and gains one entry per line: `lines` = 2 gives "0 1 2".
	std::string selector = "0";
	for (int i = 1; i <= lines; i++)
		selector += " " + std::to_string(i);
	// The DIP value is exchanged by matching text, so the quoted pair of lines has to stand in
	// k17816-20cu.cam as written here; the default 0x10 puts back the same value. TIMER SELECTOR
	// lists 0 to 2 whatever `lines` is. The scale of 1 to 1000000 makes a delay of 0.002 a
	// register value of 2000.
	return replaced(description("k17816-20cu.cam"), "implemented 0xFFFFFFFF\nvalue 0x10",
			"implemented 0xFFFFFFFF\nvalue " + dip) +
	       "\nregister IO LINE SELECTOR\nvalues " + selector + "\n"
	       "register IO LINE SOURCE\nvalues 64 65 66 106 123\nvalue 106\n"
	       "register IO LINE SOURCE EXPANDED\nvalues 0 1 2 3\n"
	       "register IO LINE EXPOSURE TIMING\nvalues 0 1 32 33\n"
	       "register IO LINE INVERTER ALL\nimplemented 15\n"
	       "register TIMER SELECTOR\nvalues 0 1 2\n"
	       "register TIMER DELAY\nscale 1 1000000\nrange 0 10000000\n"
	       "register TIMER DULATION\nscale 1 1000000\nrange 1 10000000\nvalue 1000\n"
	       "register TIMER TRIGGER SOURCE\nvalues 104 108 109 124\nvalue 124\n";
}

// Element i of the array property whose first element is `firstid`.
template <class V>
zelo_property *arrayprop(viewcamera<V> &cam, int firstid, int, int i)
{
	// The table ends at the row whose format is null. An element is found by slot, the array's
	// first slot plus `i`, and not by id, so the unnamed parameter, where callers pass 0x100 or
	// 16, has no effect on the result.
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		if (a->firstid == firstid && i < a->count)
			return cam.view->get_workprop(a->firstslot + i);
	}
	// Reached for an unknown first id and for an index at or past the array's count.
	return nullptr;
}

// The mask 0xC000000 keeps just the two array marks. With three lines, element 0 carries 0x8000000
// and elements 1 and 2 carry 0x4000000; with a single line there is no array to mark and both bits
// stay clear.
TEST(Iidc2OutputTrigger, ArrayMarksFollowTheConnectorCount)
{
	const struct {
		int lines;
		uint32_t first, later;
	} cases[] = { { 3, 0x8000000, 0x4000000 }, { 1, 0, 0 } };
	for (const auto &c : cases) {
		viewcamera<viewiidc2> cam(outputcamera(c.lines), false, "camera.model K17816-20CU\n");
		cam.make();
		ASSERT_EQ(1, cam.open());
		EXPECT_EQ(c.lines, cam.prop(ZELO_IDPROP_NUMBEROFOUTPUTTRIGGERCONNECTOR)->get_value(0));
		for (int i = 0; i < c.lines; i++) {
			zelo_property *source = arrayprop(cam, 0x1C0160, 0x100, i);
			ASSERT_TRUE(iidc2viewtest::readable_attr(source)) << i;
			EXPECT_EQ(i == 0 ? c.first : c.later, source->get_attribute2() & 0xC000000) << c.lines << "/" << i;
		}
	}
}

TEST(Iidc2OutputTrigger, KindCodesAndTheTimerOfEachConnector)
{
	viewcamera<viewiidc2> cam(outputcamera(3), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *kind2 = arrayprop(cam, 0x1C0160, 0x100, 2);
	ASSERT_TRUE(writable_attr(kind2));
	ASSERT_TRUE(kind2->is_support(3)) << "PROGRAMABLE";
	ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(kind2, kind2->get_id(), 3));
	uint32_t source = 0;
	ASSERT_TRUE(cam.sim().get_value("IO LINE SOURCE", source, 3));
	EXPECT_EQ(66u, source) << "timer 2 on line 3";

	// A fourth connector would have no timer of its own.
	zelo_property *kind3 = arrayprop(cam, 0x1C0160, 0x100, 3);
	static const int kinds[] = { 1, 3 };
	// The camera has three lines, so element 3 is made writable and given kinds 1 and 3 by hand.
	// Neither the attribute nor the mode list is then a ground for refusing the value.
	kind3->set_attribute(ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	kind3->support_modearray(kinds, 2);
	cam.clearlog();
	// The codes are written as unsigned hexadecimal but returned as signed numbers, hence the
	// cast. The log was cleared just before, so an empty list of writes shows that the refusal
	// comes before any register is touched.
	EXPECT_EQ((int32_t)0x80000821, v.set_propertyvalue_outputtrigger(kind3, kind3->get_id(), 3));
	EXPECT_TRUE(cam.writes().empty());
}

// The registers are changed in the simulator, behind the view's back, so the view learns of each
// change through update_properties_outputtrigger. Each step then checks the kind derived from the
// registers and which of the connector's other properties still act.
TEST(Iidc2OutputTrigger, KindDecidesWhatActs)
{
	viewcamera<viewiidc2> cam(outputcamera(2), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// Line 1 carries the exposure.
	ASSERT_TRUE(cam.sim().set_value("IO LINE SOURCE", 123, 1));
	v.update_properties_outputtrigger(1, 1);
	// Source 123 reads as kind 2, which leaves the polarity as the one property of this group,
	// among those checked, that still acts.
	EXPECT_EQ(2, arrayprop(cam, 0x1C0160, 0x100, 0)->get_value(0));
	for (int id : { 0x1C0110, 0x1C0130, 0x1C0140, 0x1C0150 })
		EXPECT_FALSE(effective_attr(arrayprop(cam, id, 0x100, 0))) << std::hex << id;
	EXPECT_TRUE(effective_attr(arrayprop(cam, 0x1C0120, 0x100, 0))) << "POLARITY";
	// HIGH: the polarity means nothing either.
	ASSERT_TRUE(cam.sim().set_value("IO LINE SOURCE EXPANDED", 2, 1));
	// IO LINE SOURCE was not set again by the test: the expanded register going to 2 is what turns
	// kind 2 into kind 5.
	v.update_properties_outputtrigger(1, 0);
	EXPECT_EQ(5, arrayprop(cam, 0x1C0160, 0x100, 0)->get_value(0));
	EXPECT_FALSE(effective_attr(arrayprop(cam, 0x1C0120, 0x100, 0)));
}

// The same register value, 3 in IO LINE SOURCE EXPANDED, means kind 1 to the generic view and kind
// 6 to the USB3 view. A change to the shared decoding has to keep both readings.
TEST(Iidc2OutputTrigger, ExpandedThreeByView)
{
	viewcamera<viewiidc2> generic(outputcamera(1), false, "camera.model K17816-20CU\n");
	viewiidc2 &g = generic.make();
	ASSERT_EQ(1, generic.open());
	ASSERT_TRUE(generic.sim().set_value("IO LINE SOURCE EXPANDED", 3, 1));
	g.update_properties_outputtrigger(1, 1);
	EXPECT_EQ(1, arrayprop(generic, 0x1C0160, 0x100, 0)->get_value(0)) << "LOW";

	viewcamera<viewiidc2usb> usb(outputcamera(1), false, "camera.model K17816-20CU\n");
	viewiidc2usb &u = usb.make();
	ASSERT_EQ(1, usb.open());
	ASSERT_TRUE(usb.sim().set_value("IO LINE SOURCE EXPANDED", 3, 1));
	u.update_properties_outputtrigger(1, 1);
	zelo_property *kind = arrayprop(usb, 0x1C0160, 0x100, 0);
	// Kind 6 is in the list of supported values although setting it is refused below, so
	// is_support alone does not tell whether a kind can be set.
	EXPECT_TRUE(kind->is_support(6));
	EXPECT_EQ(6, kind->get_value(0)) << "ANYROW EXPOSURE";
	// Shown, never written.
	EXPECT_EQ((int32_t)0x80000821, u.set_propertyvalue_outputtrigger(kind, kind->get_id(), 6));
}

// One switch value, 0x2400 in place of the usual 0x10, gives each of the three connectors a
// different default, so a mix-up of connectors would show.
TEST(Iidc2OutputTrigger, DefaultBaseSensorsFromTheSoftDipSwitch)
{
	viewcamera<viewiidc2> cam(outputcamera(3, "0x2400"), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	EXPECT_EQ(1, v.get_default_basesensor(0)) << "VIEW 1";
	EXPECT_EQ(15, v.get_default_basesensor(1)) << "ANY VIEW";
	EXPECT_EQ(16, v.get_default_basesensor(2)) << "ALL VIEWS";
	// The default also has to arrive in the property itself: element 1 shows the same 15 that
	// get_default_basesensor(1) returned.
	EXPECT_EQ(15, arrayprop(cam, 0x1C0170, 0x100, 1)->get_valuedefault());
}

// The writes of a connector's properties reach its own IO line (line i + 1)
// and timer (timer i) with the codes of each value, and read back so.
struct outputwrite {
	// The connector counts from 0, like the array index. The bank is the selector value as the
	// camera counts it: connector + 1 for a line register, the connector itself for a timer
	// register, and -1 where the register has no bank.
	int firstid, connector;
	double value;
	const char *reg;
	int bank; // the selector value the register is banked on
	uint32_t expected;
};

// A template, so that both views have to pass the same rows; `view` only names the view in failure
// messages.
template <class V>
void output_writes(const char *view)
{
	static const outputwrite rows[] = {
		{ 0x1C0110, 0, 3, "TIMER TRIGGER SOURCE", 0, 108 }, // VSYNC
		{ 0x1C0110, 0, 6, "TIMER TRIGGER SOURCE", 0, 104 }, // TRIGGER
		{ 0x1C0110, 1, 2, "TIMER TRIGGER SOURCE", 1, 109 }, // READOUT END
		{ 0x1C0110, 0, 4, "TIMER TRIGGER SOURCE EXPANDED", 0, 1 }, // HSYNC
		{ 0x1C0120, 1, 2, "IO LINE INVERTER ALL", -1, 0x4 }, // POSITIVE: line 2's bit
		{ 0x1C0140, 1, 0.002, "TIMER DELAY", 1, 2000 },
		{ 0x1C0150, 0, 0.003, "TIMER DULATION", 0, 3000 },
		{ 0x1C0170, 0, 2, "IO LINE EXPOSURE TIMING", 1, 33 }, // VIEW 2
		{ 0x1C0170, 1, 15, "IO LINE EXPOSURE TIMING", 2, 1 }, // ANY VIEW
	};
	// The expanded trigger source register is added here because outputcamera does not define it
	// and the HSYNC row needs it.
	viewcamera<V> cam(outputcamera(2) + "register TIMER TRIGGER SOURCE EXPANDED\nvalues 0 1\n", false,
			  "camera.model K17816-20CU\n");
	V &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// All rows run on one open camera, so what a row writes is still there for the later ones. The
	// check after the loop relies on this: it expects the delay of 0.002 that a row left on
	// connector 1.
	for (const outputwrite &r : rows) {
		zelo_property *p = arrayprop(cam, r.firstid, 0x100, r.connector);
		ASSERT_TRUE(writable_attr(p)) << view << " " << std::hex << r.firstid << "[" << r.connector << "]";
		// One register holds the bits of all lines. Clearing it first lets the row compare the
		// whole value with 0x4.
		cam.sim().set_value("IO LINE INVERTER ALL", 0);
		ASSERT_EQ(1, v.set_propertyvalue_outputtrigger(p, p->get_id(), r.value)) << view << " " << std::hex << r.firstid;
		uint32_t raw = 0;
		ASSERT_TRUE(cam.sim().get_value(r.reg, raw, r.bank));
		EXPECT_EQ(r.expected, raw) << view << " " << r.reg << " for " << std::hex << r.firstid << "[" << r.connector << "]";
		// The refresh comes before the comparison so that the value is checked after the registers
		// have been decoded again, and not just as the setter left it.
		v.update_properties_outputtrigger(1, 0);
		EXPECT_DOUBLE_EQ(r.value, p->get_value(0)) << view << " " << std::hex << r.firstid << " read back";
	}
	// A write the camera refuses keeps the value shown.
	zelo_property *delay = arrayprop(cam, 0x1C0140, 0x100, 1);
	// The fault makes the register write fail, so 0.004 must be reported as an error and 0.002
	// must stay on show.
	ASSERT_TRUE(cam.sim().add_fault("TIMER DELAY", 28, 'w', (int32_t)0x83001003, 1));
	EXPECT_EQ((int32_t)0x80000821, v.set_propertyvalue_outputtrigger(delay, delay->get_id(), 0.004)) << view;
	EXPECT_DOUBLE_EQ(0.002, delay->get_value(0)) << view;
}

TEST(Iidc2OutputTrigger, WritesReachTheConnectorsLineAndTimer)
{
	output_writes<viewiidc2>("generic");
	output_writes<viewiidc2usb>("USB3");
}

/*
 * Sequential trigger and presets.
 */

std::string presetcamera(const std::string &extra)
{
	// The camera offers 1 to 8 presets and is set to 4, with start indexes from 0 to 7. `extra`
	// goes last, so each test can add the preset array register it needs.
	return replaced(description("k17816-20cu.cam"), "register TRIGGER SEQUENCE\nvalues 0 1 126 127",
			"register TRIGGER SEQUENCE\nvalues 0 1 124 126 127") +
	       "\nregister SEQUENTIAL NUMBER OF PRESET\nrange 1 8\nvalue 4\n"
	       "register SEQUENTIAL START INDEX\nrange 0 7\n" +
	       extra;
}

// Follows one index, 2, from being set while SEQUENTIAL is off, through its writing when the mode
// is entered, to its return after the camera has lost it.
TEST(Iidc2Sequential, StartIndexWithinThePresets)
{
	viewcamera<viewiidc2> cam(presetcamera(""), false, "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	zelo_property *start = cam.prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX);
	ASSERT_TRUE(writable_attr(start));
	EXPECT_EQ(7, start->get_valuemax()) << "outside SEQUENTIAL the camera's range";
	// Set outside SEQUENTIAL: nothing written.
	cam.clearlog();
	// The set succeeds without a write because the view keeps the index as the user's last value,
	// to be used once the mode makes it matter.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX, 2, 0, 0));
	EXPECT_TRUE(cam.writes().empty());
	EXPECT_EQ(2, start->get_userset_lastvalue());

	// The trigger source goes first and is followed by a refresh, so the mode is set against
	// up-to-date properties. Mode 9 is SEQUENTIAL.
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERSOURCE, 2, 0, 0));
	v.update_properties();
	ASSERT_EQ(1, v.set_propertyvalue(ZELO_IDPROP_TRIGGERMODE, 9, 0, 0));
	v.update_properties();
	// Indexes start at 0, so four presets give a highest start index of 4 - 1 = 3, below the
	// register's own limit of 7.
	EXPECT_EQ(3, start->get_valuemax()) << "NUMBER OF PRESET 4";
	uint32_t raw = 0;
	ASSERT_TRUE(cam.sim().get_value("SEQUENTIAL START INDEX", raw));
	EXPECT_EQ(2u, raw);
	// The camera at 0 again: the next refresh writes the user's index.
	ASSERT_TRUE(cam.sim().set_value("SEQUENTIAL START INDEX", 0));
	// This refresh writes as well as reads: the user's 2 wins over the 0 found in the camera.
	v.update_properties_sequentialtrigger(1, 0);
	ASSERT_TRUE(cam.sim().get_value("SEQUENTIAL START INDEX", raw));
	EXPECT_EQ(2u, raw);
	EXPECT_EQ(2, start->get_value(0));
}

TEST(Iidc2Sequential, GainPresetsMarkedUpToTheCamerasCount)
{
	viewcamera<viewiidc2> cam(presetcamera("register ARRAY OF GAIN\ncount 4\nrange 0 100\n"), false,
				  "camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// CONTRAST GAIN gets its value and range by hand, with the same 0 to 100 as the ARRAY OF GAIN
	// register.
	put(v, ZELO_IDPROP_CONTRASTGAIN, 0);
	cam.prop(ZELO_IDPROP_CONTRASTGAIN)->support_range(0, 100, 1);
	// The call passes 8 while the register holds 4 entries. The smaller number wins: elements 0 to
	// 3 are marked and element 4 is not even readable.
	v.update_properties_presetfeature(1, 1, 8);
	for (int i = 0; i < 4; i++) {
		zelo_property *p = arrayprop(cam, 0x901000, 16, i);
		EXPECT_EQ(i == 0 ? 0x8000000u : 0x4000000u, p->get_attribute2() & 0xC000000) << i;
	}
	EXPECT_FALSE(iidc2viewtest::readable_attr(arrayprop(cam, 0x901000, 16, 4)));
}

// A view with a direct gain table of its own.
class directgainview : public viewiidc2
{
public:
	directgainview()
	{
		// The list is held by pointer, so the table is static and outlives every view. The count
		// has to match the table's length, as it is what tells the last entry.
		m_directgainlist = table;
		m_directgaincount = 3;
	}
	static const double table[3];
};
const double directgainview::table[3] = { 1.0, 2.0, 4.0 };

// A preset shows a gain ratio while the camera stores an index into the table, so each direction
// is checked separately.
TEST(Iidc2Sequential, DirectGainPresetsByTableIndex)
{
	viewcamera<directgainview> cam(presetcamera("register ARRAY OF GAIN\ncount 4\nrange 0 10\n"), false,
				       "camera.model K17816-20CU\n");
	directgainview &v = cam.make();
	ASSERT_EQ(1, cam.open());
	put(v, ZELO_IDPROP_DIRECTGAINMODE, 2);
	zelo_property *preset = arrayprop(cam, 0x901000, 16, 1);
	double value = 3.0;
	// `value` is passed in and out: 3.0 is not in the table, and 4.0 comes back as the entry used.
	// The camera then holds that entry's index, 2.
	ASSERT_EQ(1, v.setget_propertyvalue_presetfeature(preset, value));
	EXPECT_EQ(4.0, value);
	double index = 0;
	ASSERT_TRUE(v.get_iidc2()->getarrayofgain(index, 1));
	EXPECT_EQ(2, index);
	// A camera index past the table reads as its last entry.
	ASSERT_TRUE(v.get_iidc2()->setarrayofgain(9, 1, 1));
	// CONTRAST GAIN's range is the table's in direct gain mode.
	put(v, ZELO_IDPROP_CONTRASTGAIN, 1);
	cam.prop(ZELO_IDPROP_CONTRASTGAIN)->support_range(1, 4, 0);
	v.update_properties_presetfeature(1, 1, 8);
	EXPECT_EQ(4.0, preset->get_value(0));
	// TRIGGER SOURCE belongs to no preset array, so the call ends in an error.
	EXPECT_EQ((int32_t)0x80000F03, v.setget_propertyvalue_presetfeature(cam.prop(ZELO_IDPROP_TRIGGERSOURCE), value));
}

TEST(Iidc2Sequential, CameraCountsPastThePresetsStayInside)
{
	viewcamera<viewiidc2> cam(
		presetcamera("register ARRAY OF EXPOSURE TIME\ncount 300\nscale 1 1000000\nrange 10 1000000\n"), false,
		"camera.model K17816-20CU\n");
	viewiidc2 &v = cam.make();
	ASSERT_EQ(1, cam.open());
	// Both numbers lie above the bound of 256: the register has 300 entries and the call passes
	// 1000. The update still succeeds, and element 255, the last preset, is readable.
	EXPECT_EQ(1, v.update_properties_presetfeature(1, 1, 1000));
	EXPECT_TRUE(iidc2viewtest::readable_attr(arrayprop(cam, 0x902000, 16, 255)));
	int array = -1;
	// EXPOSURE TIME itself is not an element of its preset array, and -1 says so.
	EXPECT_EQ(-1, v.presetfeature_index(cam.prop(ZELO_IDPROP_EXPOSURETIME), array));
}

} // namespace
