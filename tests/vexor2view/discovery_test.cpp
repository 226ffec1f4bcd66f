// Discovery of a gen-2 camera over the simulated grabber's serial line and
// the initialisation that follows: the interface bit, the NAK repetitions,
// the API level, the grabber's own identity, the fake texts, the start-up
// inquiries per variant, the temperature protection, the device strings and
// the sensor blocks.
#include "vexor2fixture.h"

#include <string.h>

#include "zeloerr.h"

using namespace vexor2test;

TEST(vexor2discovery, which_lines_give_a_view)
{
	// NAK and silence have different limits. A refused CT is sent up to three times in all, a CT
	// without an answer twice. The model is judged after RR, so garbage and unknown names still
	// show both texts.
	struct row {
		const char *name;
		std::string settings;
		void (*fault)(vexor2cam &);
		bool view;
		std::vector<std::string> probe; // the first texts on the line
	} rows[] = {
		{ "accepted at once", LINE, [](vexor2cam &) {}, true, { "CT", "RR" } },
		{ "NAK, then accepted", LINE, [](vexor2cam &c) { c.set_nak_next(1); }, true, { "CT", "CT", "RR" } },
		{ "NAK twice, then accepted", LINE, [](vexor2cam &c) { c.set_nak_next(2); }, true,
		  { "CT", "CT", "CT", "RR" } },
		{ "NAK three times", LINE, [](vexor2cam &c) { c.set_nak("CT", 3); }, false, { "CT", "CT", "CT" } },
		{ "silent, then accepted", LINE, [](vexor2cam &c) { c.set_silent_for("CT", 1); }, true, { "CT", "CT", "RR" } },
		{ "silent twice", LINE, [](vexor2cam &c) { c.set_silent_for("CT", 2); }, false, { "CT", "CT" } },
		{ "no interface bit: no traffic", "serial.recoverytime 0\nenable.property2 310\n",
		  [](vexor2cam &) {}, false, {} },
		{ "enable 0 and disable 1: refused after CT",
		  "serial.recoverytime 0\ngrabspec.0 256\nenable.property2 0\ndisable.property2 1\n",
		  [](vexor2cam &) {}, false, { "CT" } },
		{ "no keys: refused after CT", "serial.recoverytime 0\ngrabspec.0 256\n", [](vexor2cam &) {}, false,
		  { "CT" } },
		{ "RR refused", LINE, [](vexor2cam &c) { c.set_nak("RR", -1); }, false, { "CT", "RR" } },
		{ "CT longer than any reply", LINE, [](vexor2cam &c) { c.set_overlong("CT"); }, false, { "CT" } },
		{ "garbage model", LINE, [](vexor2cam &c) { c.set_report("CT", "\x01\x02zz"); }, false,
		  { "CT", "RR" } },
		{ "unknown model", LINE, [](vexor2cam &c) { c.set_report("CT", "K12345-678"); }, false,
		  { "CT", "RR" } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line("K59952-321", r.settings);
		// The fault has to be in place before make(), because discovery is the first traffic on
		// the line.
		r.fault(line.camera);
		std::unique_ptr<viewvexor2cmd> view = line.make();
		EXPECT_EQ(r.view, view != nullptr);
		std::vector<std::string> all = line.camera.texts();
		// Without a view the whole transcript must match, which proves that nothing is sent after
		// the refusal. With a view the initialisation adds its own texts, so just the beginning is
		// compared.
		if (!r.view) {
			EXPECT_EQ(r.probe, all);
		} else {
			ASSERT_GE(all.size(), r.probe.size());
			EXPECT_EQ(r.probe, std::vector<std::string>(all.begin(), all.begin() + (long)r.probe.size()));
		}
	}
}

TEST(vexor2discovery, grabber_identity_and_fake_texts)
{
	// The grabber names the camera: nothing on the line before "preopen".
	vexor2line line("K59952-321",
			std::string(LINE) + "camera.model K59952-999\ncamera.version 2.10.00\n");
	// The two sections form a chain: the grabber's model and version lead to the first, whose fake
	// model K59952-321 leads to the second, and that one's preopen command is sent.
	line.section("CAMERA\\K59952-999\\2.10.00", "fake.model\tK59952-321\n");
	line.section("CAMERA\\K59952-321", "command.preopen\tAB1;\n");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	std::vector<std::string> all = line.camera.texts();
	ASSERT_FALSE(all.empty());
	// AB1 in first place shows that no CT or RR went out to find the model.
	EXPECT_EQ("AB1", all[0]);
	EXPECT_EQ(0, line.camera.count("RR") - 1); // only the initial inquiry asks
	EXPECT_EQ(CAMERAMODEL_K59952_321, view->identity().cameramodel);

	// One character is no fake model.
	vexor2line one("K59952-321", std::string(LINE) + "camera.model K59952-999\ncamera.version 2.10.00\n");
	// The one-character text is not taken over, and K59952-999 by itself gives no view.
	one.section("CAMERA\\K59952-999\\2.10.00", "fake.model\tK\n");
	EXPECT_EQ(nullptr, one.make());
}

TEST(vexor2discovery, camera_texts_that_cannot_name_a_section_are_not_paths)
{
	vexor2line line("K59952-321");
	line.camera.set_report("RR", "..\\..\\x");
	// This section sits exactly where a path built from the RR reply would point. Were it read,
	// the camera would turn into a K4369; the model checked below shows that it was not.
	line.section("CAMERA\\K59952-321\\..\\..\\x", "fake.model\tK4369-JQ98803\n");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	EXPECT_EQ(CAMERAMODEL_K59952_321, view->identity().cameramodel);
}

TEST(vexor2initialise, start_up_inquiries_per_variant)
{
	struct row {
		const char *name;
		const char *model;
		const char *wf;
		// CT and RR appear here a second time because the initialisation asks them again after
		// discovery. With the protection tripped (WF 2) most inquiries are left out, SP and IT
		// among them, and the camera id falls back to "S/N: 00000".
		std::vector<std::string> head; // from "RW" or "SP" (after discovery's)
		const char *cameraid;
		int status; // SP and IT of the start-up status
	} rows[] = {
		{ "variant 0x1: RW 1, WF 0: not protected", "K49235-501", "0",
		  { "RW", "WF", "SP", "IT", "CT", "RR", "NS", "?CAI T", "?CAI I", "?CAI H", "?CAI V", "?CAI B", "?CAI N",
		    "?VER" },
		  "S/N: 250042", 1 },
		{ "variant 0x1 with protection tripped", "K49235-501", "2",
		  { "RW", "WF", "?CAI T", "?CAI N", "?VER", "NS" }, "S/N: 00000", 0 },
		{ "variant 0x2: ?CAI N", "K4369-JQ98803", "0",
		  { "SP", "IT", "CT", "RR", "NS", "?CAI T", "?CAI I", "?CAI H", "?CAI V", "?CAI B", "?CAI N", "?VER" },
		  "S/N: 250042", 1 },
		{ "variant 0: no ?CAI N", "K59952-321", "0",
		  { "SP", "IT", "CT", "RR", "NS", "?CAI T", "?CAI I", "?CAI H", "?CAI V", "?CAI B", "?VER" },
		  "S/N: 250042", 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexor2line line(r.model);
		line.camera.set_report("WF", r.wf);
		// A tripped protection takes both replies: RW 1 says that the camera has the protection,
		// WF 2 that it has acted.
		if (strcmp(r.wf, "2") == 0)
			line.camera.set_report("RW", "1");
		std::unique_ptr<viewvexor2cmd> view = line.make();
		ASSERT_NE(nullptr, view);
		std::vector<std::string> all = line.camera.texts();
		// A view exists at this point, so discovery's CT and RR are known to be there and can be
		// cut off.
		all.erase(all.begin(), all.begin() + 2); // discovery's CT and RR
		ASSERT_GE(all.size(), r.head.size());
		EXPECT_EQ(r.head, std::vector<std::string>(all.begin(), all.begin() + (long)r.head.size()));
		char id[80] = {};
		EXPECT_GT(view->getstring(0x04000102, id, sizeof id), 0);
		EXPECT_STREQ(r.cameraid, id);
		// The count covers the whole start-up, so it also catches an SP or IT sent later than the
		// compared beginning.
		EXPECT_EQ(r.status, line.camera.count("SP"));
		EXPECT_EQ(r.status, line.camera.count("IT"));
	}
}

TEST(vexor2initialise, device_strings_and_sensor_mode)
{
	vexor2line line("K59952-321");
	std::unique_ptr<viewvexor2cmd> view = line.make();
	ASSERT_NE(nullptr, view);
	// Only the model is given by the test; vendor, version and serial number are what the
	// simulated camera answers by default.
	struct row {
		int id;
		const char *text;
	} rows[] = {
		{ 0x04000103, "Tarnoweli" },
		{ 0x04000104, "K59952-321" },
		{ 0x04000105, "2.10.00" },
		{ 0x04000102, "S/N: 250042" },
	};
	for (const row &r : rows) {
		// The buffer is zeroed for each row, so a call that writes nothing leaves an empty text
		// and cannot pass on the previous row's.
		char text[128] = {};
		EXPECT_GT(view->getstring(r.id, text, sizeof text), 0) << std::hex << r.id;
		EXPECT_STREQ(r.text, text) << std::hex << r.id;
	}
}
