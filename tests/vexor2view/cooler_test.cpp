// The gen-2 view's cooler and line-delay groups over the simulated line:
// the temperatures of both MT forms, the protection by RW, the temperature
// status as WF reports it, refused and broken temperature replies, the
// temperature cache, the delay in whole units, the offered delay control,
// a focus stored while not effective, and the delay brought back into its
// range after a timing change.
#include "vexor2fixture.h"

#include "zeloerr.h"

using namespace vexor2test;

namespace {

enum : int {
	TEMPERATURE = 0x00200310,
	TEMPERATUREAVE = 0x00200360,
	TEMPERATUREMIN = 0x00200370,
	TEMPERATUREMAX = 0x00200380,
	TEMPERATURESTATUS = 0x00200390,
	TEMPERATUREPROTECT = 0x00200400,
	LINEDELAYCONTROL = 0x00B00000,
	LINEDELAYTIME = 0x00B00010,
	LINEDELAYFOCUS = 0x00B00020,
};

const char K4369[] = "K4369-JQ98803";
const char NEWER[] = "0.02.00";

// Sets every temperature to a mark a reply cannot give.
void unmark(viewvexor2cmd &view)
{
	// No temperature report in this file carries -99, so a property that still reads -99
	// afterwards was not written by the inquiry under test.
	for (int id : { TEMPERATURE, TEMPERATUREAVE, TEMPERATUREMIN, TEMPERATUREMAX })
		put(view, id, -99);
}

// The cache of the temperature commands runs out.
void expire(vexor2line &line)
{
	// Moves the simulated clock on instead of sleeping. Without this step an inquiry is answered
	// from the cache, and a report set after the open is not read.
	line.clock.now.fetch_add(60001);
}

// A line-delay property the test writes: readable and writable, with
// `effective` telling whether the delay is on.
zelo_property *delayprop(viewvexor2cmd &view, int id, double value, bool effective)
{
	put(view, id, value);
	zelo_property *p = view.vexor2_property(id);
	p->add_attribute(ZPROP_ATTR_WRITABLE);
	p->set_effective(effective);
	// Clears what the open offered before the test's own range or modes go in, so that the
	// property accepts what is added below and nothing left over.
	p->reset_support();
	// The time is in seconds and takes a range, wide enough for the microseconds used here; focus
	// and control are modes with the values 1 and 2.
	if (id == LINEDELAYTIME)
		p->support_range(0, 1);
	else {
		p->support_mode(1);
		p->support_mode(2);
	}
	return p;
}

} // namespace

TEST(vexor2cooler, three_temperatures_go_by_the_feature_bit)
{
	// The same reply "25,31,18" is read in two ways. With the feature bit the first number is the
	// average and TEMPERATURE keeps its -99; without it 25 goes to TEMPERATURE and the average
	// keeps -99. Maximum 31 and minimum 18 come out the same in both.
	const struct {
		const char *name;
		bool mt3;
		double temperature, ave, max, min;
	} cases[] = {
		{ "average, maximum, minimum", true, -99, 25, 31, 18 },
		{ "sensor temperature first", false, 25, -99, 31, 18 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K59952-321");
		line.camera.set_report("MT", "25,31,18");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		// The bit is cleared after the open, on the same model, so the reading of the reply is the
		// one thing that differs between the rows.
		if (!c.mt3)
			view->command_table.featureflags &= (uint8_t)~VEXOR2_FEATURE_MT3;
		unmark(*view);
		// One inquiry, made here for the maximum, fills the whole set of temperatures. The clock
		// need not move: the report was in place before the open, so a cached reply and a fresh
		// one carry the same numbers.
		EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(view->vexor2_property(TEMPERATUREMAX)));
		EXPECT_EQ(c.temperature, value(*view, TEMPERATURE));
		EXPECT_EQ(c.ave, value(*view, TEMPERATUREAVE));
		EXPECT_EQ(c.max, value(*view, TEMPERATUREMAX));
		EXPECT_EQ(c.min, value(*view, TEMPERATUREMIN));
	}
}

