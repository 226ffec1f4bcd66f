// The Phoenix grabber's open and identity: capability bits by driver
// version, the identification strings and how short buffers are served,
// parameter access by name, the firmware question and the camera
// connection.
#include "phxtest.h"

using namespace phxtest;

namespace {

class Grabber : public PhoenixTest
{
protected:
	// The name and value travel in a PHXFEATURE laid over the start of a zeroed _GRAB_FEATURE, the
	// block setget_feature takes; PHXFEATURE must not outgrow it. Copying back afterwards makes
	// value both input and output, also when the call is refused.
	int32_t feature(uint32_t control, const char *name, int32_t &value)
	{
		_GRAB_FEATURE f;
		memset(&f, 0, sizeof(f));
		PHXFEATURE p = { control, 0, name, value };
		memcpy(&f, &p, sizeof(p));
		const int32_t r = grabber(0)->setget_feature(f);
		memcpy(&p, &f, sizeof(p));
		value = p.value;
		return r;
	}
};

TEST_F(Grabber, CapabilityBitsByDriverVersion)
{
	// The bits do not simply grow with the version: 0x08000000 is there at 5.57.40, missing at
	// 5.58.00 and 5.58.100, and back at 5.58.110, so one "at least" comparison cannot decide it.
	// In the text the low byte appears as hex without a leading zero, followed by a 0: 0x04 gives
	// 40, 0x11 gives 110.
	const struct {
		uint32_t revsw;
		const char *text;
		uint32_t bits;
	} cases[] = {
		{ 0x055811, "5.58.110.0000", 0x08000000 },
		{ 0x055810, "5.58.100.0000", 0 },
		{ 0x058001, "5.80.10.0000", 0x0C000000 },
		{ 0x056800, "5.68.00.0000", 0x08000000 },
		{ 0x055704, "5.57.40.0000", 0x08000000 },
		{ 0x055703, "5.57.30.0000", 0 },
		// Replaced by the module-wide text, which the string request fills.
		{ 0x055800, "5.58.00.0000", 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		module.reset();
		// This text is global and outlives the module, so one left by an earlier round could stand
		// in for this board's version.
		g_cbDriverVersion[0] = 0;
		ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1", 0x020000, c.revsw).channel(1).text), 1);
		ASSERT_EQ(grabber(0)->open(), 1);
		GRABSPEC spec;
		grabber(0)->get_grabspec(&spec, sizeof(spec));
		EXPECT_EQ(spec.word[3] & 0x0C000000u, c.bits);
		EXPECT_EQ(spec.word[3] & 0xE0000000u, 0xE0000000u);
		EXPECT_EQ(spec.word[1], 24u);
		EXPECT_EQ(spec.word[8], 66000000u);
		EXPECT_EQ(spec.word[0], 0x3700u);
		// The "x" makes a request that writes nothing fail the comparison.
		char text[64] = "x";
		grabber(0)->getstring(0x4000106, text, sizeof(text));
		EXPECT_STREQ(text, c.text);
		grabber(0)->close(1);
	}
}

TEST_F(Grabber, StringsAndShortBuffers)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text), 1);
	grabber_phoenix *g = grabber(0);
	char text[32];
	memset(text, 'x', sizeof(text));
	// The result counts the terminator: five bytes hold "Acti" and its zero, and the 13 letters of
	// "ActiveSilicon" need 14. The x filling proves that the call itself terminates a cut text.
	EXPECT_EQ(g->getstring(0x4000103, text, 5), 5);
	EXPECT_STREQ(text, "Acti");
	EXPECT_EQ(g->getstring(0x4000103, text, 14), 14);
	EXPECT_STREQ(text, "ActiveSilicon");
	EXPECT_EQ(g->getstring(0x4000103, text, 0), 0);
	EXPECT_EQ(g->getstring(0x4000103, nullptr, 14), 0);
	// Not every string counts its terminator: this one and the model below return the bare length,
	// 4 and 8, while "PHX1A" returns 6.
	EXPECT_EQ(g->getstring(0x4000102, text, sizeof(text)), 4);
	EXPECT_STREQ(text, "PHX2");
	EXPECT_EQ(g->getstring(0x4000001, text, sizeof(text)), 6);
	EXPECT_STREQ(text, "PHX1A");
	EXPECT_EQ(g->getstring(0x4000101, text, sizeof(text)), 17);
	EXPECT_STREQ(text, "AS-PHX-D24CL-PE1");
	// The model falls to the base: the selector flag is not set here.
	EXPECT_EQ(g->getstring(0x4000104, text, sizeof(text)), 8);
	EXPECT_STREQ(text, "(DIRECT)");
	// An empty text writes an empty string.
	EXPECT_EQ(g->getstring(0x4000107, text, sizeof(text)), 0);
	// The buffer still held "(DIRECT)", so a result of 0 here does not mean it was left alone.
	EXPECT_STREQ(text, "");
	// The device properties of the open step.
	EXPECT_GT(g->getstring(0x400010E, text, sizeof(text)), 0);
	EXPECT_EQ(strncmp(text, "ASL_REVHW=2.0.0", 15), 0);
}

