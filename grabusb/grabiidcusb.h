// The grabber of one IIDC camera on USB (device kind 1): the feature layer
// over vendor register transfers. Sources by concern: grabiidcusb.cpp
// (construction with the per-model behaviour switches, strings, OEM mode,
// connection check, device access, properties), grabiidcusb_register.cpp
// (the register path every IIDC access ends in: mutex, address forms, split
// writes, resets, code mapping, the parameter pass-through),
// grabiidcusb_capture.cpp (capture buffers, start and abort around the bulk
// read thread, the camera's capture-ready state), grabiidcusb_format.cpp
// (video modes, colour, sub-array, sizes, frame bundling, triggers, the two
// feature controls, timing reads). The camera module sees camera type 11.
#pragma once

#include <stdint.h>

#include <atomic>

#include "grabiidc.h"

class LIBUSB;
class syncMutex;
class syncEvent;
class qThreadBulkRead;
struct tagLIBUSBINFO;

// What the grabber and its bulk-read thread share of a capture. The grabber
// writes the stop request and capturing fields and the thread the
// connection state while the other runs: those are atomics. The rest is set
// before the thread starts.
struct _var_grabiidcusb
{
	enum {
		FLAG_SPLITWRITE = 0x01,		// block writes in 8-byte transfers
		FLAG_ONEPERPOLL = 0x02,		// one frame per counter poll
		FLAG_RESIDENT = 0x04,		// the thread stays between captures
		FLAG_EMPTYFAILS = 0x08,		// an empty read fails the frame
		FLAG_READY11A0 = 0x10,		// capture readiness by register 0x11A0
		FLAG_SLIDESCANNER = 0x20,
		FLAG_TRIGGERREAD = 0x40,	// trigger register read after writes
	};
	enum { CONNECTION_UNKNOWN = 0, CONNECTION_LOST = 1, CONNECTION_ALIVE = 2 };

	std::atomic<int32_t> capturing{ 0 };
	std::atomic<int32_t> stoprequest{ 0 };
	int32_t sequencemode = 0;
	int32_t capturemode = 0;
	int32_t currentmode = -1;
	// Cached while a capture runs, where the copy thread asks for them
	// beside the application's property calls.
	std::atomic<int32_t> colorcoding{ -1 };
	std::atomic<int32_t> bitsperchannel{ 0 };
	int32_t subarray[4] = {};
	int32_t subarrayvalid = 0;
	uint32_t capability = 0;
	int32_t triggerkind = 0;
	int32_t triggerpolarity = 0;
	int32_t framesperstart = 0;
	std::atomic<int32_t> connection{ 0 };
	int32_t dataframebytes = 0;
	int32_t footerbytes = -1;
	double framebundlerange[4] = {};
	int32_t framebundlerangevalid = 0;
	int32_t framebundlemode = 0;
	int32_t framebundlerequested = 0;
	int32_t framebundlenumber = 0;
	char model[256] = {};
	char cameraversion[256] = {};
	char busdetail[256] = {};
	int32_t recovery = 0;
	int32_t transfertimeout = 0;
	std::atomic<uint64_t> transferstart{ 0 }; // monotonic ms
	int32_t endpointresetfirst = 0;
	int32_t rereadafterreset = 0;
	int32_t purgebyreset = 0;
	int32_t refreshnotifications = 0;
	std::atomic<int32_t> triggerreadpending{ 0 };
	int32_t pretransferpause = 0;
	int32_t startwait = 0;
	uint8_t flags = 0;
	uint64_t presetaddress = 0;
	uint32_t presetvalue = 0;
};

class grabiidcusb : public grabiidc
{
public:
	explicit grabiidcusb(const tagLIBUSBINFO &info);
	// Over a transport of the caller's (taken over; tests).
	grabiidcusb(const tagLIBUSBINFO &info, LIBUSB *transport);
	~grabiidcusb() override;

	int initialize(const char *text) override;
	int uninitialize() override;

