// The bulk-read capture thread of an IIDC-over-USB grabber: asks the camera
// how many frames it holds, requests them one at a time, reads each from the
// stream endpoint into the next capture buffer, copies the camera's footer
// aside, recovers from failed transfers by waiting, endpoint resets or a
// device reset, serves the camera's calibration modes, and reports every
// frame through the grabber's callback object. It ends cooperatively: every
// read and wait is bounded, and the stop request and the terminate flag are
// checked between steps; destroy joins. Frame events are never reported
// while the register mutex is held.
#pragma once

#include <stdint.h>

#include <atomic>
#include <vector>

#include "qThread.h"
#include "syncEvent.h"

class LIBUSB;
class syncMutex;
class grabiidc_callback;
struct _var_grabiidcusb;

class qThreadBulkRead : public qThread
{
public:
	explicit qThreadBulkRead(LIBUSB *usb);
	~qThreadBulkRead() override;

	void set_syncobj(syncMutex *mutex, syncEvent *start);
	// Capture buffers of `capacity` bytes each; `bytes` the camera's
	// transfer per frame.
	void attachbuffer(void **buffers, int32_t bytes, int32_t count, int32_t capacity);
	// Footer entries of `entrybytes` each; `bytes` the camera's footer.
	void footerbuffer(void **footers, int32_t bytes, int32_t count, int32_t entrybytes);
	void set_param(_var_grabiidcusb *param) { m_param = param; }
	void set_callback(grabiidc_callback *callback) { m_callback = callback; }

	int create() override;
	int destroy(int unused = 0) override;
	void on_create() override;
	int main() override;

	void on_resume_capture();
	void on_suspend_capture();
	void on_terminate_capture();
	// Ends the thread unless it is resident and `force` is 0.
	int _wait_destroyed(int ms, int force);
	int is_running() const { return m_running.load(); }

	int get_framecount() const { return m_framecount.load(); }
	int get_pending() const { return m_pending; }

	// A sleep of the thread that is never a cancellation point.
	static void pause(int ms);

private:
	struct notice
	{
		enum kind_t { LOST, REFRESHING, RESUMED, DISCONNECTED } kind;
	};
	bool stopping() const;
	int regread(uint32_t address, uint32_t &value);
	int regwrite(uint32_t address, uint32_t value);
	int wait_to_get_calibrationdata(int mode);
	int capture_normal(int mode);
	int capture_without_imagebufferread();
	int image_bulktransfer(char *buffer, uint32_t bytes, int timeout);
	int purgebuffer(char *buffer, uint32_t bytes, int timeout, int attempt);
	void setfooter(const char *transfer, int slot);
	// Where a frame is read: the capture buffer, or the scratch buffer when
	// the camera's transfer is larger than a capture buffer.
	char *read_target(char *buffer);
	void deliver(char *buffer, const char *from);
	void report(const std::vector<notice> &notices);
	void frame_done(int framecount);

	LIBUSB *m_usb;
	_var_grabiidcusb *m_param;
	grabiidc_callback *m_callback;
	syncMutex *m_mutex;
	syncEvent *m_start;
	syncEvent m_resume;
	syncEvent m_suspend;
	syncEvent m_terminate;
	std::atomic<int> m_terminating;
	std::atomic<int> m_running;
	std::atomic<int> m_parked;	// the resident thread waits for a start
	char **m_buffers;
	int32_t m_bytes;
	int32_t m_count;
	int32_t m_capacity;
	std::vector<char> m_scratch;
	std::atomic<int> m_framecount;
	int32_t m_pending;
	void **m_footers;
	int32_t m_footerbytes;
	int32_t m_footercount;
	int32_t m_footerentrybytes;
};
