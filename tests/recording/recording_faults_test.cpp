// A recording session with frames, bound to a stand-in camera device, over
// the tests' file layer with faults on request: a disk that fills before the
// close (the close fails, and once the room is back it finishes the same
// file once), and frame writes that fail in the middle of a session (the
// loss shows in the session's status and in the close's answer).
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "callback_fromrecctrl.h"
#include "stubview.h"
#include "zelomsg.h"
#include "zeloproxy.h"
#include "zelorec_v100.h"
#include "zeloview.h"
#include "zepixfile_fault.h"
#include "zepixreader.h"
#include "zepixrec_v100.h"

namespace {

const int kWidth = 8, kHeight = 2, kRowbytes = kWidth * 2, kImage = kRowbytes * kHeight, kFooter = 16;
const int kSlot = kImage + kFooter;

// What the session tells whoever bound it.
class controller : public callback_fromrecctrl
{
public:
	void do_callback(int type, void *) override
	{
		std::lock_guard<std::mutex> l(lock);
		types.push_back(type);
		changed.notify_all();
	}
	// Waits until the writer has dealt with `n` frames, written or not;
	// false after a safety limit (not a measured time).
	bool wait_frames(int n)
	{
		std::unique_lock<std::mutex> l(lock);
		return changed.wait_for(l, std::chrono::seconds(30), [&] {
			return count_locked(ZEPIXREC_NOTIFY_WRITTEN) + count_locked(ZEPIXREC_NOTIFY_LOSTFRAME) +
				       count_locked(ZEPIXREC_NOTIFY_STORAGEERROR) +
				       count_locked(ZEPIXREC_NOTIFY_WRITEERROR) >=
			       n;
		});
	}

private:
	int count_locked(int type) const
	{
		int k = 0;
		for (int t : types)
			k += t == type;
		return k;
	}

	std::mutex lock;
	std::condition_variable changed;
	std::vector<int> types;
};

// The tests' file layer, and a write at one chosen position that fails (a
// header written again over itself cannot run out of room; it can fail all
// the same).
class positionfault : public zelotest::zepixfile_fault
{
public:
	positionfault(std::shared_ptr<zelotest::zepixfault> faults, std::shared_ptr<std::atomic<int64_t>> failat)
		: zepixfile_fault(std::move(faults)), m_failat(std::move(failat))
	{
	}
	int setposition(int64_t position) override
	{
		const int r = zepixfile_fault::setposition(position);
		if (r > 0)
			m_position = position;
		return r;
	}
	int write(const void *data, int64_t bytes) override
	{
		if (m_failat->load() == m_position)
			return ZELOERR_FAILEDWRITEDATA;
		const int r = zepixfile_fault::write(data, bytes);
		if (r > 0)
			m_position += bytes;
		return r;
	}

private:
	std::shared_ptr<std::atomic<int64_t>> m_failat;
	int64_t m_position = 0;
};

struct capacities {
	int filebin = 24, filetext = 16;
	int sessionbin = 16, sessiontext = 16;
	int framebin = 8, frametext = 8;
};

// A recording file as an opener makes one, with a session on a stand-in
// device: frames are handed over as blocks of their own (image then footer).
class recfile
{
public:
	explicit recfile(int framespersession, const capacities &c = capacities())
		: caps(c), faults(std::make_shared<zelotest::zepixfault>()),
		  failat(std::make_shared<std::atomic<int64_t>>(-1)), view(new stubview)
	{
		char name[] = "/tmp/zepixfaultsXXXXXX";
		const int fd = mkstemp(name);
		::close(fd);
		path = name;
		view->m_apiversion = 4000;
		device.reset(new zeloview(view));
		rec = new ZELOREC_v100();
		auto *file = new positionfault(faults, failat);
		file->create(path.c_str());
		zepixrec_v100 *writer = new zepixrec_v100(rec);
		writer->attach_file(file);
		writer->set_callback(rec->get_writer_callback());
		rec->set_writer(writer);
		rec->set_zelorec_sizeof(ZELOREC_SIZEOF());
		rec->set_framepersession(framespersession);
		rec->set_session_capacity(c.sessionbin, c.sessiontext);
		rec->set_frame_capacity(c.framebin, c.frametext);
		rec->write_header(c.filebin, c.filetext);
		for (int i = 0; i < framespersession; i++) {
			std::string f((size_t)kSlot, '\0');
			for (int k = 0; k < kSlot; k++)
				f[(size_t)k] = (char)(i * 37 + k + 1);
			frames.push_back(f);
		}
	}
	~recfile()
	{
		faults->open_gate();
		delete rec;
		device.reset();
		if (!keepfile)
			unlink(path.c_str());
	}