TEST_F(Grabber, CoaXPressStringsComeFromTheCamera)
{
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B);
	ASSERT_EQ(start(b.channel(1, cxpchannel(1, "cxp.serial 000123\n")).text, false, GRABINIT_SELECTOR), 1);
	char text[40];
	grabber(0)->getstring(0x4000103, text, sizeof(text));
	EXPECT_STREQ(text, "TARNOWELI");
	grabber(0)->getstring(0x4000104, text, sizeof(text));
	EXPECT_STREQ(text, "C-TEST");
	grabber(0)->getstring(0x4000105, text, sizeof(text));
	EXPECT_STREQ(text, "1.0");
	EXPECT_EQ(grabber(0)->get_cameratype(), 16);
	GRABSPEC spec;
	grabber(0)->get_grabspec(&spec, sizeof(spec));
	EXPECT_EQ(spec.word[0], 0x10000000u);
	EXPECT_EQ(spec.word[3] & 0x01000000u, 0x01000000u);
	int alive = 0;
	EXPECT_EQ(grabber(0)->get_systemalive(alive), 1);
	EXPECT_EQ(alive, 2);
	// The state is asked anew at each call: changing this parameter alone turns 2 into 1, while
	// the call's own result stays 1.
	phxsim_set_param(1, 1, PHX_CL_INFO, 0x300);
	EXPECT_EQ(grabber(0)->get_systemalive(alive), 1);
	EXPECT_EQ(alive, 1);
}

TEST_F(Grabber, SystemAliveNeedsABoardThatTells)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text), 1);
	int alive = 0;
	// Here the call itself fails, so a caller must check the result before using alive.
	EXPECT_EQ(grabber(0)->get_systemalive(alive), (int32_t)0x80000F03);
}

