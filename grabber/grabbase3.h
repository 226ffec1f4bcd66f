// The grabber interface: the one interface through which a camera view drives
// its frame grabber and which every grabber implements. In the camera module
// it is a grabbridge that turns each call into a grabber message; in a
// grabber module it is a grabimpl (or a subclass) that does the work. The slot
// order is the same in every deliverable.
//
// Results: a ZELOERR value (negative on failure, 0x80000F03 when the grabber
// does not support the operation, 1 on success) unless the operation answers
// directly (is_*, check_*, get_ *without out-parameter). Out-parameters are
// filled on success only.
#pragma once

#include <stdint.h>
#include <wchar.h>

#include "grabdef.h"
#include "streamtype.h"

// An interface without data: an implementer must define each method marked = 0. Test results by
// sign and not against zero, because 0x80000F03 held in an int is -2147479805, which a plain if
// (result) would take for success. Since the modules share the slot order, a method that is
// inserted, removed or moved shifts the table positions of those behind it, and a caller built
// with the former order would reach the wrong method. A change here therefore means rebuilding
// both sides.
class grabbase3
{
public:
	// Virtual, so that deleting a grabbridge or a grabimpl through this interface runs the derived
	// destructor.
	virtual ~grabbase3() {}

	// Life and identity
	virtual int initializeslave() = 0;
	virtual int open() = 0;
	virtual int closeex(int first, int second) = 0;
	virtual int close(int force) = 0;
	virtual int set_openstatus(int value) = 0;
	virtual int set_nouse_port(int value) = 0;
	// The callee cannot learn the record's size from the pointer, so bytes must be the size of the
	// record itself and not of the pointer. The same holds for get_grabspec.
	virtual int get_camerainfo(GRABBER_CAMERAINFO *info, int bytes) = 0;
	virtual int get_grabspec(GRABSPEC *spec, int bytes) = 0;
	virtual int use_grabspec_as(GRABSPEC_INTERFACE value) = 0;

	// Grabbable area
	virtual int inquiry_grabareaunit(GRABAREAUNIT &value) = 0;
	virtual int inquiry_grabarea(GRABAREA &value) = 0;
	virtual int inquiry_grablineunit(GRABLINEUNIT &value) = 0;

	// Buffers
	virtual int lockusermemory(void *memory, int64_t bytes) = 0;
	virtual int unlockusermemory(void *memory, int64_t bytes) = 0;
	// The three overloads differ in their areas: one area, a source with one target, or a source
	// with an array of count targets. In the last one count stands before frames; both are int, so
	// a swapped pair still compiles. A subclass that overrides only one overload hides the other
	// two from calls made through the subclass type, unless it adds a using declaration.
	virtual int allocbuffer(GRABAREA &area, int frames, void *user) = 0;
	virtual int allocbuffer(GRABAREA &source, GRABAREA &target, int frames, void *user) = 0;
	virtual int allocbuffer(GRABAREA &source, GRABAREA *targets, int count, int frames, void *user) = 0;
	// Here the caller brings the frame memory, as a table of count pointers. A framebuffer given
	// such a table copies the pointers and not the frames, so the memory behind them must stay in
	// place until the set is released.
	virtual int attachbuffer(GRABAREA &area, void **frames, int count, void *user) = 0;
	virtual int releasebuffer() = 0;
	virtual int set_allocated_devicebuffercount(int value) = 0;
	virtual int get_allocated_devicebuffercount(int &value) = 0;
	// The unlock calls take no index, so they cannot say which of several frames is meant. The
	// framebuffer class follows the same rule: it lends one frame at a time, and locking a second
	// index first gives the first frame back. A pointer from an earlier lock must not be used
	// after that.
	virtual int grab_lockdata(void **data, int *rowbytes, int index) = 0;
	virtual int grab_lockbits(uint8_t **bits, int *rowbytes, int index) = 0;
	virtual int grab_unlockdata() = 0;
	virtual int grab_unlockbits() = 0;

