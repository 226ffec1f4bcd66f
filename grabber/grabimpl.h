// The default grabber: the state every grabber of a grabber module shares
// (open count, capture buffers, capture state, frame events, look-up tables,
// identification) and the decoding of grabber messages back into grabbase3
// calls. Grabber modules derive their grabbers from it and fill in the hooks
// (on_prepare_buffer, on_start_capture, get_allocated_framecount, the frame
// events). The frame copy paths live in grabimpl_copy*.cpp.
#pragma once

#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "grabbase3.h"
#include "grabmsg.h"

class copybands;
class copyimagebase;
class framebuffer;
class qThreadCapture;
class syncMutex;
struct IMAGEPARAM;

// Fills `param` (48 bytes, size word 48) from `area`: the offsets are cleared
// when `clearoffset` is set; the extra pixels are added to the width when
// `addextra` is set.
void get_IMAGEPARAM_from_GRABAREA(IMAGEPARAM &param, GRABAREA area, int clearoffset, int addextra);

// A GenICam node a grabber module may give its grabber (install_genicamnode);
// operations 2, 3 and 4 answer attribute, get and set. The records it is
// handed are at least 276 (attribute) or 140 (value) bytes long by their
// size word; a node writes nothing past that size.
class grabgenicamnode
{
public:
	virtual ~grabgenicamnode() {}
	virtual int get_attribute(GICAttrHdr *hdr) = 0;
	virtual int get_value(GICParamHdr *hdr) = 0;
	virtual int set_value(GICParamHdr *hdr) = 0;
};

class grabimpl : public grabbase3
{
public:
	grabimpl();
	~grabimpl() override;

	grabimpl(const grabimpl &) = delete;
	grabimpl &operator=(const grabimpl &) = delete;

	// Message decoding (per-grabber ids and the value families).
	virtual _graberr dispatch(_grabmsg *message);
	virtual _graberr dispatch_putlong(_grabmsg_long *message);
	virtual _graberr dispatch_getlong(_grabmsg_long *message);
	virtual _graberr dispatch_supportlong(_grabmsg_long *message);
	virtual _graberr dispatch_putreal(_grabmsg_real *message);
	virtual _graberr dispatch_getreal(_grabmsg_real *message);
	virtual _graberr dispatch_putblock(_grabmsg_indexblock *message);
	virtual _graberr dispatch_getblock(_grabmsg_indexblock *message);
	virtual _graberr dispatch_queryblock(_grabmsg_indexblock *message);
	virtual _graberr dispatch_action(_grabmsg_action *message);

	// Open counting: message-level users share one open.
	virtual int on_select_open();
	virtual int on_select_close(int force);
	int addref();
	int releaseref();
	int get_refcount();
	virtual int start_reference();
	virtual int end_reference();

	// Frame events: each records what it must and calls the frame callback
	// when one is registered, answering the callback's answer (0 without).
	virtual int on_buffer_ready(int index);
	virtual int on_vvalid_begin(int value);
	virtual int on_interrupt_fifooverflow();
	virtual int on_interrupt_timeout();
	virtual int on_interrupt_lostframe();
	virtual int on_vvalid_end();
	virtual int on_interrupt_exposureabort();
	virtual int on_abort_capture();
	virtual int on_frame_is_pending(int index);
	virtual int on_databuffer_ready(int index);
	virtual int on_interrupt_cxperror();
	virtual int on_interrupt_skipblockid();
	virtual int on_refreshing();
	virtual int on_resumed(int value);
	virtual int on_disconnected();

	// Capture start hook, called by the capture shim.
	virtual int on_start_capture();

	// Buffer hooks.
	virtual int on_open();
	virtual int on_close(int force);
	virtual int on_prepare_buffer();
	virtual int on_attach_buffer(void **frames);
	virtual int on_release_buffer();
	virtual int on_prepare_databuffer();
	virtual int on_release_databuffer();
	virtual int get_allocated_framecount() = 0;
	virtual int wait_bufferready(int timeout);

