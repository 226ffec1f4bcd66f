// Identification of a gen-1 camera over the simulated grabber's serial line
// and the initialisation that follows: the line settings tried, the NAK
// repetitions, the grabber's own identity, the settings section built from
// camera replies, the API level, the initialisation transcript per model,
// the identity strings, and replies that must leave the view as it was.
#include "vexorfixture.h"

#include <string.h>

#include "vexortext.h"
#include "zeloerr.h"

using namespace vexortest;

namespace {

// The count is clamped to the transcript's size, so a transcript shorter than n comes back whole
// and fails the caller's comparison instead of being read past its end.
std::vector<vexorcam::entry> head(const std::vector<vexorcam::entry> &all, size_t n)
{
	return std::vector<vexorcam::entry>(all.begin(), all.begin() + (long)std::min(n, all.size()));
}

} // namespace

TEST(vexordiscovery, line_settings_and_repetitions_until_identified)
{
	struct row {
		const char *name;
		int seven_bits;
		void (*fault)(vexorcam &);
		// Each entry pairs a command with the line settings it went out on. Silence and NAK are
		// counted differently: a silent camera gets two CT at 38400 before 9600 is tried, while a
		// NAK is repeated up to three times. After two NAKs the third CT is answered at 38400;
		// after three the probe moves on and the first CT at 9600 succeeds.
		std::vector<vexorcam::entry> probe; // up to and with the RR inquiry
	} rows[] = {
		{ "silent at 38400, answers at 9600", 0, [](vexorcam &c) { c.set_silent_baud(38400); },
		  { { "CT", "384,n,8,1" }, { "CT", "384,n,8,1" }, { "CT", "96,n,8,1" }, { "RR", "96,n,8,1" } } },
		{ "NAK twice, then the model at 38400", 0, [](vexorcam &c) { c.set_nak_next(2); },
		  { { "CT", "384,n,8,1" }, { "CT", "384,n,8,1" }, { "CT", "384,n,8,1" }, { "RR", "384,n,8,1" } } },
		{ "camera type 2: seven data bits", 1, [](vexorcam &c) { c.set_databits(7); },
		  { { "CT", "384,n,7,1" }, { "RR", "384,n,7,1" } } },
		{ "NAK three times at 38400: 9600 next", 0, [](vexorcam &c) { c.set_nak("CT", 3); },
		  { { "CT", "384,n,8,1" }, { "CT", "384,n,8,1" }, { "CT", "384,n,8,1" }, { "CT", "96,n,8,1" },
		    { "RR", "96,n,8,1" } } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		// The fault has to be in place before make(), because making the view runs the probe and
		// the initialisation over this line.
		r.fault(line.camera);
		std::unique_ptr<viewvexor> view = line.make(r.seven_bits);
		ASSERT_NE(nullptr, view);
		// Only the leading entries are compared, since the same transcript goes on with the
		// commands of the initialisation.
		EXPECT_EQ(r.probe, head(line.camera.transcript(), r.probe.size()));
		EXPECT_STREQ("K90950-511", view->command.CT->get_cameravalue());
	}
}

TEST(vexordiscovery, no_view_without_a_usable_answer)
{
	struct row {
		const char *name;
		void (*fault)(vexorcam &);
	} rows[] = {
		{ "RR refused", [](vexorcam &c) { c.set_nak("RR", -1); } },
		{ "silent at both speeds", [](vexorcam &c) { c.set_silent(true); } },
		{ "eight data bits wanted, seven sent", [](vexorcam &c) { c.set_databits(8); } },
		{ "CT without its CR", [](vexorcam &c) { c.set_crless("CT"); } },
		{ "CT longer than any reply", [](vexorcam &c) { c.set_overlong("CT"); } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		r.fault(line.camera);
		// Seven data bits are asked for in every row. The row with a camera set to eight depends
		// on that mismatch; the others fail through their own fault.
		EXPECT_EQ(nullptr, line.make(1));
	}
}

TEST(vexordiscovery, grabber_identity_skips_the_probe_and_fake_texts_apply)
{
	// Two lookups follow each other here. The grabber's own identity, K90950-501 and 3.10, selects
	// the section holding the fake texts. These replace it with K90950-511 and 3.20, and the
	// preopen texts are then found under the replaced model, in a section without a version level.
	vexorline line("K90950-511", "camera.model K90950-501\ncamera.version 3.10\n");
	line.section("CAMERA\\K90950-501\\3.10", "fake.model\tK90950-511\nfake.cameraversion\t3.20\n");
	line.section("CAMERA\\K90950-511", "command.preopen\tAB1;CD2;\n");
	qRegistry reg(line.conf.c_str(), 0);
	VIEWSTRINGINFO info;
	// The structure starts zeroed, so the strings and the model number checked below must have
	// been filled in by the inquiry.
	memset(&info, 0, sizeof info);
	ASSERT_EQ(1, inquire_cameramodel_vexor(reg, line.grabber.get(), info, "", 0));
	EXPECT_STREQ("K90950-511", info.model);
	EXPECT_STREQ("3.20", info.version);
	EXPECT_EQ(CAMERAMODEL_K90950_511, info.cameramodel);
	// Nothing went over the line before the registered "preopen" texts.
	EXPECT_EQ((std::vector<std::string>{ "AB1", "CD2" }), line.camera.texts());
}

TEST(vexordiscovery, camera_replies_never_name_a_path)
{
	struct row {
		const char *model, *version;
		// This is the expected return value: 1 when both texts may form a section name, 0
		// otherwise. A slash, a dot-dot, a control character and an empty version are each
		// refused. The overlong model would still fit the 256-byte buffer, so its refusal comes
		// from a length limit and not from running out of room.
		int named;
	} rows[] = {
		{ "K90950-511", "3.10", 1 },
		{ "K90950/511", "3.10", 0 },
		{ "K90950-511", "../3.10", 0 },
		{ "K90950-511", "3.1\x01", 0 },
		{ "..", "3.10", 0 },
		{ "K90950-511", "", 0 },
		{ "K90950-511-0123456789012345678901234567890123456789012345678901234567890", "3.10", 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		char section[256];
		// A refusal must also leave an empty string in the buffer, so that a caller never finds a
		// half-built path there.
		EXPECT_EQ(r.named, vexor_camera_section(section, sizeof section, r.model, r.version));
		if (r.named)
			EXPECT_EQ(std::string("CAMERA\\") + r.model + "\\" + r.version, section);
		else
			EXPECT_STREQ("", section);
	}
}

TEST(vexordiscovery, api_version_handed_to_the_view)
{
	struct row {
		const char *settings;
		// 0 and 1 act as switches, and the larger numbers are taken as a version with a floor of
		// 220: 250 is returned as it stands, while 100 is raised to 220. With property2 at 0, the
		// disable setting decides between 220 and 305.
		int version;
	} rows[] = {
		{ "enable.property2 0\ndisable.property2 1\n", 220 },
		{ "enable.property2 1\n", 310 },
		{ "enable.property2 0\n", 305 }, // the module's minimum
		{ "enable.property2 250\n", 250 },
		{ "enable.property2 100\n", 220 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.settings);
		// Every row gets a tree and a settings file of its own, so a setting from one row cannot
		// carry over into the next.
		zelotest::ApiTree tree("vexorapi");
		const std::string conf = tree.writeEtc("modules/grabsim.conf", r.settings);
		qRegistry reg(conf.c_str(), 0);
		EXPECT_EQ(r.version, vexor_requested_apiversion(reg));
	}
}

TEST(vexorinit, transcript_per_model)
{
	struct row {
		const char *model;
		const char *options;
		// The list is compared exactly, so an added, dropped or reordered command fails the row.
		// CT and RR appear again inside it because the initialisation repeats both after the probe
		// has already asked them.
		std::vector<std::string> texts; // after CT and RR of the probe
		int sensormode;
	} rows[] = {
		{ "K90950-511", "",
		  { "SR", "SP", "TL", "IT", "CT", "RR", "OT", "NS", "CB", "MR", "TL", "NR", "FR", "?CAI T", "?CAI I",
		    "?CAI V", "?CAI H", "?CAI B", "PS0", "PL0", "PY0", "PS1", "PL1", "PY1", "PS2", "PL2", "PY2", "PS3",
		    "PL3", "PY3", "PS4", "PL4", "PY4", "TP0,0,0,0" },
		  4 },
		{ "K5576-01TC", "W81845-01",
		  { "SR", "SP", "TL", "LT599.8", "IT", "CT", "RR", "OT", "NS", "CB", "MR", "TL", "NR", "ML", "FR",
		    "TP0,0,0,0", "OM0" },
		  3 },
		{ "K77048-01", "W8836-01",
		  { "SR", "SP", "TL", "IT", "CT", "RR", "OT", "NS", "CB", "MR", "TL", "NR", "GN", "RM", "FR", "?CAI T",
		    "?CAI I", "?CAI V", "?CAI H", "TP0,0,0,0" },
		  3 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		vexorline line(r.model);
		line.camera.set_options(r.options);
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		std::vector<std::string> texts = line.camera.texts();
		// The size is asserted first because the iterators at begin() + 2 below are valid only
		// when at least two commands were recorded.
		ASSERT_GE(texts.size(), 2u);
		EXPECT_EQ((std::vector<std::string>{ "CT", "RR" }), std::vector<std::string>(texts.begin(), texts.begin() + 2));
		EXPECT_EQ(r.texts, std::vector<std::string>(texts.begin() + 2, texts.end()));
		EXPECT_EQ(r.sensormode, view->get_sensormode());
	}
}

TEST(vexorinit, identity_strings)
{
	struct row {
		const char *options;
		// A reported option becomes part of the model string, joined by "with"; without options
		// the model stands alone.
		const char *model;
	} rows[] = {
		{ "", "K90950-511" },
		{ "W8836-01", "K90950-511 with W8836-01" },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.model);
		vexorline line;
		line.camera.set_options(r.options);
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		char text[128];
		struct {
			int id;
			const char *value;
		} strings[] = { { 0x04000104, r.model }, { 0x04000102, "S/N: 240001" }, { 0x04000105, "3.10" },
				{ 0x04000103, "Tarnoweli" } };
		for (const auto &s : strings) {
			// The buffer is shared by all the ids, so it is cleared each time; otherwise the text
			// of the previous id could be mistaken for an answer.
			memset(text, 0, sizeof text);
			EXPECT_GT(view->getstring(s.id, text, sizeof text), 0) << std::hex << s.id;
			EXPECT_STREQ(s.value, text) << std::hex << s.id;
		}
	}
}

TEST(vexorinit, report_interpreters)
{
	vexorline line;
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	struct {
		const char *text;
		// The flag matters for code 1, which gives 8 bits without it and 10 with it. The codes 7
		// and -1 have no depth and give 0.
		int flag, bits;
	} cb[] = { { "1", 0, 8 }, { "1", 1, 10 }, { "0", 0, 10 }, { "2", 0, 8 }, { "4", 0, 16 }, { "7", 1, 0 },
		   { "-1", 0, 0 } };
	for (const auto &c : cb) {
		// 99 is a depth no row expects, so each result must have been written by the call. This
		// shows that an unknown code stores 0 and does not keep the old depth.
		view->output_bits = 99;
		view->interpret_XCB(c.text, c.flag);
		EXPECT_EQ(c.bits, view->output_bits) << c.text << " " << c.flag;
	}

	// A TL report of 0 sets only the modes.
	view->command.ET->set_mode(0);
	// The exposure mode was just set to 0, so the 2 expected below can only come from the report.
	// The value is kept here to show that the report leaves it alone.
	const double et = view->command.ET->get_value();
	view->interpret_XTL("0,500.0,3.0", 1);
	EXPECT_EQ(2, view->command.ET->get_mode());
	EXPECT_EQ(2, view->command.SS->get_mode());
	EXPECT_EQ(et, view->command.ET->get_value());

	// Region counts from the camera are held to the four ranges.
	view->interpret_XNR("9,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17");
	EXPECT_LE(view->command.OE->get_count(), 4);
	// No mask region: the first range covers the whole line.
	view->interpret_XNR("1,5,10,1,7,8");
	// The report before this one set a mask region from 7 to 8. This one gives a mask count of 0
	// after the calibration range 5 to 10, so the earlier region has to be cleared.
	view->interpret_XNR("1,5,10,0");
	EXPECT_EQ(0, view->command.ME->get_count());
	int32_t first = -1, last = -1, lo = 0, hi = 0, step = 0;
	view->command.ME->get_range_value(0, first, last);
	// The end of the line is asked of the property itself, so the check does not depend on a fixed
	// sensor width.
	view->command.ME->get_support_position_range(lo, hi, step);
	EXPECT_EQ(0, first);
	EXPECT_EQ(hi, last);
	view->interpret_XMR("4,2,1,0.5,31,32,0,0,0,99,1,2,3,4,5,6,7,8,3,0");
	// The report claims 99 regions in its tenth field, and the count is held to four. The pairs
	// after it are 1-2, 3-4, 5-6 and 7-8, which makes the range at index 3 run from 7 to 8.
	EXPECT_EQ(4, view->command.ES->get_count());
	int32_t s = 0, e = 0;
	view->command.ES->get_range_value(3, s, e);
	EXPECT_EQ(7, s);
	EXPECT_EQ(8, e);
}

// The longest settings report, MR2 with four ranges, ends at field 22; the
// view reads up to 24 fields, and fields past them change nothing.
TEST(vexorinit, longest_settings_report_is_read_to_its_end)
{
	// Field 8 is the 34 checked below, field 12 the region count, fields 13 to 20 the four pairs,
	// and field 22 the closing 5.
	const std::string report = "4,2,1,0.5,31,32,33,34,0,0,0,4,1,2,3,4,5,6,7,8,3,5";
	// The extra fields bring the total to 22, 24, 25 and 28: the report alone, exactly the limit,
	// one past it and four past it.
	for (const std::string &extra : { std::string(), std::string(",9,9"), std::string(",9,9,9"), std::string(",9,9,9,9,9,9") }) {
		SCOPED_TRACE(extra);
		vexorline line;
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		view->interpret_XMR2((report + extra).c_str());
		EXPECT_EQ(34, view->command.BS4->get_value(3));
		ASSERT_EQ(4, view->command.ES->get_count());
		int32_t s = 0, e = 0;
		view->command.ES->get_range_value(3, s, e);
		EXPECT_EQ(7, s);
		EXPECT_EQ(8, e);
		EXPECT_EQ(5, view->command.BM->get_value());
	}
}

TEST(vexorinit, bad_reports_leave_the_fields)
{
	struct row {
		const char *name;
		void (*apply)(viewvexor &);
	} rows[] = {
		{ "MR garbage", [](viewvexor &v) { v.interpret_XMR("garbage,,x"); } },
		{ "MR short", [](viewvexor &v) { v.interpret_XMR("4,2,1"); } },
		{ "MR2 empty", [](viewvexor &v) { v.interpret_XMR2(""); } },
		{ "NR garbage", [](viewvexor &v) { v.interpret_XNR("x,y"); } },
		{ "NR short", [](viewvexor &v) { v.interpret_XNR("3,1,2"); } },
		{ "TL garbage", [](viewvexor &v) { v.interpret_XTL("a,b,c", 1); } },
		{ "TL short", [](viewvexor &v) { v.interpret_XTL("10.0,5.0", 1); } },
		{ "TL overlong field", [](viewvexor &v) {
			  // The report has its three fields and each is a plain number, so the length of the
			  // first is the only reason to reject it.
			  v.interpret_XTL("1000000000000000000000000000000000000000000000000000000.0,1,1", 1);
		  } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		char before[512], after[512];
		// The state is printed into one string so that a single comparison covers the fields of
		// all the report kinds and a failure shows both states. Of the ranges only the first is
		// printed, and the doubles are compared to six decimals.
		auto snapshot = [&](char *out) {
			viewvexor &v = *view;
			int32_t s[4] = {}, e[4] = {};
			v.command.ES->get_range_value(s, e);
			snprintf(out, 512, "%d %d %d %d %d,%d %d %d %d %d %d %d %.6f %.6f %.6f %d", v.sensor_kind,
				 v.model_field3, v.command.BS2->get_value(0), v.command.ES->get_count(), s[0], e[0],
				 v.command.OE->get_count(), v.command.ME->get_count(), v.command.CM->get_mode(),
				 v.command.BM->get_value(), v.command.ET->get_mode(), v.command.LS->get_mode(),
				 v.command.ET->get_value(), v.command.SS->get_value(), v.command.LS->get_value(),
				 v.command.JS->get_value(0));
		};
		// The baseline is the state after a normal initialisation, so the fields already hold the
		// camera's own values when the bad report arrives.
		snapshot(before);
		r.apply(*view);
		snapshot(after);
		EXPECT_STREQ(before, after);
	}
}

TEST(vexorinit, bad_report_replies_on_the_line)
{
	struct row {
		const char *mnemonic;
		// The mnemonic is passed as an argument because only a lambda without captures converts to
		// a plain function pointer.
		void (*fault)(vexorcam &, const char *);
	} rows[] = {
		{ "MR", [](vexorcam &c, const char *m) { c.set_overlong(m); } },
		{ "NR", [](vexorcam &c, const char *m) { c.set_crless(m); } },
		{ "TL", [](vexorcam &c, const char *m) { c.set_report(m, "garbage"); } },
		{ "MR", [](vexorcam &c, const char *m) { c.set_report(m, std::string(127, '9').c_str()); } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.mnemonic);
		vexorline line;
		// The faults touch only the MR, NR and TL replies. CT and RR stay intact, so the camera is
		// still identified and the bad reply is met during the initialisation inside make().
		r.fault(line.camera, r.mnemonic);
		std::unique_ptr<viewvexor> view = line.make();
		// The camera is still the one it said it is; nothing was read past
		// a buffer (the sanitiser watches).
		ASSERT_NE(nullptr, view);
		EXPECT_STREQ("K90950-511", view->command.CT->get_cameravalue());
	}
}