	// Capture and frames
	virtual int set_callback(GRAB_CALLBACK function, void *user) = 0;
	virtual int captureex(int value) = 0;
	virtual int firetrigger(int value) = 0;
	virtual int idle() = 0;
	virtual int wait_idle() = 0;
	// A grabber module can take this answer from devicetypelist_supports: type 6 gives 1, type
	// 0xD002 gives 0, and a type without a row gives 1.
	virtual int get_support_callback() = 0;
	virtual int is_busy() = 0;
	virtual int is_capture_ready() = 0;
	virtual int is_grabber_excluded(void *value) = 0;
	virtual int check_missingframe_trouble() = 0;
	virtual int get_missingframe_trouble() = 0;
	// The index is the return value itself. Frame indices start at 0 in framebuffer, so 0 must not
	// be read as a failure.
	virtual int get_nextcopied_frameindex() = 0;
	virtual int abandon_frame(int value) = 0;
	// dstrowbytes is the step from one row of dst to the next, in bytes and not pixels: rows of
	// 100 two-byte pixels need at least 200. The footer goes to its own destination, with its size
	// given before its offset, while framebuffer::set_zelofooter takes the offset first. The
	// region is four ints in the order left, top, width, height, and the compiler does not notice
	// a swapped pair.
	virtual int copy_frame(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st, int footerbytes, int footeroffset, void *footerdst) = 0;
	// The source is a pointer instead of a frame index, and there is neither a stream type nor a
	// footer to ask for.
	virtual int copy_frame_direct(void *dst, int dstrowbytes, void *src, int left, int top, int width, int height) = 0;
	virtual int confirm_frame(int value) = 0;
	// Takes the same region as copy_frame but no footer. In framebuffer the related bookkeeping is
	// the status word: a slot holding 0x20000000 plus an index counts as needing a reload, one
	// holding 0x10000000 plus an index does not.
	virtual int copy_reloadframe_devicebuffer(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st) = 0;
	virtual int confirm_grabmeta(int value) = 0;
	virtual int get_nextcopied_dataindex() = 0;
	virtual int copy_data(int first, void *dst, int third, int index, int fifth) = 0;
	virtual int suspend_capture(int value) = 0;
	virtual int resume_capture() = 0;
	virtual int stop_to_recover() = 0;
	virtual int restart_to_recover() = 0;
	virtual int prelock_capture_buffer(int value) = 0;
	virtual int suspend_trigger() = 0;
	virtual int resume_trigger() = 0;

	// Flat-panel camera set-up
	virtual int set_fps_sensormode(int value) = 0;
	virtual int set_fps_binning(int value) = 0;
	virtual int set_fps_triggermode(int value) = 0;
	virtual int set_fps_framereadouttime(double value) = 0;
	virtual int set_fps_digitizedimagesize(int width, int height) = 0;
	virtual int set_fps_tapgeometry(streamtype value) = 0;
	virtual int set_interfacetrigger(int value) = 0;

	// Serial communication
	virtual int setupcomm(const char *value) = 0;
	virtual int settimeoutcomm(int value) = 0;
	virtual int set_onetime_waitrecv(int value) = 0;
	// Only the reply has a size. The command carries none, so it must end with a zero byte and
	// cannot contain one; data with zero bytes inside has to go through sendcomm_bin, which takes
	// a length.
	virtual int sendrecvcomm(const char *command, char *reply, int bytes) = 0;
	virtual int sendcomm_bin(const char *data, int bytes) = 0;
	virtual int recvcomm(char *reply, int bytes) = 0;
	virtual int recvcomm_bin(char *data, int bytes, char *end) = 0;
	// A thread that is blocked in a receive cannot make this call itself, so it comes from another
	// thread. An implementer must not let it wait for a lock that the receiving thread holds, or
	// the receive could not be cancelled.
	virtual int cancel_recvcomm() = 0;
	virtual int set_commportindex(int value) = 0;
	virtual int getstring(int id, char *buffer, int bytes) = 0;
	virtual int set_recoverytime_for_recvcomm(int value) = 0;
	virtual int get_recoverytime_for_recvcomm(int &value) = 0;

	// Camera type, channels and slaves
	virtual int set_cameratype(CAMERATYPE value) = 0;
	// Answers the type directly. Even the highest types in the device table stay positive in an
	// int, 0xD004 being 53252, so they do not collide with the negative failure values.
	virtual int get_cameratype() = 0;
	virtual int is_channel_master() = 0;
	virtual int is_channel_free() = 0;
	// Answers a pointer and not a result code, so no reason for a failure can be given and the
	// caller has to check for null.
	virtual grabbase3 *get_slave_grabbase(int first, int second) = 0;
	virtual int is_slave_of(grabbase3 *other, int value) = 0;
	virtual int get_slave_type() = 0;
	virtual int is_support_triggerperiod() = 0;
	virtual int is_support_triggersyncslave() = 0;
	virtual int is_required_delayed_idle() = 0;
	// Names another grabber by its pointer, not by an index. An implementer that keeps the pointer
	// depends on that grabber living at least as long as the sharing does.
	virtual int use_serialport_of(grabbase3 *value) = 0;

