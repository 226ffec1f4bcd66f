// A recording session without a camera: what it answers with and without
// its file, and the module's proxy in front of it: handles looked up by
// address, closed handles, and a close while other threads use the handle.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "zelomsg.h"
#include "zeloproxy.h"
#include "zelorec_v100.h"
#include "zepixfile_plain.h"
#include "zepixrec_v100.h"

namespace {

std::string temppath()
{
	char name[] = "/tmp/zepixsessionXXXXXX";
	const int fd = mkstemp(name);
	::close(fd);
	return name;
}

// A session with its writer and file, as an opener makes one.
ZELOREC_v100 *open_session(const std::string &path, int frames = 10)
{
	ZELOREC_v100 *rec = new ZELOREC_v100();
	zepixfile_plain *file = new zepixfile_plain();
	if (file->create(path.c_str()) < 0) {
		delete file;
		delete rec;
		return nullptr;
	}
	zepixrec_v100 *writer = new zepixrec_v100(rec);
	writer->attach_file(file);
	writer->set_callback(rec->get_writer_callback());
	rec->set_writer(writer);
	rec->set_zelorec_sizeof(ZELOREC_SIZEOF());
	rec->set_framepersession(frames);
	rec->set_session_capacity(16, 16);
	rec->set_frame_capacity(16, 16);
	rec->write_header(16, 16);
	return rec;
}

TEST(RecordingSession, WithoutAFileEveryCallAnswersSo)
{
	ZELOREC_v100 rec;
	ZELOREC_STATUS status = { 32, 0, 0, 0, 0, 0, 0, 0 };
	ZELOREC_FRAME frame;
	memset(&frame, 0, sizeof frame);
	frame.size = sizeof frame;
	ZELO_USERDATA user;
	memset(&user, 0, sizeof user);
	user.size = sizeof user;
	ZELO_USERDATABIN bin;
	memset(&bin, 0, sizeof bin);
	bin.hdr.size = sizeof bin;
	bin.hdr.iKind = 2;
	ZELO_FRAMESTAMPBLOCK block;
	memset(&block, 0, sizeof block);
	block.hdr.size = sizeof block;
	block.hdr.iKind = 0x20000;
	const struct {
		const char *name;
		std::function<int()> call;
	} calls[] = {
		{ "status", [&] { return rec.status(&status); } },
		{ "pause", [&] { return rec.pause(); } },
		{ "resume", [&] { return rec.resume(); } },
		{ "lockframe", [&] { return rec.lockframe(&frame); } },
		{ "copyframe", [&] { return rec.copyframe(&frame); } },
		{ "writeuserdata", [&] { return rec.writeuserdata(&user); } },
		{ "getuserdata", [&] { return rec.getuserdata(&user); } },
		{ "writemetadata", [&] { return rec.writemetadata(&bin.hdr); } },
		{ "lockmetadata", [&] { return rec.lockmetadata(&bin.hdr); } },
		{ "copymetadata", [&] { return rec.copymetadata(&bin.hdr); } },
		{ "lockmetadatablock", [&] { return rec.lockmetadatablock(&block.hdr); } },
		{ "copymetadatablock", [&] { return rec.copymetadatablock(&block.hdr); } },
		{ "write_header", [&] { return rec.write_header(0, 0); } },
		{ "start_session", [&] { return rec.start_session(nullptr, 1, 0, 0); } },
		{ "writeimage", [&] { return rec.writeimage(0, nullptr, 0); } },
		{ "skipimage", [&] { return rec.skipimage(0); } },
	};
	for (const auto &c : calls)
		EXPECT_EQ(ZELOERR_FAILEDOPENRECFILE, c.call()) << c.name;
	EXPECT_EQ(1, rec.close());
	EXPECT_EQ(0, rec.is_recording());
	EXPECT_EQ(1, rec.is_valid());
}

TEST(RecordingSession, AnswersOfAFileWithoutASession)
{
	const std::string path = temppath();
	std::unique_ptr<ZELOREC_v100> rec(open_session(path));
	ASSERT_NE(nullptr, rec);
	EXPECT_EQ(ZELOERR_UNREACH, rec->write_header(0, 0));

	ZELOREC_STATUS status;
	memset(&status, 0x5A, sizeof status);
	status.size = 31;
	EXPECT_EQ(ZELOERR_INVALIDPARAM, rec->status(&status));
	status.size = 32;
	ASSERT_EQ(1, rec->status(&status));
	// No device and no frames: the last finished session, of none.
	EXPECT_EQ(-1, status.currentsession_index);
	EXPECT_EQ(10, status.maxframecount_per_session);
	EXPECT_EQ(-1, status.currentframe_index);
	EXPECT_EQ(0, status.flags);
	EXPECT_EQ(0, status.totalframecount);
	EXPECT_EQ(0x5A5A5A5A, status.reserved);

	EXPECT_EQ(ZELOERR_NOTBUSY, rec->resume());
	EXPECT_EQ(1, rec->pause());
	EXPECT_EQ(1, rec->pause());
	ZELOREC_FRAMEINFOv100 info = { 44, { 0, 0 }, 2, 0, 0, 8, 2, 16, 32, 16 };
	EXPECT_EQ(ZELOERR_UNREACH, rec->start_session(&info, 1, 0, 0));
	// Ending a session that never started has no header to end.
	EXPECT_EQ(ZELOERR_FAILEDWRITEDATA, rec->attach_hzelo(nullptr));
	EXPECT_EQ(1, rec->close());
	EXPECT_EQ(ZELOERR_FAILEDOPENRECFILE, rec->status(&status));
	unlink(path.c_str());
}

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

TEST(RecordingProxy, HandlesAreLookedUpNotFollowed)
{
	zeloproxy proxy;
	const std::string path = temppath();
	ZELOREC_v100 *rec = open_session(path);
	ASSERT_NE(nullptr, rec);
	ZELOREC_STATUS status;
	memset(&status, 0, sizeof status);
	status.size = sizeof status;
	EXPECT_EQ(1, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, rec, &status, sizeof status));
	// Never made: any address that is no live session, also one inside a
	// live session's object.
	uint8_t junk[64];
	memset(junk, 0xEE, sizeof junk);
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, junk, &status, sizeof status));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE,
		  proxy_call(proxy, ZELOMSG_ID_ZELOREC_PAUSE, reinterpret_cast<uint8_t *>(rec) + 8, nullptr, 0));
	// Closed: the object is gone, the handle is refused without a read of it.
	EXPECT_EQ(1, proxy_call(proxy, ZELOMSG_ID_ZELOREC_CLOSE, rec, nullptr, 0));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, rec, &status, sizeof status));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_CLOSE, rec, nullptr, 0));
	EXPECT_EQ(ZELOERR_INVALIDRECHANDLE, proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, nullptr, &status, sizeof status));
	unlink(path.c_str());
}

