// The TAVO view's property engine over the simulated camera: command flags
// as property attributes, support values from commands, the setters'
// checks and what they send, and the refresh pass's order, its first pass
// after open and its result rule.
#include "tavoview.h"

#include <string>
#include <vector>

#include "property.h"
#include "valuetable.h"
#include "zeloerr.h"

using tavotest::camera;

namespace {

const char *const K4199 = "K4199-95-12HR";
const char *const K4199_VERSION = "1.03.60";

// A view that notes each group refresh with its two arguments and can
// fail the exposure and timing refreshes.
class passview : public viewtavo
{
public:
	// One entry per group refresh, holding the two words just as the pass handed them over, so a
	// test can compare their bits and not merely see that the group ran.
	struct call {
		std::string group;
		int values, capabilities;
	};
	std::vector<call> calls;
	int capabilities_updates = 0;
	// What the exposure and timing refreshes return; 1 is success. The other refreshes return
	// note's fixed 1, so these two fields alone can make a group fail.
	int exposure_result = 1, sync_result = 1;
	// Not owned. Null marks nothing; otherwise the command is marked at each sensor-mode refresh,
	// so it must outlive the passes that run while it is set.
	command *sent_by_sensormode = nullptr;	// marked as sent during the sensor-mode refresh

	using viewtavo::update_properties_outputdatamode;
	using viewtavo::update_properties_datareduction;

	// Nonzero puts the view back in its state right after open, where a pass hands every group
	// nonzero words whatever was sent; 0 leaves the groups with only the bits that commands have
	// marked.
	void opening(int on) { m_opening = on; }
	// Marks the groups of a command as a sent or stacked one would, without a text on the serial
	// line.
	void mark(const command *cmd) { mark_updated(cmd); }
	// The group bits still waiting for a pass. The tests read words 0 and 1: a full pass leaves
	// both at zero, while bits marked during a pass stay for the next one.
	uint32_t pending(int i) const { return m_groupupdate[i]; }

