// Trigger properties of the GenICam view over "TriggerSelector",
// "TriggerMode", "TriggerActivation", "TriggerSource" and the divider and
// burst count: the support lists of the combination, external set-ups per
// selector, switching the line-level selectors off, the trigger enable
// readings and the restore of a failed set-up.
#include <gtest/gtest.h>

#include "giccamera.h"
#include "zeloerr.h"

using namespace gictest;

namespace {

// Leaves no line-level entry in the selector, so the row using it expects internal triggering as
// its single source and neither source nor active writable.
const char *const enableselectors = "enumeration TriggerSelector value=FrameBurstStart "
				    "entries=FrameBurstStart,AcquisitionStart";
// Keeps "LineStart" but not "ExposureEnd": external triggering becomes possible, while the active
// list stays at 1 because value 3 needs "ExposureEnd".
const char *const linestartonly = "enumeration TriggerSelector value=LineStart "
				  "entries=LineStart,FrameBurstStart,AcquisitionStart";

} // namespace

// Each row builds a fresh camera whose statements are applied before the view initialises, so the
// lists reflect the edited features. In these rows a property is writable exactly when its list
// has more than one entry: sources { 1, 2 } are writable, { 2 } is not.
TEST(GenicamTrigger, SupportListsOfTheCombination)
{
	const struct {
		const char *statements;
		std::vector<int> sources, modes, actives;
		bool sourcewritable, activewritable;
		// Bits left after masking with 0x871300 below. Going from the second row to the third adds
		// 0x800000, along with active value 3; the bits 0x41200 are expected clear in every row.
		uint32_t functions;
	} rows[] = {
		{ enableselectors, { 1 }, { 1 }, { 1 }, false, false, 0 },
		{ linestartonly, { 1, 2 }, { 1 }, { 1 }, true, false, 0x30100 },
		{ "", { 1, 2 }, { 1 }, { 1, 3 }, true, true, 0x830100 },
		// A line-level trigger that cannot be switched off: no internal
		// entry.
		{ "enumeration TriggerMode value=On selector=TriggerSelector entries=On", { 2 }, { 1 }, { 1, 3 }, false,
		  true, 0x830100 },
	};
	for (const auto &r : rows) {
		camera c(r.statements);
		ASSERT_GE(c.opened, 0) << r.statements;
		EXPECT_EQ(c.view.list(ZELO_IDPROP_TRIGGERSOURCE), r.sources) << r.statements;
		EXPECT_EQ(c.view.list(ZELO_IDPROP_TRIGGERMODE), r.modes) << r.statements;
		EXPECT_EQ(c.view.list(ZELO_IDPROP_TRIGGERACTIVE), r.actives) << r.statements;
		EXPECT_EQ((c.view.attribute(ZELO_IDPROP_TRIGGERSOURCE) & ZPROP_ATTR_WRITABLE) != 0, r.sourcewritable);
		EXPECT_EQ((c.view.attribute(ZELO_IDPROP_TRIGGERACTIVE) & ZPROP_ATTR_WRITABLE) != 0, r.activewritable);
		EXPECT_EQ(c.view.attribute(ZELO_IDPROP_TRIGGERMODE) & ZPROP_ATTR_WRITABLE, 0u);
		EXPECT_EQ((uint32_t)c.view.getvalue_capability_functions() & 0x871300u, r.functions) << r.statements;
	}
}

// Source 2 first arms "LineStart"; active 3 then moves the trigger to "ExposureEnd" and must leave
// one line-level trigger on, not two. The mode is kept per selector entry, hence the second
// argument of value_text.
TEST(GenicamTrigger, ExternalSyncReadoutUsesExposureEndAndPolarityFollows)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_TRIGGERSOURCE), 1);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERSOURCE, 2), 1);
	EXPECT_EQ(c.sim().value_text("TriggerMode", "LineStart"), "On");
	EXPECT_STREQ(c.view.m_triggerselector, "LineStart");
	c.view.update_properties();
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERACTIVE, 3), 1);
	EXPECT_EQ(c.sim().value_text("TriggerSelector"), "ExposureEnd");
	EXPECT_EQ(c.sim().value_text("TriggerMode", "ExposureEnd"), "On");
	EXPECT_STREQ(c.view.m_triggerselector, "ExposureEnd");
	// The camera reads back as the combination written (the edge trigger
	// went off).
	EXPECT_EQ(c.sim().value_text("TriggerMode", "LineStart"), "Off");
	c.view.update_properties();
	EXPECT_EQ(c.view.value(ZELO_IDPROP_TRIGGERACTIVE), 3);
	EXPECT_EQ(c.view.value(ZELO_IDPROP_TRIGGERSOURCE), 2);

	// Polarity and connector now address "ExposureEnd".
	EXPECT_TRUE(c.view.attribute(ZELO_IDPROP_TRIGGERPOLARITY) & ZPROP_ATTR_EFFECTIVE);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERPOLARITY, 1), 1);
	EXPECT_EQ(c.sim().value_text("TriggerActivation", "ExposureEnd"), "FallingEdge");
	// The old entry keeps its own polarity, which shows that the write went to the current
	// selector alone.
	EXPECT_EQ(c.sim().value_text("TriggerActivation", "LineStart"), "RisingEdge");
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERCONNECTOR, 3), 1);
	EXPECT_EQ(c.sim().value_text("TriggerSource", "ExposureEnd"), "Line1");
	// The divider takes whole numbers and the fraction is dropped, not rounded: 5.7 becomes 5, not
	// 6.
	ASSERT_EQ(c.view.set_triggertimes(5.7), 1);
	EXPECT_EQ(c.sim().value_text("TriggerDivider", "ExposureEnd"), "5");
}