	// Grabber settings
	virtual int support_cc2_on_grabber(int value) = 0;
	virtual int set_cc2_on_grabber(int value) = 0;
	virtual int get_cc2_on_grabber(int &value) = 0;
	virtual int set_cc3_on_grabber(int value) = 0;
	virtual int set_needdatamask(int value) = 0;
	virtual int support_streamtype(streamtype value) = 0;
	virtual int set_streamtype(streamtype value) = 0;
	virtual int get_streamtype(streamtype &value) = 0;
	// A query apart from get_streamtype, so a caller should not assume that both answer the same
	// type.
	virtual int get_grabout_streamtype(streamtype &value) = 0;
	// Unlike the other is_ calls with no reference argument, this one hands the state back through
	// value; a result of 1 alone does not mean that the stream is emulated.
	virtual int is_datastream_emulated(int &value) = 0;
	virtual int set_dataclock_polarity(int value) = 0;
	virtual int get_maxchanneldistribution(int &value) = 0;
	virtual int use_channeldistribution(int value) = 0;
	// The output stands before the input here: count is filled in for the given stream type.
	virtual int get_numberof_channeldistribution(int &count, streamtype st) = 0;
	virtual int set_oem_mode(int value) = 0;
	virtual int get_oem_mode(int &value) = 0;
	virtual int get_oemcutoff_size(int &value) = 0;
	// No element count goes with the pointer, so caller and implementer must agree beforehand on
	// how many ints lie behind it.
	virtual int set_initoption(int *value) = 0;
	virtual int set_embedded_linefooter(int value) = 0;
	virtual int get_embedded_linefooter(int &value) = 0;
	virtual int set_triggerinterval(double value) = 0;
	virtual int get_triggerinterval(double &value) = 0;
	virtual int set_triggerperiod(double value) = 0;
	virtual int get_triggerperiod(double &value) = 0;
	virtual int support_triggerpolarity(int value) = 0;
	virtual int set_triggerpolarity(int value) = 0;
	virtual int support_triggersyncmode(int value) = 0;
	virtual int set_triggersyncmode(int value) = 0;
	virtual int get_triggersyncmode(int &value) = 0;
	virtual int set_multilines(GRAB_MULTILINES *value) = 0;
	virtual int get_legacymodulesupport(int &value) = 0;
	virtual int trust_datavalid_signal(int value) = 0;
	virtual int set_primarybuffercount(int value) = 0;
	virtual int set_framepercycle(int value) = 0;
	// The total is an int and ends at 2147483647: 32 frames of 67108864 bytes make 2147483648, one
	// more than fits. A caller should multiply in 64 bits and check before narrowing.
	virtual int set_primarybuffer_totalbytes(int value) = 0;
	virtual int get_primarybuffer_totalbytes(int &value) = 0;
	virtual int support_outputdata_orientation(int &value) = 0;
	virtual int support_outputdata_rotation(double &a, double &b, double &c) = 0;
	virtual int get_outputdata_rotation(double &value) = 0;
	virtual int set_outputdata_rotation(double value) = 0;
	// Where this value is passed on to framebuffer::initialize_buffer, only its low byte takes
	// effect: 0x1280 fills with 0x80.
	virtual int set_initialize_buffer(uint32_t value) = 0;
	virtual int support_lutinfo(int &value) = 0;
	// The reference is not const, so the call needs a variable and cannot take a temporary, and
	// the record may be changed by the callee. The other setters that take a record by reference
	// share this.
	virtual int set_lutparam(GRAB_LUTPARAM &value) = 0;
	virtual int reload_camerasettings() = 0;
	virtual int set_zigzaginfo(GRAB_ZIGZAGINFO &value) = 0;
	virtual int set_ingaas_correctioninfo(GRAB_INGAAS_CORRECTIONINFO &value) = 0;
	virtual int get_gatingattr(_GATINGATTR &value) = 0;
	virtual int get_numberof_tdistage(int &value) = 0;
	virtual int get_devicebuffer_info(GRAB_DEVICEBUFFERINFO &value) = 0;
	virtual int set_bitdepth_alignment(int value) = 0;
	virtual int enable_shared_commport(uint32_t value) = 0;
	// Ask this before attachbuffer, so that a grabber without the ability can be given allocbuffer
	// instead.
	virtual int is_support_attachbuffer() = 0;
	virtual int zeloreg_write(int first, uint32_t second, uint32_t third) = 0;
	virtual int zeloreg_read(int first, uint32_t &value) = 0;
	virtual int attach_footerbuffer(void **footers, int count, uint32_t kind, int bytes) = 0;
	// Takes no argument, so it ends the whole attachment and cannot release a single footer.
	virtual int release_footerbuffer() = 0;
	virtual int get_lostframe_totalcount(int &value) = 0;
	virtual int get_systemalive(int &value) = 0;
	// One call serves both directions. There is no other argument, so the record itself has to say
	// whether it is a set or a get.
	virtual int setget_feature(_GRAB_FEATURE &value) = 0;
	virtual int get_maxallocatesize() = 0;
	virtual int set_ignoreframeevent(int value) = 0;
	virtual int set_attachbuffer_type(int value) = 0;
	virtual int allocdatabuffer(int itembytes, int count, int third, int fourth) = 0;
	virtual int is_support_timestamp() = 0;
	virtual int is_support_framestamp() = 0;
	virtual int is_support_packeddata(int value) = 0;
	virtual int set_ignore_cxp_acktimeout(int value) = 0;
	virtual int is_necessary_firmwareupdate() = 0;
	virtual int set_protectiontime_for_recovery(int value) = 0;
	// Answers nothing, so a caller cannot learn whether the grabber acted on it.
	virtual void hold_priorityclass(int value) = 0;

