// Tests of the IIDC sensor controls: the cooler's switch, status and
// targets from the grabber's support word, the states read outside the
// values offered, the multi-point temperatures and their read interval,
// the conversion factor registers, the EM-gain
// warning level, the high dynamic range through gain 0, the contrast gain
// map kept inside its entries, the old readout speed interface, and the
// mechanical shutter, light mode and contrast offset features.
#include <gtest/gtest.h>

#include <string.h>

#include <atomic>
#include <string>

#include "iidcviewtest.h"
#include "testclock.h"
#include "zeloerr.h"

using namespace iidcviewtest;

namespace {

// The view's clock in milliseconds. It is shared by every rig in this file and is not reset
// between tests, so a test that depends on the age of a read sets it first.
std::atomic<uint64_t> fake_tick{ 0 };
uint64_t ticks()
{
	return fake_tick.load();
}
// Stands in for sleeping: a wait in the view returns at once, yet the view finds the clock moved
// on by the time it asked for.
void pause(int ms)
{
	fake_tick += (uint64_t)ms;
}

// A camera whose view is opening (support reads happen then).
struct sensorrig : rig
{
	explicit sensorrig(const char *model = "K57813-01") : rig(camera_of(model, "1.01"))
	{
		view->set_calibclock(ticks, pause);
		view->set_opening(1);
		// Drops the calls logged while the view was built, so counts and call lists in a test
		// start from its own steps.
		grabber->clear_log();
	}
	// Copies the offered values in their stored order. Comparing the result with a vector
	// therefore checks the order and the number of values too.
	std::vector<int> supported(int id)
	{
		zelo_property *q = p(id);
		return std::vector<int>(q->get_supportlist(), q->get_supportlist() + q->get_supportcount());
	}
};

} // namespace

