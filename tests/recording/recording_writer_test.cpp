// The ZEPIX writer on its own: its rings, its thread's checks around each
// frame write, the capacity end, the draining stop, reads through the
// thread, and what file-layer failures become. The frames come from a fake
// session; the file layer is the tests' one with faults on request (a gate
// that holds frame writes makes the rings fill without any timing).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "zeloapi4.h"
#include "zepixfile_fault.h"
#include "zepixrec_v100.h"

namespace {

const int kFrame = 256; // bytes of a test frame

// The session side of the writer: frame buffers by index, and which frame
// each buffer holds before and after the write.
class fakesource : public zepixrec_source
{
public:
	explicit fakesource(int frames)
	{
		for (int i = 0; i < frames; i++) {
			std::vector<uint8_t> f(kFrame);
			for (int k = 0; k < kFrame; k++)
				f[(size_t)k] = (uint8_t)(i * 31 + k);
			buffers.push_back(f);
			held.push_back((uint32_t)i);
			heldafter.push_back((uint32_t)i);
		}
	}
	int get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex) override
	{
		std::lock_guard<std::mutex> l(lock);
		if (index < 0 || index >= (int)buffers.size())
			return ZELOERR_RECORDINGBUFFER_OVERRUN;
		*frame = nobuffer ? nullptr : buffers[(size_t)index].data();
		bytes = kFrame;
		frameindex = held[(size_t)index];
		return 1;
	}
	int get_recording_srcmarker(int index, uint32_t &frameindex) override
	{
		std::lock_guard<std::mutex> l(lock);
		if (index < 0 || index >= (int)buffers.size())
			return ZELOERR_RECORDINGBUFFER_OVERRUN;
		frameindex = heldafter[(size_t)index];
		return 1;
	}

	std::mutex lock;
	std::vector<std::vector<uint8_t>> buffers;
	std::vector<uint32_t> held, heldafter;
	bool nobuffer = false;
};