	// Serial lock: held by the caller around one command and its reply
	virtual int lock_sendrecv() = 0;
	virtual void unlock_sendrecv() = 0;

	// The arpapi camera family
	virtual int arpapi_getcamerainfo(ARPAPI_CAMERAINFO *a0, int a1) = 0;
	virtual int arpapi_getfeatureinfo(int a0, int &a1, int &a2, int &a3) = 0;
	virtual int arpapi_getexposuretime(double &value) = 0;
	virtual int arpapi_setexposuretime(double value) = 0;
	virtual int arpapi_getexposuretimeproperty(int a0, double &a1) = 0;
	virtual int arpapi_queryexposuretime(double *a0, int a1) = 0;
	virtual int arpapi_setbiningsubarrayex(int a0, int a1, int a2, int a3, int a4, int a5) = 0;
	virtual int arpapi_setbiningmultiplevenable(int value) = 0;
	virtual int arpapi_getbiningmultiplevenable(int &value) = 0;
	virtual int arpapi_getfeature(int a0, int &a1) = 0;
	virtual int arpapi_setfeature(int a0, int a1) = 0;
	virtual int arpapi_setlutenable(int value) = 0;
	virtual int arpapi_getlutenable(int &value) = 0;
	virtual int arpapi_loadlut(int value) = 0;
	virtual int arpapi_setmultishotframecount(int value) = 0;
	virtual int arpapi_setcurrentsetupframe(int value) = 0;
	virtual int arpapi_getcoolingcapability(uint32_t &value) = 0;
	virtual int arpapi_gettargettemperaturerange(double &a, double &b, double &c) = 0;
	virtual int arpapi_setcoolingstatus(int value) = 0;
	virtual int arpapi_getcoolingstatus(int &value) = 0;
	virtual int arpapi_settargettemperature(double value) = 0;
	virtual int arpapi_gettargettemperature(double &value) = 0;
	virtual int arpapi_getcurrenttemperature(double &value) = 0;
	virtual int arpapi_setcapturemode(int value) = 0;
	virtual int arpapi_capture() = 0;
	virtual int arpapi_captureex(int value) = 0;
	virtual int arpapi_abortcapture() = 0;
	virtual int arpapi_getimagesize(int &a0, int &a1) = 0;
	virtual int arpapi_getdeviceid(char *a0, int a1) = 0;