TEST(iidcview_sensor, cooler_switch_values_follow_the_support_word)
{
	// Bits 0x100, 0x200 and 0x400 offer the values 1, 2 and 4; with none of them set, 1 and 2 are
	// offered. A single value leaves nothing to choose, so the second row is not writable. The
	// camera's codes 0, 1 and 2 show as 1, 2 and 4, which is why code 2 in the third row reads 4.
	struct row {
		int word;
		std::vector<int> values;
		bool writable;
		int camera, shown; // the camera's switch code and its value
	} rows[] = {
		{ 0x10, { 1, 2 }, true, 1, 2 },
		{ 0x10 | 0x200, { 2 }, false, 1, 2 },
		{ 0x10 | 0x100 | 0x400, { 1, 4 }, true, 2, 4 },
		{ 0x10 | 0x100 | 0x200 | 0x400, { 1, 2, 4 }, true, 0, 1 },
	};
	for (const row &c : rows) {
		// A new rig for each word, so no list or attribute from the row before can satisfy the
		// checks.
		sensorrig r;
		ASSERT_GT(r.viewok, 0);
		r.grabber->answer("iidc_getsupportsensorcooler", c.word);
		r.grabber->answer("iidc_getsensorcoolerswitch", c.camera);
		ASSERT_GE(r.view->update_properties_sensorcooler(1, 1), 0);
		EXPECT_EQ(c.values, r.supported(ZELO_IDPROP_SENSORCOOLER)) << std::hex << c.word;
		EXPECT_EQ(c.writable, (r.p(ZELO_IDPROP_SENSORCOOLER)->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		EXPECT_EQ(c.shown, r.p(ZELO_IDPROP_SENSORCOOLER)->get_value(0)) << c.camera;
	}
}

TEST(iidcview_sensor, cooler_status_outside_the_table_reads_none)
{
	// Codes are signed, with errors below zero. The table still holds 3 and -4, which pass
	// unchanged, while 5 and -5 lie outside it and become 0.
	struct row {
		int camera, shown;
	} rows[] = { { 5, 0 }, { -5, 0 }, { 3, 3 }, { -4, -4 }, { 0, 0 } };
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	zelo_property *status = r.p(ZELO_IDPROP_SENSORCOOLERSTATUS);
	for (const row &c : rows) {
		// 99 is no status in these rows, so a shown 0 must have been written by the inquiry and
		// cannot be left from an earlier row.
		r.put(ZELO_IDPROP_SENSORCOOLERSTATUS, 99);
		r.grabber->answer("iidc_getsensorcoolerstatus", c.camera);
		ASSERT_GE(r.view->inquire_propertyvalue_sensorcooler(status), 0);
		EXPECT_EQ(c.shown, status->get_value(0)) << c.camera;
	}
}

// A state the camera or its grabber reports reads as reported, also where
// the view does not offer it: SYSTEM ALIVE's ERROR, a cooler state the
// support word leaves out (NONE for one outside the table), an EM-gain
// warning state the camera's support leaves out.
TEST(iidcview_sensor, states_outside_the_offered_values_read_as_reported)
{
	using refresh = int (viewiidc::*)(int, int);
	// Each row pairs the values a support word offers with a reported state, and most states are
	// chosen to lie outside that offer. A check that limited the state to the offered list would
	// fail here. The EM-gain states are also translated: the camera's 4 shows as 3 and its 0 as 1.
	struct row {
		const char *what;
		int id;
		refresh group;
		const char *support; // the support word's operation (null: none)
		int word;
		const char *state; // the state's operation
		int reported;
		std::vector<int> offered;
		double shown;
	} rows[] = {
		{ "alive: error", ZELO_IDPROP_SYSTEMALIVE, &viewiidc::update_properties_system, nullptr, 0,
		  "get_systemalive", 3, { 1, 2 }, 3 },
		{ "alive: offline", ZELO_IDPROP_SYSTEMALIVE, &viewiidc::update_properties_system, nullptr, 0,
		  "get_systemalive", 1, { 1, 2 }, 1 },
		{ "cooler: busy where ready is offered", ZELO_IDPROP_SENSORCOOLERSTATUS,
		  &viewiidc::update_properties_sensorcooler, "iidc_getsupportsensorcooler", 0x80 | 0x4000,
		  "iidc_getsensorcoolerstatus", 3, { 2 }, 3 },
		{ "cooler: error 2 where ready is offered", ZELO_IDPROP_SENSORCOOLERSTATUS,
		  &viewiidc::update_properties_sensorcooler, "iidc_getsupportsensorcooler", 0x80 | 0x4000,
		  "iidc_getsensorcoolerstatus", -2, { 2 }, -2 },
		{ "cooler: outside the table", ZELO_IDPROP_SENSORCOOLERSTATUS, &viewiidc::update_properties_sensorcooler,
		  "iidc_getsupportsensorcooler", 0x80 | 0x4000 | 0x8000, "iidc_getsensorcoolerstatus", 7, { 2, 3 }, 0 },
		{ "em gain: protected where normal is offered", ZELO_IDPROP_EMGAINWARNINGSTATUS,
		  &viewiidc::update_properties_emgainwarning, "iidc_emgainwarning_statussupport", 0x1,
		  "iidc_get_emgainwarning_status", 4, { 1 }, 3 },
		{ "em gain: normal where warnings are offered", ZELO_IDPROP_EMGAINWARNINGSTATUS,
		  &viewiidc::update_properties_emgainwarning, "iidc_emgainwarning_statussupport", 0x2 | 0x4,
		  "iidc_get_emgainwarning_status", 0, { 2, 3 }, 1 },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.what);
		sensorrig r;
		ASSERT_GT(r.viewok, 0);
		// The SYSTEM ALIVE rows have no support operation; their offered values 1 and 2 come
		// without a staged word.
		if (c.support != nullptr)
			r.grabber->answer(c.support, c.word);
		r.grabber->answer(c.state, c.reported);
		// The group's refresh is called through a member pointer, so one loop covers three groups.
		// It has to run before the list is compared, since it builds the offered values.
		ASSERT_GE(((*r.view).*c.group)(1, 1), 0);
		EXPECT_EQ(c.offered, r.supported(c.id));
		// Reads the state again through the view's general inquiry, so the value must survive both
		// that path and the refresh before it.
		ASSERT_GE(r.view->on_inquire_propertyvalue(r.p(c.id), 0), 0);
		EXPECT_EQ(c.shown, r.p(c.id)->get_value(0));
	}
}

TEST(iidcview_sensor, fixed_target_of_the_k12852_follows_the_switch)
{
	struct row {
		const char *model;
		int switchcode;
		double target;
	} rows[] = {
		{ "K12852-22B", 2, -100 }, // MAX
		{ "K12852-22B", 1, -65 },  // ON
		{ "K12852-22B", 0, -65 },  // OFF
		{ "K57813-01", 2, -20 },   // another camera: the camera's value
	};
	for (const row &c : rows) {
		sensorrig r;
		ASSERT_GT(r.viewok, 0);
		// Only the view's model text changes; the simulated camera stays the same in all rows. The
		// difference in targets therefore comes from the view's own choice by model.
		snprintf(r.view->model_text, sizeof r.view->model_text, "%s", c.model);
		r.grabber->answer("iidc_getsupportsensorcooler", 0x10 | 0x4 | 0x700);
		r.grabber->answer("iidc_getsensorcoolerswitch", c.switchcode);
		// The feature's minimum and maximum are both -20. A K12852 row that took its target from
		// the camera would show -20 instead of -100 or -65.
		r.grabber->feature(21, { 0x10000, -20, -20, 0, -20 });
		r.grabber->featurevalue(21, -20);
		ASSERT_GE(r.view->update_properties_sensorcooler(1, 1), 0);
		zelo_property *t = r.p(ZELO_IDPROP_SENSORTEMPERATURETARGET);
		// Equal minimum and maximum are what make the target fixed, and a fixed target must not be
		// writable.
		EXPECT_EQ(c.target, t->get_valuemin()) << c.model << " " << c.switchcode;
		EXPECT_EQ(c.target, t->get_valuemax());
		EXPECT_EQ(0u, t->get_attribute() & ZPROP_ATTR_WRITABLE);
	}
}

TEST(iidcview_sensor, multipoint_temperatures_and_their_read_interval)
{
	// The points are the unbroken run of set bits from bit 31 down. 0xE0000000 starts with three
	// ones and gives 3; 0x7FFFFFFF has 31 ones but bit 31 is clear, so it gives 0.
	struct row {
		uint32_t word;
		int points;
	} rows[] = { { 0xE0000000u, 3 }, { 0x7FFFFFFFu, 0 }, { 0xFFFFFFFFu, 32 }, { 0x80000000u, 1 } };
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	for (const row &c : rows) {
		r.grabber->answer("iidc_regread", (int)c.word);
		int n = -1;
		ASSERT_EQ(1, r.view->iidc_getsupport_numberofmultitemperaturereading(n));
		EXPECT_EQ(c.points, n) << std::hex << c.word;
	}
	double t = 0;
	// A 32-bit word can announce points 0 to 31, so 32 and -1 are the nearest indexes outside on
	// either side.
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->iidc_getmultitemperaturereading(t, 32));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->iidc_getmultitemperaturereading(t, -1));

	// A point read again within 999 ms answers the stored value.
	zelo_property *point = r.element(0x00A01000, 1); // DIAGNOSTIC TEMPERATURE[1]
	ASSERT_NE(nullptr, point);
	// The register carries the bits of a single float. Both numbers are exact in binary, so they
	// can be compared with the property's double without a tolerance.
	const float first = 21.5f, second = 30.25f;
	uint32_t w;
	memcpy(&w, &first, sizeof w);
	r.grabber->answer("iidc_regread", (int)w);
	fake_tick = 5000;
	ASSERT_EQ(1, r.view->inquire_propertyvalue_diagnostic(point));
	EXPECT_EQ(21.5, point->get_value(0));
	ASSERT_FALSE(r.grabber->calls_to("iidc_regread").empty());
	// The log keeps the address asked for, which checks that element 1 reads its own register and
	// not that of another point.
	EXPECT_EQ("0x3158", r.grabber->calls_to("iidc_regread").back());
	memcpy(&w, &second, sizeof w);
	r.grabber->answer("iidc_regread", (int)w);
	// The last read was at 5000, so its age is 999 ms and the stored 21.5 is still answered
	// although the camera now holds 30.25. At 6000 the age is 1000 ms and the register is read
	// again.
	fake_tick = 5999;
	r.grabber->clear_log();
	ASSERT_EQ(1, r.view->inquire_propertyvalue_diagnostic(point));
	EXPECT_EQ(21.5, point->get_value(0));
	EXPECT_EQ(0, r.grabber->count("iidc_regread"));
	fake_tick = 6000;
	ASSERT_EQ(1, r.view->inquire_propertyvalue_diagnostic(point));
	EXPECT_EQ(30.25, point->get_value(0));
	// A property that does not belong to the diagnostic group is refused with an error instead of
	// being answered.
	EXPECT_EQ(ZELOERR_UNREACH, r.view->inquire_propertyvalue_diagnostic(r.p(ZELO_IDPROP_SENSORTEMPERATURE)));
}