// Waits until `done` holds; false after a safety limit (not a measured time).
template <typename F> bool eventually(F done)
{
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
	while (!done()) {
		if (std::chrono::steady_clock::now() > limit)
			return false;
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}

// What the writer's thread reports.
class notes : public callback_fromrecthread_v100
{
public:
	void do_callback(int code, void *data) override
	{
		std::lock_guard<std::mutex> l(lock);
		codes.push_back(code);
		if (code == ZEPIXREC_NOTIFY_WRITTEN) {
			const RECCALLBACK_OPTIONv100 *o = static_cast<const RECCALLBACK_OPTIONv100 *>(data);
			sequences.push_back(o->frame->sequence);
			bytes.push_back(o->frame->byteswritten);
		}
		changed.notify_all();
	}
	int count(int code)
	{
		std::lock_guard<std::mutex> l(lock);
		int n = 0;
		for (int c : codes)
			n += c == code;
		return n;
	}
	// Waits for the n-th notification `code`; false after a safety limit.
	bool wait(int code, int n = 1)
	{
		std::unique_lock<std::mutex> l(lock);
		return changed.wait_for(l, std::chrono::seconds(20), [&] {
			int k = 0;
			for (int c : codes)
				k += c == code;
			return k >= n;
		});
	}

	std::mutex lock;
	std::condition_variable changed;
	std::vector<int> codes, sequences, bytes;
};

// A writer over a fresh temporary file.
class writerrig
{
public:
	explicit writerrig(int frames = 200) : source(frames), faults(std::make_shared<zelotest::zepixfault>())
	{
		char name[] = "/tmp/zepixwriterXXXXXX";
		const int fd = mkstemp(name);
		::close(fd);
		path = name;
		auto *file = new zelotest::zepixfile_fault(faults);
		file->create(path.c_str());
		writer.reset(new zepixrec_v100(&source));
		writer->attach_file(file);
		writer->set_callback(&seen);
	}
	~writerrig()
	{
		faults->open_gate();
		writer.reset();
		unlink(path.c_str());
	}

	// One view; a marker of `replaceunit` bytes at `checkoffset`, or a row
	// snapshot of `rowbytes` there.
	int start(int capacity, int replaceunit = 0, int rowbytes = 16, int checkoffset = 0, int64_t offset = 64)
	{
		view = { 32, 0, offset, rowbytes, checkoffset, replaceunit, 0 };
		const IMGRECRECORDPARAMv100 p = { 32, 0, capacity, 1, 1, 0, &view };
		return writer->start_record(p, OVERRUN_REPLACEMARKER, 0);
	}
	std::string file()
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	std::string frame(int i) { return std::string(source.buffers[(size_t)i].begin(), source.buffers[(size_t)i].end()); }

	fakesource source;
	std::shared_ptr<zelotest::zepixfault> faults;
	notes seen;
	std::unique_ptr<zepixrec_v100> writer;
	IMGRECVIEWPARAMv100 view = {};
	std::string path;
};

TEST(RecordingWriter, TheRingReportsFourFifthsAndLosesTheFrameBeyondIt)
{
	writerrig rig;
	rig.faults->gated = true;
	ASSERT_EQ(1, rig.start(1000));
	// The first write holds the thread at the gate; the ring is empty then.
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_TRUE(rig.faults->wait_waiting(1));
	for (int i = 1; i <= 80; i++)
		ASSERT_EQ(1, rig.writer->writeimage(i, nullptr, 0)) << i;
	EXPECT_EQ(0, rig.seen.count(ZEPIXREC_NOTIFY_QUEUEHIGH));
	ASSERT_EQ(1, rig.writer->writeimage(81, nullptr, 0));
	EXPECT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_QUEUEHIGH));
	for (int i = 82; i <= 100; i++)
		ASSERT_EQ(1, rig.writer->writeimage(i, nullptr, 0)) << i;
	EXPECT_EQ(0, rig.seen.count(ZEPIXREC_NOTIFY_LOSTFRAME));
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, rig.writer->writeimage(101, nullptr, 0));
	EXPECT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_LOSTFRAME));

	rig.faults->open_gate();
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(101, rig.seen.count(ZEPIXREC_NOTIFY_WRITTEN));
	EXPECT_EQ(ZEPIXREC_NOTIFY_ENDED, rig.seen.codes.back());
	const std::string file = rig.file();
	ASSERT_GE(file.size(), (size_t)(64 + 101 * kFrame));
	for (int i = 0; i <= 100; i++)
		EXPECT_EQ(rig.frame(i), file.substr((size_t)(64 + i * kFrame), kFrame)) << i;
}

TEST(RecordingWriter, TheCapacityEndsTheRecordingAfterItsLastFrame)
{
	writerrig rig;
	rig.faults->gated = true;
	ASSERT_EQ(1, rig.start(10));
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_TRUE(rig.faults->wait_waiting(1));
	for (int i = 1; i <= 10; i++)
		ASSERT_EQ(1, rig.writer->writeimage(i, nullptr, 0)) << i;
	rig.faults->open_gate();
	ASSERT_TRUE(rig.seen.wait(ZEPIXREC_NOTIFY_ENDED));
	// The end process began after the tenth frame: the eleventh was
	// refused, and the ring takes nothing more.
	EXPECT_EQ(10, rig.seen.count(ZEPIXREC_NOTIFY_WRITTEN));
	EXPECT_EQ(0, rig.seen.count(ZEPIXREC_NOTIFY_LOSTFRAME));
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, rig.writer->writeimage(11, nullptr, 0));
	// The thread ends right behind its last notification.
	EXPECT_TRUE(eventually([&] { return !rig.writer->is_recording(); }));
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_ENDED));
	const std::string file = rig.file();
	EXPECT_EQ(rig.frame(9), file.substr(64 + 9 * kFrame, kFrame));
	EXPECT_EQ((size_t)(64 + 10 * kFrame), file.size());
}

// The frame's buffer changes before or during its write: the frame is
// lost, nothing is counted, and the next frame goes to the same place.
struct overwrite {
	const char *name;
	int replaceunit; // a marker, or a row snapshot
	bool before; // the buffer no longer holds the marker when the write begins
};