	// Capture buffers as the copy paths read them.
	virtual void *lock_capture_buffer(int index, int &rowbytes);
	virtual void unlock_capture_buffer();
	/* Bytes of one capture buffer: the frame, plus what a grabber keeps
	 * behind it (a camera footer). */
	virtual int64_t get_capturebuffer_bytes() { return m_framebytes > 0 ? m_framebytes : 0; }
	virtual void *lock_capture_databuffer(int index, int &itembytes);
	virtual void unlock_capture_databuffer();
	virtual int is_need_realindex_to_lock_capture_buffer();
	virtual int is_data_in_devicebuffer(int index);
	virtual void *lock_capture_mergedbuffer(int index, int &rowbytes);
	virtual int lock_reload_devicebuffer(int index, void *&src, int &rowbytes);
	virtual int unlock_reload_devicebuffer();
	virtual void on_confirm_frame(int index);
	virtual void on_confirm_timestamp(int index);
	virtual void set_blocking_internalemulation(int value);

	// Settings helpers.
	int initialize_lutRGB();
	virtual int get_cameratype_from_registry(char *buffer, int bytes);

	// Frame copy paths (grabimpl_copy*.cpp). `st` is the grabber's output
	// stream type, `src` the locked capture buffer with `srcrowbytes`.
	int do_copy_frame_normal(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int do_copy_frame_rotate(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int do_copy_frame_interleave(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int captureheight, int width, int height, int left, int top);
	int do_copy_frame_bundled(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top, int direct);
	int _copy_frame_framebundle_appendfooter(void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top, int footerbytes, int footeroffset);
	int _copy_frame_framebundle_separatefooter(streamtype st, void *dst, const char *src, int width, int height, int left, int top, int footerbytes, int footeroffset, void *footerdst);
	int do_copy_frame_zigzag(void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int do_copy_ingaas_correction(void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int _copy_frame_packed_2tapY12(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int _copy_frame_subarray_interleave(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int _copy_frame_shrink_k43896(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int _copy_frame_fivesegment(streamtype st, void *dst, int dstrowbytes, const char *src, int srcrowbytes, int width, int height, int left, int top);
	int _copy_frame_orientation_BW8(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n, int m, int left, int top, int samplestep, int rowstep);
	int _copy_frame_orientation_BW16(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n, int m, int left, int top, int samplestep, int rowstep);
	int _copy_mask_frame_orientation_BW8(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n, int m, int left, int top, int samplestep, int rowstep);
	int _copy_mask_frame_orientation_BW16(void *dst, int dstrowbytes, const char *start, int srcrowbytes, int n, int m, int left, int top, int samplestep, int rowstep);

	// Deletes the copy object (null afterwards).
	void delete_copyimage();
	// The row-band workers of the large plain and colour mosaic copies,
	// started with the first such copy (null when they cannot be had).
	copybands *get_copybands();
	void delete_copybands();
	// Gives the copy object the workers for its frame-sized copies (those
	// of a capture buffer worth splitting start them).
	void share_copybands();
	// Hands a processing record to the copy object.
	int copyimage_procdata(void *record);
	// Chooses the copy object after a two-area allocation.
	int choose_copyimage(const GRABAREA &source, const GRABAREA &target);
	int choose_copyimage_multiview(const GRABAREA &source, const GRABAREA *targets, int count);

	// Life and identity
	int initializeslave() override;
	int open() override;
	int closeex(int first, int second) override;
	int close(int force) override;
	int set_openstatus(int value) override;
	int set_nouse_port(int value) override;
	int get_camerainfo(GRABBER_CAMERAINFO *info, int bytes) override;
	int get_grabspec(GRABSPEC *spec, int bytes) override;
	int use_grabspec_as(GRABSPEC_INTERFACE value) override;

	// Grabbable area
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;

	// Buffers
	int lockusermemory(void *memory, int64_t bytes) override;
	int unlockusermemory(void *memory, int64_t bytes) override;
	int allocbuffer(GRABAREA &area, int frames, void *user) override;
	int allocbuffer(GRABAREA &source, GRABAREA &target, int frames, void *user) override;
	int allocbuffer(GRABAREA &source, GRABAREA *targets, int count, int frames, void *user) override;
	int attachbuffer(GRABAREA &area, void **frames, int count, void *user) override;
	int releasebuffer() override;
	int set_allocated_devicebuffercount(int value) override;
	int get_allocated_devicebuffercount(int &value) override;
	int grab_lockdata(void **data, int *rowbytes, int index) override;
	int grab_lockbits(uint8_t **bits, int *rowbytes, int index) override;
	int grab_unlockdata() override;
	int grab_unlockbits() override;

	// Capture and frames
	int set_callback(GRAB_CALLBACK function, void *user) override;
	int captureex(int value) override;
	int firetrigger(int value) override;
	int idle() override;
	int wait_idle() override;
	int get_support_callback() override;
	int is_busy() override;
	int is_capture_ready() override;
	int is_grabber_excluded(void *value) override;
	int check_missingframe_trouble() override;
	int get_missingframe_trouble() override;
	int get_nextcopied_frameindex() override;
	int abandon_frame(int value) override;
	int copy_frame(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st, int footerbytes, int footeroffset, void *footerdst) override;
	int copy_frame_direct(void *dst, int dstrowbytes, void *src, int left, int top, int width, int height) override;
	int confirm_frame(int value) override;
	int copy_reloadframe_devicebuffer(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st) override;
	int confirm_grabmeta(int value) override;
	int get_nextcopied_dataindex() override;
	int copy_data(int first, void *dst, int third, int index, int fifth) override;
	int suspend_capture(int value) override;
	int resume_capture() override;
	int stop_to_recover() override;
	int restart_to_recover() override;
	int prelock_capture_buffer(int value) override;
	int suspend_trigger() override;
	int resume_trigger() override;

	// Flat-panel camera set-up
	int set_fps_sensormode(int value) override;
	int set_fps_binning(int value) override;
	int set_fps_triggermode(int value) override;
	int set_fps_framereadouttime(double value) override;
	int set_fps_digitizedimagesize(int width, int height) override;
	int set_fps_tapgeometry(streamtype value) override;
	int set_interfacetrigger(int value) override;

	// Serial communication
	int setupcomm(const char *value) override;
	int settimeoutcomm(int value) override;
	int set_onetime_waitrecv(int value) override;
	int sendrecvcomm(const char *command, char *reply, int bytes) override;
	int sendcomm_bin(const char *data, int bytes) override;
	int recvcomm(char *reply, int bytes) override;
	int recvcomm_bin(char *data, int bytes, char *end) override;
	int cancel_recvcomm() override;
	int set_commportindex(int value) override;
	int getstring(int id, char *buffer, int bytes) override;
	int set_recoverytime_for_recvcomm(int value) override;
	int get_recoverytime_for_recvcomm(int &value) override;

	// Camera type, channels and slaves
	int set_cameratype(CAMERATYPE value) override;
	int get_cameratype() override;
	int is_channel_master() override;
	int is_channel_free() override;
	grabbase3 *get_slave_grabbase(int first, int second) override;
	int is_slave_of(grabbase3 *other, int value) override;
	int get_slave_type() override;
	int is_support_triggerperiod() override;
	int is_support_triggersyncslave() override;
	int is_required_delayed_idle() override;
	int use_serialport_of(grabbase3 *value) override;

	// Grabber settings
	int support_cc2_on_grabber(int value) override;
	int set_cc2_on_grabber(int value) override;
	int get_cc2_on_grabber(int &value) override;
	int set_cc3_on_grabber(int value) override;
	int set_needdatamask(int value) override;
	int support_streamtype(streamtype value) override;
	int set_streamtype(streamtype value) override;
	int get_streamtype(streamtype &value) override;
	int get_grabout_streamtype(streamtype &value) override;
	int is_datastream_emulated(int &value) override;
	int set_dataclock_polarity(int value) override;
	int get_maxchanneldistribution(int &value) override;
	int use_channeldistribution(int value) override;
	int get_numberof_channeldistribution(int &count, streamtype st) override;
	int set_oem_mode(int value) override;
	int get_oem_mode(int &value) override;
	int get_oemcutoff_size(int &value) override;
	int set_initoption(int *value) override;
	int set_embedded_linefooter(int value) override;
	int get_embedded_linefooter(int &value) override;
	int set_triggerinterval(double value) override;
	int get_triggerinterval(double &value) override;
	int set_triggerperiod(double value) override;
	int get_triggerperiod(double &value) override;
	int support_triggerpolarity(int value) override;
	int set_triggerpolarity(int value) override;
	int support_triggersyncmode(int value) override;
	int set_triggersyncmode(int value) override;
	int get_triggersyncmode(int &value) override;
	int set_multilines(GRAB_MULTILINES *value) override;
	int get_legacymodulesupport(int &value) override;
	int trust_datavalid_signal(int value) override;
	int set_primarybuffercount(int value) override;
	int set_framepercycle(int value) override;
	int set_primarybuffer_totalbytes(int value) override;
	int get_primarybuffer_totalbytes(int &value) override;
	int support_outputdata_orientation(int &value) override;
	int support_outputdata_rotation(double &a, double &b, double &c) override;
	int get_outputdata_rotation(double &value) override;
	int set_outputdata_rotation(double value) override;
	int set_initialize_buffer(uint32_t value) override;
	int support_lutinfo(int &value) override;
	int set_lutparam(GRAB_LUTPARAM &value) override;
	int reload_camerasettings() override;
	int set_zigzaginfo(GRAB_ZIGZAGINFO &value) override;
	int set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &value) override;
	int get_gatingattr(_GATINGATTR &value) override;
	int get_numberof_tdistage(int &value) override;
	int get_devicebuffer_info(GRAB_DEVICEBUFFERINFO &value) override;
	int set_bitdepth_alignment(int value) override;
	int enable_shared_commport(uint32_t value) override;
	int is_support_attachbuffer() override;
	int zeloreg_write(int first, uint32_t second, uint32_t third) override;
	int zeloreg_read(int first, uint32_t &value) override;
	int attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes) override;
	int release_footerbuffer() override;
	int get_lostframe_totalcount(int &value) override;
	int get_systemalive(int &value) override;
	int setget_feature(_GRAB_FEATURE &value) override;
	int get_maxallocatesize() override;
	int set_ignoreframeevent(int value) override;
	int set_attachbuffer_type(int value) override;
	int allocdatabuffer(int itembytes, int count, int third, int fourth) override;
	int is_support_timestamp() override;
	int is_support_framestamp() override;
	int is_support_packeddata(int value) override;
	int set_ignore_cxp_acktimeout(int value) override;
	int is_necessary_firmwareupdate() override;
	int set_protectiontime_for_recovery(int value) override;
	void hold_priorityclass(int value) override;

	// Serial lock: held by the caller around one command and its reply
	int lock_sendrecv() override;
	void unlock_sendrecv() override;

	// The arpapi camera family
	int arpapi_getcamerainfo(ARPAPI_CAMERAINFO *a0, int a1) override;
	int arpapi_getfeatureinfo(int a0, int &a1, int &a2, int &a3) override;
	int arpapi_getexposuretime(double &value) override;
	int arpapi_setexposuretime(double value) override;
	int arpapi_getexposuretimeproperty(int a0, double &a1) override;
	int arpapi_queryexposuretime(double *a0, int a1) override;
	int arpapi_setbiningsubarrayex(int a0, int a1, int a2, int a3, int a4, int a5) override;
	int arpapi_setbiningmultiplevenable(int value) override;
	int arpapi_getbiningmultiplevenable(int &value) override;
	int arpapi_getfeature(int a0, int &a1) override;
	int arpapi_setfeature(int a0, int a1) override;
	int arpapi_setlutenable(int value) override;
	int arpapi_getlutenable(int &value) override;
	int arpapi_loadlut(int value) override;
	int arpapi_setmultishotframecount(int value) override;
	int arpapi_setcurrentsetupframe(int value) override;
	int arpapi_getcoolingcapability(uint32_t &value) override;
	int arpapi_gettargettemperaturerange(double &a, double &b, double &c) override;
	int arpapi_setcoolingstatus(int value) override;
	int arpapi_getcoolingstatus(int &value) override;
	int arpapi_settargettemperature(double value) override;
	int arpapi_gettargettemperature(double &value) override;
	int arpapi_getcurrenttemperature(double &value) override;
	int arpapi_setcapturemode(int value) override;
	int arpapi_capture() override;
	int arpapi_captureex(int value) override;
	int arpapi_abortcapture() override;
	int arpapi_getimagesize(int &a0, int &a1) override;
	int arpapi_getdeviceid(char *a0, int a1) override;

	// The iusb and xeneth families
	int iusb_setcapturemode(int value) override;
	int iusb_getcamerainfo(IUSB_CAMERAINFO *a0, int a1) override;
	int iusb_getfeaturevalueinfo(int a0, double &a1, double &a2, double &a3, double &a4) override;
	int iusb_getfeaturevalue(int a0, double &a1) override;
	int iusb_setfeaturevalue(int a0, double a1) override;
	int xeneth_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6) override;
	int xeneth_getsubarray(int &a0, int &a1, int &a2, int &a3) override;
	int xeneth_setsubarray(int a0, int a1, int a2, int a3) override;

	// Property pass-through
	int get_zeloprop_attr(int a0, double &a1, double &a2, double &a3, double &a4) override;
	int get_zeloprop_value(int a0, double &a1) override;
	int set_zeloprop_value(int a0, double a1) override;
	int set_zeloprop_text_w(int a0, wchar_t *a1) override;

	// Register access
	int iidc_regwrite(uint64_t address, uint32_t value) override;
	int iidc_regread(uint64_t address, uint32_t &value) override;
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc_regpreset(uint64_t address, uint32_t value) override;

	// IIDC camera features
	int iidc_precapture(int value) override;
	int iidc_resetprecapture(int value) override;
	int iidc_setcapturemode(int value) override;
	int iidc_getsupportsensormode(int &value) override;
	int iidc_getsensormode(int &value) override;
	int iidc_setsensormode(int value) override;
	int iidc_setsensormodeex(int a0, int a1, int a2, int a3) override;
	int iidc_getscanspeedmax(int &value) override;
	int iidc_getscanspeed(int &value) override;
	int iidc_setscanspeed(int value) override;
	int iidc_getscanspeeddefault(int &value) override;
	int iidc_getsupportdatatype(int &value) override;
	int iidc_getcolorcoding(int &value) override;
	int iidc_setcolorcoding(int value) override;
	int iidc_getsupportbinning(int &value) override;
	int iidc_getbinning(int &value) override;
	int iidc_setbinning(int value) override;
	int iidc_getsupportcolortype(int &value) override;
	int iidc_getcolortype(int &value) override;
	int iidc_setcolortype(int value) override;
	int iidc_getsupportbitsperchannel(int &value) override;
	int iidc_getbitsperchannel(int &value) override;
	int iidc_setbitsperchannel(int value) override;
	int iidc_getsupportacquiretrigger(int &value) override;
	int iidc_getacquiretrigger(int &value) override;
	int iidc_setacquiretrigger(int value) override;
	int iidc_clearacquiretrigger(int value) override;
	int iidc_getsupportimagecorrect(int &value) override;
	int iidc_getimagecorrect(int &value) override;
	int iidc_setimagecorrect(int value) override;
	int iidc_clearimagecorrect(int value) override;
	int iidc_getsupportframebundlemode(int &value) override;
	int iidc_getframebundlemode(int &value) override;
	int iidc_setframebundlemode(int value) override;
	int iidc_getdataframebytes(int &value) override;
	int iidc_getfooterbytes(int &value) override;
	int iidc_getsupportcameracounter(int &value) override;
	int iidc_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6) override;
	int iidc_getsubarray(int &a0, int &a1, int &a2, int &a3) override;
	int iidc_setsubarray(int a0, int a1, int a2, int a3) override;
	int iidc_use_multiline_binning(int a0, int a1, int a2, int a3, int a4, int a5) override;
	int iidc_unuse_multiline_binning() override;
	int iidc_getsupportfgtrigger(int &value) override;
	int iidc_getfgtrigger(int &value) override;
	int iidc_setfgtrigger(int value) override;
	int iidc_getsupporttrigpol(int &value) override;
	int iidc_gettrigpol(int &value) override;
	int iidc_settrigpol(int value) override;
	int iidc_getfeatureinfo(int a0, int &a1, double &a2, double &a3, double &a4, double &a5) override;
	int iidc_getfeaturevalue(int a0, double &a1) override;
	int iidc_setfeaturevalue(int a0, double a1) override;
	int iidc_getfeatureflags(int a0, int &a1) override;
	int iidc_setfeatureflags(int a0, int a1) override;
	int iidc_getsupportmechanicalshutter(int &value) override;
	int iidc_getmechanicalshutter(int &value) override;
	int iidc_setmechanicalshutter(int value) override;
	int iidc_getsupportsensorcooler(int &value) override;
	int iidc_getsensorcoolerswitch(int &value) override;
	int iidc_setsensorcoolerswitch(int value) override;
	int iidc_getsensorcoolerfan(int &value) override;
	int iidc_setsensorcoolerfan(int value) override;
	int iidc_getsensorcoolerstatus(int &value) override;
	int iidc_getcoolingmethod(int &value) override;
	int iidc_getsupportdynamicrangemode(int &value) override;
	int iidc_getdynamicrangemode(int &value) override;
	int iidc_setdynamicrangemode(int value) override;
	int iidc_getsupportoutputtriggerpolarity(int &value) override;
	int iidc_getdefaultoutputtriggerpolarity(int &value) override;
	int iidc_getoutputtriggerpolarity(int &value) override;
	int iidc_setoutputtriggerpolarity(int value) override;
	int iidc_getsupporttimingexposure(int &value) override;
	int iidc_gettimingexposure(int &value) override;
	int iidc_getexposuretimecontrol(int &value) override;
	int iidc_setexposuretimecontrol(int value) override;
	int iidc_clearlostframetimer(int value) override;
	int iidc_getsupportoutputtriggerkind(int &value) override;
	int iidc_getoutputtriggerkind(int &value) override;
	int iidc_setoutputtriggerkind(int value) override;
	int iidc_getsystemalive(int &value) override;
	int iidc_clear_timestamp(int value) override;
	int iidc_clear_framestamp(int value) override;
	int iidc_clear_camerastamp(int value) override;
	int _setgetparam(void *param, int second, int third) override;
	int iidc_emgainwarning_statussupport(int &value) override;
	int iidc_get_emgainwarning_status(int &value) override;
	int iidc_get_emgainwarning_maxlevel(int &value) override;
	int iidc_set_emgainwarning_level(int value) override;
	int iidc_get_emgainwarning_level(int &value) override;
	int iidc_set_emgainwarning_alarm(int value) override;
	int iidc_get_emgainwarning_alarm(int &value) override;
	int iidc_get_emgainprotect_maxframes(int &value) override;
	int iidc_set_emgainprotect_frames(int value) override;
	int iidc_get_emgainprotect_frames(int &value) override;
	int iidc_getsupport_realemgain(int &value) override;
	int iidc_get_realemgain(double &value) override;
	int iidc_getsupport_mastertrigger(int &value) override;
	int iidc_set_mastertrigger_setup(uint32_t value) override;
	int iidc_set_mastertrigger_interval(int value) override;
	int iidc_getsupport_readoutdirection(int &value) override;
	int iidc_get_readoutdirection(int &value) override;
	int iidc_set_readoutdirection(int value) override;
	int is_support_devicereset() override;
	int iidc_getsupportdevicebuffernumber(double &a, double &b, double &c) override;
	int iidc_getdevicebuffernumber(int &value) override;
	int iidc_setdevicebuffernumber(int value) override;
	int iidc_setacquirenumber(int value) override;

	// Network settings and memory
	int gige_set_persistentipaddress(uint8_t *value) override;
	int gige_get_persistentipaddress(uint8_t *value) override;
	int gige_set_persistentsubnetmask(uint8_t *value) override;
	int gige_get_persistentsubnetmask(uint8_t *value) override;
	int gige_set_persistentgateway(uint8_t *value) override;
	int gige_get_persistentgateway(uint8_t *value) override;
	int gige_set_persistentenableflag(int value) override;
	int gige_get_persistentenableflag(int &value) override;
	int gige_set_dhcpenableflag(int value) override;
	int gige_get_dhcpenableflag(int &value) override;
	int gige_set_readout_timeout(double value) override;
	int gige_setup_resetonidle(int first, double second) override;
	int gige_setup_pipelineevent(int value) override;
	int get_genicamfeature_value(GENICAMFEATURE_VALUE &value) override;
	int gige_writememory(uint64_t address, void *data, int bytes, int fourth) override;
	int gige_readmemory(uint64_t address, void *data, int bytes, int fourth) override;

	// CoaXPress link state
	int is_support_recover_coaxmissorder_by_restart() override;
	int is_support_notify_coaxmissorder() override;
	int is_happen_crcerror() override;

	// GenICam features by name
	int get_genicam_feature_attribute(GICAttrHdr *value) override;
	int get_genicam_feature_value(GICParamHdr *value) override;
	int set_genicam_feature_value(GICParamHdr *value) override;
	// The grabber module gives its grabber the node that answers the three
	// feature operations: the grabber owns it from here and deletes it (and
	// any node installed before). Null removes the node. Installed while no
	// feature call runs (at the grabber's construction or initialisation).
	void install_genicamnode(grabgenicamnode *node);
	grabgenicamnode *get_genicamnode() const { return m_genicam; }

	// Initialisation command bracket: views bracket their camera initialisation commands

	// Boards and shared ports
	int use_as_slaveboard(int value) override;
	int use_slaveboard(int value) override;
	int is_using_mergedbuffer() override;
	int use_mergedbuffer(int value) override;
	int set_slaveboard_mergechan(grabbase3 *value) override;
	int get_countofsharedcomm() override;
	grabbase3 *get_grabsharedcomm(int value) override;
	int is_used_as_selectormode() override;

	// Copy processing
	int set_capture_copyprocess_filterinfo(double *coefficients, int second, int third) override;
	int set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4) override;

	// State. Grabber modules read and set these directly.
protected:
	// Rebuilds the area state and raw row bytes from an allocation area;
	// false when its row or frame does not fit the 32-bit sizes.
	bool store_area(const GRABAREA &area);
	int raise_event(GRAB_CALLBACK_REASON reason, int arg);
	void free_framebuffer();
	// Allocates the frame buffer, m_framecount frames of `bytes` laid out
	// by the bundle word, fills it when a fill byte is set and marks it
	// prepared: 1, or the error.
	int alloc_framebuffer(int bytes);
	// A table of the frame buffer's frame addresses (each frame locked once
	// to read its address), m_framecount long; null when out of memory.
	void **new_frametable();

public:
	streamtype m_streamtype;
	int m_left, m_top, m_width, m_height;
	int m_rawrowbytes;
	int m_extrapixels;
	int m_channels;
	int m_framebytes;
	int m_bundlerowbytes, m_packetbytes, m_bundlelines, m_bundlegap;
	uint32_t m_fillbyte;		// 0 = no fill
	framebuffer *m_framebuffer;
	// Made and cleared by buffer allocation and release on the application's
	// thread; read by the copy thread and by status reads of other threads.
	std::atomic<int> m_framecount;
	int m_captureframecount;
	std::atomic<int> m_allocatedframecount;
	// Written by the capture thread and the copy thread, read by both.
	std::atomic<int> m_lastreadyframe;
	std::atomic<int> m_lastconfirmedframe;
	int m_lastcopiedframe;
	int m_frameindex4;
	int m_framepercycle;
	int m_buffersplit;		// 1; grabber modules may raise it
	int m_bundleword;		// frames per bundle for the buffer set; 0
	GRAB_CALLBACK_REASON m_framereadyreason;
	qThreadCapture *m_capture;
	// Cleared by a stop on the application's thread, read by the copy thread.
	std::atomic<int> m_capturing;
	int m_suspended;
	int m_attachbuffertype;
	std::atomic<void *> m_bufferowner;
	int m_areaword60;
	int m_framesperbundle;
	int m_embeddedlinefooter;
	uint16_t m_samplemask;
	copyimagebase *m_copyimage;
	std::atomic<copybands *> m_copybands{ nullptr };
	void **m_footers;
	int m_footercount;
	uint32_t m_footerkind;
	int m_footerbytes;
	// Bit 1 buffers prepared; bit 0 frames land in attached frames directly;
	// bit 2 copies allowed before the first frame.
	std::atomic<uint32_t> m_stateflags;
	framebuffer *m_databuffer;
	int m_dataitembytes;
	int m_datacount;
	int m_dataword3, m_dataword4;
	// Written by the capture thread and the data copy, read by both.
	std::atomic<int> m_lastreadydata;
	std::atomic<int> m_lastcopieddata;

	// Look-up tables.
	int m_lutenabled;
	int32_t m_lutlayout;
	int32_t m_lutwords[4];
	uint16_t *m_lut;
	uint16_t *m_lut2;
	uint16_t *m_lutRGB[3];

	// Zigzag and sensor correction tables.
	int m_zigzagenable;
	int m_zigzagcount;
	int m_zigzagstep;
	int32_t m_zigzag[8][2];
	int m_ingaaskind;
	int m_ingaascount;
	int16_t m_ingaas[32][2];

	// The registered callback, under m_callbacklock. A change of it waits
	// until no event of another thread is on its way to the old one (see
	// set_callback); m_callbacksrunning counts the events under way.
	std::mutex m_callbacklock;
	std::condition_variable m_callbackdone;
	int m_callbacksrunning = 0;
	GRAB_CALLBACK m_callback;
	void *m_callbackuser;
	bool has_callback();
	// Bit 0 the answer of get_support_callback; bit 1: decide by camera type.
	uint8_t m_callbacksupport;

	char m_cameraid[64];
	char m_model[64];
	char m_cameraversion[64];
	char m_fgdeviceproperties[2048];
	GRABSPEC m_grabspec;

	grabimpl *m_slave;
	int m_openstatus;
	int m_slavetype;
	int m_slaveboard;
	grabimpl *m_serialportgrabber;
	int m_opencount;
	CAMERATYPE m_cameratype;
	int m_supporttriggerperiod;
	int m_legacymodulesupport;
	int m_needdatamask;
	void *m_selectormode;
	int m_refcount;
	syncMutex *m_mutex;
	grabgenicamnode *m_genicam;
	int32_t m_reserved;		// -1 from construction; read by nobody here
};