// A diagnostic point read again at any age of the last read (1000 ms or
// more), and across the 32-bit wrap.
TEST(iidcview_sensor, a_diagnostic_read_of_any_age_is_read_again)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	zelo_property *point = r.element(0x00A01000, 1); // DIAGNOSTIC TEMPERATURE[1]
	ASSERT_NE(nullptr, point);
	// Makes one inquiry at the given time and returns how many register reads it caused: 0 means
	// the stored value was used. The log is cleared first so that earlier inquiries are not
	// counted.
	auto asked = [&](uint64_t at) {
		r.grabber->clear_log();
		fake_tick = at;
		EXPECT_EQ(1, r.view->inquire_propertyvalue_diagnostic(point));
		return r.grabber->count("iidc_regread");
	};
	// The clock going back makes a read fresh.
	zelotest::expect_asked_again_after_any_age(asked, [&](uint64_t at) { asked(at - 100000); }, 999);
}

TEST(iidcview_sensor, conversion_factor_registers)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	// Exponent nibble 0xE (-2), mantissa 100, offset 2748.
	r.view->convfactor_register = 0x1170;
	// The top nibble is a signed power of ten, so 0xE means -2 and the coefficient is 100 * 10^-2
	// = 1.0. The mantissa starts at bit 16 and the offset fills the low bits.
	r.grabber->answer("iidc_regread", (int)(0xE0000000u | 100u << 16 | 2748u));
	ASSERT_GE(r.view->update_properties_system(1, 1), 0);
	EXPECT_EQ(0x1170, r.view->convfactor_register);
	EXPECT_DOUBLE_EQ(1.0, r.p(ZELO_IDPROP_CONVERSIONFACTORCOEFF)->get_value(0));
	EXPECT_EQ(2748, r.p(ZELO_IDPROP_CONVERSIONFACTOROFFSET)->get_value(0));
	EXPECT_NE(0u, r.p(ZELO_IDPROP_CONVERSIONFACTORCOEFF)->get_attribute() & ZPROP_ATTR_READABLE);
	// No mantissa: both 0 (the check refuses it).
	r.grabber->answer("iidc_regread", (int)(0xE0000000u | 2748u));
	EXPECT_EQ(0, r.view->iidc_checkconversionfactor());
	ASSERT_GE(r.view->update_properties_conversionfactor_kelto40(1, 1), 0);
	EXPECT_EQ(0, r.p(ZELO_IDPROP_CONVERSIONFACTORCOEFF)->get_value(0));
	EXPECT_EQ(0, r.p(ZELO_IDPROP_CONVERSIONFACTOROFFSET)->get_value(0));

	// The LUVARI x2 word of 0.01 is uncalibrated: unsupported for good.
	sensorrig u;
	ASSERT_GT(u.viewok, 0);
	u.view->convfactor_register = 0x1604;
	u.grabber->answer("iidc_regread", 0x3C23D70A);
	ASSERT_GE(u.view->update_properties_system(1, 1), 0);
	// The refresh clears the register address itself, and this is how the view remembers that the
	// factor is unsupported.
	EXPECT_EQ(0, u.view->convfactor_register);
	// This word is a plain 1.0, which would be a usable factor. It changes nothing, because with
	// the address at 0 the later refresh has no register to read.
	u.grabber->answer("iidc_regread", 0x3F800000);
	ASSERT_GE(u.view->update_properties_system(1, 1), 0);
	EXPECT_EQ(0, u.view->convfactor_register);
	EXPECT_EQ(0u, u.p(ZELO_IDPROP_CONVERSIONFACTORCOEFF)->get_attribute() & ZPROP_ATTR_READABLE);
}

