/*
 * The ZEPIX file writer a recording session owns. The session hands it the
 * layout of a recording and then, frame by frame, write, skip and read
 * requests; its thread serves them so that capture never waits for the
 * disk. Outside a recording the session writes its headers and items
 * through the same file layer.
 */
#pragma once

#include <stdint.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "zepixrec.h"

class qThreadRecord_v100;
class zepixfile;

class zepixrec_v100
{
public:
	explicit zepixrec_v100(zepixrec_source *owner);
	~zepixrec_v100();

	zepixrec_v100(const zepixrec_v100 &) = delete;
	zepixrec_v100 &operator=(const zepixrec_v100 &) = delete;

	/* Takes the file the recording goes to (the writer owns it). */
	int attach_file(zepixfile *file);
	void set_callback(callback_fromrecthread_v100 *target);
	int start_record(const IMGRECRECORDPARAMv100 &param, const uint8_t marker[8], int metablockbytes);

	/* 1, or ZELOERR_FAILEDWRITEDATA when the request is not queued. */
	int writeimage(void *data, int size);
	int writeimage(int index, const char *metablock, int bytes);
	int writeimage(int index, const char *footer, int footerbytes, const char *metablock, int bytes);
	int skipimage(int index);
	/* Reads through the thread while recording, else directly. */
	int readimage(void *buffer, int size, int64_t position);
	int stop_record();
	bool is_recording();
	bool is_stopping() const { return m_stopping.load(); }
	/* Reads waiting in the read ring (for the tests and diagnostics). */
	int get_queuedreads();

	/* The file layer. */
	int setfileposition(int64_t position, int bythread);
	int writedata(const void *data, int64_t size);
	int readdata(void *buffer, int64_t size);
	/* Cuts the file to `position` and closes it. */
	int writeclose(int64_t position);
	int set_endoffile();
	int get_lasterror() const;
	bool has_file() const { return m_file != nullptr; }

	int get_recording_src(int index, void **frame, int &bytes, uint32_t &frameindex);
	int get_recording_srcmarker(int index, uint32_t &frameindex);
	int check_write_blocksize(int) { return 0; }

private:
	int direct_read(void *buffer, int size, int64_t position);

	zepixrec_source *m_owner;
	zepixfile *m_file;
	qThreadRecord_v100 *m_thread;
	std::atomic<callback_fromrecthread_v100 *> m_target;
	std::atomic<bool> m_stopping;
	/* Start, stop and destruction. */
	std::mutex m_mutex;
	/* The thread object's life: held shared while a request is queued. */
	std::shared_mutex m_threadlock;
};
