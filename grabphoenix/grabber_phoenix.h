// The grabber of one Phoenix or FireBird channel: what the camera module
// reaches through the grabber interface. Open and close, identification
// strings and parameter access by name (grabber_phoenix.cpp), the stream
// type and geometry translations (grabber_phoenix_geometry.cpp), buffers,
// capture, triggers and events (grabber_phoenix_capture.cpp), the serial
// line and the IIDC2 registers of CoaXPress cameras
// (grabber_phoenix_comm.cpp). Nearly everything goes to the channel.
#pragma once

#include <stdint.h>

#include <atomic>

#include "grabimpl.h"
#include "myPHX.h"

class grabber_phoenix;

// The channel's hooks, forwarded to the grabber on the event thread.
class grabphnx_callback : public myPHXcallback
{
public:
	explicit grabphnx_callback(grabber_phoenix *grabber) : m_grabber(grabber) {}
	void on_interrupt_framestart() override;
	void on_interrupt_bufferready() override;
	void on_interrupt_lostframe() override;
	void on_interrupt_fifooverflow() override;
	void on_interrupt_timeout() override;
	void on_interrupt_cxperror() override;

private:
	grabber_phoenix *m_grabber;
};

// One entry of the parameter-name table of setget_feature.
struct PHXDICT
{
	int32_t length;
	const char *name;
	uint32_t param;
	// Set for parameters whose value is a pointer, a handler or a text: no
	// 32-bit value reaches them.
	int32_t notvalue;
};
extern const PHXDICT dicts[];

// setget_feature's record inside _GRAB_FEATURE: the control word (bits 8-15
// the mode, 16-23 the value type), the name and the 32-bit value.
struct PHXFEATURE
{
	uint32_t control;
	uint32_t reserved;
	const char *name;
	int32_t value;
};

class grabber_phoenix : public grabimpl
{
public:
	explicit grabber_phoenix(myPHX *channel);
	~grabber_phoenix() override;

	// Module-level steps (not in the grabber interface).
	int initialize(const char *path, int full);
	void uninitialize();
	int on_initialize();
	int on_attached(const char *path);
	void enable_selectormode(int flag);
	void set_slave_grabimpl(grabber_phoenix *slave);
	void update_imagegeometry(imagegeometry &g);
	int get_countofchannel();
	int has_2nd_channel();
	void on_interrupt_framestart();
	void on_interrupt_bufferready();
	myPHX *get_channel() const { return m_channel; }
	int get_open_state() const { return m_open_state; }
	int get_interfacetrigger_type() const { return m_interfacetrigger_type; }
	int get_fire_state() const { return m_fire_state; }
	int get_ignore_firmwaremismatch() const { return m_ignore_firmwaremismatch; }
	int is_direct_mode() const { return m_directmode; }

	// Serial line set-up.
	int phnxcomm_init();
	void phnxcomm_uninit();
	int phnxcomm_waitrecv();
	void phnxcomm_purge_recvbuf();
	int phnxcomm_send(const char *text, int length);
	int phnxcomm_recv(char *buffer, int n);
	void clear_phxcomm();
	int get_comm_speed() const { return m_comm_speed; }
	// 1 with the speed read from "%d,%c,%d,%lf", else 0 (also for a speed
	// that is not positive).
	static int phnxcomm_parse_commmode(const char *text, int &speed);

	// Life and identity.
	int initializeslave() override;
	int open() override;
	int close(int force) override;
	int set_openstatus(int value) override;
	int use_grabspec_as(GRABSPEC_INTERFACE value) override;
	int getstring(int id, char *buffer, int bytes) override;
	int setget_feature(_GRAB_FEATURE &value) override;
	int support_lutinfo(int &value) override;
	int set_lutparam(GRAB_LUTPARAM &value) override;
	int enable_shared_commport(uint32_t value) override;
	int get_systemalive(int &value) override;
	int is_necessary_firmwareupdate() override;