TEST(iidcview_sensor, emgain_warning_level_above_the_maximum_is_the_maximum)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	r.grabber->answer("iidc_get_emgainwarning_maxlevel", 40);
	r.grabber->answer("iidc_set_emgainwarning_level", 1);
	r.grabber->answer("iidc_get_emgainprotect_maxframes", 10);
	r.grabber->answer("iidc_set_emgainprotect_frames", 1);
	r.grabber->answer("iidc_emgainwarning_statussupport", 0x7);
	ASSERT_GE(r.view->update_properties_emgainwarning(0, 0), 0);
	// The refresh itself writes to the camera: the level at its maximum of 40, and 0 frames while
	// protection is off.
	EXPECT_EQ((std::vector<std::string>{ "40" }), r.grabber->calls_to("iidc_set_emgainwarning_level"));
	EXPECT_EQ((std::vector<std::string>{ "0" }), r.grabber->calls_to("iidc_set_emgainprotect_frames"));
	EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), r.supported(ZELO_IDPROP_EMGAINWARNINGSTATUS));
	// The call lists grow until cleared. Without this, the comparisons below would also find the
	// refresh's writes.
	r.grabber->clear_log();
	zelo_property *level = r.p(ZELO_IDPROP_EMGAINWARNINGLEVEL);
	// 55 is above the maximum of 40, so both the camera and the property end at 40; the property
	// must not keep a level the camera never received.
	ASSERT_GE(r.view->set_propertyvalue_emgainwarning(level, 55), 0);
	EXPECT_EQ((std::vector<std::string>{ "40" }), r.grabber->calls_to("iidc_set_emgainwarning_level"));
	EXPECT_EQ(40, level->get_value(0));
	// Frames written while protection is off: the camera gets 0, the
	// value is kept.
	zelo_property *frames = r.p(ZELO_IDPROP_EMGAINPROTECTAFTERFRAMES);
	ASSERT_GE(r.view->set_propertyvalue_emgainwarning(frames, 7), 0);
	EXPECT_EQ((std::vector<std::string>{ "0" }), r.grabber->calls_to("iidc_set_emgainprotect_frames"));
	EXPECT_EQ(7, frames->get_value(0));
	// The status: camera 2 warning, 4 protected, others normal.
	zelo_property *status = r.p(ZELO_IDPROP_EMGAINWARNINGSTATUS);
	for (int s : { 2, 4, 1, 3 }) {
		r.grabber->answer("iidc_get_emgainwarning_status", s);
		ASSERT_GE(r.view->inquire_propertyvalue_emgainwarning(status), 0);
		EXPECT_EQ(s == 2 ? 2 : s == 4 ? 3 : 1, status->get_value(0)) << s;
	}
}