	// Takes the place of the real refresh, so a pass over this view only records. The fixed 1 lets
	// an override return the call directly, and the name must be spelled as in pass_order, which
	// is compared as text.
	int note(const char *group, int v, int c)
	{
		calls.push_back({ group, v, c });
		return 1;
	}
	int update_properties_system(const TAVO_COMMAND &, int v, int c) override { return note("system", v, c); }
	int update_properties_sensormode(const TAVO_COMMAND &, int v, int c) override
	{
		// The mark falls inside the running pass, before the trigger group's turn, which is what
		// the test of late trigger commands depends on.
		if (sent_by_sensormode != nullptr)
			mark_updated(sent_by_sensormode);
		return note("sensormode", v, c);
	}
	int update_properties_trigger(const TAVO_COMMAND &, int v, int c) override { return note("trigger", v, c); }
	int update_properties_lightmode(const TAVO_COMMAND &, int v, int c) override { return note("lightmode", v, c); }
	int update_properties_sensitivity(const TAVO_COMMAND &, int v, int c) override
	{
		return note("sensitivity", v, c);
	}
	int update_properties_emgainwarning(const TAVO_COMMAND &, int v, int c) override
	{
		return note("emgainwarning", v, c);
	}
	int update_properties_sensorcooler(const TAVO_COMMAND &, int v, int c) override
	{
		return note("sensorcooler", v, c);
	}
	int update_properties_mechanicalshutter(const TAVO_COMMAND &, int v, int c) override
	{
		return note("mechanicalshutter", v, c);
	}
	int update_properties_contrastenhance(const TAVO_COMMAND &, int v, int c) override
	{
		return note("contrastenhance", v, c);
	}
	int update_properties_colorbalance(const TAVO_COMMAND &, int v, int c) override
	{
		return note("colorbalance", v, c);
	}
	int update_properties_readoutspeed(const TAVO_COMMAND &, int v, int c) override
	{
		return note("readoutspeed", v, c);
	}
	int update_properties_outputdatamode(const TAVO_COMMAND &, int v, int c) override
	{
		return note("outputdatamode", v, c);
	}
	int update_properties_readoutarea(const TAVO_COMMAND &, int v, int c) override
	{
		return note("readoutarea", v, c);
	}
	int update_properties_alu(const TAVO_COMMAND &, int v, int c) override { return note("alu", v, c); }
	int update_properties_datareduction(const TAVO_COMMAND &, int v, int c) override
	{
		return note("datareduction", v, c);
	}
	int update_properties_exposure(const TAVO_COMMAND &, int v, int c) override
	{
		// Noted before the chosen result is returned, so a failing refresh still shows in the list
		// of groups.
		note("exposure", v, c);
		return exposure_result;
	}
	int update_properties_outputtrigger(const TAVO_COMMAND &, int v, int c) override
	{
		return note("outputtrigger", v, c);
	}
	int update_properties_masterpulse(const TAVO_COMMAND &, int v, int c) override
	{
		return note("masterpulse", v, c);
	}
	int update_properties_framebundle(const TAVO_COMMAND &, int v, int c) override
	{
		return note("framebundle", v, c);
	}
	int update_properties_synchronoustiming(const TAVO_COMMAND &, int v, int c) override
	{
		note("synchronoustiming", v, c);
		return sync_result;
	}
	int update_properties_imageinformation(const TAVO_COMMAND &, int v, int c) override
	{
		return note("imageinformation", v, c);
	}
	int update_properties_recordinfo(const TAVO_COMMAND &, int v, int c) override
	{
		return note("recordinfo", v, c);
	}
	// Only counts. A nonzero count means that a pass decided to renew the capabilities as a whole,
	// beyond the arguments it gave to each group.
	int update_capabilities() override
	{
		capabilities_updates++;
		return 1;
	}
};

// A simulated camera with a passview opened on it. The view pointer is an alias for the object
// that owner holds, and owner, being a member, is destroyed before the camera base.
struct passcamera : camera
{
	passview *view = nullptr;
	std::unique_ptr<viewtavo> owner;
	passcamera() : camera(K4199)
	{
		sim().set_baud(9600);
		view = new passview;
		owner = make(K4199, K4199_VERSION, 0, nullptr, view);
		EXPECT_TRUE(owner != nullptr);
		// Leaves the first-pass state and drops the calls and texts gathered so far, so each test
		// starts with empty records and sees only what it causes itself.
		view->opening(0);
		view->calls.clear();
		sim().clear_transcript();
	}
	// Leaves the arguments out, so that a whole pass compares with pass_order in one step.
	std::vector<std::string> groups() const
	{
		std::vector<std::string> names;
		for (const passview::call &c : view->calls)
			names.push_back(c.group);
		return names;
	}
};

// The 22 groups, one for each override that notes a name. A new group needs its override and its
// place here, since the tests compare the complete list.
const std::vector<std::string> pass_order = {
	"system", "sensormode", "trigger", "lightmode", "sensitivity", "emgainwarning", "sensorcooler",
	"mechanicalshutter", "contrastenhance", "colorbalance", "readoutspeed", "outputdatamode", "readoutarea", "alu",
	"datareduction", "exposure", "outputtrigger", "masterpulse", "framebundle", "synchronoustiming",
	"imageinformation", "recordinfo",
};

TEST(tavoengine, the_pass_runs_the_groups_in_order_with_their_bits)
{
	passcamera c;
	// The first pass after open covers every group, sent commands or not.
	c.view->opening(1);
	EXPECT_EQ(c.view->on_update_properties(), 1);
	EXPECT_EQ(c.groups(), pass_order);
	for (const passview::call &call : c.view->calls) {
		SCOPED_TRACE(call.group);
		EXPECT_NE(call.values, 0);
		EXPECT_NE(call.capabilities, 0);
	}
	// The pass uses up both words; a bit left over would reach its group again in the next pass.
	EXPECT_EQ(c.view->pending(0), 0u);
	EXPECT_EQ(c.view->pending(1), 0u);

	// Afterwards a group sees only its own bits: a stacked sensor-mode
	// command reaches its groups, the others see zeros.
	c.view->opening(0);
	c.view->calls.clear();
	TAVO_COMMAND &t = c.view->get_tavocmd();
	c.view->mark(&t.SMD);
	// The expected bits come from the command's own two masks, so the rows below stay right if the
	// groups of SMD change.
	const uint32_t v = t.SMD.get_updatemask1(), a = t.SMD.get_updatemask2();
	c.view->on_update_properties();
	EXPECT_EQ(c.groups(), pass_order);
	// The bits a group listens to need not carry its own name: framebundle follows the image
	// information bit, and synchronoustiming follows the exposure bit besides its own. A row whose
	// bits SMD lacks expects zero.
	struct row {
		const char *group;
		uint32_t bits;
	} rows[] = {
		{ "sensormode", TAVOGROUP_SENSORMODE },
		{ "readoutarea", TAVOGROUP_READOUTAREA },
		{ "exposure", TAVOGROUP_EXPOSURE },
		{ "framebundle", TAVOGROUP_IMAGEINFORMATION },
		{ "synchronoustiming", TAVOGROUP_SYNCHRONOUSTIMING | TAVOGROUP_EXPOSURE },
		{ "imageinformation", TAVOGROUP_IMAGEINFORMATION },
		{ "trigger", TAVOGROUP_TRIGGER },
		{ "alu", TAVOGROUP_ALU },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.group);
		// A name that matches no call would check nothing here; the comparison with pass_order
		// above makes sure that each group has run.
		for (const passview::call &call : c.view->calls)
			if (call.group == r.group) {
				EXPECT_EQ((uint32_t)call.values, v & r.bits);
				EXPECT_EQ((uint32_t)call.capabilities, a & r.bits);
			}
	}
	// Counts over both passes: neither a first pass nor a sensor-mode command marked before the
	// pass renews the capabilities.
	EXPECT_EQ(c.view->capabilities_updates, 0);
}

