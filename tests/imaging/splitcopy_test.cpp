// The plain frame copy split over the copy workers: every shape of copy
// (contiguous blocks, a single long row, rows with gaps, bottom-up rows, a
// copy too small to split) writes the bytes of the one-thread copy and no
// byte beside them, streamed and not, on every build of the copy loops;
// frames back to back; and the grabber's plain, direct and reload copies of
// a frame large enough to split. The walking copy objects (interleaved
// halves, orientations, bundles, readout direction, several views) and the
// grabber's zigzag copy write, split over the workers, the bytes they write
// on one thread.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "copybands.h"
#include "copyimage_orientaion.h"
#include "copyimage_readoutbidirection.h"
#include "copyimagefactory.h"
#include "copywalk.h"
#include "grabimpl.h"
#include "imagingtestutil.h"
#include "splitcopy.h"
#include "streamcopy.h"

using namespace imgtest;

namespace {

struct thresholdscope {
	const int64_t before = streamcopy_threshold();
	~thresholdscope() { streamcopy_set_threshold(before); }
};

// A copy's shape: rows of bytes bytes read srcstep apart (bottom-up when
// up) and written dststep apart.
struct shape {
	const char *name;
	int rows, bytes, srcstep, dststep;
	bool up;
};

const shape shapes[] = {
	{ "contiguous rows", 37, 4096, 4096, 4096, false },
	{ "one long row", 1, 100000 + 17, 100000 + 17, 100000 + 17, false },
	{ "one short row", 1, 5, 5, 5, false },
	{ "rows with gaps", 33, 1001, 1003, 1010, false },
	{ "two rows", 2, 77, 80, 81, false },
	{ "bottom-up rows", 21, 515, 515, 515, true },
	{ "rows in wider rows", 5, 3000, 3001, 3000, false },
	{},
};

// Runs the copy of k from src into a guarded destination (one byte in, a
// tail after it) through splitcopy_rows; the one-thread copy gives want.
void copy_shape(copybands *bands, const shape &k, const std::vector<uint8_t> &src, std::vector<uint8_t> &dst,
		std::vector<uint8_t> &want)
{
	dst.assign((size_t)k.dststep * k.rows + 19, 0x5A);
	want = dst;
	for (int r = 0; r < k.rows; r++)
		memcpy(&want[1 + (size_t)r * k.dststep], &src[(size_t)(k.up ? k.rows - 1 - r : r) * k.srcstep], k.bytes);
	const uint8_t *first = src.data() + (k.up ? (size_t)(k.rows - 1) * k.srcstep : 0);
	ASSERT_EQ(1, splitcopy_rows(bands, dst.data() + 1, k.dststep, first, k.up ? -k.srcstep : k.srcstep,
				    (size_t)k.bytes, k.rows));
}

} // namespace

TEST(SplitCopy, EveryShapeWritesTheOneThreadBytes)
{
	thresholdscope restore;
	copybands bands;
	bands.set_split_bytes(0);
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (const shape *k = shapes; k->name; k++) {
				SCOPED_TRACE(std::string(k->name) + (threshold ? "" : " streamed"));
				const auto src = random_bytes((size_t)k->srcstep * k->rows, k->rows);
				std::vector<uint8_t> dst, want;
				for (copybands *b : { &bands, (copybands *)nullptr }) {
					copy_shape(b, *k, src, dst, want);
					ASSERT_TRUE(want == dst) << (b ? "split" : "one thread");
				}
			}
		}
	});
	// Nothing to copy writes nothing.
	std::vector<uint8_t> none(8, 1);
	EXPECT_EQ(1, splitcopy_rows(&bands, none.data(), 4, none.data() + 4, 4, 0, 1));
	EXPECT_EQ(1, splitcopy_rows(&bands, none.data(), 4, none.data() + 4, 4, 4, 0));
	EXPECT_EQ(std::vector<uint8_t>(8, 1), none);
	// The split size is what the grabber asks before it starts workers.
	EXPECT_FALSE(splitcopy_worth(copybands::SPLIT_BYTES - 1));
	EXPECT_TRUE(splitcopy_worth(copybands::SPLIT_BYTES));
}

