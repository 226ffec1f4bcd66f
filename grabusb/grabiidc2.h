// The grabber of one USB3 Vision camera (device kind 2): register access over
// the GenCP control channel (commands with retries and recovery, the
// bootstrap registers, the IIDC2 register entry points the camera module's
// register layer uses, acquisition control, the alive check) in
// grabiidc2_control.cpp, and capture (stream geometry, capture and data
// buffers, start and stop around the streaming thread, buffer access) in
// grabiidc2_capture.cpp. The camera module sees camera type 18.
#pragma once

#include <stdint.h>

#include <atomic>

#include "grabimpl.h"

class LIBUSB;
class syncMutex;
class qThreadStreaming;
class grabiidc2_callback;
struct tagLIBUSBINFO;

// What the streaming thread reads of the capture (all from the camera's
// streaming registers but the first two).
struct U3V_CAPTURERECORD
{
	int32_t capturemode;	// low byte 1: start with command 9, 2: image-buffer
				// mode; bits 8-11 = 1 snap; bits 12-15 = 1 frame index
	int32_t framelimit;	// frames before the thread stops itself, or -1
	int32_t framespertransfer;
	int32_t headerbytes;
	int32_t footerbytes;
	int32_t leaderbytes;
	int32_t transferbytes;
	int32_t finaltransfer1bytes;
	int32_t finaltransfer2bytes;
	int32_t trailerbytes;
	// The stream's own framing (0 when the camera sends bare payloads):
	// the leader and trailer the camera requires, and the payload
	// transfer size and count of the transfer schedule.
	int32_t u3vleaderbytes;
	int32_t u3vtrailerbytes;
	int32_t payloadtransferbytes;
	int32_t payloadtransfercount;
	int32_t payloadbytes;		// required payload size
};

class grabiidc2 : public grabimpl
{
public:
	// Device state bits: only ever set.
	enum {
		DEVICESTATE_LOST = 1,		// a device reset failed
		DEVICESTATE_TEMPERATURE = 2,	// the camera stopped on temperature
	};
	// Registers of the camera's own.
	static constexpr uint64_t REG_FRAMEBUFFERSTATUS = 0xFFFFF0100000ull;
	static constexpr uint64_t REG_TRANSFERMODE = 0xFFFFF0100004ull;
	static constexpr uint64_t REG_ACQUISITIONCOMMAND = 0xFFFFF203003Cull;
	static constexpr uint64_t REG_IMAGEBUFFERMODE = 0xFFFFF203007Cull;
	static constexpr uint64_t REG_TRANSFERREADY = 0xFFFFF203009Cull;
	static constexpr uint64_t REG_HEADERSIZE = 0xFFFFF247030Cull;

	grabiidc2();
	~grabiidc2() override;

	// Set-up by the module, in this order.
	int setup(const tagLIBUSBINFO &info);
	// Set-up over a transport of the caller's making (owned from then on).
	int setup(LIBUSB *transport);
	int initialize(const char *text);
	int uninitialize();
	int set_slave_grabimpl(grabiidc2 *slave);

	// Control channel: 1 when an acknowledge was received (and, for a read,
	// carried the data), else 0. `status` takes the acknowledge's status
	// whenever one arrived; a temperature status (0x4010) sets the
	// temperature-stop bit and stops the streaming thread, whoever asked.
	int u3v_read_packet(uint64_t address, void *dst, uint32_t bytes, uint16_t *status, int timeout, int nolock);
	int u3v_write_packet(uint64_t address, const void *src, uint32_t bytes, uint16_t *status, int timeout, int nolock);
	int on_resume_control(int attempt);
	// The process-wide request counter: the id of the next command.
	static uint16_t get_requestcounter();
	static void set_requestcounter(uint16_t next);

	// Bootstrap and acquisition control (1 or 0; the last argument is the
	// no-lock flag of the packets).
	int setup_iidc2address();
	int setup_sicontrol(int on, int nolock = 0);
	int setup_acquisitioncommand(uint32_t value, int nolock = 0);
	int setup_imagebuffermode(uint32_t value, int nolock = 0);
	int setup_acquisitionstart();
	int setup_acquisitionstop();
	int wait_transferready(const std::atomic<int> &stop);
	int on_resume_streaming(int attempt);

	int get_headersize();
	int get_buffered_framecount();
	int read_stream(char *buffer, uint32_t bytes, uint32_t &got, int timeout, int *error = nullptr);
	int setup_streaminfo();

	uint32_t get_devicestate() const { return m_devstate.load(); }
	int is_nowait() const { return m_flags & 1; }
	uint64_t get_iidc2base() const { return m_iidc2base; }
	uint64_t get_sirm() const { return m_sirm; }
	const U3V_CAPTURERECORD &get_capturerecord() const { return m_record; }
	uint32_t get_capturebufferbytes() const { return m_capturebytes; }
	qThreadStreaming *get_streamingthread() const { return m_thread; }
	LIBUSB *get_transport() const { return m_usb; }