	// Geometry and stream types.
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;
	int support_streamtype(streamtype value) override;
	int set_streamtype(streamtype value) override;
	int get_grabout_streamtype(streamtype &value) override;
	int is_support_packeddata(int value) override;
	int set_bitdepth_alignment(int value) override;
	int get_maxchanneldistribution(int &value) override;
	int use_channeldistribution(int value) override;
	int get_numberof_channeldistribution(int &count, streamtype st) override;
	int support_outputdata_orientation(int &value) override;

	// Buffers and capture.
	int get_allocated_framecount() override;
	int on_prepare_buffer() override;
	int on_attach_buffer(void **frames) override;
	int on_release_buffer() override;
	int is_support_attachbuffer() override;
	int set_attachbuffer_type(int value) override;
	int lockusermemory(void *memory, int64_t bytes) override;
	int unlockusermemory(void *memory, int64_t bytes) override;
	int on_start_capture() override;
	int on_abort_capture() override;
	int idle() override;
	int is_busy() override;
	int wait_bufferready(int timeout) override;
	int is_required_delayed_idle() override;
	void *lock_capture_buffer(int index, int &rowbytes) override;
	void unlock_capture_buffer() override;
	void on_confirm_frame(int index) override;
	void on_confirm_timestamp(int index) override;
	int abandon_frame(int value) override;
	int check_missingframe_trouble() override;
	int get_missingframe_trouble() override;
	int suspend_capture(int value) override;
	int resume_capture() override;
	int stop_to_recover() override;
	int restart_to_recover() override;
	int set_ignoreframeevent(int value) override;
	int is_support_timestamp() override;
	int is_happen_crcerror() override;
	int is_support_recover_coaxmissorder_by_restart() override;
	int is_support_notify_coaxmissorder() override;
	int set_ignore_cxp_acktimeout(int value) override;
	int set_protectiontime_for_recovery(int value) override;

	// Triggers and camera control lines.
	int firetrigger(int value) override;
	int set_interfacetrigger(int value) override;
	int suspend_trigger() override;
	int resume_trigger() override;
	int set_triggerinterval(double value) override;
	int get_triggerinterval(double &value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int support_triggerpolarity(int value) override;
	int set_triggerpolarity(int value) override;
	int support_triggersyncmode(int value) override;
	int set_triggersyncmode(int value) override;
	int get_triggersyncmode(int &value) override;
	int support_cc2_on_grabber(int value) override;
	int set_cc2_on_grabber(int value) override;
	int get_cc2_on_grabber(int &value) override;
	int set_cc3_on_grabber(int value) override;
	int set_fps_sensormode(int value) override;
	int set_fps_binning(int value) override;
	int set_fps_triggermode(int value) override;
	int set_dataclock_polarity(int value) override;
	int trust_datavalid_signal(int value) override;
	int is_datastream_emulated(int &value) override;

	// Serial line and registers.
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int sendcomm_bin(const char *data, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int recvcomm_bin(char *data, int bytes, char *end) override;
	int cancel_recvcomm() override;
	int set_commportindex(int value) override;
	int lock_sendrecv() override;
	void unlock_sendrecv() override;
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;

private:
	int iidc2_access(bool write, uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags);
	void store_stamp(int slot, const ZELO_TIMESTAMP &stamp);
	int apply_geometry();

	myPHX *m_channel;
	grabphnx_callback *m_callback_object;
	int m_interfacetrigger_type;
	int m_open_state;
	std::atomic<int> m_fire_state;
	char m_driver_text[256];
	char m_registry_path[256];
	int m_ignore_firmwaremismatch;
	int m_directmode;
	// Counters the event thread shares with the callers.
	std::atomic<int> m_framestartcount;
	std::atomic<int> m_triggercount;

	// Serial line.
	int m_comm_speed;
	uint8_t m_comm_databits, m_comm_parity, m_comm_stopbits;
	std::atomic<int> m_comm_ready;
	syncMutex *m_sendrecv_mutex;
	int m_comm_timeout;
};
