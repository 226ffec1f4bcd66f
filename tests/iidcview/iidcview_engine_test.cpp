// Open and the property-group engine of the IIDC view: the automatic corner
// readout by model, the refresh order and the masks that select groups, the
// settings reload message, and writes and inquiries of groups the view does
// not serve.
#include <gtest/gtest.h>

#include "iidcviewtest.h"
#include "zelobase.h"
#include "zelomsg.h"

using namespace iidcviewtest;

namespace {

std::vector<std::string> names(const std::vector<viewiidc_grouprun> &trace)
{
	std::vector<std::string> out;
	for (const viewiidc_grouprun &r : trace)
		out.push_back(r.name);
	return out;
}

TEST(IidcViewOpen, AutomaticCornerReadoutByModel)
{
	struct Case {
		const char *model;
		bool disabled;
		bool expected;
	} cases[] = {
		{ "K1369-2", false, true },	// the '*' also matches nothing
		{ "K1369-23B", false, true },
		{ "K13691-2", false, false },	// one more digit before the dash
		{ "K1369-2", true, false },	// "disable.auto_cornerreadout"
	};
	for (const Case &c : cases) {
		rig r(camera_of(c.model), [&](CAMERA_REGPARAM &rp) { rp.disable_auto_cornerreadout = c.disabled; }, false);
		ASSERT_GT(r.viewok, 0) << c.model;
		r.open();
		EXPECT_EQ(c.expected, r.view->opt_auto_cornerreadout != 0) << c.model << " " << c.disabled;
	}
}

TEST(IidcViewEngine, FirstRefreshRunsEveryGroupInOrder)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	std::vector<viewiidc_grouprun> trace;
	r.view->set_grouptrace(&trace);
	r.view->set_groupupdate(0, 0);
	r.view->set_opening(1);
	EXPECT_EQ(1, r.view->on_update_properties());
	// The USB view's own order: no sensitivity, EM-gain warning or stage
	// group; its sequential trigger and diagnostics take part.
	const std::vector<std::string> order = { "sensormode",	      "trigger",	   "exposure",
						 "outputtrigger",     "lightmode",	   "sensorcooler",
						 "mechanicalshutter", "contrastenhance",   "readoutspeed",
						 "outputdatamode",    "readoutarea",	   "alu",
						 "framebundle",	      "sequentialtrigger", "system",
						 "diagnostic",	      "synchronoustiming", "imageinformation",
						 "recordinfo" };
	EXPECT_EQ(order, names(trace));
	for (const viewiidc_grouprun &run : trace) {
		EXPECT_EQ(1, run.values) << run.name;
		EXPECT_EQ(1, run.attributes) << run.name;
	}

	// The IIDC view's own order.
	std::vector<std::string> base;
	for (const viewiidc_grouprow *row = viewiidc_grouporder; row->update != nullptr; row++)
		base.push_back(row->name);
	const std::vector<std::string> iidcorder = { "sensormode",	  "trigger",	       "exposure",
						     "outputtrigger",	  "lightmode",	       "sensitivity",
						     "emgainwarning",	  "sensorcooler",      "mechanicalshutter",
						     "contrastenhance",	  "readoutspeed",      "outputdatamode",
						     "readoutarea",	  "stage",	       "alu",
						     "framebundle",	  "system",	       "synchronoustiming",
						     "imageinformation", "recordinfo" };
	EXPECT_EQ(iidcorder, base);
}

TEST(IidcViewEngine, MasksSelectTheGroups)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	ASSERT_EQ(0, r.view->opening());
	struct Case {
		uint32_t values, attributes;
		std::vector<std::string> groups;
	} cases[] = {
		// The frame bundle is written by its own bit but refreshed by the
		// image information's.
		{ 0x4000, 0x4000, {} },
		{ 0x20000, 0x20000, { "framebundle", "imageinformation", "recordinfo" } },
		{ 0x4, 0, { "exposure", "synchronoustiming" } },
		{ 0x400, 0x1, { "sensormode", "readoutarea" } },
	};
	for (const Case &c : cases) {
		std::vector<viewiidc_grouprun> trace;
		r.view->set_grouptrace(&trace);
		r.view->set_groupupdate(c.values, c.attributes);
		r.view->on_update_properties();
		r.view->set_grouptrace(nullptr);
		EXPECT_EQ(c.groups, names(trace)) << std::hex << c.values;
		// Both masks are consumed by the round.
		EXPECT_EQ(0u, r.view->groupupdate(0) & ~0x2u) << std::hex << c.values;
	}
	// A value bit alone refreshes values only.
	std::vector<viewiidc_grouprun> trace;
	r.view->set_grouptrace(&trace);
	r.view->set_groupupdate(0x1, 0);
	r.view->on_update_properties();
	ASSERT_EQ(1u, trace.size());
	EXPECT_NE(0, trace[0].values);
	EXPECT_EQ(0, trace[0].attributes);
	r.view->set_grouptrace(nullptr);
}

