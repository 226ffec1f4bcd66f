// Buffer requests the machine cannot give, through the public headers: a
// frame count whose frames (with their tables) are more than the machine has,
// or more than the process's address-space limit leaves, is refused at once
// with ZELOERR_NOMEMORY before anything is allocated, by both interfaces and
// whether the device copies its frames or has them captured into; a large
// request the limit leaves room for is allocated.
//
// Every request runs under an address-space limit a little above what the
// process holds, so that a request that is not refused takes no more than
// that of the machine: it fails against the limit instead, and the
// process's peak address space shows that it was tried.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <limits.h>
#include <string.h>

#include <string>

#include "addresslimit.h"
#include "testviewfront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

// 8 MiB frames: 2048 × 2048 pixels of 16 bits.
const int kWidth = 2048;
const int kHeight = 2048;
const long long kFrameBytes = (long long)kWidth * kHeight * 2;

// Room the limit leaves above what the process holds and above its peak.
const long long kRoom = 1LL << 30;
// What a refused request may still take: a little bookkeeping, no frames.
const long long kSlack = 64LL << 20;

// How the device gets its frames: the current interface with the view's
// copies (PRIMARY BUFFER MODE AUTO) or with the frames captured into
// (DIRECT), or the old interface after its precapture.
enum route { CURRENT_AUTO, CURRENT_DIRECT, OLD };

const char *route_name(route r)
{
	return r == CURRENT_AUTO ? "CurrentCopied" : r == CURRENT_DIRECT ? "CurrentDirect" : "Old";
}

// One simulated camera of 8 MiB frames, initialised through the route's
// interface and open.
class camera : public zelotest::TestViewFront
{
public:
	explicit camera(route r)
	    : TestViewFront("e2ehuge", "frame.width " + std::to_string(kWidth) + "\nframe.height " +
					       std::to_string(kHeight) + "\nframe.period 50\n"),
	      m_route(r)
	{
		if (lib == nullptr)
			return;
		if (r == OLD) {
			int32_t count = 0;
			if (fn<decltype(&::zelo_init)>("zelo_init")(nullptr, &count, nullptr) && count == 1 &&
			    !fn<decltype(&::zelo_open)>("zelo_open")(&h, 0, nullptr))
				h = nullptr;
			if (h != nullptr && !fn<decltype(&::zelo_precapture)>("zelo_precapture")(h, 1))
				h = nullptr;
			return;
		}
		h = init_and_open();
		if (h != nullptr &&
		    fn<decltype(&::zeloprop_setvalue)>("zeloprop_setvalue")(h, ZELO_IDPROP_PRIMARYBUFFERMODE,
									   r == CURRENT_DIRECT ? 2 : 1) != 1)
			h = nullptr;
	}
	~camera()
	{
		if (lib == nullptr)
			return;
		if (m_route == OLD) {
			if (h != nullptr)
				fn<decltype(&::zelo_close)>("zelo_close")(h);
			fn<decltype(&::zelo_uninit)>("zelo_uninit")(nullptr, nullptr);
		} else {
			close_and_uninit(h);
		}
	}

	// Buffers for `frames` frames: the answer as a ZELOERR code.
	int32_t alloc(int32_t frames)
	{
		if (m_route != OLD)
			return fn<decltype(&::zelobuf_alloc)>("zelobuf_alloc")(h, frames);
		if (fn<decltype(&::zelo_allocframe)>("zelo_allocframe")(h, frames))
			return 1;
		return fn<decltype(&::zelo_getlasterror)>("zelo_getlasterror")(h, nullptr, 0);
	}
	// The bytes of one frame as the interface reports them.
	long long framebytes()
	{
		if (m_route == OLD) {
			int32_t bytes = 0;
			return fn<decltype(&::zelo_getdataframebytes)>("zelo_getdataframebytes")(h, &bytes) ? bytes : -1;
		}
		double bytes = 0;
		return fn<decltype(&::zeloprop_getvalue)>("zeloprop_getvalue")(h, ZELO_IDPROP_IMAGEFRAMEBYTES, &bytes) == 1 ?
			       (long long)bytes :
			       -1;
	}
	int32_t release()
	{
		if (m_route != OLD)
			return fn<decltype(&::zelobuf_release)>("zelobuf_release")(h, 0);
		return fn<decltype(&::zelo_freeframe)>("zelo_freeframe")(h) ? 1 : 0;
	}

	HZELO h = nullptr;

private:
	route m_route;
};

class HugeAlloc : public testing::TestWithParam<route>
{
};

} // namespace

TEST_P(HugeAlloc, RefusedBeforeAnythingIsAllocated)
{
	camera cam(GetParam());
	ASSERT_NE(nullptr, cam.h) << dlerror();
	ASSERT_EQ(kFrameBytes, cam.framebytes());
	// Once allocated and released, so that what any first allocation
	// starts (the copy thread) is there before the refused ones.
	ASSERT_EQ(1, cam.alloc(2));
	ASSERT_EQ(1, cam.release());

	struct row {
		const char *what;
		int32_t (*frames)(long long room);
		int32_t answer;
	};
	const row rows[] = {
		{ "a billion frames", [](long long) { return (int32_t)(1 << 30); }, ZELOERR_NOMEMORY },
		{ "as many frames as a count holds", [](long long) { return (int32_t)INT_MAX; }, ZELOERR_NOMEMORY },
		{ "a hundred million frames of 8 MiB", [](long long) { return (int32_t)100000000; }, ZELOERR_NOMEMORY },
		{ "more than the limit leaves",
		  [](long long room) { return (int32_t)(room / kFrameBytes + (kSlack * 2) / kFrameBytes); },
		  ZELOERR_NOMEMORY },
		{ "what the limit leaves room for", [](long long) { return (int32_t)((kRoom / 4) / kFrameBytes); }, 1 },
	};
	for (const row &r : rows) {
		SCOPED_TRACE(r.what);
		zelotest::addresslimit limit(kRoom);
		if (!limit.ok())
			GTEST_SKIP() << "no address-space limit to run under (a hard limit too low, or no /proc)";
		const long long before = zelotest::status_bytes("VmPeak");
		EXPECT_EQ(r.answer, cam.alloc(r.frames(limit.room())));
		const long long after = zelotest::status_bytes("VmPeak");
		if (r.answer < 0) {
			EXPECT_LT(after - before, kSlack) << "the refused request allocated first";
			// Nothing stayed: the device has no buffers.
			if (GetParam() != OLD) {
				int32_t status = 0;
				EXPECT_EQ(1, cam.fn<decltype(&::zelocap_status)>("zelocap_status")(cam.h, &status));
				EXPECT_EQ(ZELOCAP_STATUS_STABLE, status);
			}
		} else {
			EXPECT_EQ(1, cam.release());
		}
	}
}

INSTANTIATE_TEST_SUITE_P(Routes, HugeAlloc, testing::Values(CURRENT_AUTO, CURRENT_DIRECT, OLD),
			 [](const testing::TestParamInfo<route> &info) { return std::string(route_name(info.param)); });