TEST(vexor2cooler, the_one_temperature_form_and_the_cache)
{
	vexor2line line(K4369, LINE, NEWER);
	line.camera.set_report("MT", "41");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	// The update pass of the open took the value the defaults read.
	EXPECT_EQ(41, value(*view, TEMPERATURE));
	// With a single number in the reply there is nothing to show as a maximum, so that property is
	// not even readable.
	EXPECT_TRUE(view->vexor2_property(TEMPERATURE)->get_attribute() & ZPROP_ATTR_READABLE);
	EXPECT_FALSE(view->vexor2_property(TEMPERATUREMAX)->get_attribute() & ZPROP_ATTR_READABLE);
	// The camera now says 42, but the cache period has not run out: two inquiries put no MT on the
	// line and the property stays at 41.
	line.camera.set_report("MT", "42");
	zelo_property *t = view->vexor2_property(TEMPERATURE);
	EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(t));
	EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(t));
	EXPECT_EQ(0, line.camera.count("MT"));
	EXPECT_EQ(41, value(*view, TEMPERATURE));
	expire(line);
	// The first inquiry after the expiry asks the camera and starts a new period, which answers
	// the second one. Hence exactly one MT for two calls.
	EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(t));
	EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(t));
	EXPECT_EQ(1, line.camera.count("MT"));
	EXPECT_EQ(42, value(*view, TEMPERATURE));
}

TEST(vexor2cooler, protection_reported_by_RW_is_read_only)
{
	const struct {
		const char *model;
		bool rw;
	} cases[] = { { "K49235-501", true }, { "K59952-321", false } };
	for (const auto &c : cases) {
		SCOPED_TRACE(c.model);
		vexor2line line(c.model);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		zelo_property *protect = view->vexor2_property(TEMPERATUREPROTECT);
		zelo_property *status = view->vexor2_property(TEMPERATURESTATUS);
		EXPECT_EQ(c.rw, view->is_enable_temperature_protect_mode());
		// Status 2, protection, is offered just where RW reports the protection; status 1 is
		// offered on both models.
		EXPECT_EQ(c.rw, status->is_support(2) != 0);
		EXPECT_TRUE(status->is_support(1));
		if (c.rw) {
			// Masking both bits and comparing with READABLE alone checks two things at once: the
			// property can be read, and it cannot be written.
			EXPECT_EQ(ZPROP_ATTR_READABLE, protect->get_attribute() & (ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE));
			// This has to stop the test on failure, because the next line reads element 0 of the
			// list.
			ASSERT_EQ(1, protect->get_supportcount());
			EXPECT_EQ(2, protect->get_supportlist()[0]);
			EXPECT_EQ(2, protect->get_value(0));
		} else {
			EXPECT_FALSE(protect->get_attribute() & ZPROP_ATTR_READABLE);
		}
	}
}

// SENSOR TEMPERATURE STATUS is the number WF reports: PROTECTION (2) too on
// a camera without the protection, which does not offer it.
TEST(vexor2cooler, temperature_status_is_the_number_WF_reports)
{
	// The first row is the telling one: the camera offers 0 and 1, WF says 2, and 2 is shown all
	// the same. The offered list does not filter what is reported.
	const struct {
		const char *model;
		const char *wf;
		std::vector<int> offered;
		double shown;
	} cases[] = {
		{ "K59952-321", "2", { 0, 1 }, 2 },
		{ "K59952-321", "1", { 0, 1 }, 1 },
		{ "K49235-501", "2", { 0, 1, 2 }, 2 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.model) + " WF " + c.wf);
		vexor2line line(c.model);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		zelo_property *status = view->vexor2_property(TEMPERATURESTATUS);
		EXPECT_EQ(c.offered, std::vector<int>(status->get_supportlist(),
						      status->get_supportlist() + status->get_supportcount()));
		line.camera.set_report("WF", c.wf);
		// WF was already read by the open, so the new report reaches the property after the cache
		// has run out.
		expire(line);
		EXPECT_EQ(1, view->inquire_propertyvalue_sensorcooler(status));
		EXPECT_EQ(c.shown, status->get_value(0));
	}
}