TEST(iidcview_sensor, high_dynamic_range_through_gain_zero)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->opt_hdr_by_gain = 1;
	// The gain feature runs from 0 to 4. With this option gain 0 is how the camera is put into
	// high dynamic range, so only 1 to 4 remain as real gains.
	r.grabber->feature(2, { 0x10000, 0, 4, 1, 0 });
	r.grabber->featurevalue(2, 3);
	ASSERT_GE(r.view->update_properties_contrastenhance_gain(1, 1), 0);
	zelo_property *hdr = r.p(ZELO_IDPROP_HIGHDYNAMICRANGEMODE);
	EXPECT_EQ((std::vector<int>{ 1, 2 }), r.supported(ZELO_IDPROP_HIGHDYNAMICRANGEMODE));
	r.put(ZELO_IDPROP_HIGHDYNAMICRANGEMODE, 1);
	hdr->add_attribute(ZPROP_ATTR_WRITABLE);
	r.grabber->clear_log();
	ASSERT_GE(r.view->set_propertyvalue_contrastenhance(hdr, 2), 0);
	EXPECT_EQ(0, r.grabber->featurevalue(2));
	// The gain written while HDR is on changes nothing in the camera.
	zelo_property *gain = r.p(ZELO_IDPROP_CONTRASTGAIN);
	gain->set_attribute(0x30000);
	gain->support_longrange(1, 4, 1);
	r.grabber->clear_log();
	// The write reports success although nothing is sent: a gain of 2 reaching the camera would
	// end the high dynamic range.
	EXPECT_EQ(1, r.view->set_propertyvalue_contrastenhance(gain, 2));
	EXPECT_EQ(0, r.grabber->count("iidc_setfeaturevalue"));
	// HDR off gives the camera the current gain back.
	r.put(ZELO_IDPROP_CONTRASTGAIN, 3);
	// The camera's gain is still 0 here and the 3 was put into the property alone, so the restored
	// gain must come from the property.
	ASSERT_GE(r.view->set_propertyvalue_contrastenhance(hdr, 1), 0);
	EXPECT_EQ(3, r.grabber->featurevalue(2));
}

