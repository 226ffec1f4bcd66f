// The acquisition mode code both ways: the code made from the sensor mode,
// pace control and trigger properties, and a stored code read back.
#include "vexorfixture.h"

using namespace vexortest;

namespace {

enum : int {
	SENSORMODE = 0x00400210,
	PACECONTROLMODE = 0x004A0110,
	TRIGGERSOURCE = 0x00100110,
	TRIGGERENABLEACTIVE = 0x00100410,
};

} // namespace

// With sensor mode 4, pace 3 gives code 6 or 5 and pace 1 gives 1 or 0, depending on the trigger
// source. Without pace control, trigger enable 4 gives 18 for sensor modes 3 and 4.
TEST(vexorgm, code_from_the_properties)
{
	struct row {
		const char *name;
		int sensormode, pace, source, enable; // pace, enable 0: not readable
		int code;
	} rows[] = {
		{ "TDI THINNING SOFTWARE", 4, 3, 3, 0, 6 },
		{ "TDI THINNING INTERNAL", 4, 3, 1, 0, 5 },
		{ "TDI OFF EXTERNAL", 4, 1, 2, 0, 1 },
		{ "TDI OFF INTERNAL", 4, 1, 1, 0, 0 },
		{ "TDI INTERVAL", 4, 2, 2, 0, 0 },
		{ "TDI without pace, START", 4, 0, 1, 4, 18 },
		{ "AREA without pace", 1, 0, 1, 0, 8 },
		{ "AREA pace OFF", 1, 1, 3, 0, 10 },
		{ "LINE ENABLE START", 3, 0, 1, 4, 18 },
		{ "LINE ALWAYS", 3, 0, 1, 2, 0 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.name);
		vexorline line;
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		ASSERT_EQ(1, view->open(&line.device));
		put(*view, SENSORMODE, r.sensormode);
		// Zero means the put is skipped, which leaves the property as the freshly opened view has
		// it.
		if (r.pace)
			put(*view, PACECONTROLMODE, r.pace);
		put(*view, TRIGGERSOURCE, r.source);
		if (r.enable)
			put(*view, TRIGGERENABLEACTIVE, r.enable);
		// Zero is a valid code, so -1 shows that the argument was really written; the same code is
		// also the return value.
		int code = -1;
		EXPECT_EQ(r.code, view->make_GM_param(code));
		EXPECT_EQ(r.code, code);
	}
}

TEST(vexorgm, stored_code_read_back)
{
	struct row {
		int code, triggermode;
		int out[6]; // sensormode, pace, source, mode, active, enable
	} rows[] = {
		{ 6, 0, { 4, 3, 3, 6, 0, 2 } },
		{ 8, 0, { 1, 0, 1, 0, 0, 2 } },
		{ 18, 1, { 4, 0, 2, 1, 1, 4 } },
		{ 0, 2, { 4, 0, 2, 1, 3, 2 } },
		{ 0, 0, { 4, 0, 1, 0, 0, 2 } },
		{ 7, 0, { 77, 77, 77, 1, 77, 2 } },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.code);
		vexorline line; // K90950-511: a line-rate camera whose GM takes 0, 8 and 18
		std::unique_ptr<viewvexor> view = line.make();
		ASSERT_NE(nullptr, view);
		view->command.GM->set_value(r.code);
		// The trigger mode matters beside the code: code 0 reads back as source 2 with mode 2, but
		// as source 1 with mode 0.
		view->command.SS->set_mode(r.triggermode);
		// 77 marks outputs that the call leaves alone. For code 7 only the trigger mode and enable
		// are written, as 1 and 2, and the other four keep 77.
		int out[6] = { 77, 77, 77, 77, 77, 77 };
		view->interpret_GM_value(out[0], out[1], out[2], out[3], out[4], out[5]);
		EXPECT_EQ(std::vector<int>(r.out, r.out + 6), std::vector<int>(out, out + 6));
	}
}

// On a camera whose GM lacks 18, the enable value follows the code itself: 5 gives 4, while 6 and
// 1 give 0. The camera in the test above reads code 6 as enable 2.
TEST(vexorgm, enable_without_code_18)
{
	vexorline line("K90950-501"); // GM takes 0, 1, 5, 6, 10
	std::unique_ptr<viewvexor> view = line.make();
	ASSERT_NE(nullptr, view);
	struct {
		int code, enable;
	} rows[] = { { 5, 4 }, { 6, 0 }, { 1, 0 } };
	for (const auto &r : rows) {
		view->command.GM->set_value(r.code);
		view->command.SS->set_mode(1);
		// The enable output starts at 77 because 0 is an expected result and must be seen to be
		// written.
		int s = 0, p = 0, src = 0, m = 0, a = 0, e = 77;
		view->interpret_GM_value(s, p, src, m, a, e);
		EXPECT_EQ(r.enable, e) << r.code;
	}
}