// With "TriggerMode" on for each selector entry, choosing internal has to clear both line-level
// ones and leave the frame burst and acquisition triggers as they were.
TEST(GenicamTrigger, InternalSwitchesTheLineLevelSelectorsOff)
{
	camera c("enumeration TriggerMode value=On selector=TriggerSelector entries=Off,On");
	ASSERT_GE(c.opened, 0);
	// The camera reads as external (edge) at open.
	EXPECT_EQ(c.view.value(ZELO_IDPROP_TRIGGERSOURCE), 2);
	// Copied as text so that the last check compares contents: switching the other selectors off
	// must leave the view's own choice in place.
	const std::string before = c.view.m_triggerselector;
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERSOURCE, 1), 1);
	EXPECT_EQ(c.sim().value_text("TriggerMode", "LineStart"), "Off");
	EXPECT_EQ(c.sim().value_text("TriggerMode", "ExposureEnd"), "Off");
	EXPECT_EQ(c.sim().value_text("TriggerMode", "FrameBurstStart"), "On");
	EXPECT_EQ(c.sim().value_text("TriggerMode", "AcquisitionStart"), "On");
	EXPECT_EQ(c.view.m_triggerselector, before);
}

// An active "AcquisitionStart" decides the reading whatever the burst trigger says, giving 4; the
// burst trigger alone gives 6 and neither gives 2.
TEST(GenicamTrigger, TriggerEnableReadings)
{
	const struct {
		const char *burst, *start;
		int active;
	} rows[] = { { "On", "On", 4 }, { "On", "Off", 6 }, { "Off", "On", 4 }, { "Off", "Off", 2 } };
	for (const auto &r : rows) {
		// The reading works on an initialised view that is not open; the modes are put into the
		// camera directly, not through the view.
		camera c("", false);
		c.sim().set_value_text("TriggerMode", r.burst, "FrameBurstStart");
		c.sim().set_value_text("TriggerMode", r.start, "AcquisitionStart");
		int v = 0;
		ASSERT_EQ(c.view.get_triggerenable_active(v), 1);
		EXPECT_EQ(v, r.active) << r.burst << "/" << r.start;
	}
	// Written: "BURST" selects the burst trigger, "ALWAYS" switches both off;
	// with "ALWAYS" the enable polarity, source and burst count do not count.
	camera c;
	ASSERT_GE(c.opened, 0);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERENABLEACTIVE, 6), 1);
	EXPECT_EQ(c.sim().value_text("TriggerMode", "FrameBurstStart"), "On");
	c.view.update_properties();
	EXPECT_TRUE(c.view.attribute(ZELO_IDPROP_TRIGGERENABLEBURSTTIMES) & ZPROP_ATTR_EFFECTIVE);
	ASSERT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERENABLEACTIVE, 2), 1);
	EXPECT_EQ(c.sim().value_text("TriggerMode", "FrameBurstStart"), "Off");
	c.view.update_properties();
	for (int id : { ZELO_IDPROP_TRIGGERENABLEPOLARITY, ZELO_IDPROP_TRIGGERENABLESOURCE,
			ZELO_IDPROP_TRIGGERENABLEBURSTTIMES })
		EXPECT_FALSE(c.view.attribute(id) & ZPROP_ATTR_EFFECTIVE) << std::hex << id;
	EXPECT_EQ(c.view.list(ZELO_IDPROP_TRIGGERENABLESOURCE), (std::vector<int>{ 5, 7 }));
}

TEST(GenicamTrigger, FailedSetUpRestoresTheValueAndTheUsersLastValue)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	// Refusing the write to "TriggerMode" makes the external set-up fail. The caller gets
	// ZELOERR_INVALIDPARAM, and the checks after it find the value, the user's last value and the
	// selector unchanged.
	c.sim().refuse("TriggerMode", GICOP_SET, (int32_t)0x80000004);
	zelo_property *source = c.view.property(ZELO_IDPROP_TRIGGERSOURCE);
	const double last = source->get_userset_lastvalue();
	EXPECT_EQ(c.view.setvalue(ZELO_IDPROP_TRIGGERSOURCE, 2), (int)ZELOERR_INVALIDPARAM);
	EXPECT_EQ(source->get_value(0), 1);
	EXPECT_EQ(source->get_userset_lastvalue(), last);
	EXPECT_STREQ(c.view.m_triggerselector, "LineStart");
}

TEST(GenicamTrigger, InhibitedPolarityKeepsTheWriteForLater)
{
	camera c;
	ASSERT_GE(c.opened, 0);
	zelo_property *polarity = c.view.property(ZELO_IDPROP_TRIGGERPOLARITY);
	polarity->set_inhibit(1);
	// Forgets the traffic of opening, so the count of 0 at the end speaks for this write alone.
	c.sim().clear_traffic();
	// The call still answers 1: the inhibited value is kept as the user's last value and nothing
	// is set in the camera.
	EXPECT_EQ(c.view.set_propertyvalue_trigger(polarity, 1), 1);
	EXPECT_EQ(polarity->get_userset_lastvalue(), 1);
	EXPECT_EQ(c.sim().count("set "), 0);
}
