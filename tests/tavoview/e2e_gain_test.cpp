// The EM gain of a TAVO EM-CCD end to end through the public header: the
// front library, the camera module and libgrabsim.so with a simulated
// K1369-13 of firmware 2.0 on its serial line; and the contrast gain
// channels of other models, which end with their last.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "channelcheck.h"
#include "tavorig.h"

namespace {

// A K1369-13 of firmware 2.0 with its 512 x 512 frames.
struct emrig : tavotest::openrig
{
	emrig() : openrig("K1369-13-20", "frame.width 512\nframe.height 512\ngrabspec.0 1024\n") {}
};

} // namespace

TEST(TavoGainEndToEnd, SensitivityWriteSendsTheEmGain)
{
	emrig r;
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_SENSITIVITY, 100));
	EXPECT_EQ(std::vector<std::string>{ "EMG 100" }, r.texts(before));
	double value = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_SENSITIVITY, &value));
	EXPECT_EQ(100, value);
	// Its gain table is only partly known: no direct EM gain is offered.
	EXPECT_GT(0, setvalue(h, ZELO_IDPROP_DIRECTEMGAINMODE, 2));
}

TEST(TavoGainEndToEnd, ReadoutSpeedTakesTheFirstScanSpeed)
{
	// Readout-speed scheme 5 under ASL 'G': the first SSP, S M H as 1 2 3.
	emrig r;
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	auto setvalue = r.fn<decltype(&zeloprop_setvalue)>("zeloprop_setvalue");
	auto getvalue = r.fn<decltype(&zeloprop_getvalue)>("zeloprop_getvalue");
	double value = 0;
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_READOUTSPEED, &value));
	EXPECT_EQ(3, value);
	const size_t before = r.texts().size();
	ASSERT_EQ(1, setvalue(h, ZELO_IDPROP_READOUTSPEED, 2));
	EXPECT_EQ(std::vector<std::string>{ "SSP M" }, r.texts(before));
	ASSERT_EQ(1, getvalue(h, ZELO_IDPROP_READOUTSPEED, &value));
	EXPECT_EQ(2, value);
}

// A channel past a property's channels, through the header: the gains of
// the three-channel K5006-01 and of the tap pair of the K50289-504, and
// every property of those and of two cameras without channels, answer
// ZELOERR_INVALIDCHANNEL for the channel after their last, and the camera
// hears nothing.
TEST(TavoGainEndToEnd, AChannelPastAPropertysChannelsIsRefused)
{
	struct row {
		const char *model, *keys;
		std::vector<zelotest::channelproperty> withchannels;
	} const rows[] = {
		{ "K5006-01", "grabspec.0 3\n", { { ZELO_IDPROP_CONTRASTGAIN, 3 } } },
		{ "K50289-504", "grabspec.0 1024\n", { { ZELO_IDPROP_CONTRASTGAIN, 2 } } },
		{ "K30910-22C", "grabspec.0 2097152\n", {} },
		{ "K4199-95-12NR", "grabspec.0 1\n", {} },
	};
	for (const row &c : rows) {
		SCOPED_TRACE(c.model);
		tavotest::openrig r(c.model, c.keys);
		HZELO h = r.h;
		ASSERT_NE(nullptr, h) << r.failure;
		const zelotest::propertycalls calls = zelotest::front_propertycalls(r, h, [&] { return r.texts().size(); });
		EXPECT_EQ(c.withchannels, zelotest::expect_channels_refused(calls));
	}
}

TEST(TavoGainEndToEnd, ItsFramesAreReportedThroughTheDelayedFrameEvents)
{
	// The K1369's setup reports its frame events late, by the delayed-frame
	// time of its trigger (none under the internal trigger): a sequence's
	// frames still each wake a wait for a ready frame.
	emrig r;
	HZELO h = r.h;
	ASSERT_NE(nullptr, h) << r.failure;
	ZELO_API(r, zelobuf_alloc);
	ZELO_API(r, zelobuf_release);
	ZELO_API(r, zelocap_start);
	ZELO_API(r, zelocap_stop);
	ZELO_API(r, zelocap_transferinfo);
	ZELO_API(r, zelowait_close);
	ASSERT_EQ(1, zelobuf_alloc(h, 3));
	const HZELOWAIT hwait = r.open_wait(h);
	ASSERT_NE(nullptr, hwait);
	ASSERT_EQ(1, zelocap_start(h, ZELOCAP_START_SEQUENCE));
	for (int i = 0; i < 5; i++)
		ASSERT_EQ(ZELOWAIT_CAPEVENT_FRAMEREADY, r.wait_for(hwait, ZELOWAIT_CAPEVENT_FRAMEREADY)) << i;
	EXPECT_EQ(1, zelocap_stop(h));
	ZELOCAP_TRANSFERINFO info;
	memset(&info, 0, sizeof(info));
	info.size = sizeof(info);
	ASSERT_EQ(1, zelocap_transferinfo(h, &info));
	EXPECT_GE(info.nFrameCount, 5);
	EXPECT_EQ(1, zelowait_close(hwait));
	EXPECT_EQ(1, zelobuf_release(h, 0));
}