class RecordingWriterOverwrite : public testing::TestWithParam<overwrite>
{
};

void spoil_frame0(void *context, int nth)
{
	if (nth == 1)
		static_cast<fakesource *>(context)->buffers[0][8] ^= 0xFF;
}

TEST_P(RecordingWriterOverwrite, TheFrameIsLostAndTheNextTakesItsPlace)
{
	const overwrite &c = GetParam();
	writerrig rig;
	for (auto &b : rig.source.buffers)
		memcpy(b.data() + 8, OVERRUN_REPLACEMARKER, 8);
	if (c.before)
		rig.source.buffers[0][9] = 0x55;
	else {
		rig.faults->afterwrite = spoil_frame0;
		rig.faults->context = &rig.source;
	}
	ASSERT_EQ(1, rig.start(100, c.replaceunit, 16, 8));
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_EQ(1, rig.writer->writeimage(1, nullptr, 0));
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_LOSTFRAME));
	ASSERT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_WRITTEN));
	EXPECT_EQ(0, rig.seen.sequences[0]);
	EXPECT_EQ(rig.frame(1), rig.file().substr(64, kFrame));
}

INSTANTIATE_TEST_SUITE_P(Checks, RecordingWriterOverwrite,
			 testing::Values(overwrite{ "MarkerBeforeWrite", 8, true },
					 overwrite{ "MarkerDuringWrite", 8, false },
					 overwrite{ "RowDuringWrite", 0, false }),
			 [](const testing::TestParamInfo<overwrite> &i) { return std::string(i.param.name); });

TEST(RecordingWriter, FramesTheSessionCannotHandOverAreLost)
{
	writerrig rig;
	ASSERT_EQ(1, rig.start(100));
	// The buffer names another frame, then no buffer at all.
	rig.source.held[0] = 7;
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_TRUE(rig.seen.wait(ZEPIXREC_NOTIFY_LOSTFRAME, 1));
	rig.source.heldafter[1] = 9;
	ASSERT_EQ(1, rig.writer->writeimage(1, nullptr, 0));
	ASSERT_TRUE(rig.seen.wait(ZEPIXREC_NOTIFY_LOSTFRAME, 2));
	{
		std::lock_guard<std::mutex> l(rig.source.lock);
		rig.source.nobuffer = true;
	}
	ASSERT_EQ(1, rig.writer->writeimage(2, nullptr, 0));
	ASSERT_EQ(1, rig.writer->skipimage(3));
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(3, rig.seen.count(ZEPIXREC_NOTIFY_LOSTFRAME));
	EXPECT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_SKIPPED));
	EXPECT_EQ(0, rig.seen.count(ZEPIXREC_NOTIFY_WRITTEN));
}

// What a failed frame write becomes: lack of storage (the file layer's
// codes 8, 9, 14) or any other failure.
struct failure {
	int code;
	int notification;
};

class RecordingWriterFailure : public testing::TestWithParam<failure>
{
};

TEST_P(RecordingWriterFailure, TheFrameIsNotCounted)
{
	writerrig rig;
	rig.faults->failwrite = 1;
	rig.faults->failcode = GetParam().code;
	ASSERT_EQ(1, rig.start(100));
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_EQ(1, rig.writer->writeimage(1, nullptr, 0));
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(1, rig.seen.count(GetParam().notification));
	EXPECT_EQ(0, rig.seen.count(GetParam().notification ^ (ZEPIXREC_NOTIFY_STORAGEERROR | ZEPIXREC_NOTIFY_WRITEERROR)));
	ASSERT_EQ(1, rig.seen.count(ZEPIXREC_NOTIFY_WRITTEN));
	EXPECT_EQ(0, rig.seen.sequences[0]);
	EXPECT_EQ(rig.frame(1), rig.file().substr(64, kFrame));
}