	// The iusb and xeneth families
	virtual int iusb_setcapturemode(int value) = 0;
	virtual int iusb_getcamerainfo(IUSB_CAMERAINFO *a0, int a1) = 0;
	virtual int iusb_getfeaturevalueinfo(int a0, double &a1, double &a2, double &a3, double &a4) = 0;
	virtual int iusb_getfeaturevalue(int a0, double &a1) = 0;
	virtual int iusb_setfeaturevalue(int a0, double a1) = 0;
	// The three xeneth calls have the same argument lists as iidc_getsubarrayinfo,
	// iidc_getsubarray and iidc_setsubarray, but they are separate slots: a caller has to pick the
	// family that fits its camera.
	virtual int xeneth_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6) = 0;
	virtual int xeneth_getsubarray(int &a0, int &a1, int &a2, int &a3) = 0;
	virtual int xeneth_setsubarray(int a0, int a1, int a2, int a3) = 0;

	// Property pass-through
	virtual int get_zeloprop_attr(int a0, double &a1, double &a2, double &a3, double &a4) = 0;
	virtual int get_zeloprop_value(int a0, double &a1) = 0;
	virtual int set_zeloprop_value(int a0, double a1) = 0;
	// No length is passed, so the text must end with a zero character. wchar_t takes 4 bytes on
	// Linux and 2 on Windows; code that copies the text into a message has to multiply the
	// character count by sizeof(wchar_t).
	virtual int set_zeloprop_text_w(int a0, wchar_t *a1) = 0;

	// Register access
	virtual int iidc_regwrite(uint64_t address, uint32_t value) = 0;
	virtual int iidc_regread(uint64_t address, uint32_t &value) = 0;
	// The data are 32-bit words but the length is in bytes: four registers need 16, and passing 4
	// covers only the first. iidc_regread, by contrast, moves exactly one word.
	virtual int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) = 0;
	virtual int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) = 0;
	virtual int iidc_regpreset(uint64_t address, uint32_t value) = 0;

	// IIDC camera features
	virtual int iidc_precapture(int value) = 0;
	virtual int iidc_resetprecapture(int value) = 0;
	virtual int iidc_setcapturemode(int value) = 0;
	// In the getsupport calls of this group the result and the answer are two things: the result
	// tells whether the camera could be asked, value tells what it supports. A result of 1 must
	// not be taken for "supported".
	virtual int iidc_getsupportsensormode(int &value) = 0;
	virtual int iidc_getsensormode(int &value) = 0;
	virtual int iidc_setsensormode(int value) = 0;
	virtual int iidc_setsensormodeex(int a0, int a1, int a2, int a3) = 0;
	virtual int iidc_getscanspeedmax(int &value) = 0;
	virtual int iidc_getscanspeed(int &value) = 0;
	virtual int iidc_setscanspeed(int value) = 0;
	virtual int iidc_getscanspeeddefault(int &value) = 0;
	virtual int iidc_getsupportdatatype(int &value) = 0;
	virtual int iidc_getcolorcoding(int &value) = 0;
	virtual int iidc_setcolorcoding(int value) = 0;
	virtual int iidc_getsupportbinning(int &value) = 0;
	virtual int iidc_getbinning(int &value) = 0;
	virtual int iidc_setbinning(int value) = 0;
	virtual int iidc_getsupportcolortype(int &value) = 0;
	virtual int iidc_getcolortype(int &value) = 0;
	virtual int iidc_setcolortype(int value) = 0;
	virtual int iidc_getsupportbitsperchannel(int &value) = 0;
	virtual int iidc_getbitsperchannel(int &value) = 0;
	virtual int iidc_setbitsperchannel(int value) = 0;
	virtual int iidc_getsupportacquiretrigger(int &value) = 0;
	virtual int iidc_getacquiretrigger(int &value) = 0;
	virtual int iidc_setacquiretrigger(int value) = 0;
	virtual int iidc_clearacquiretrigger(int value) = 0;
	virtual int iidc_getsupportimagecorrect(int &value) = 0;
	virtual int iidc_getimagecorrect(int &value) = 0;
	virtual int iidc_setimagecorrect(int value) = 0;
	virtual int iidc_clearimagecorrect(int value) = 0;
	virtual int iidc_getsupportframebundlemode(int &value) = 0;
	virtual int iidc_getframebundlemode(int &value) = 0;
	virtual int iidc_setframebundlemode(int value) = 0;
	virtual int iidc_getdataframebytes(int &value) = 0;
	virtual int iidc_getfooterbytes(int &value) = 0;
	virtual int iidc_getsupportcameracounter(int &value) = 0;
	virtual int iidc_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6) = 0;
	virtual int iidc_getsubarray(int &a0, int &a1, int &a2, int &a3) = 0;
	virtual int iidc_setsubarray(int a0, int a1, int a2, int a3) = 0;
	virtual int iidc_use_multiline_binning(int a0, int a1, int a2, int a3, int a4, int a5) = 0;
	virtual int iidc_unuse_multiline_binning() = 0;
	virtual int iidc_getsupportfgtrigger(int &value) = 0;
	virtual int iidc_getfgtrigger(int &value) = 0;
	virtual int iidc_setfgtrigger(int value) = 0;
	virtual int iidc_getsupporttrigpol(int &value) = 0;
	virtual int iidc_gettrigpol(int &value) = 0;
	virtual int iidc_settrigpol(int value) = 0;
	// The first output is an int and the others are doubles. Non-const references do not convert,
	// so each variable must have exactly the declared type.
	virtual int iidc_getfeatureinfo(int a0, int &a1, double &a2, double &a3, double &a4, double &a5) = 0;
	virtual int iidc_getfeaturevalue(int a0, double &a1) = 0;
	virtual int iidc_setfeaturevalue(int a0, double a1) = 0;
	virtual int iidc_getfeatureflags(int a0, int &a1) = 0;
	virtual int iidc_setfeatureflags(int a0, int a1) = 0;
	virtual int iidc_getsupportmechanicalshutter(int &value) = 0;
	virtual int iidc_getmechanicalshutter(int &value) = 0;
	virtual int iidc_setmechanicalshutter(int value) = 0;
	virtual int iidc_getsupportsensorcooler(int &value) = 0;
	virtual int iidc_getsensorcoolerswitch(int &value) = 0;
	virtual int iidc_setsensorcoolerswitch(int value) = 0;
	virtual int iidc_getsensorcoolerfan(int &value) = 0;
	virtual int iidc_setsensorcoolerfan(int value) = 0;
	virtual int iidc_getsensorcoolerstatus(int &value) = 0;
	virtual int iidc_getcoolingmethod(int &value) = 0;
	virtual int iidc_getsupportdynamicrangemode(int &value) = 0;
	virtual int iidc_getdynamicrangemode(int &value) = 0;
	virtual int iidc_setdynamicrangemode(int value) = 0;
	virtual int iidc_getsupportoutputtriggerpolarity(int &value) = 0;
	virtual int iidc_getdefaultoutputtriggerpolarity(int &value) = 0;
	virtual int iidc_getoutputtriggerpolarity(int &value) = 0;
	virtual int iidc_setoutputtriggerpolarity(int value) = 0;
	virtual int iidc_getsupporttimingexposure(int &value) = 0;
	virtual int iidc_gettimingexposure(int &value) = 0;
	virtual int iidc_getexposuretimecontrol(int &value) = 0;
	virtual int iidc_setexposuretimecontrol(int value) = 0;
	virtual int iidc_clearlostframetimer(int value) = 0;
	virtual int iidc_getsupportoutputtriggerkind(int &value) = 0;
	virtual int iidc_getoutputtriggerkind(int &value) = 0;
	virtual int iidc_setoutputtriggerkind(int value) = 0;
	virtual int iidc_getsystemalive(int &value) = 0;
	virtual int iidc_clear_timestamp(int value) = 0;
	virtual int iidc_clear_framestamp(int value) = 0;
	virtual int iidc_clear_camerastamp(int value) = 0;
	// The record is untyped, so the compiler checks nothing: both sides must agree on its layout
	// and size.
	virtual int _setgetparam(void *param, int second, int third) = 0;
	virtual int iidc_emgainwarning_statussupport(int &value) = 0;
	virtual int iidc_get_emgainwarning_status(int &value) = 0;
	// The upper limits have queries of their own, here and in iidc_get_emgainprotect_maxframes, so
	// a caller can check a level or a frame count before setting it.
	virtual int iidc_get_emgainwarning_maxlevel(int &value) = 0;
	virtual int iidc_set_emgainwarning_level(int value) = 0;
	virtual int iidc_get_emgainwarning_level(int &value) = 0;
	virtual int iidc_set_emgainwarning_alarm(int value) = 0;
	virtual int iidc_get_emgainwarning_alarm(int &value) = 0;
	virtual int iidc_get_emgainprotect_maxframes(int &value) = 0;
	virtual int iidc_set_emgainprotect_frames(int value) = 0;
	virtual int iidc_get_emgainprotect_frames(int &value) = 0;
	virtual int iidc_getsupport_realemgain(int &value) = 0;
	virtual int iidc_get_realemgain(double &value) = 0;
	virtual int iidc_getsupport_mastertrigger(int &value) = 0;
	virtual int iidc_set_mastertrigger_setup(uint32_t value) = 0;
	virtual int iidc_set_mastertrigger_interval(int value) = 0;
	virtual int iidc_getsupport_readoutdirection(int &value) = 0;
	virtual int iidc_get_readoutdirection(int &value) = 0;
	virtual int iidc_set_readoutdirection(int value) = 0;
	virtual int is_support_devicereset() = 0;
	// Answers in doubles although the number itself is read and set as an int, so a caller has to
	// convert before comparing or setting.
	virtual int iidc_getsupportdevicebuffernumber(double &a, double &b, double &c) = 0;
	virtual int iidc_getdevicebuffernumber(int &value) = 0;
	virtual int iidc_setdevicebuffernumber(int value) = 0;
	virtual int iidc_setacquirenumber(int value) = 0;

	// Network settings and memory
	virtual int gige_set_persistentipaddress(uint8_t *value) = 0;
	virtual int gige_get_persistentipaddress(uint8_t *value) = 0;
	virtual int gige_set_persistentsubnetmask(uint8_t *value) = 0;
	virtual int gige_get_persistentsubnetmask(uint8_t *value) = 0;
	virtual int gige_set_persistentgateway(uint8_t *value) = 0;
	virtual int gige_get_persistentgateway(uint8_t *value) = 0;
	virtual int gige_set_persistentenableflag(int value) = 0;
	virtual int gige_get_persistentenableflag(int &value) = 0;
	virtual int gige_set_dhcpenableflag(int value) = 0;
	virtual int gige_get_dhcpenableflag(int &value) = 0;
	virtual int gige_set_readout_timeout(double value) = 0;
	virtual int gige_setup_resetonidle(int first, double second) = 0;
	virtual int gige_setup_pipelineevent(int value) = 0;
	// Easily confused with get_genicam_feature_value below: this one fills a GENICAMFEATURE_VALUE,
	// that one works on a record from gicrecords.h.
	virtual int get_genicamfeature_value(GENICAMFEATURE_VALUE &value) = 0;
	virtual int gige_writememory(uint64_t address, void *data, int bytes, int fourth) = 0;
	virtual int gige_readmemory(uint64_t address, void *data, int bytes, int fourth) = 0;

	// CoaXPress link state
	virtual int is_support_recover_coaxmissorder_by_restart() = 0;
	virtual int is_support_notify_coaxmissorder() = 0;
	virtual int is_happen_crcerror() = 0;

	// GenICam features by name
	virtual int get_genicam_feature_attribute(GICAttrHdr *value) = 0;
	// Here too the head alone is not enough: an integer record is 148 bytes long, with its value
	// at offset 140 right behind the head. That value is not aligned, so it should be reached
	// through the packed type and not through an int64 pointer.
	virtual int get_genicam_feature_value(GICParamHdr *value) = 0;
	// For an enumeration the form field decides which part of the record is meant: 1 the entry
	// value, 2 the entry name, 0 both.
	virtual int set_genicam_feature_value(GICParamHdr *value) = 0;

	// Initialisation command bracket: views bracket their camera initialisation commands
	virtual int start_sending_initialize_commands() { return 1; }
	virtual int finish_sending_initialize_commands() { return 1; }

	// Boards and shared ports
	virtual int use_as_slaveboard(int value) = 0;
	virtual int use_slaveboard(int value) = 0;
	virtual int is_using_mergedbuffer() = 0;
	virtual int use_mergedbuffer(int value) = 0;
	virtual int set_slaveboard_mergechan(grabbase3 *value) = 0;
	virtual int get_countofsharedcomm() = 0;
	virtual grabbase3 *get_grabsharedcomm(int value) = 0;
	virtual int is_used_as_selectormode() = 0;

	// Copy processing
	virtual int set_capture_copyprocess_filterinfo(double *coefficients, int second, int third) = 0;
	virtual int set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4) = 0;
};