	// Register path (grabiidcusb_register.cpp).
	int iidc_regwrite(uint64_t address, uint32_t value) override;
	int iidc_regread(uint64_t address, uint32_t &value) override;
	int iidc_regpreset(uint64_t address, uint32_t value) override;
	int iidc_regwriteblock(uint64_t offset, const uint32_t *data, uint32_t bytes) override;
	int iidc_regreadblock(uint64_t offset, uint32_t *data, uint32_t bytes) override;
	int iidc_regreadtext(uint64_t offset, char *text, uint32_t bytes) override;
	int iidc_nodewrite(uint64_t offset, uint32_t value) override;
	int iidc_noderead(uint64_t offset, uint32_t &value) override;
	int _setgetparam(void *param, int bytes, int kind) override;
	// The transport's code of a failed transfer as the grabber answers it.
	static int map_regerror(int code);

	// Strings, OEM mode, connection, device access (grabiidcusb.cpp).
	int getstring(int id, char *buffer, int bytes) override;
	int set_oem_mode(int value) override;
	int iidc_getsystemalive(int &value) override;
	int is_support_devicereset() override;
	int is_exposuretime_effective() override;
	int get_maxallocatesize() override;
	int get_support_callback() override;
	int firetrigger(int value) override;
	int iidc_lockdebugaddress() override;
	int iidc_unlockdebugaddress() override;
	int enable_access_control();
	int enable_sendcomm_for_debuguse();
	int set_password_slidescanner();
	int set_password_wholecameraversion();
	int get_wholecameraversion(char *text, int size);
	int wait_initialized();
	int get_zeloprop_attr(int id, double &min, double &max, double &step, double &def) override;
	int get_zeloprop_value(int id, double &value) override;
	int set_zeloprop_value(int id, double value) override;

