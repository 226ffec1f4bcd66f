// Recording sessions through the public interface: what the device's own
// record call answers, a full session, a second binding, pause and resume,
// status, a session started while one runs, sessions after a pause, handles
// that are closed or never were, a close while the writer notifies and
// another thread reads frames, and a session start and a capture start
// inside each other's locks.
#include "recroad.h"

#include <atomic>
#include <future>
#include <list>

#include "boundedcall.h"

namespace {

using rectest::recroad;

const int W = 64, H = 8, IMAGE = W * H * 2;

void check_frames(const zelotest::zepixreader &reader, int session, int frames)
{
	ASSERT_LT(session, (int)reader.sessions.size());
	ASSERT_EQ(frames, reader.sessions[(size_t)session].frames);
	for (int k = 0; k < frames; k++) {
		std::string bytes;
		ASSERT_TRUE(reader.image(session, 0, k, bytes));
		EXPECT_EQ(recroad::pattern(k, IMAGE), bytes) << "session " << session << " frame " << k;
	}
}

TEST(RecordingSessionRoad, TheDevicesRecordCallIsNotImplemented)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(2));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	RECAPI(r, zelocap_record);
	EXPECT_EQ(ZELOERR_NOTIMPLEMENT, zelocap_record(r.h, rec));
	RECAPI(r, zelorec_close);
	EXPECT_EQ(1, zelorec_close(rec));
}

TEST(RecordingSessionRoad, AFullSessionAndASecondBindingAreRefused)
{
	// Slow frames: all three reach the file.
	recroad r("RECORD", W, H, 40);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(3));
	HZELOREC rec = r.open(r.params(3));
	ASSERT_NE(nullptr, rec);
	EXPECT_EQ(ZELOERR_ALREADYOCCUPIED, r.entry<E2E_RECBIND>("e2e_recbind")(rec, 0));
	ASSERT_EQ(1, r.snap());
	ASSERT_TRUE(r.waitfor(rec, 0x10000000, 3));
	std::vector<char> frame(IMAGE + 16);
	EXPECT_EQ(ZELOERR_WRITEFULL, r.entry<E2E_RECWRITE>("e2e_recwrite")(rec, frame.data(), (int)frame.size()));
	// The session filled up and ended by itself.
	EXPECT_TRUE(r.waitfor(rec, 1, 1));
	RECAPI(r, zelorec_status);
	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = sizeof status;
	ASSERT_EQ(1, zelorec_status(rec, &status));
	EXPECT_EQ(2, status.currentframe_index);
	EXPECT_EQ(3, status.totalframecount);
	EXPECT_EQ(0, status.flags);
	ASSERT_EQ(1, r.stop());
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	check_frames(reader, 0, 3);
}

TEST(RecordingSessionRoad, PauseResumeAndStatusAnswer)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(2));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	RECAPI(r, zelorec_pause);
	RECAPI(r, zelorec_resume);
	RECAPI(r, zelorec_status);
	RECAPI(r, zelorec_close);

	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = 31;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, zelorec_status(rec, &status));
	status.size = sizeof status;
	ASSERT_EQ(1, zelorec_status(rec, &status));
	EXPECT_EQ(0, status.currentsession_index);
	EXPECT_EQ(10, status.maxframecount_per_session);
	EXPECT_EQ(-1, status.currentframe_index);
	EXPECT_EQ(1, status.flags);

	EXPECT_EQ(ZELOERR_NOTBUSY, zelorec_resume(rec));
	EXPECT_EQ(1, zelorec_pause(rec));
	EXPECT_EQ(1, zelorec_pause(rec));
	ASSERT_EQ(1, zelorec_status(rec, &status));
	EXPECT_EQ(0, status.flags);
	EXPECT_EQ(1, zelorec_resume(rec));
	EXPECT_EQ(ZELOERR_NOTBUSY, zelorec_resume(rec));
	ASSERT_EQ(1, zelorec_status(rec, &status));
	EXPECT_EQ(1, status.flags);
	EXPECT_EQ(1, zelorec_close(rec));
}