INSTANTIATE_TEST_SUITE_P(Codes, RecordingWriterFailure,
			 testing::Values(failure{ 8, ZEPIXREC_NOTIFY_STORAGEERROR }, failure{ 9, ZEPIXREC_NOTIFY_STORAGEERROR },
					 failure{ 14, ZEPIXREC_NOTIFY_STORAGEERROR }, failure{ 112, ZEPIXREC_NOTIFY_WRITEERROR },
					 failure{ 1117, ZEPIXREC_NOTIFY_WRITEERROR }, failure{ 1, ZEPIXREC_NOTIFY_WRITEERROR }),
			 [](const testing::TestParamInfo<failure> &i) { return "Code" + std::to_string(i.param.code); });

TEST(RecordingWriter, AReadBeyondThirtyTwoWaitingIsRefused)
{
	writerrig rig;
	rig.faults->gated = true;
	ASSERT_EQ(1, rig.start(100));
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_TRUE(rig.faults->wait_waiting(1));
	// Thirty-two readers wait behind the held write.
	std::vector<std::thread> readers;
	std::vector<int> results(32, 0);
	std::vector<std::vector<uint8_t>> buffers(32, std::vector<uint8_t>(16));
	for (int i = 0; i < 32; i++)
		readers.emplace_back([&, i] { results[(size_t)i] = rig.writer->readimage(buffers[(size_t)i].data(), 16, 0); });
	ASSERT_TRUE(eventually([&] { return rig.writer->get_queuedreads() >= 32; }));
	ASSERT_EQ(32, rig.writer->get_queuedreads());
	uint8_t extra[16];
	EXPECT_EQ(ZELOERR_FAILEDREADDATA, rig.writer->readimage(extra, 16, 0));
	rig.faults->open_gate();
	for (std::thread &t : readers)
		t.join();
	for (int r : results)
		EXPECT_EQ(1, r);
	EXPECT_EQ(1, rig.writer->stop_record());
}

TEST(RecordingWriter, AReadTheThreadRefusesReleasesItsReader)
{
	writerrig rig;
	ASSERT_EQ(1, rig.start(100));
	ASSERT_EQ(1, rig.writer->writeimage(0, nullptr, 0));
	ASSERT_TRUE(rig.seen.wait(ZEPIXREC_NOTIFY_WRITTEN));
	uint8_t buffer[16];
	// Refused by the thread: a negative position, no buffer, no bytes.
	EXPECT_EQ(ZELOERR_FAILEDREADDATA, rig.writer->readimage(buffer, 16, -1));
	EXPECT_EQ(ZELOERR_FAILEDREADDATA, rig.writer->readimage(nullptr, 16, 64));
	EXPECT_EQ(ZELOERR_FAILEDREADDATA, rig.writer->readimage(buffer, 0, 64));
	// Served: the frame read back through the thread.
	EXPECT_EQ(1, rig.writer->readimage(buffer, 16, 64));
	EXPECT_EQ(0, memcmp(buffer, rig.source.buffers[0].data(), 16));
	EXPECT_EQ(1, rig.writer->stop_record());
	// Read directly once the recording stopped; past the file's end fails.
	EXPECT_EQ(1, rig.writer->readimage(buffer, 16, 64 + 16));
	EXPECT_EQ(0, memcmp(buffer, rig.source.buffers[0].data() + 16, 16));
	EXPECT_EQ(ZELOERR_FAILEDREADDATA, rig.writer->readimage(buffer, 16, 64 + kFrame));
}

TEST(RecordingWriter, TheFileLayerAnswersWhileARecordingRuns)
{
	writerrig rig;
	ASSERT_EQ(1, rig.start(100));
	EXPECT_EQ(ZELOERR_NOWRECORDING, rig.writer->setfileposition(0, 0));
	EXPECT_EQ(ZELOERR_NOWRECORDING, rig.writer->set_endoffile());
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(1, rig.writer->stop_record());
	EXPECT_EQ(1, rig.writer->setfileposition(0, 0));
	EXPECT_EQ(1, rig.writer->writeclose(0));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, rig.writer->setfileposition(0, 0));
	EXPECT_EQ(ZELOERR_INVALIDHANDLE, rig.writer->writedata("x", 1));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, rig.writer->set_endoffile());
}

} // namespace