// Threads ask a session through the proxy while another closes it: each
// call either finds the session or is refused, none reads freed memory.
TEST(RecordingProxy, CloseBesideOtherCallsIsSafe)
{
	zeloproxy proxy;
	const std::string path = temppath();
	for (int round = 0; round < 40; round++) {
		ZELOREC_v100 *rec = open_session(path);
		ASSERT_NE(nullptr, rec);
		std::atomic<bool> go(false);
		std::atomic<int> refused(0), served(0);
		std::vector<std::thread> users;
		for (int t = 0; t < 3; t++) {
			users.emplace_back([&, t] {
				while (!go)
					std::this_thread::yield();
				for (int i = 0; i < 200; i++) {
					ZELOREC_STATUS status;
					memset(&status, 0, sizeof status);
					status.size = sizeof status;
					ZELOREC_FRAME frame;
					memset(&frame, 0, sizeof frame);
					frame.size = sizeof frame;
					const int r = t == 0 ? proxy_call(proxy, ZELOMSG_ID_ZELOREC_STATUS, rec, &status, sizeof status)
							     : proxy_call(proxy, ZELOMSG_ID_ZELOREC_LOCKFRAME, rec, &frame, sizeof frame);
					if (r == ZELOERR_INVALIDRECHANDLE)
						refused++;
					else
						served++;
				}
			});
		}
		go = true;
		std::this_thread::yield();
		const int r = proxy_call(proxy, ZELOMSG_ID_ZELOREC_CLOSE, rec, nullptr, 0);
		for (std::thread &u : users)
			u.join();
		EXPECT_EQ(1, r);
		EXPECT_EQ(600, refused + served);
	}
	unlink(path.c_str());
}

} // namespace