TEST(tavoengine, a_trigger_command_sent_during_the_pass_ends_it_with_the_capabilities)
{
	passcamera c;
	cmd_char trigger(TAVOGROUP_TRIGGER, "TQX");
	// The trigger group runs right after the sensor-mode group, yet its bit is still pending after
	// the pass: a bit that arrives midway is kept and not used up by the group's later turn.
	c.view->sent_by_sensormode = &trigger;
	c.view->on_update_properties();
	EXPECT_EQ(c.view->capabilities_updates, 1);
	// Its groups wait for the next pass.
	EXPECT_EQ(c.view->pending(1) & TAVOGROUP_TRIGGER, TAVOGROUP_TRIGGER);

	// The counterpart on a fresh camera: an exposure command marked at the same moment does not
	// renew the capabilities, so it is the trigger group that matters and not the late mark.
	passcamera other;
	cmd_char exposure(TAVOGROUP_EXPOSURE, "TQY");
	other.view->sent_by_sensormode = &exposure;
	other.view->on_update_properties();
	EXPECT_EQ(other.view->capabilities_updates, 0);
}

TEST(tavoengine, the_exposure_result_then_the_timing_result_fail_the_pass)
{
	// A result of 0 does not fail the pass, as the second row shows. When both refreshes fail, the
	// exposure's error is the one returned, as in the last row.
	struct row {
		int exposure, sync, result;
	} rows[] = {
		{ 1, 1, 1 },
		{ 0, 0, 1 },
		{ ZELOERR_INVALIDVALUE, 1, ZELOERR_INVALIDVALUE },
		{ 1, ZELOERR_NOTSUPPORT, ZELOERR_NOTSUPPORT },
		{ ZELOERR_INVALIDVALUE, ZELOERR_NOTSUPPORT, ZELOERR_INVALIDVALUE },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.result);
		passcamera c;
		c.view->exposure_result = r.exposure;
		c.view->sync_result = r.sync;
		EXPECT_EQ(c.view->on_update_properties(), r.result);
		// Every group still ran.
		EXPECT_EQ(c.groups(), pass_order);
	}
}