TEST(iidcview_sensor, direct_gain_keeps_the_camera_setting_inside_the_map)
{
	// The camera holds an index into this map and the property shows the entry. Index 2 shows 2.0
	// and 3 shows 4.0; 9 and 200 stop at the last entry, and -3 at the first.
	static const double map[] = { 1.0, 1.5, 2.0, 4.0 };
	struct row {
		double setting, shown;
	} rows[] = { { 2, 2.0 }, { 3, 4.0 }, { 9, 4.0 }, { 200, 4.0 }, { -3, 1.0 } };
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	r.view->opt_direct_gain = 1;
	r.view->set_directgain(map, 4);
	r.grabber->feature(2, { 0x10000, 0, 3, 1, 0 });
	r.grabber->featurevalue(2, 0);
	ASSERT_GE(r.view->update_properties_contrastenhance_gain(1, 1), 0);
	r.view->set_opening(0);
	ASSERT_EQ(1, r.view->set_propertyvalue_contrastenhance(r.p(ZELO_IDPROP_DIRECTGAINMODE), 2));
	for (const row &c : rows) {
		r.grabber->featurevalue(2, c.setting);
		ASSERT_GE(r.view->update_properties_contrastenhance_gain(1, 1), 0);
		EXPECT_EQ(c.shown, r.p(ZELO_IDPROP_CONTRASTGAIN)->get_value(0)) << c.setting;
	}
	// A real gain above the map writes the last index.
	zelo_property *gain = r.p(ZELO_IDPROP_CONTRASTGAIN);
	ASSERT_GE(r.view->update_properties_contrastenhance_gain(1, 0), 0);
	r.put(ZELO_IDPROP_HIGHDYNAMICRANGEMODE, 1);
	ASSERT_GE(r.view->set_propertyvalue_contrastenhance(gain, 4.0), 0);
	EXPECT_EQ(3, r.grabber->featurevalue(2));
	// A gain between two entries goes up to the next one: 1.2 is nearer to 1.0, yet index 1 is
	// written and the property shows the 1.5 really in use.
	ASSERT_GE(r.view->set_propertyvalue_contrastenhance(gain, 1.2), 0);
	EXPECT_EQ(1, r.grabber->featurevalue(2));
	EXPECT_EQ(1.5, gain->get_value(0));
}