	// Capture (grabiidcusb_capture.cpp).
	int iidc_precapture(int mode) override;
	int iidc_resetprecapture(int mode) override;
	int on_prepare_buffer() override;
	int on_attach_buffer(void **frames) override;
	int on_release_buffer() override;
	int on_start_capture() override;
	int on_abort_capture() override;
	int on_close(int force) override;
	int wait_idle() override;
	int wait_bufferready(int timeout) override;
	void *lock_capture_buffer(int index, int &rowbytes) override;
	void unlock_capture_buffer() override;
	// A capture buffer holds the frame and the camera's footer behind it.
	int64_t get_capturebuffer_bytes() override
	{
		return m_capturebufferbytes > m_framebytes ? m_capturebufferbytes : grabimpl::get_capturebuffer_bytes();
	}
	int grab_lockdata(void **data, int *rowbytes, int index) override;
	int grab_unlockdata() override;
	int attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes) override;
	int release_footerbuffer() override;
	int transit_to_capture_ready(int capturing);
	int purge_endpoint();
	int flash_preset_regvalue();
	int on_terminate_capturethread();

	// Format, trigger and property registers (grabiidcusb_format.cpp).
	int _find_iidcVMode(int binning, int scanspeed, int sensormode);
	int _set_formatscanbinning(int binning, int scanspeed, int sensormode);
	int set_value_setting(uint32_t block);
	int iidc_setbinning(int value) override;
	int iidc_setscanspeed(int value) override;
	int iidc_setcapturemode(int value) override;
	int iidc_setsensormode(int value) override;
	int iidc_getsupportbinning(int &value) override;
	int iidc_getbinning(int &value) override;
	int iidc_getsupportdatatype(int &value) override;
	int iidc_getcolorcoding(int &value) override;
	int iidc_setcolorcoding(int value) override;
	int iidc_getcolortype(int &value) override;
	int iidc_setcolortype(int value) override;
	int iidc_getsupportcolortype(int &value) override;
	int iidc_getbitsperchannel(int &value) override;
	int iidc_setbitsperchannel(int value) override;
	int iidc_getsupportbitsperchannel(int &value) override;
	int iidc_getsubarrayinfo(int binning, int &hmax, int &vmax, int &hposunit, int &vposunit, int &hunit,
				 int &vunit) override;
	int iidc_getsubarray(int &hpos, int &vpos, int &width, int &height) override;
	int iidc_setsubarray(int hpos, int vpos, int width, int height) override;
	int iidc_getdataframebytes(int &value) override;
	int iidc_getfooterbytes(int &value) override;
	int iidc_getdatatotalbytes(int &value);
	int iidc_getsupportframebundlemode(int &value) override;
	int iidc_getframebundlemode(int &value) override;
	int iidc_setframebundlemode(int value) override;
	int iidc_getpropertyattr_framebundle(double &min, double &max, double &step, double &def) override;
	int iidc_getpropertyvalue_framebundle(double &value) override;
	int iidc_setpropertyvalue_framebundle(double value) override;
	int get_recommended_numberof_frames();
	int iidc_getcapability(int &flags);
	int iidc_getsupportfgtrigger(int &value) override;
	int iidc_getsupporttrigpol(int &value) override;
	int iidc_getfgtrigger(int &value) override;
	int iidc_setfgtrigger(int value) override;
	int iidc_gettrigpol(int &value) override;
	int iidc_settrigpol(int value) override;
	int iidc_setpropertyvalue_triggertimes(double value) override;
	int iidc_getpropertyvalue_triggertimes(double &value) override;
	int iidc_getpropertyattr_triggermultiframe_count(double &min, double &max, double &step, double &def) override;
	int iidc_getpropertyvalue_triggermultiframe_count(double &value) override;
	int iidc_setpropertyvalue_triggermultiframe_count(double value) override;
	int iidc_setacquirenumber(int value) override;
	int iidc_getfeatureinq(int id, uint32_t &value);
	int iidc_getfeatureflags(int id, int &flags) override;
	int iidc_setfeatureflags(int id, int flags) override;
	int iidc_getsupportsensorcooler(int &value) override;
	uint32_t iidc_getcsraddress(uint32_t offset);
	int iidc_getpropertyvalue_timing_readouttime(double &value) override;
	int iidc_getpropertyvalue_internalframerate(double &value) override;
	int iidc_getpropertyvalue_internal_frameinterval(double &value) override;
	int iidc_setpropertyvalue_timing_frameskipnumber(double value) override;
	int setup_format7reg(int mode) override;
	int iidc_clearlostframetimer(int value) override;
	int iidc_getsupportcameracounter(int &value) override;
	int get_frametime_kelto40() { return 0; }
	int is_capturemode_vxqfocus() const { return m_var.capturemode == 3 || m_var.capturemode == 4; }
	int is_sensormode_vxqmacro() const { return m_sensormode == 0x4000; }

	_var_grabiidcusb &var() { return m_var; }
	LIBUSB *get_transport() const { return m_usb; }
	qThreadBulkRead *get_thread() const { return m_thread; }
	int get_softtrigger() const { return m_capsofttrigger; }

private:
	void construct(const tagLIBUSBINFO &info, LIBUSB *transport);
	void apply_model_rules();
	int common_regread(uint32_t address, uint32_t *data, uint32_t bytes, uint32_t transfers);
	int common_regwrite(uint32_t address, const uint32_t *data, uint32_t bytes, uint32_t transfers);
	// The Format 7 block of the current mode, 0 when there is none.
	uint32_t current_block();
	int read_block_word(uint32_t offset, uint32_t &value);
	// A word of the unlock words, written where the camera expects it; 0x80000F03
	// without a configured word.
	int write_unlock(int which, uint32_t address, bool node);
	void free_pointers();

	LIBUSB *m_usb;
	_var_grabiidcusb m_var;
	qThreadBulkRead *m_thread;
	syncMutex *m_regmutex;
	syncEvent *m_startevent;
	std::atomic<uint64_t> m_lastalive;
	void **m_capturebuffers;
	int32_t m_capturebuffercount;
	int32_t m_capturebufferbytes;
	int32_t m_capsofttrigger;
	int32_t m_kind;
};