// A free-standing property of a type for the setters and translations.
struct testproperty : zelo_property
{
	// Bound to no command, so each test pairs it with a command of its own. Calling initialize
	// again moves it to another group, as the routing test does.
	explicit testproperty(uint32_t type = ZPROP_TYPE_LONG)
	{
		initialize("TEST", TAVOGROUP_SENSORMODE, 0x7F0010, 0, (int)type, 0, nullptr);
	}
};

TEST(tavoengine, command_flags_become_attributes)
{
	// Each flag adds its own bit, so a row is a sum: readable 0x10000 and settable 0x20000 give
	// 0x30000. The last row adds volatile 0x80000, data stream 0x200000, ready 0x2000, busy 0x1000
	// and exchange 0x400 to that, which makes 0x2B3400.
	struct row {
		uint32_t support;
		uint32_t exchange;
		int attr;
	} rows[] = {
		{ 0, 0, 0 },
		{ COMMAND_SUPPORT_VOLATILE | COMMAND_SUPPORT_DATASTREAM, 0, 0 },	// neither readable nor settable
		{ COMMAND_SUPPORT_READABLE, 0, 0x10000 },
		{ COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE, 0, 0x30000 },
		{ COMMAND_SUPPORT_SETTABLE, 0, 0x20000 },
		{ COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_VOLATILE, 0, 0x90000 },
		{ COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_DATASTREAM, 0, 0x210000 },
		{ COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_READYSET, 0, 0x12000 },
		{ COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_BUSYSET, 0, 0x11000 },
		{ COMMAND_SUPPORT_SETTABLE, COMMAND_EXCHANGE_ALWAYS, 0x20400 },
		{ 0x3F, COMMAND_EXCHANGE_ALWAYS, 0x2B3400 },
	};
	passcamera c;
	for (const row &r : rows) {
		SCOPED_TRACE(r.attr);
		// A new command for each row, so that no exchange bit carries over from the row before.
		cmd_long cmd(0, "XYZ");
		cmd.set_support(r.support);
		cmd.add_exchange(r.exchange);
		EXPECT_EQ(c.view->get_propattr(&cmd), r.attr);
	}

	// The second word's settable bit follows the command where it asks for it.
	cmd_long follows(0, "XYZ");
	follows.set_support(COMMAND_SUPPORT_READABLE | COMMAND_SUPPORT_SETTABLE | COMMAND_SUPPORT_QUERYINIT);
	testproperty p;
	c.view->translate_attributes(&p, &follows);
	EXPECT_EQ(p.get_attribute2() & PROPATTR2_SETTABLE, PROPATTR2_SETTABLE);
	follows.remove_support(COMMAND_SUPPORT_SETTABLE);
	// The same property is translated again, so the settable bit has to be taken away and not just
	// left unset; readable stays.
	c.view->translate_attributes(&p, &follows);
	EXPECT_EQ(p.get_attribute2() & PROPATTR2_SETTABLE, 0u);
	EXPECT_EQ(p.get_attribute() & 0x30000, 0x10000u);
}