TEST(SplitCopy, FramesBackToBack)
{
	// Frames from three sources in turn into one destination, each checked
	// before the next starts: a worker that woke late must not write a
	// part of the previous frame over the next (bounded stress for the
	// sanitizers).
	copybands bands;
	bands.set_split_bytes(0);
	const shape k[2] = { { "blocks", 8, 8192, 8192, 8192, false }, { "rows", 40, 999, 1001, 1000, false } };
	std::vector<uint8_t> sources[2][3];
	for (int s = 0; s < 2; s++)
		for (int i = 0; i < 3; i++)
			sources[s][i] = random_bytes((size_t)k[s].srcstep * k[s].rows, 10 * s + i);
	std::vector<uint8_t> dst, want;
	for (int frame = 0; frame < 300; frame++) {
		const int s = frame & 1;
		copy_shape(&bands, k[s], sources[s][frame % 3], dst, want);
		ASSERT_TRUE(want == dst) << k[s].name << " frame " << frame;
	}
}

namespace {

// A grabber with one capture buffer of the test's own, 16-bit mono.
class splitgrabber : public grabimpl
{
public:
	std::vector<uint8_t> buffer;

	int get_allocated_framecount() override { return m_framecount; }
	void *lock_capture_buffer(int, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		return buffer.data();
	}
	void unlock_capture_buffer() override {}
	int lock_reload_devicebuffer(int, void *&src, int &rowbytes) override
	{
		rowbytes = m_rawrowbytes;
		src = buffer.data();
		return 1;
	}
	int unlock_reload_devicebuffer() override { return 1; }

	void frames(int width, int height, int rowbytes)
	{
		m_streamtype = streamtype(0x10);
		m_width = width;
		m_height = height;
		m_rawrowbytes = rowbytes;
		m_channels = 1;
		m_framebytes = rowbytes * height;
		m_framecount = 1;
		m_lastreadyframe = 0;
		buffer = random_bytes((size_t)m_framebytes, 7);
	}
};

} // namespace

TEST(SplitCopy, GrabberCopiesOfALargeFrame)
{
	// Frames above the split size: the whole frame (one block) and a
	// region at odd offsets into wider rows, through the copy, direct and
	// reload entries, a few frames each; the workers start with the first.
	splitgrabber g;
	const int W = 2048, H = 1100, R = W * 2 + 64;
	g.frames(W, H, R);
	ASSERT_TRUE(splitcopy_worth((int64_t)W * 2 * H));
	struct region {
		int left, top, width, height, step;
	} regions[] = { { 0, 0, W, H, W * 2 }, { 3, 1, W - 5, H - 3, (W - 5) * 2 + 6 } };
	for (const region &a : regions) {
		ASSERT_TRUE(splitcopy_worth((int64_t)a.width * 2 * a.height));
		std::vector<uint8_t> want((size_t)a.step * a.height, 0x3C);
		for (int r = 0; r < a.height; r++)
			memcpy(&want[(size_t)r * a.step], &g.buffer[(size_t)(a.top + r) * R + a.left * 2], (size_t)a.width * 2);
		const std::function<int(std::vector<uint8_t> &)> entries[] = {
			[&](std::vector<uint8_t> &d) {
				return g.copy_frame(d.data(), a.step, 0, a.left, a.top, a.width, a.height, g.m_streamtype, 0, 0,
						    nullptr);
			},
			[&](std::vector<uint8_t> &d) {
				return g.copy_frame_direct(d.data(), a.step, g.buffer.data(), a.left, a.top, a.width, a.height);
			},
			[&](std::vector<uint8_t> &d) {
				return g.copy_reloadframe_devicebuffer(d.data(), a.step, 0, a.left, a.top, a.width, a.height,
								       g.m_streamtype);
			},
		};
		for (int e = 0; e < 3; e++) {
			for (int frame = 0; frame < 4; frame++) {
				std::vector<uint8_t> dst(want.size(), 0x3C);
				ASSERT_EQ(1, entries[e](dst));
				ASSERT_TRUE(want == dst) << "entry " << e << " region " << a.left << " frame " << frame;
			}
		}
	}
	EXPECT_NE(nullptr, g.m_copybands.load());
}