TEST(vexor2cooler, protection_switch_by_WO_and_its_refusal)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	// This model opens without the protection. Giving WO a range of 0 to 1 and refreshing the
	// group makes it act like a camera that can switch it.
	view->command_table.WO->support_range(0, 1, 1, 0);
	view->update_properties_sensorcooler(0, 0);
	zelo_property *protect = view->vexor2_property(TEMPERATUREPROTECT);
	put(*view, TEMPERATUREPROTECT, 1);
	protect->add_attribute(ZPROP_ATTR_WRITABLE);
	protect->support_mode(1);
	protect->support_mode(2);
	// The property counts from 1 and the command from 0: value 2 (on) goes out as WO1.
	EXPECT_EQ(1, view->set_propertyvalue_sensorcooler(protect, 2));
	EXPECT_EQ((std::vector<std::string>{ "WO1" }), line.camera.texts());
	EXPECT_TRUE(view->is_enable_temperature_protect_mode());
	line.camera.set_nak("WO", -1);
	// A refused command answers a negative code and the property must keep 2, the state the camera
	// is still in.
	EXPECT_GT(0, view->set_propertyvalue_sensorcooler(protect, 1));
	EXPECT_EQ(2, protect->get_value(0));
	protect->remove_attribute(ZPROP_ATTR_WRITABLE);
	EXPECT_EQ(ZELOERR_NOTWRITABLE, view->set_propertyvalue_sensorcooler(protect, 1));
}