// Sessions whose frames the test writes itself: frame k of a session is
// 64 bytes of (k + base) with a 16-byte footer holding the frame stamp.
class crafted
{
public:
	explicit crafted(recroad &r) : m_r(r)
	{
		E2ERECOPEN p = r.params(10);
		p.attach = 0;
		rec = r.open(p);
	}
	int start()
	{
		rectest::frameinfo info;
		info.width = 8;
		info.height = 4;
		info.rowbytes = 16;
		info.framebytes = 64;
		info.footerbytes = 16;
		return m_r.entry<E2E_RECSTART>("e2e_recstart")(rec, 0, &info, 1, 0);
	}
	// Writes frames valued base, base + 1, ... and waits until written.
	bool write(int count, int base)
	{
		const int before = m_r.count(rec, 0x10000000);
		for (int k = 0; k < count; k++) {
			std::string f = frame(base + k);
			m_frames.push_back(f);
			if (m_r.entry<E2E_RECWRITE>("e2e_recwrite")(rec, &m_frames.back()[0], (int)f.size()) != 1)
				return false;
			// The writer takes the bytes from where they are: one at a time.
			if (!m_r.waitfor(rec, 0x10000000, before + k + 1))
				return false;
		}
		return true;
	}
	static std::string frame(int value)
	{
		std::string f(80, (char)value);
		const uint32_t stamp = (uint32_t)value;
		memcpy(&f[64], &stamp, 4);
		return f;
	}

	HZELOREC rec = nullptr;

private:
	recroad &m_r;
	std::list<std::string> m_frames;
};

void check_crafted(const zelotest::zepixreader &reader, int session, int count, int base)
{
	ASSERT_LT(session, (int)reader.sessions.size());
	ASSERT_EQ(count, reader.sessions[(size_t)session].frames);
	for (int k = 0; k < count; k++) {
		std::string bytes;
		ASSERT_TRUE(reader.slot(session, k, bytes));
		EXPECT_EQ(crafted::frame(base + k), bytes) << "session " << session << " frame " << k;
	}
}

// A session started while one records closes that one without telling the
// controller that its recording ended.
TEST(RecordingSessionRoad, AStartDuringASessionClosesItQuietly)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	crafted c(r);
	ASSERT_NE(nullptr, c.rec);
	ASSERT_EQ(1, c.start());
	ASSERT_TRUE(c.write(3, 10));
	ASSERT_EQ(1, c.start());
	EXPECT_EQ(0, r.count(c.rec, 1));
	ASSERT_TRUE(c.write(2, 20));
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(c.rec));
	EXPECT_EQ(1, r.count(c.rec, 1));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	ASSERT_EQ(2, reader.sessioncount);
	check_crafted(reader, 0, 3, 10);
	check_crafted(reader, 1, 2, 20);
}

// After a pause, a resume starts a new session behind the paused one, and
// its frames go there, not over the paused session's frames.
TEST(RecordingSessionRoad, AResumedSessionsFramesGoBehindThePausedOne)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	crafted c(r);
	ASSERT_NE(nullptr, c.rec);
	ASSERT_EQ(1, c.start());
	ASSERT_TRUE(c.write(3, 10));
	RECAPI(r, zelorec_pause);
	RECAPI(r, zelorec_resume);
	ASSERT_EQ(1, zelorec_pause(c.rec));
	// Paused: frames have nowhere to go.
	std::string lost = crafted::frame(99);
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, r.entry<E2E_RECWRITE>("e2e_recwrite")(c.rec, &lost[0], (int)lost.size()));
	ASSERT_EQ(1, zelorec_resume(c.rec));
	ASSERT_TRUE(c.write(2, 20));
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(c.rec));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	ASSERT_EQ(2, reader.sessioncount);
	check_crafted(reader, 0, 3, 10);
	check_crafted(reader, 1, 2, 20);
}

TEST(RecordingSessionRoad, ClosedAndNeverMadeHandlesAreRefused)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(2));
	HZELOREC rec = r.open(r.params(10));
	ASSERT_NE(nullptr, rec);
	RECAPI(r, zelorec_close);
	RECAPI(r, zelorec_status);
	RECAPI(r, zelorec_pause);
	RECAPI(r, zelorec_lockframe);
	ASSERT_EQ(1, zelorec_close(rec));
	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = sizeof status;
	ZELOREC_FRAME frame;
	memset(&frame, 0, sizeof frame);
	frame.size = sizeof frame;
	uint64_t junk[16];
	memset(junk, 0xA5, sizeof junk);
	for (HZELOREC h : { rec, reinterpret_cast<HZELOREC>(junk) }) {
		EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, zelorec_status(h, &status));
		EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, zelorec_pause(h));
		EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, zelorec_lockframe(h, &frame));
		EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, zelorec_close(h));
	}
}