namespace {

constexpr int32_t MONO16 = 0x10;
constexpr int32_t MONO8 = 0x08;

// A copy object's case: how to make it, the source bytes it reads and the
// output bytes it writes.
struct walkcase {
	std::string name;
	std::function<copyimagebase *()> make;
	size_t srcbytes, dstbytes;
};

std::vector<walkcase> walkcases()
{
	// Frames with odd widths and heights; the halves of the interleaved
	// ones are read from both ends.
	const int Ws = 37, Hs = 90;
	const IMAGEPARAM whole16 = param(MONO16, 0, 0, Ws, Hs), whole8 = param(MONO8, 0, 0, Ws, Hs);
	const size_t frame16 = (size_t)Ws * Hs * 2;
	std::vector<walkcase> cases;
	struct interleaved {
		int code, L, T, W, H;
	} halves[] = { { 0, 1, 10, 33, 71 }, { 2, 0, 20, 37, 50 }, { 0, 2, 3, 30, 40 }, { 0, 0, 50, 37, 40 },
		       { 4, 1, 10, 33, 70 }, { 1, 0, 44, 37, 3 },   { 5, 3, 2, 31, 87 },  { 7, 0, 0, 37, 40 } };
	for (const auto &k : halves)
		cases.push_back({ "interleave code " + std::to_string(k.code) + " top " + std::to_string(k.T),
				  [=] {
					  return new_copyimage_interleave(k.code << 24, whole16,
									  param(MONO16, k.L, k.T, k.W, k.H));
				  },
				  frame16, (size_t)k.W * k.H * 2 });
	for (int code = 0; code < 8; code++)
		for (int32_t value : { MONO8, MONO16 })
			cases.push_back({ "orientation code " + std::to_string(code) + " bits " + std::to_string(value),
					  [=] {
						  auto *c = new copyimage_orientaion();
						  c->initialize(code << 24, value == MONO8 ? whole8 : whole16,
								param(value, 3, 5, Ws - 4, Hs - 7), nullptr);
						  return c;
					  },
					  frame16, (size_t)(Ws - 4) * (Hs - 7) * 2 });
	// Three frames of 30 rows in one buffer, 6 bytes between them.
	const int N = 30, R = Ws * 2, S = N * R + 6;
	for (int code : { 0, 2, 5 })
		cases.push_back({ "bundle code " + std::to_string(code),
				  [=] {
					  BUNDLEINFO b = { 3, R, S };
					  return new_copyimage_verticalbundled(code << 24, param(MONO16, 0, 0, Ws, 3 * N),
									       param(MONO16, 1, 2, Ws - 3, N - 5), &b);
				  },
				  (size_t)3 * S, (size_t)3 * (Ws - 3) * (N - 5) * 2 });
	cases.push_back({ "readout direction",
			  [=] {
				  BUNDLEINFO b = { 3, R, S };
				  copyimagebase *c = new_copyimage_readoutbidirection(0, param(MONO16, 0, 0, Ws, 3 * N),
										      param(MONO16, 0, 0, Ws, N), &b);
				  auto *o = static_cast<COPYIMAGE_READOUTOPTION *>(c->get_copyimage_optionpointer());
				  o->state = 1;
				  o->directions[1] = 1;
				  return c;
			  },
			  (size_t)3 * S, (size_t)3 * N * R });
	cases.push_back({ "two views",
			  [=] {
				  IMAGEPARAM srcs[2] = { whole16, whole16 };
				  IMAGEPARAM dsts[2] = { param(MONO16, 1, 0, 20, 33), param(MONO16, 3, 7, 30, 80) };
				  return new_copyimage_multiview(0x06000000, 2, srcs, dsts, nullptr);
			  },
			  frame16, (size_t)(20 * 33 + 30 * 80) * 2 });
	return cases;
}

} // namespace

TEST(SplitCopy, WalkingCopiesWriteTheOneThreadBytes)
{
	thresholdscope restore;
	copybands bands;
	bands.set_split_bytes(0);
	const std::vector<walkcase> cases = walkcases();
	on_every_level([&](int) {
		for (int64_t threshold : { (int64_t)0, (int64_t)STREAMCOPY_NEVER }) {
			streamcopy_set_threshold(threshold);
			for (const walkcase &k : cases) {
				SCOPED_TRACE(k.name + (threshold ? "" : " streamed"));
				std::unique_ptr<copyimagebase> alone(k.make()), split(k.make());
				ASSERT_TRUE(alone && split);
				split->set_copybands(&bands);
				const auto src = random_bytes(k.srcbytes, (unsigned)k.srcbytes);
				// One byte in and a tail after the output: nothing
				// beside it is written.
				std::vector<uint8_t> want(k.dstbytes + 19, 0x5A), dst(want);
				ASSERT_EQ(1, alone->copy_frame(want.data() + 1, reinterpret_cast<const char *>(src.data()),
							       nullptr));
				ASSERT_EQ(1, split->copy_frame(dst.data() + 1, reinterpret_cast<const char *>(src.data()),
							       nullptr));
				ASSERT_TRUE(want == dst);
				ASSERT_EQ(0x5A, want[0]);
				ASSERT_EQ(std::vector<uint8_t>(18, 0x5A), std::vector<uint8_t>(want.end() - 18, want.end()));
			}
		}
	});
}