TEST(vexor2cooler, refused_and_broken_replies_keep_the_old_values)
{
	// A reply may end early: "27,33" sets average and maximum, and the minimum keeps its mark. An
	// unusable number spoils the whole reply, though: with "27," and sixty digits even the valid
	// 27 is not stored, so nothing may be written before all numbers have been read. The last row
	// shows that both ends of the int range still count as numbers.
	const struct {
		const char *name;
		std::string reply;
		int answer;
		double ave, max, min;
	} cases[] = {
		{ "NAK", "\x15", ZELOERR_ACCESSDENY, -99, -99, -99 },
		{ "empty", "", ZELOERR_WRONGHANDSHAKE, -99, -99, -99 },
		{ "garbage", "abc,def", ZELOERR_WRONGHANDSHAKE, -99, -99, -99 },
		{ "one number", "27", 1, 27, -99, -99 },
		{ "cut after a comma", "27,", 1, 27, -99, -99 },
		{ "two numbers", "27,33", 1, 27, 33, -99 },
		{ "long", std::string(60, '7'), ZELOERR_WRONGHANDSHAKE, -99, -99, -99 },
		{ "long maximum", "27," + std::string(60, '7'), ZELOERR_WRONGHANDSHAKE, -99, -99, -99 },
		{ "int bound", "2147483647,-2147483648", 1, 2147483647, -2147483648.0, -99 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line("K59952-321");
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		unmark(*view);
		line.camera.set_report("MT", c.reply);
		expire(line);
		EXPECT_EQ(c.answer, view->inquire_propertyvalue_sensorcooler(view->vexor2_property(TEMPERATUREAVE)));
		EXPECT_EQ(c.ave, value(*view, TEMPERATUREAVE));
		EXPECT_EQ(c.max, value(*view, TEMPERATUREMAX));
		EXPECT_EQ(c.min, value(*view, TEMPERATUREMIN));
	}
	// A reply longer than the line takes has no fixed answer to compare; the inquiry just has to
	// return. The final check shows that the cooler group refuses an id that belongs to the line
	// delay.
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	line.camera.set_overlong("MT");
	expire(line);
	view->inquire_propertyvalue_sensorcooler(view->vexor2_property(TEMPERATUREAVE));
	EXPECT_EQ(ZELOERR_NOTSUPPORT, view->inquire_propertyvalue_sensorcooler(view->vexor2_property(LINEDELAYTIME)));
}

TEST(vexor2linedelay, a_time_goes_in_whole_units)
{
	// The time is rounded up to whole units: 10 us / 3 us = 3.33 gives 4 units, stored as 12 us. 9
	// us with a relative error of 1e-9 is a hair above 3 units and must stay 3, not become 4.
	// Focus 2 sends the count with a minus sign. While the delay is off nothing is sent, yet the
	// stored time is rounded in the same way.
	const struct {
		const char *name;
		double time;
		int focus;
		bool effective;
		std::vector<std::string> sent;
		double stored;
	} cases[] = {
		{ "10 us in 3 us units, on", 10.0e-6, 1, true, { "LD4" }, 12.0e-6 },
		{ "3 units within the tolerance", 9.0e-6 * (1 + 1e-9), 1, true, { "LD3" }, 9.0e-6 },
		{ "distant focus", 10.0e-6, 2, true, { "LD-4" }, 12.0e-6 },
		{ "off: only stored", 10.0e-6, 1, false, {}, 12.0e-6 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		// The unit is set by the test, so the expected counts do not hang on what the camera
		// reports.
		t.LD->unittime = 3.0e-6;
		t.LD->support_range_unitcount(1, 100, 1, 1);
		t.TR->set_value(3); // no timing range: LD's own range holds
		t.LD->set_values(1, 0);
		delayprop(*view, LINEDELAYFOCUS, c.focus, c.effective);
		zelo_property *time = delayprop(*view, LINEDELAYTIME, 0, c.effective);
		line.camera.clear_transcript();
		EXPECT_EQ(1, view->set_propertyvalue_multilinesensorlinedelay(time, c.time));
		EXPECT_EQ(c.sent, line.camera.texts());
		EXPECT_NEAR(c.stored, time->get_value(0), 1e-15);
	}
}

TEST(vexor2linedelay, a_refused_delay_restores_the_property)
{
	vexor2line line(K4369, LINE, NEWER);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	t.LD->unittime = 3.0e-6;
	t.TR->set_value(3);
	t.LD->set_values(1, 0);
	zelo_property *focus = delayprop(*view, LINEDELAYFOCUS, 1, true);
	delayprop(*view, LINEDELAYTIME, 6.0e-6, true);
	line.camera.set_nak("LD", -1);
	// The new focus needs a new LD, which the camera refuses; the focus must then go back to 1, or
	// the view would show a direction the camera never took.
	EXPECT_GT(0, view->set_propertyvalue_multilinesensorlinedelay(focus, 2));
	EXPECT_EQ(1, focus->get_value(0));
	EXPECT_EQ(ZELOERR_WRONGPROPERTYVALUE, view->_submit_LD(t.LD, 0, 0));
	EXPECT_EQ(ZELOERR_WRONGPROPERTYVALUE, view->_submit_LD(t.LD, 2, 2));
}

TEST(vexor2linedelay, control_offers_on_only_where_a_delay_can_work)
{
	// Each row after the first changes one condition of the working setup, so each condition is
	// shown to be enough on its own to withdraw the delay.
	const struct {
		const char *name;
		int gm, tr, lines;
		bool on;
	} cases[] = {
		{ "line mode, edge trigger", 0, 2, 16, true },
		{ "area mode", 8, 2, 16, false },
		{ "trigger mode 1", 0, 1, 16, false },
		{ "one active line", 0, 2, 1, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		t.GM->set_value(c.gm);
		t.TR->set_value(c.tr);
		t.TI->set_value(1, c.lines);
		view->update_properties_multilinesensorlinedelay(1, 1);
		zelo_property *control = view->vexor2_property(LINEDELAYCONTROL);
		// Off (1) stays offered in any case. Where it is the sole choice the control is not
		// writable either.
		EXPECT_EQ(c.on ? 2 : 1, control->get_supportcount());
		EXPECT_EQ(c.on, (control->get_attribute() & ZPROP_ATTR_WRITABLE) != 0);
		EXPECT_TRUE(control->is_support(1));
	}
}

TEST(vexor2linedelay, control_sends_the_delay_then_DF)
{
	vexor2line line(K4369, LINE, NEWER);
	std::unique_ptr<viewvexor2cmd> view = line.opened();
	ASSERT_NE(nullptr, view);
	VEXOR2_COMMAND &t = view->command_table;
	t.LD->unittime = 3.0e-6;
	t.LD->set_values(1, 0);
	// Focus and time are stored while not effective, so nothing has gone to the camera yet;
	// switching the control on has to bring them there.
	delayprop(*view, LINEDELAYFOCUS, 2, false);
	delayprop(*view, LINEDELAYTIME, 10.0e-6, false);
	zelo_property *control = delayprop(*view, LINEDELAYCONTROL, 1, true);
	EXPECT_EQ(1, view->set_propertyvalue_multilinesensorlinedelay(control, 2));
	// LD comes before DF1, so the camera already holds the right delay when it is switched on: 10
	// us in 3 us units is 4, negative for focus 2. Switching off needs DF0 alone.
	EXPECT_EQ((std::vector<std::string>{ "LD-4", "DF1" }), line.camera.texts());
	EXPECT_EQ(2, control->get_value(0));
	line.camera.clear_transcript();
	EXPECT_EQ(1, view->set_propertyvalue_multilinesensorlinedelay(control, 1));
	EXPECT_EQ((std::vector<std::string>{ "DF0" }), line.camera.texts());
	EXPECT_EQ(1, control->get_value(0));
}

TEST(vexor2linedelay, a_timing_change_keeps_the_delay_inside_its_range)
{
	const struct {
		const char *name;
		int count;
		bool resend;
		int after;
		std::vector<std::string> sent;
	} cases[] = {
		{ "inside stays", 5, false, 5, {} },
		{ "below goes to the minimum", 0, false, 1, {} },
		{ "above goes to the maximum", 12, false, 8, {} },
		{ "the resend mark sends it", 12, true, 8, { "LD8" } },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		vexor2line line(K4369, LINE, NEWER);
		std::unique_ptr<viewvexor2cmd> view = line.opened();
		ASSERT_NE(nullptr, view);
		VEXOR2_COMMAND &t = view->command_table;
		// Edge trigger at 1000 lines/s over 16 lines: 8 units fit.
		t.GM->set_value(0);
		t.TR->set_value(2);
		t.TE->set_value(1000);
		t.TI->set_value(1, 16);
		t.DF->set_value(0);
		// At 1000 lines/s a line period is 1 ms, shared by the 15 gaps between 16 lines. The unit
		// is chosen so that 8.5 of them fill one gap, which gives a maximum of 8 and keeps the
		// result clear of a rounding edge.
		t.LD->unittime = 1 / (1000.0 * 15 * 8.5);
		int min = 0, max = 0, step = 0, d = 0;
		// The range is checked first, so a failure further down points to the correction and not
		// to the limits.
		ASSERT_TRUE(t.get_multilinesensor_linedelayunit_range(min, max, step, d));
		ASSERT_EQ(1, min);
		ASSERT_EQ(8, max);
		t.LD->set_values(c.count, 0);
		// Bringing the count back into the range changes the stored value without any traffic;
		// this mark is what makes the corrected count go out as LD8.
		if (c.resend)
			t.LD->sendflags |= CMD2_RESENDONCE;
		line.camera.clear_transcript();
		view->update_LD_value();
		EXPECT_EQ(c.after, t.LD->get_unitcount());
		EXPECT_EQ(c.sent, line.camera.texts());
	}
}