TEST(tavoengine, support_values_from_commands)
{
	passcamera c;
	// A letter command over a map: the values of its letters, sorted, no
	// repeats; the default's row, or 0 without one.
	static const VALUEMAP map[] = { { 'F', 1 }, { 'O', 2 }, { 'A', 2 }, { 'X', 5 }, { 0, 0 } };
	cmd_char letters(0, "XYZ");
	// O gives 2, F gives 1 and A gives 2 again, so the list is 1, 2. X has a row in the map but is
	// no letter of this command, so 5 stays out.
	letters.support("OFA");
	testproperty p;
	c.view->translate_support_values(&p, &letters, map);
	ASSERT_EQ(p.get_supportcount(), 2);
	EXPECT_EQ(p.get_supportlist()[0], 1);
	EXPECT_EQ(p.get_supportlist()[1], 2);
	EXPECT_EQ(p.get_valuedefault(), 2);	// 'O', the first letter
	cmd_char unmapped(0, "XYZ");
	// Q comes first but has no row, so the default falls to 0 even though F would give 1.
	unmapped.support("QF");
	c.view->translate_support_values(&p, &unmapped, map);
	EXPECT_EQ(p.get_valuedefault(), 0);

	// An integer command: its list, else its range (real or integer by
	// the property), and its default.
	cmd_long ranged(0, "XYZ");
	// Lowest, highest, step and default, in that order.
	ranged.support_range(4, 20, 4, 8);
	testproperty real(ZPROP_TYPE_REAL);
	c.view->translate_support_values(&real, &ranged);
	EXPECT_EQ(real.get_valuemin(), 4);
	EXPECT_EQ(real.get_valuemax(), 20);
	EXPECT_EQ(real.get_valuestep(), 4);
	EXPECT_EQ(real.get_valuedefault(), 8);
	cmd_long listed(0, "XYZ");
	// The 0 ends the list and is not a value of it. The default is the first value given, 3, and
	// not the smallest.
	listed.support_mode(3, 1, 7, 0);
	testproperty modes;
	c.view->translate_support_values(&modes, &listed);
	EXPECT_EQ(modes.get_supportcount(), 3);
	EXPECT_EQ(modes.get_valuedefault(), 3);

	// A table of reals: its ends and its smallest step.
	static const double table[] = { 1.0, 1.5, 1.75, 3.0 };
	testproperty gains(ZPROP_TYPE_REAL);
	// The gaps are 0.5, 0.25 and 1.25, so the step is 0.25. These values are exact in binary,
	// which is why plain equality will do.
	c.view->translate_support_values(&gains, table, 4);
	EXPECT_EQ(gains.get_valuemin(), 1.0);
	EXPECT_EQ(gains.get_valuemax(), 3.0);
	EXPECT_EQ(gains.get_valuestep(), 0.25);
	EXPECT_EQ(gains.get_valuedefault(), 1.0);
}

TEST(tavoengine, integer_setter_truncates_and_checks)
{
	passcamera c;
	// Gives the simulated camera the made-up command XYZ with a starting value, so that it knows
	// the text the setter sends.
	c.sim().add_line("value XYZ 0");
	cmd_long cmd(TAVOGROUP_EXPOSURE, "XYZ");
	cmd.support_range(0, 10, 1, 0);
	testproperty p;
	p.support_longrange(0, 10, 1);
	// 2.9 becomes 2 and not 3, and property and command both hold the truncated value. The last
	// argument chooses between sending at once (1) and stacking (0).
	EXPECT_EQ(c.view->set_propertyvalue_long(&p, 0, &cmd, 2.9, 1), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ "XYZ 2" });
	EXPECT_EQ(p.get_value(), 2);
	EXPECT_EQ(cmd.get_value(), 2);

	// Stacked: nothing sent, pending, the groups marked.
	c.sim().clear_transcript();
	EXPECT_EQ(c.view->set_propertyvalue_long(&p, 0, &cmd, 5, 0), 1);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_TRUE(cmd.is_pending());
	EXPECT_EQ(p.get_value(), 5);
	EXPECT_NE(c.view->pending(0) & TAVOGROUP_EXPOSURE, 0u);

	// Refusals leave the property alone.
	c.sim().clear_transcript();
	EXPECT_EQ(c.view->set_propertyvalue_long(&p, 0, &cmd, 11, 1), ZELOERR_INVALIDPARAM);
	cmd.remove_support(COMMAND_SUPPORT_SETTABLE);
	// 3 lies within the range, so only the missing settable flag can refuse it. The property still
	// holds the 5 of the stacked write.
	EXPECT_EQ(c.view->set_propertyvalue_long(&p, 0, &cmd, 3, 1), ZELOERR_NOTWRITABLE);
	EXPECT_TRUE(c.sim().texts().empty());
	EXPECT_EQ(p.get_value(), 5);
}