// The writer still writes and notifies while the recording closes, and
// another thread locks frames all along: each lock finds the recording or
// is refused; nothing touches freed memory.
TEST(RecordingSessionRoad, CloseWhileTheWriterNotifiesAndFramesAreLocked)
{
	recroad r("RECORD", W, H);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(3));
	RECAPI(r, zelorec_lockframe);
	RECAPI(r, zelorec_close);
	for (int round = 0; round < 6; round++) {
		E2ERECOPEN p = r.params(10);
		p.gated = 1;
		HZELOREC rec = r.open(p);
		ASSERT_NE(nullptr, rec);
		ASSERT_EQ(1, r.snap());
		ASSERT_EQ(1, r.entry<E2E_RECGATE>("e2e_recgate")(rec, 2));
		std::atomic<bool> done(false);
		std::atomic<int> locked(0), refused(0);
		std::thread reader([&] {
			while (!done) {
				ZELOREC_FRAME f;
				memset(&f, 0, sizeof f);
				f.size = sizeof f;
				f.iFrame = -1;
				const int r2 = zelorec_lockframe(rec, &f);
				if (r2 == 1)
					locked++;
				else if (r2 == ZELOERR_INVALIDRECHANDLE)
					refused++;
			}
		});
		r.entry<E2E_RECGATE>("e2e_recgate")(rec, 1);
		EXPECT_EQ(1, zelorec_close(rec));
		// Until the reader met the closed handle (the bound only ends a
		// wait for a refusal that never comes).
		for (int i = 0; i < 30000 && refused == 0; i++)
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		done = true;
		reader.join();
		EXPECT_GT(refused.load(), 0);
	}
}

// A session start on one thread and a capture start on another, each inside
// the lock it takes first when the other asks for it: the session start is
// held at its first question to the view, and the capture start comes in
// under the view's property lock unless the session start holds that lock.
// Both end, and the session records the snap's frames.
TEST(RecordingSessionRoad, ASessionStartAndACaptureStartMeetingInTheirLocksBothEnd)
{
	// Slow frames: all three reach the file.
	recroad r("RECORD", W, H, 40);
	ASSERT_TRUE(r.start());
	ASSERT_EQ(1, r.alloc(3));
	E2ERECOPEN p = r.params(10);
	p.attach = 0;
	HZELOREC rec = r.open(p);
	ASSERT_NE(nullptr, rec);
	auto meet = r.entry<E2E_RECMEET>("e2e_recmeet");
	ASSERT_EQ(1, meet(0, 1));

	auto attach = r.entry<E2E_RECATTACH>("e2e_recattach");
	std::packaged_task<int()> start([&] { return attach(rec, 0); });
	std::future<int> started = start.get_future();
	std::thread session(std::move(start));
	EXPECT_EQ(1, meet(0, 2));
	RECAPI(r, zelocap_start);
	EXPECT_EQ(1, zelotest::bounded_call("the capture start", [&] { return zelocap_start(r.h, ZELOCAP_START_SNAP); }));
	EXPECT_EQ(1, zelotest::bounded_call("the session start", [&] { return started.get(); }));
	session.join();
	// Not ended by the view's bound: the capture start came in while the
	// session start held its locks.
	EXPECT_EQ(1, meet(0, 3));

	ASSERT_EQ(1, r.cycleend());
	int missing = 0;
	EXPECT_EQ(3, r.frames_when(rec, &missing, [](int n, int m) { return n + m >= 3; }));
	EXPECT_EQ(0, missing);
	ASSERT_EQ(1, r.stop());
	RECAPI(r, zelorec_close);
	ASSERT_EQ(1, zelorec_close(rec));
	zelotest::zepixreader reader;
	ASSERT_TRUE(r.read(reader));
	check_frames(reader, 0, 3);
}

} // namespace