	// grabbase3 and grabimpl operations.
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc_regread(uint64_t address, uint32_t &value) override;
	int iidc_regwrite(uint64_t address, uint32_t value) override;
	int iidc_regpreset(uint64_t address, uint32_t value) override;
	int get_systemalive(int &value) override;
	int _setgetparam(void *param, int bytes, int kind) override;
	int getstring(int id, char *buffer, int bytes) override;
	int is_support_devicereset() override;

	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;
	int firetrigger(int value) override;
	int support_streamtype(streamtype value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int support_triggerpolarity(int value) override;
	int set_triggerpolarity(int value) override;
	int set_interfacetrigger(int value) override;
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int sendcomm_bin(const char *data, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int recvcomm_bin(char *data, int bytes, char *end) override;
	int cancel_recvcomm() override;

	_graberr dispatch_putblock(_grabmsg_indexblock *message) override;
	_graberr dispatch_getblock(_grabmsg_indexblock *message) override;

	// Capture (grabiidc2_capture.cpp).
	int iidc_precapture(int mode) override;
	int on_prepare_buffer() override;
	int on_attach_buffer(void **frames) override;
	int on_release_buffer() override;
	int on_prepare_databuffer() override;
	int on_release_databuffer() override;
	int on_close(int force) override;
	int on_start_capture() override;
	int on_abort_capture() override;
	int idle() override;
	int wait_idle() override;
	int wait_bufferready(int timeout) override;
	int get_allocated_framecount() override;
	void *lock_capture_buffer(int index, int &rowbytes) override;
	void unlock_capture_buffer() override;
	void *lock_capture_databuffer(int index, int &itembytes) override;
	void unlock_capture_databuffer() override;
	int grab_lockdata(void **data, int *rowbytes, int index) override;
	int grab_unlockdata() override;

protected:
	// The stop hook's wait for the streaming thread's end: 1 when it ended
	// within `ms`. Virtual so that the tests see whether the hook waits.
	virtual int wait_streamingend(int ms);
	// The milliseconds by which the alive check spaces its probes
	// (qMisc::tickcount64). Virtual so that the tests set the time.
	virtual uint64_t alive_tick();

private:
	int packet(bool write, uint64_t address, void *data, uint32_t bytes, uint16_t *status, int timeout,
		   int nolock);
	int exchange(bool write, uint64_t address, void *data, uint32_t bytes, uint16_t *status, int timeout);
	// Requests whose acknowledge never came (the latest few): their
	// acknowledge may still arrive, ahead of a later command's.
	void note_timedout(uint16_t id);
	bool is_timedout(uint16_t id) const;
	void forget_timedout(uint16_t id);
	// How long one request of the given time-out (-1: the transport's)
	// waits out pending acknowledges, in ms.
	uint32_t pending_budget(int timeout) const;
	// Writes the stream sizes the host owns where the camera left them 0.
	void setup_hoststreamsizes(uint64_t payload, uint32_t info, uint32_t leader, uint32_t trailer);
	int read32(uint64_t address, uint32_t &value, int nolock = 0, int timeout = -1);
	int write32(uint64_t address, uint32_t value, int nolock = 0);
	int streaming_sequence();
	void free_tables();

	LIBUSB *m_usb;
	syncMutex *m_ctrlmutex;
	char *m_cmdbuf;
	uint32_t m_cmdbytes;
	char *m_ackbuf;
	uint32_t m_ackbytes;
	std::atomic<uint32_t> m_devstate;
	std::atomic<uint64_t> m_lastalive;
	uint32_t m_flags;		// bit 0: no-wait reads
	uint32_t m_maxresponsetime;
	uint16_t m_timedout[8] = {};
	int m_timedoutcount = 0;
	// Longest command and acknowledge the camera takes (0: not known).
	uint32_t m_maxcommand;
	uint32_t m_maxack;
	// Transfer size, count and final sizes this host last wrote: the host
	// writes them again when the payload changes.
	uint32_t m_hostsizes[4] = {};
	// Bytes the host's transfer schedule holds past the payload (its sizes
	// are multiples of the camera's alignment): a camera may send its
	// final transfer whole, padded, and the capture buffers hold it.
	uint32_t m_schedulepadding = 0;
	uint64_t m_sbrm;
	uint64_t m_sirm;
	uint64_t m_iidc2base;
	U3V_CAPTURERECORD m_record;
	uint64_t m_payloadsize;
	// Capture buffers as the thread fills them, the bytes each holds, and
	// the data items.
	void **m_capturebuffers;
	int m_capturebuffercount;
	uint32_t m_capturebytes;
	void **m_databuffers;
	int m_databuffercount;
	// The camera streams: the stop hook stops it once per start.
	int m_acquiring;
	grabiidc2_callback *m_callbackobj;
	qThreadStreaming *m_thread;
};