	int start()
	{
		const int r = rec->attach_hzelo(static_cast<zelobase *>(device.get()));
		if (r < 0)
			return r;
		rec->set_callback_fromrecctrl(&ctrl);
		ZELOREC_FRAMEINFOv100 info;
		memset(&info, 0, sizeof info);
		info.size = 44;
		info.pixeltype = 2;
		info.width = kWidth;
		info.height = kHeight;
		info.rowbytes = kRowbytes;
		info.framebytes = kImage;
		info.footerbytes = kFooter;
		return rec->start_session(&info, 1, 0, 0);
	}
	// Hands over frames [from, to) and waits until the writer dealt with them.
	bool write(int from, int to)
	{
		for (int i = from; i < to; i++)
			if (rec->writeimage(&frames[(size_t)i][0], kSlot) != 1)
				return false;
		return ctrl.wait_frames(to);
	}
	// User data of the file, the session and frame `frame`.
	bool userdata(int frame)
	{
		const struct {
			int option, frame;
			const char *bin, *text;
		} rows[] = {
			{ 0x1000000, 0, "file binary", "file text" },
			{ 0x2000000, 0, "session bin", "session text" },
			{ 0, frame, "frame b", "frame t" },
		};
		for (const auto &row : rows) {
			ZELO_USERDATA u;
			memset(&u, 0, sizeof u);
			u.size = sizeof u;
			u.iFrame = row.frame;
			u.option = row.option;
			u.userdata = const_cast<char *>(row.bin);
			u.userdatasize = (int32_t)strlen(row.bin);
			u.usertext = const_cast<char *>(row.text);
			u.usertextsize = (int32_t)strlen(row.text);
			if (rec->writeuserdata(&u) != 1)
				return false;
		}
		return true;
	}
	// User data of the file, the session and every frame, each at its
	// capacity.
	bool userdata_full(int frames)
	{
		const capacities &c = caps;
		auto put = [&](int option, int frame, int binbytes, int textbytes) {
			std::string bin((size_t)binbytes, (char)('a' + frame % 26));
			std::string text((size_t)textbytes, (char)('A' + frame % 26));
			ZELO_USERDATA u;
			memset(&u, 0, sizeof u);
			u.size = sizeof u;
			u.iFrame = frame;
			u.option = option;
			u.userdata = &bin[0];
			u.userdatasize = binbytes;
			u.usertext = &text[0];
			u.usertextsize = textbytes;
			return rec->writeuserdata(&u) == 1;
		};
		bool ok = put(0x1000000, 0, c.filebin, c.filetext) && put(0x2000000, 0, c.sessionbin, c.sessiontext);
		for (int i = 0; i < frames && ok; i++)
			ok = put(0, i, c.framebin, c.frametext);
		return ok;
	}
	void set_budget(int64_t bytes)
	{
		std::lock_guard<std::mutex> l(faults->lock);
		faults->budget = bytes;
	}
	ZELOREC_STATUS status()
	{
		ZELOREC_STATUS s;
		memset(&s, 0, sizeof s);
		s.size = sizeof s;
		EXPECT_EQ(1, rec->status(&s));
		return s;
	}
	std::string file() const
	{
		std::ifstream in(path, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	// The file read whole, with frames [0, n) intact.
	void expect_whole(int n)
	{
		zelotest::zepixreader reader;
		ASSERT_TRUE(reader.parse(file())) << reader.error();
		ASSERT_EQ(1, reader.sessioncount);
		EXPECT_EQ(n, reader.totalframes);
		ASSERT_EQ(n, reader.sessions[0].frames);
		for (int k = 0; k < n; k++) {
			std::string image, footer;
			ASSERT_TRUE(reader.image(0, 0, k, image)) << k;
			ASSERT_TRUE(reader.footer(0, k, footer)) << k;
			EXPECT_EQ(frames[(size_t)k].substr(0, kImage), image) << k;
			EXPECT_EQ(frames[(size_t)k].substr(kImage), footer) << k;
		}
	}

	const capacities caps;
	std::string path;
	bool keepfile = false;
	std::shared_ptr<zelotest::zepixfault> faults;
	std::shared_ptr<std::atomic<int64_t>> failat; // a write there fails; -1 none
	stubview *view; // the device's
	std::unique_ptr<zeloview> device;
	ZELOREC_v100 *rec;
	controller ctrl;
	std::vector<std::string> frames;
};

// Where the parts of a file of 20 frames lie: a close without faults.
struct fileend {
	int64_t header = 0, session = 0, endblock = 0, size = 0;
};

fileend reference_end()
{
	recfile ref(40);
	fileend e;
	EXPECT_EQ(1, ref.start());
	EXPECT_TRUE(ref.write(0, 20));
	EXPECT_TRUE(ref.userdata(3));
	EXPECT_EQ(1, ref.rec->close());
	zelotest::zepixreader reader;
	EXPECT_TRUE(reader.parse(ref.file())) << reader.error();
	EXPECT_EQ(1, reader.sessioncount);
	e.session = reader.sessions.empty() ? 0 : reader.sessions[0].start;
	e.endblock = reader.endblock;
	e.size = (int64_t)ref.file().size();
	return e;
}

// The close fails at one point of the file's end: the disk ends there, or
// the write of a header over itself fails. Taken again once the room is
// back it finishes the same file, once.
struct cut {
	const char *name;
	bool diskfull; // the disk ends at the point, else the write there fails
	int64_t fileend::*from;
	int64_t offset;
	bool bydestruction; // taken again when the object goes (as at unload)
};

void PrintTo(const cut &c, std::ostream *os)
{
	*os << c.name;
}

class RecordingFullDiskAtClose : public testing::TestWithParam<cut>
{
};

TEST_P(RecordingFullDiskAtClose, TheCloseTakenAgainFinishesTheFileOnce)
{
	const cut &c = GetParam();
	const fileend end = reference_end();
	ASSERT_GT(end.endblock, 0);

	auto f = std::make_unique<recfile>(40);
	ASSERT_EQ(1, f->start());
	ASSERT_TRUE(f->write(0, 20));
	ASSERT_TRUE(f->userdata(3));
	if (c.diskfull)
		f->set_budget(end.*c.from + c.offset);
	else
		f->failat->store(end.*c.from + c.offset);
	for (int attempt = 0; attempt < 2; attempt++) {
		EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, f->rec->close()) << attempt;
		const ZELOREC_STATUS s = f->status();
		EXPECT_EQ(20, s.totalframecount) << attempt;
		EXPECT_EQ(0, s.currentsession_index) << attempt;
		EXPECT_EQ(19, s.currentframe_index) << attempt;
		EXPECT_EQ(0, s.flags) << attempt;
	}

	f->set_budget(0);
	f->failat->store(-1);
	if (c.bydestruction) {
		const std::string path = f->path;
		f->keepfile = true;
		f.reset();
		std::ifstream in(path, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		unlink(path.c_str());
		zelotest::zepixreader reader;
		ASSERT_TRUE(reader.parse(bytes.str())) << reader.error();
		ASSERT_EQ(1, reader.sessioncount);
		EXPECT_EQ(20, reader.totalframes);
		EXPECT_EQ(end.size, (int64_t)bytes.str().size());
		EXPECT_EQ("file binary", reader.fileuser.bin);
		return;
	}
	ASSERT_EQ(1, f->rec->close());
	f->expect_whole(20);
	zelotest::zepixreader reader;
	ASSERT_TRUE(reader.parse(f->file()));
	EXPECT_EQ(end.size, (int64_t)f->file().size());
	EXPECT_EQ(end.endblock, reader.endblock);
	EXPECT_EQ("file binary", reader.fileuser.bin);
	EXPECT_EQ("file text", reader.fileuser.text);
	EXPECT_EQ("session bin", reader.sessions[0].sessionuser.bin);
	EXPECT_EQ("session text", reader.sessions[0].sessionuser.text);
	EXPECT_EQ("frame b", reader.sessions[0].frameuser[0][3].bin);
	EXPECT_EQ("frame t", reader.sessions[0].frameuser[0][3].text);
	// Closed: the next close has nothing to do.
	EXPECT_EQ(1, f->rec->close());
}

INSTANTIATE_TEST_SUITE_P(
	Cuts, RecordingFullDiskAtClose,
	testing::Values(cut{ "DiskFullInTheSessionEnd", true, &fileend::endblock, -8, false },
			cut{ "DiskFullInTheEndBlock", true, &fileend::endblock, 8, false },
			cut{ "DiskFullInTheFileUserData", true, &fileend::size, -8, false },
			cut{ "DiskFullClosedAtDestruction", true, &fileend::size, -8, true },
			cut{ "SessionHeaderFails", false, &fileend::session, 0, false },
			cut{ "FileHeaderFails", false, &fileend::header, 0, false }),
	[](const testing::TestParamInfo<cut> &i) { return std::string(i.param.name); });

// The room a session reserves at its start holds the whole file at its end,
// the end block and the file's user data too: the session's end and the
// file's cannot fail for want of space on a file system that reserves.
TEST(RecordingFullDisk, TheRoomReservedAtTheStartHoldsTheWholeFile)
{
	recfile f(40);
	ASSERT_EQ(1, f.start());
	struct stat st;
	ASSERT_EQ(0, stat(f.path.c_str(), &st));
	const int64_t reserved = (int64_t)st.st_size;
	ASSERT_TRUE(f.write(0, 40));
	ASSERT_TRUE(f.userdata_full(40));
	ASSERT_EQ(1, f.rec->close());
	f.expect_whole(40);
	EXPECT_LE((int64_t)f.file().size(), reserved);
}

// Frame writes fail from the 32nd of 40 on (a disk that fills on a file
// system without space reservation): the file keeps the 31 frames whole,
// the status counts the 9 lost, and the close does not answer success.
class RecordingFailedFrameWrites : public testing::TestWithParam<int>
{
};

int32_t proxy_call(zeloproxy &proxy, int id, void *handle, void *data, int bytes)
{
	ZELOMSG msg;
	memset(&msg, 0, sizeof msg);
	msg.id = id;
	msg.data = data;
	msg.bytes = bytes;
	msg.extra = (intptr_t)handle;
	return proxy.dispatch(&msg);
}

TEST_P(RecordingFailedFrameWrites, TheLossShowsInTheStatusAndTheClose)
{
	recfile f(40);
	f.faults->failwrite = 32;
	f.faults->failevery = 1;
	f.faults->failcode = GetParam();
	ASSERT_EQ(1, f.start());
	ASSERT_TRUE(f.write(0, 40));
	const ZELOREC_STATUS s = f.status();
	EXPECT_EQ(9, s.missingframe_count);
	EXPECT_EQ(30, s.currentframe_index);
	EXPECT_EQ(31, s.totalframecount);

	// Through the module's proxy, as the application closes it: the
	// handle stays after the failed answer, and a second close frees it.
	zeloproxy proxy;
	ZELOREC_v100 *rec = f.rec;
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, proxy_call(proxy, ZELOMSG_ID_ZELOREC_CLOSE, rec, nullptr, 0));
	f.expect_whole(31);
	ZELOREC_STATUS after;
	memset(&after, 0, sizeof after);
	after.size = sizeof after;
	EXPECT_EQ(ZELOERR_FAILEDOPENRECFILE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, rec, &after, sizeof after));
	f.rec = nullptr; // the proxy frees it
	EXPECT_EQ(1, proxy_call(proxy, ZELOMSG_ID_ZELOREC_CLOSE, rec, nullptr, 0));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, rec, &after, sizeof after));
}

INSTANTIATE_TEST_SUITE_P(Codes, RecordingFailedFrameWrites,
			 testing::Values(ZEPIXFILE_ERROR_DISKFULL, ZEPIXFILE_ERROR_NOMEMORY),
			 [](const testing::TestParamInfo<int> &i) { return "Code" + std::to_string(i.param); });

// Without a failed write the close answers success, also after frames the
// writer's ring could not take (those the view is told of at once).
TEST(RecordingFailedFrameWrites, AWholeRecordingClosesWithSuccess)
{
	recfile f(40);
	ASSERT_EQ(1, f.start());
	ASSERT_TRUE(f.write(0, 10));
	EXPECT_EQ(0, f.status().missingframe_count);
	EXPECT_EQ(1, f.rec->close());
	f.expect_whole(10);
}

} // namespace