TEST(SplitCopy, WalkSetRowsAcrossWalksAndFrames)
{
	// Two walks of unequal rows (one a whole row per sample, one mirrored
	// 16-bit samples) over two frames, cut into bands of every size: the
	// bands meet inside a walk, between walks and between frames.
	copywalk w[3];
	w[0].start = 7, w[0].rowstep = 100, w[0].pixels = 1, w[0].rows = 5, w[0].dstrowbytes = 60, w[0].samplebytes = 41;
	w[1].start = 598, w[1].pixstep = -2, w[1].rowstep = -100, w[1].pixels = 20, w[1].rows = 4, w[1].dstoffset = 300,
	w[1].dstrowbytes = 60, w[1].samplebytes = 2;
	w[2].rows = 3; // copies nothing
	copywalk_set set;
	set.walks = w;
	set.count = 3;
	set.frames = 2;
	set.srcframestep = 700;
	set.dstframestep = 560;
	const auto src = random_bytes(1400, 5);
	std::vector<uint8_t> want(1120, 0x11);
	for (int f = 0; f < 2; f++) {
		for (int r = 0; r < 5; r++)
			memcpy(&want[f * 560 + r * 60], &src[f * 700 + 7 + r * 100], 41);
		for (int r = 0; r < 4; r++)
			for (int i = 0; i < 20; i++)
				memcpy(&want[f * 560 + 300 + r * 60 + i * 2], &src[f * 700 + 598 - r * 100 - i * 2], 2);
	}
	copybands bands;
	bands.set_split_bytes(0);
	for (copybands *b : { (copybands *)nullptr, &bands }) {
		for (int frame = 0; frame < 50; frame++) {
			std::vector<uint8_t> dst(1120, 0x11);
			ASSERT_EQ(1, copywalk_run(b, set, dst.data(), src.data()));
			ASSERT_TRUE(want == dst) << (b ? "split" : "one thread") << " frame " << frame;
		}
	}
}

TEST(SplitCopy, GrabberGivesItsCopyObjectTheWorkers)
{
	// A buffer worth splitting: the copy object chosen at allocation
	// copies with the grabber's workers; a small one starts none.
	struct alloc {
		int width, height;
		bool workers;
	} allocs[] = { { 64, 8, false }, { 2048, 1100, true } };
	for (const alloc &a : allocs) {
		splitgrabber g;
		g.frames(a.width, a.height, a.width * 2);
		GRABAREA source = {}, target = {};
		source.width = target.width = a.width;
		source.height = a.height;
		target.height = a.height - 2;
		target.top = 1;
		// Tap-interleaved rows across the middle: a copy object.
		g.m_streamtype = streamtype(0x20000010);
		ASSERT_EQ(1, g.allocbuffer(source, target, 1, nullptr));
		ASSERT_NE(nullptr, g.m_copyimage);
		EXPECT_EQ(a.workers, g.m_copybands.load() != nullptr);
	}
}

TEST(SplitCopy, GrabberInterleaveOfALargeFrame)
{
	// The grabber's own tap-interleave copy (no copy object) of a frame
	// worth splitting, each class's row orders, a region across the middle
	// at odd offsets.
	const int W = 2048, H = 1100, R = W * 2, h = H / 2;
	const int L = 3, T = 5, w = W - 5, n = H - 9, step = w * 2 + 6;
	for (uint32_t cls : { 0x2u, 0x3u, 0x8u, 0x9u }) {
		SCOPED_TRACE(cls);
		splitgrabber g;
		g.frames(W, H, R);
		g.m_streamtype = streamtype((int32_t)(cls << 28 | 0x10));
		std::vector<uint8_t> want((size_t)step * n, 0x3C);
		for (int r = 0; r < n; r++) {
			const int y = T + r, j = y - h;
			const int row = y < h ? ((cls == 0x2 || cls == 0x8) ? 2 * y : 2 * (h - 1 - y))
					      : ((cls == 0x3 || cls == 0x8) ? 2 * j + 1 : H - 1 - 2 * j);
			memcpy(&want[(size_t)r * step], &g.buffer[(size_t)row * R + L * 2], (size_t)w * 2);
		}
		std::vector<uint8_t> dst(want.size(), 0x3C);
		ASSERT_EQ(1, g.copy_frame(dst.data(), step, 0, L, T, w, n, g.m_streamtype, 0, 0, nullptr));
		ASSERT_TRUE(want == dst);
		EXPECT_NE(nullptr, g.m_copybands.load());
	}
}