TEST(tavoengine, mapped_letter_setter)
{
	static const VALUEMAP map[] = { { 'F', 1 }, { 'O', 2 }, { 'I', 3 }, { 0, 0 } };
	passcamera c;
	c.sim().add_line("value XYZ F");
	cmd_char cmd(TAVOGROUP_SENSORMODE, "XYZ");
	cmd.support("FOI");
	testproperty p;

	// A value between map rows: nothing sent.
	EXPECT_EQ(c.view->set_propertyvalue_char(&p, &cmd, 1.5, map), ZELOERR_UNREACH);
	EXPECT_TRUE(c.sim().texts().empty());

	EXPECT_EQ(c.view->set_propertyvalue_char(&p, &cmd, 2, map), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ "XYZ O" });
	EXPECT_EQ(p.get_value(), 2);

	// Inhibited with an inhibit letter: the camera gets that letter, the
	// wanted one waits, the property keeps its value.
	c.sim().clear_transcript();
	p.set_inhibit(1);
	cmd.set_inhibitvalue('I');
	// 1 maps to F, which goes to the stack while the camera receives I. The call still succeeds,
	// and the property stays at the 2 written before.
	EXPECT_EQ(c.view->set_propertyvalue_char(&p, &cmd, 1, map), 1);
	EXPECT_EQ(c.sim().texts(), std::vector<std::string>{ "XYZ I" });
	EXPECT_EQ(cmd.get_cameravalue(), 'I');
	EXPECT_TRUE(cmd.is_pending());
	EXPECT_EQ(cmd.get_stackvalue(), 'F');
	EXPECT_EQ(p.get_value(), 2);

	// A letter the command lacks.
	cmd_char narrow(0, "XYZ");
	narrow.support("F");
	// The map turns 2 into O, but this command takes only F.
	EXPECT_EQ(c.view->set_propertyvalue_char(&p, &narrow, 2, map), ZELOERR_INVALIDPARAM);
}

TEST(tavoengine, writes_route_by_group)
{
	passcamera c;
	testproperty nogroup;
	// The three properties here differ only in their group word, so the different errors show
	// which setter each write reached. No setter or reader answers for 0x80000.
	nogroup.initialize("TEST", 0x80000, 0x7F0010, 0, ZPROP_TYPE_LONG, 0, nullptr);
	EXPECT_EQ(c.view->on_set_propertyvalue(&nogroup, 0, 1), ZELOERR_UNREACH);
	EXPECT_EQ(c.view->on_inquire_propertyvalue(&nogroup, 0), ZELOERR_UNREACH);
	// The light-mode group's setter checks that the property is writable.
	testproperty light;
	light.initialize("TEST", TAVOGROUP_LIGHTMODE, 0x7F0010, 0, ZPROP_TYPE_LONG, 0, nullptr);
	EXPECT_EQ(c.view->on_set_propertyvalue(&light, 0, 1), ZELOERR_NOTWRITABLE);
	// The trigger group's setter checks the value first.
	testproperty trigger;
	trigger.initialize("TEST", TAVOGROUP_TRIGGER, 0x7F0010, 0, ZPROP_TYPE_LONG, 0, nullptr);
	EXPECT_EQ(c.view->on_set_propertyvalue(&trigger, 0, 1), ZELOERR_INVALIDPARAM);
}

} // namespace