TEST_F(Grabber, FeatureAccessByName)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text), 1);
	int32_t v = PHX_ENABLE;
	// Case does not matter and the name ends at the first space, so the trailing "x" is ignored.
	EXPECT_EQ(feature(0x300300, "phx_acq_continuous x", v), 1);
	EXPECT_EQ(param(PHX_ACQ_CONTINUOUS), (uint32_t)PHX_ENABLE);
	EXPECT_EQ(v, PHX_ENABLE);
	v = 0;
	EXPECT_EQ(feature(0x300200, "PHX_ACQ_CONTINUOUS", v), 1);
	EXPECT_EQ(v, PHX_ENABLE);

	// A name must match whole: "PHX_ACQ" is only a prefix, and a leading space leaves nothing to
	// match.
	const struct {
		uint32_t control;
		const char *name;
		int32_t result;
	} refused[] = {
		{ 0x300300, "PHX_ACQ", (int32_t)0x80000808 },
		{ 0x300300, "", (int32_t)0x80000808 },
		{ 0x300300, " PHX_ACQ_CONTINUOUS", (int32_t)0x80000808 },
		{ 0x300400, "PHX_ACQ_CONTINUOUS", (int32_t)0x8300100A },
		{ 0x310100, "PHX_ACQ_CONTINUOUS", (int32_t)0x80000821 },
		// Pointer, handler and text parameters have no 32-bit value.
		{ 0x300100, "PHX_DST_PTRS_VIRT", (int32_t)0x80000808 },
		{ 0x300200, "phx_error_handler", (int32_t)0x80000808 },
		{ 0x300200, "PHX_BOARD_PROPERTIES", (int32_t)0x80000808 },
		{ 0x300100, "PHX_EVENT_CONTEXT", (int32_t)0x80000808 },
	};
	for (const auto &r : refused) {
		int32_t x = 1;
		EXPECT_EQ(feature(r.control, r.name, x), r.result) << r.name << " " << std::hex << r.control;
	}

	// The channel's failures come back.
	phxsim_fault(1, 1, PHXSIM_FAULT_SET, PHX_ACQ_SKIP, -7, 1);
	v = 2;
	// The set fault answers control 0x300100 and the get fault 0x300200, which shows the direction
	// each selects. Status -7 maps to 0x8300100A here, but to 0x83001002 on the register port.
	EXPECT_EQ(feature(0x300100, "PHX_ACQ_SKIP", v), (int32_t)0x8300100A);
	phxsim_fault(1, 1, PHXSIM_FAULT_GET, PHX_ACQ_SKIP, -7, 1);
	EXPECT_EQ(feature(0x300200, "PHX_ACQ_SKIP", v), (int32_t)0x8300100A);
	EXPECT_EQ(dicts[0].length, 18);
	int n = 0;
	// An entry of length zero ends the table, so a parameter added or removed changes this count.
	while (dicts[n].length)
		n++;
	EXPECT_EQ(n, 151);
}

TEST_F(Grabber, FirmwareUpdateQuestion)
{
	boardtext b = cxpboard(1, "AS-FBD-2XCXP6-2PE8", "2xCXP6: 1 Camera", 0x02050B, 0x020600);
	ASSERT_EQ(phxsim_load_text(b.channel(1, cxpchannel(1)).text.c_str(), ""), 1);
	ASSERT_EQ(myPHX::preinitialize(), 1);
	// This grabber sits directly on the first table entry without the module, so the test must
	// uninitialize it and then reset the table itself.
	grabber_phoenix g(&g_myPHX[0]);
	const std::string path = tree.writeEtc("modules/grabphoenix.conf", "ignore.firmwaremismatch 0\n");
	ASSERT_EQ(g.initialize(path.c_str(), 1), 1);
	EXPECT_EQ(g.is_necessary_firmwareupdate(), 1);
	tree.writeEtc("modules/grabphoenix.conf", "ignore.firmwaremismatch 1\n");
	// Initializing again rereads the rewritten file: the same board now answers 0.
	ASSERT_EQ(g.initialize(path.c_str(), 0), 1);
	EXPECT_EQ(g.is_necessary_firmwareupdate(), 0);
	g.uninitialize();
	myPHX::reset_table();
}

TEST_F(Grabber, SelectorModeByInterface)
{
	ASSERT_EQ(start(clboard(1, "AS-PHX-D24CL-PE1").channel(1).text, false, GRABINIT_SELECTOR), 1);
	char text[32];
	grabber(0)->getstring(0x4000104, text, sizeof(text));
	EXPECT_STREQ(text, "(SELECTOR)");
	// The mode is looked up at each request, so the switch takes effect without a new start.
	grabber(0)->enable_selectormode(0);
	grabber(0)->getstring(0x4000104, text, sizeof(text));
	EXPECT_STREQ(text, "(DIRECT)");
}

} // namespace
