// Open and the property-group engine of the IIDC view: the automatic corner
// readout by model and the software-start and rotation settings, the refresh
// order and the masks that select groups, the settings reload message, writes
// and inquiries of groups the view does not serve, the capability words, and
// the calibration capture's preparation, idle and stop.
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

namespace {

// The camera settings the view takes: the software-start word (0x100 the
// internal trigger as a software start, 0x8 the emulated start, by a
// software code with 0x1) and the rotation.
TEST(IidcViewOpen, SoftwareStartAndRotationSettings)
{
	struct Case {
		int softwarestart, rotate;
		int internalsoftstart, emulation, bysoftware, rotation;
	} cases[] = {
		{ 0x100, 0, 1, 0, 0, 0 },
		{ 0x8, 1, 0, 1, 0, 3 },
		{ 0x9, -1, 0, 1, 1, 0 },
		{ 0x1, 0, 0, 0, 0, 0 }, // the software code alone emulates nothing
	};
	for (const Case &c : cases) {
		// A firmware that runs its own start (no emulation by the model).
		rig r(camera_of("K30910-52U", "2.00"), [&](CAMERA_REGPARAM &rp) {
			rp.trigger_softwarestart = c.softwarestart;
			rp.enable_rotate = c.rotate;
		});
		ASSERT_GT(r.viewok, 0);
		const std::string what = std::to_string(c.softwarestart) + " " + std::to_string(c.rotate);
		EXPECT_EQ(c.internalsoftstart, r.view->internal_uses_softstart) << what;
		EXPECT_EQ(c.emulation, r.view->softstart_emulation) << what;
		EXPECT_EQ(c.bysoftware, r.view->softstart_wait_by_software) << what;
		EXPECT_EQ(c.rotation, r.view->rotation_option) << what;
	}
}

// The capability words from the grabber's support words: the trigger kinds,
// TDI and the data types.
TEST(IidcViewEngine, CapabilitiesFromTheSupportWords)
{
	rig r(camera_of("K30910-52U"));
	ASSERT_GT(r.viewok, 0);
	r.grabber->answer("iidc_getsupportbinning", 0x1);
	struct Case {
		int triggers, sensormodes, datatypes;
		uint32_t functions, types;
	} cases[] = {
		{ 0x1, 0x1, 0x1, 0x100000 | 0x1, 0x1 },
		{ 0x21, 0x1, 0x20, 0x100 | 0x30000 | 0x100000 | 0x1, 0x2 },
		{ 0x1A1, 0x1, 0x4, 0x100 | 0x200 | 0x830000 | 0x100000 | 0x1, 0x2000000 },
		{ 0x200051, 0x9, 0x10 | 0x40 | 0x800, 0x40000 | 0x2000 | 0x30000 | 0x1000 | 0x3C000 | 0x100000 | 0x1,
		  0x40000 | 0x100000 | 0x2 },
	};
	for (const Case &c : cases) {
		r.grabber->answer("iidc_getsupportfgtrigger", c.triggers);
		r.grabber->answer("iidc_getsupportsensormode", c.sensormodes);
		r.grabber->answer("iidc_getsupportdatatype", c.datatypes);
		ASSERT_EQ(1, r.view->update_capabilities());
		EXPECT_EQ(c.functions, (uint32_t)r.view->getvalue_capability_functions()) << std::hex << c.triggers;
		EXPECT_EQ(c.types, (uint32_t)r.view->getvalue_capability_datatype()) << std::hex << c.datatypes;
		EXPECT_EQ(1, r.view->getvalue_capability_bitstype());
	}
}

// A dark or shading calibration capture: the preparation takes the sample
// count, switches the corrections off and arms the sampling; idle lets the
// camera finish it quickly (no exposure, the internal trigger) and puts the
// exposure control and the trigger back; the stop switches the corrections
// on again.
TEST(IidcViewCapture, CalibrationCaptureFinishesItsSampling)
{
	struct Case {
		int mode, samplesid;
		int32_t armed, finished;
		int restore;
	} cases[] = {
		{ 2, ZELO_IDPROP_DARKCALIBSAMPLES, 0x20000002, 0x20000008, 0x1 | 0x2 },
		{ 3, ZELO_IDPROP_SHADINGCALIBSAMPLES, 0x40000002, 0x40000008, 0x2 },
	};
	for (const Case &c : cases) {
		rig r(camera_of("K30910-52U"));
		ASSERT_GT(r.viewok, 0);
		ASSERT_GE(r.open(), 0);
		r.put(ZELO_IDPROP_CAPTUREMODE, c.mode);
		r.put(c.samplesid, 8);
		r.put(ZELO_IDPROP_SUBTRACT, 2);
		r.put(ZELO_IDPROP_SHADINGCORRECTION, 2);
		r.put(ZELO_IDPROP_EXPOSURETIMECONTROL, 2);
		r.p(ZELO_IDPROP_EXPOSURETIMECONTROL)->add_attribute(ZPROP_ATTR_WRITABLE);
		r.put(ZELO_IDPROP_TRIGGERSOURCE, 2);
		int count = 3;
		ASSERT_EQ(1, r.view->viewiidc::on_prepare_captureex(count)) << c.mode;
		EXPECT_EQ(8, count) << c.mode;
		EXPECT_EQ(c.restore, r.view->restore_bits) << c.mode;
		EXPECT_EQ(c.armed, r.view->calib_state()) << c.mode;

		int code = 0;
		ASSERT_GE(r.grabber->iidc_getfgtrigger(code), 0);
		r.grabber->clear_log();
		ASSERT_EQ(1, r.view->viewiidc::idle()) << c.mode;
		EXPECT_EQ(c.finished, r.view->calib_state()) << c.mode;
		EXPECT_EQ((std::vector<std::string>{ "33554432", "16777216" }),
			  r.grabber->calls_to("iidc_setexposuretimecontrol"))
			<< c.mode;
		EXPECT_EQ((std::vector<std::string>{ "1", std::to_string(code) }), r.grabber->calls_to("iidc_setfgtrigger"))
			<< c.mode;

		ASSERT_EQ(1, r.view->viewiidc::on_stop_capture(0)) << c.mode;
		EXPECT_EQ(0, r.view->restore_bits) << c.mode;
	}
}

} // namespace