TEST(iidcview_sensor, old_readout_speed_interface_with_one_speed)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	r.grabber->answer("iidc_getscanspeedmax", 1);
	r.grabber->answer("iidc_getscanspeed", 1);
	ASSERT_GE(r.view->update_properties_readoutspeed(1, 1), 0);
	// With a maximum of 1 there is just one speed. Speed 2 is refused, and speed 1 succeeds
	// without a call to the grabber, so the count below stays 0 over both writes.
	EXPECT_EQ(ZELOERR_OUTOFRANGE, r.view->setvalue_scanspeed(2));
	EXPECT_EQ(1, r.view->setvalue_scanspeed(1));
	EXPECT_EQ(0, r.grabber->count("iidc_setscanspeed"));

	// Speeds 1 and 3 only, or from 2 in the corner readout.
	r.grabber->answer("iidc_getscanspeedmax", 3);
	r.view->opt_readoutspeed_by_mode = 1;
	r.view->opt_readoutspeed_1_3 = 1;
	ASSERT_GE(r.view->update_properties_readoutspeed(0, 1), 0);
	EXPECT_EQ((std::vector<int>{ 1, 3 }), r.supported(ZELO_IDPROP_READOUTSPEED));
	// Switched off so that the limit comes from the sensor mode alone: mode 13 raises the minimum
	// to 2, while the default stays at the fastest speed, 3.
	r.view->opt_readoutspeed_1_3 = 0;
	r.put(ZELO_IDPROP_SENSORMODE, 13);
	ASSERT_GE(r.view->update_properties_readoutspeed(0, 1), 0);
	EXPECT_EQ(2, r.p(ZELO_IDPROP_READOUTSPEED)->get_valuemin());
	EXPECT_EQ(3, r.p(ZELO_IDPROP_READOUTSPEED)->get_valuedefault());
}

namespace {

// The mechanical shutter, the light mode and the contrast offset from the
// camera's features 16, 17 and 18: the values offered and the codes written.
TEST(iidcview_sensor, shutter_light_mode_and_offset_features)
{
	sensorrig r;
	ASSERT_GT(r.viewok, 0);
	r.grabber->feature(16, { 0x10000 | 0x20000 | 0x1 | 0x2, 0, 1, 1, 2 });
	r.grabber->feature(17, { 0x30000, 0, 1, 1, 0 });
	r.grabber->featurevalue(17, 1);
	r.grabber->feature(18, { 0x30000, 0, 100, 2, 10 });
	r.grabber->featurevalue(18, 12);
	r.view->update_properties_mechanicalshutter(1, 1);
	r.view->update_properties_lightmode(1, 1);
	r.view->update_properties_contrastenhance(1, 1);
	EXPECT_EQ((std::vector<int>{ 1, 2, 3 }), r.supported(ZELO_IDPROP_MECHANICALSHUTTER));
	EXPECT_EQ(2, r.p(ZELO_IDPROP_LIGHTMODE)->get_value(0)); // the feature's 1
	zelo_property *offset = r.p(ZELO_IDPROP_CONTRASTOFFSET);
	EXPECT_EQ(12, offset->get_value(0));
	EXPECT_EQ(100, offset->get_valuemax());
	EXPECT_EQ(2, offset->get_valuestep());

	// The shutter's codes do not follow the order of its values: 2 is written as 4 and 3 as 2. The
	// light mode is written one lower than its value, and the offset unchanged.
	struct Case {
		int id;
		double value;
		const char *call;
		std::string written;
	} cases[] = {
		{ ZELO_IDPROP_MECHANICALSHUTTER, 1, "iidc_setmechanicalshutter", "1" },
		{ ZELO_IDPROP_MECHANICALSHUTTER, 2, "iidc_setmechanicalshutter", "4" },
		{ ZELO_IDPROP_MECHANICALSHUTTER, 3, "iidc_setmechanicalshutter", "2" },
		{ ZELO_IDPROP_LIGHTMODE, 1, "iidc_setfeaturevalue", "17 0" },
		{ ZELO_IDPROP_LIGHTMODE, 2, "iidc_setfeaturevalue", "17 1" },
		{ ZELO_IDPROP_CONTRASTOFFSET, 20, "iidc_setfeaturevalue", "18 20" },
	};
	r.grabber->answer("iidc_setmechanicalshutter", 1);
	for (const Case &c : cases) {
		r.grabber->clear_log();
		// Goes through the view's general setter, so this also checks that each property id is
		// routed to its own group.
		EXPECT_EQ(1, r.view->on_set_propertyvalue(r.p(c.id), 0, c.value)) << std::hex << c.id << " " << c.value;
		EXPECT_EQ(std::vector<std::string>{ c.written }, r.grabber->calls_to(c.call))
			<< std::hex << c.id << " " << c.value;
		// The property keeps the value the user chose and not the camera's code, so shutter value
		// 2 reads 2 although 4 was written.
		EXPECT_EQ(c.value, r.p(c.id)->get_value(0));
	}
}

} // namespace