TEST(IidcViewEngine, SettingsReloadRaisesReadoutAreaAndImageInformation)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ZELOMSG msg;
	memset(&msg, 0, sizeof msg);
	msg.id = 0xFFD;
	r.view->set_groupupdate(0, 0);
	EXPECT_EQ(1, r.view->dispatch(&msg));
	EXPECT_EQ(0x20400u, r.view->groupupdate(0));
	EXPECT_EQ(0x20400u, r.view->groupupdate(1));
	EXPECT_EQ(1, r.grabber->count("reload_camerasettings"));

	// A reload the grabber refuses raises nothing.
	r.view->set_groupupdate(0, 0);
	r.grabber->fail("reload_camerasettings", ZELOERR_NOTSUPPORT);
	EXPECT_EQ(ZELOERR_NOTSUPPORT, r.view->dispatch(&msg));
	EXPECT_EQ(0u, r.view->groupupdate(0));
	EXPECT_EQ(0u, r.view->groupupdate(1));
}

TEST(IidcViewEngine, RegisterParametersAndStringsGoToTheGrabber)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	struct {
		_ZELO_HDR_PARAM hdr;
		uint32_t words[16];
	} param;
	memset(&param, 0, sizeof param);
	param.hdr.cbSize = (int32_t)sizeof param;
	for (uint32_t id : { 0x40108161u, 0x801081A1u, 0x801081A2u }) {
		param.hdr.id = id;
		r.grabber->clear_log();
		r.view->setgetparam(&param.hdr, (int)sizeof param, 2);
		EXPECT_EQ(1, r.grabber->count("_setgetparam")) << std::hex << id;
	}
	param.hdr.id = 0x12345678;
	r.grabber->clear_log();
	EXPECT_EQ(ZELOERR_UNKNOWNPARAMID, r.view->setgetparam(&param.hdr, (int)sizeof param, 2));
	EXPECT_EQ(0, r.grabber->count("_setgetparam"));

	// A string the view does not keep is the grabber's.
	char mine[64] = {}, grabbers[64] = {};
	const int answer = r.grabber->getstring(0x04000002, grabbers, sizeof grabbers);
	EXPECT_EQ(answer, r.view->getstring(0x04000002, mine, sizeof mine));
	EXPECT_STREQ(grabbers, mine);
	// The model text is the view's.
	EXPECT_EQ(1, r.view->getstring(ZELO_IDSTR_MODEL, mine, sizeof mine));
	EXPECT_STREQ("K30910-52U", mine);
}

TEST(IidcViewEngine, GroupsTheViewDoesNotServe)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	ASSERT_GE(r.open(), 0);
	// A write of a group outside the dispatch (system) and of the
	// sequential trigger, which only the USB groups serve.
	for (int id : { 0xFF0010, 0x900010 }) {
		zelo_property *p = r.p(id);
		ASSERT_NE(nullptr, p);
		EXPECT_EQ(ZELOERR_UNREACH, r.view->viewiidc::on_set_propertyvalue(p, 0, 1)) << std::hex << id;
	}
	// Inquiries of the sensor-mode and readout-area groups are not made.
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, r.view->inquire_propertyvalue_sensormode(r.p(ZELO_IDPROP_SENSORMODE)));
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, r.view->inquire_propertyvalue_readoutarea(r.p(ZELO_IDPROP_BINNING)));
	// An inquiry of a group the dispatch does not know.
	EXPECT_EQ(ZELOERR_UNREACH, r.view->on_inquire_propertyvalue(r.p(ZELO_IDPROP_SENSORMODE), 0));
}

} // namespace
