// The camera module's side of a grabber: every grabbase3 call becomes one
// grabber message handed to the grabber module's grabproc with the grabber's
// handle. The bridge keeps no grabber state beyond its binding and the
// send/receive mutex that serial helpers hold around one exchange.
#pragma once

#include <stdint.h>

#include "grabbase3.h"
#include "grabmsg.h"

// Gives camera code an object through which it can drive a grabber held by another module. A
// bridge is bound at construction to an entry point, a handle and a slave word; callgrabber and
// the value helpers carry requests across that binding, and the grabbase3 overrides are the typed
// face callers see. Answers come back as the int result or through reference and pointer
// arguments, depending on the method. Live bridges are chained through m_next from
// root_grabbridge, which lets get_grabbridge turn a plain grabbase3 pointer back into a bridge.
// Serial traffic needs an order of calls: lock_sendrecv, the send, the receive, then
// unlock_sendrecv.
class syncMutex;

// The methods marked override must match a virtual in grabbase3 exactly. Changing a signature on
// one side alone stops the build, where without the keyword it would quietly add an unrelated
// method that interface callers never reach.
class grabbridge : public grabbase3
{
public:
	// The three arguments form the binding that later calls depend on, and no setter is declared
	// for them. A different grabber therefore means a different bridge.
	grabbridge(GRABPROC entry, int slaveword, _grabbase *handle);
	// Because the base destructor is virtual, deleting through a grabbase3 pointer also runs this
	// one. The list is singly linked, so taking out a bridge means finding the one before it: with
	// A, B, C in the list, removing B makes A point to C, and removing A moves the head to B. A
	// bridge left linked after its destruction would give later lookups a dangling pointer.
	~grabbridge() override;

	// A member-wise copy would share m_sendrecv and m_next with the original while not being on
	// the list itself, so copying is ruled out and a bridge is passed by pointer or reference.
	grabbridge(const grabbridge &) = delete;
	grabbridge &operator=(const grabbridge &) = delete;

	// The live bridge whose object is `g`, or null when `g` is not a bridge.
	static grabbridge *get_grabbridge(grabbase3 *g);

	// These getters return the stored binding as it is, without a message to the grabber. They are
	// not overrides, so code holding only a grabbase3 pointer goes through get_grabbridge first.
	_grabbase *get_handle() const { return m_handle; }
	GRABPROC get_entry() const { return m_entry; }
	int get_slaveword() const { return m_slaveword; }

	// The message is passed by non-const pointer, so the grabber's side can write answers into the
	// same record that carried the request. Read output fields only after the call has returned.
	int callgrabber(_grabmsg *message);
	// For requests that consist of an id alone. A literal 0 selects this overload, since int is
	// the better match, while nullptr selects the message overload.
	int callgrabber(int32_t id);

	// Value families: each builds its record on the stack.
	int set_valuelong(int32_t attribute, int32_t value);
	// The value travels both ways: set it before the call and expect it to be changed afterwards.
	// Since the record lives on the stack, the receiver must not keep a pointer to it beyond the
	// call.
	int setget_valuelong(int32_t attribute, int32_t &value);
	// The answer goes into the reference and the return value is kept for the outcome, so a
	// grabber value of 0 or -1 cannot be mistaken for a failure. Check the result before using the
	// value.
	int get_valuelong(int32_t attribute, int32_t &value);
	// Asks about one particular value of an attribute, not about the attribute as a whole, so each
	// candidate value needs its own call.
	int support_valuelong(int32_t attribute, int32_t value);
	// Real attributes have their own pair because a double passed to set_valuelong would convert
	// silently: 0.75 would arrive as 0.
	int set_valuereal(int32_t attribute, double value);
	int get_valuereal(int32_t attribute, double &value);
	// The block is untyped, so the compiler cannot check that it suits the attribute. The byte
	// count must be the size of the record itself; sizeof applied to a pointer variable would give
	// only the pointer's size.
	int callgrabber_putblock(int32_t attribute, void *block, int32_t bytes);
	int callgrabber_getblock(int32_t attribute, void *block, int32_t bytes);
	int callgrabber_queryblock(int32_t attribute, void *block, int32_t bytes);
	int set_action(int32_t action);

	// Life and identity
	int initializeslave() override;
	int open() override;
	int closeex(int first, int second) override;
	int close(int force) override;
	int set_openstatus(int value) override;
	int set_nouse_port(int value) override;
	// The caller owns the record and states its size in bytes. Pass sizeof the structure, so that
	// the size and the memory behind the pointer agree.
	int get_camerainfo(GRABBER_CAMERAINFO *info, int bytes) override;
	int get_grabspec(GRABSPEC *spec, int bytes) override;
	int use_grabspec_as(GRABSPEC_INTERFACE value) override;

	// Grabbable area
	int inquiry_grabareaunit(GRABAREAUNIT &value) override;
	int inquiry_grabarea(GRABAREA &value) override;
	int inquiry_grablineunit(GRABLINEUNIT &value) override;

	// Buffers
	int lockusermemory(void *memory, int64_t bytes) override;
	// Takes the address and size again because the bridge has no field that remembers locked
	// regions; the caller has to keep both. The size is 64-bit since image memory can outgrow an
	// int: 300 frames of 2048 by 2048 pixels at 2 bytes each take 2516582400 bytes, above the int
	// limit of 2147483647.
	int unlockusermemory(void *memory, int64_t bytes) override;
	int allocbuffer(GRABAREA &area, int frames, void *user) override;
	int allocbuffer(GRABAREA &source, GRABAREA &target, int frames, void *user) override;
	// Here targets points to an array that must hold at least count areas. The three overloads
	// differ in their number of arguments, and the areas are non-const references or pointers, so
	// a temporary GRABAREA cannot be passed.
	int allocbuffer(GRABAREA &source, GRABAREA *targets, int count, int frames, void *user) override;
	// Uses frame memory supplied by the caller: frames is an array of count pointers. The bridge
	// has no field for the array or the frames, so their lifetime is the caller's responsibility.
	int attachbuffer(GRABAREA &area, void **frames, int count, void *user) override;
	int releasebuffer() override;
	int set_allocated_devicebuffercount(int value) override;
	int get_allocated_devicebuffercount(int &value) override;
	// Hands out a pointer into frame memory together with the distance between rows. Step from row
	// to row by rowbytes, not by width times pixel size, because rows may be padded.
	int grab_lockdata(void **data, int *rowbytes, int index) override;
	int grab_lockbits(uint8_t **bits, int *rowbytes, int index) override;
	// Names no frame, so a caller holding two locks could not say which one to give back. Pair
	// each lock with its unlock before taking the next.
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
	// The destination row size is separate from the copied width, which allows padded rows or a
	// copy into part of a larger image. With 640 pixels of 2 bytes and dstrowbytes of 2048, each
	// row fills 1280 bytes, leaves 768 alone, and row 10 starts at byte 20480. The footer has its
	// own destination and size.
	int copy_frame(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st, int footerbytes, int footeroffset, void *footerdst) override;
	// Reads from a source address instead of a frame index. Neither a source row size nor a stream
	// type is among the arguments, so the call itself does not describe the layout of src.
	int copy_frame_direct(void *dst, int dstrowbytes, void *src, int left, int top, int width, int height) override;
	int confirm_frame(int value) override;
	int copy_reloadframe_devicebuffer(void *dst, int dstrowbytes, int frameindex, int left, int top, int width, int height, streamtype st) override;
	int confirm_grabmeta(int value) override;
	int get_nextcopied_dataindex() override;
	// Several arguments are plain ints named only by position, so swapping two of them still
	// compiles. Check the order at each call.
	int copy_data(int first, void *dst, int third, int index, int fifth) override;
	// The bridge has no counter for nested suspends, neither here nor for triggers, so callers
	// must not rely on it to balance suspend and resume calls.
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
	// The command comes without a length, so its end must be found from the text itself; bytes
	// describes only the reply buffer. Data that may contain zero bytes belongs in sendcomm_bin,
	// which is given an explicit count.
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
	// Returns the interface type, not a bridge. Use get_grabbridge when the handle or entry point
	// is needed, and allow for a null result.
	grabbase3 *get_slave_grabbase(int first, int second) override;
	// The other object arrives as a grabbase3 pointer, which may belong to some other
	// implementation. Its grabber handle is available only once get_grabbridge has recognised it
	// as a live bridge.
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
	// The answer is written to the reference, unlike is_busy, where it is the return value.
	// Testing the returned int as if it were the yes or no would read the outcome of the call
	// instead.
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
	// The total is an int, so it must stay at or below 2147483647. Frames of 4096 by 4096 pixels
	// at 2 bytes take 33554432 bytes each; 63 of them fit, while 64 come to 2147483648, one too
	// many.
	int set_primarybuffer_totalbytes(int value) override;
	int get_primarybuffer_totalbytes(int &value) override;
	// Like is_datastream_emulated, this reports through its reference, whereas
	// support_triggerpolarity and support_triggersyncmode take the value to be asked about as
	// input.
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
	// An array of count footer pointers goes with a size in bytes. Footers have their own release
	// call, separate from releasebuffer.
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
	// Returns nothing, so a caller cannot learn from it whether the request took effect.
	void hold_priorityclass(int value) override;

	// Serial lock: held by the caller around one command and its reply
	int lock_sendrecv() override;
	// Must be reached on every path after a successful lock, including a failed send or a
	// timed-out reply; otherwise the next exchange on this bridge can wait forever. Without the
	// lock, another thread could send between a command and its reply and receive the wrong
	// answer.
	void unlock_sendrecv() override;

	// The arpapi camera family
	int arpapi_getcamerainfo(ARPAPI_CAMERAINFO *a0, int a1) override;
	int arpapi_getfeatureinfo(int a0, int &a1, int &a2, int &a3) override;
	int arpapi_getexposuretime(double &value) override;
	int arpapi_setexposuretime(double value) override;
	int arpapi_getexposuretimeproperty(int a0, double &a1) override;
	int arpapi_queryexposuretime(double *a0, int a1) override;
	// Six ints in a row give the compiler nothing to tell them apart, so argument order is
	// entirely up to the caller.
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
	// The text pointer is non-const, so a wide string literal cannot be passed directly; the
	// caller supplies a writable array.
	int set_zeloprop_text_w(int a0, wchar_t *a1) override;

	// Register access
	int iidc_regwrite(uint64_t address, uint32_t value) override;
	int iidc_regread(uint64_t address, uint32_t &value) override;
	// The data pointer counts in 32-bit words but the length is in bytes: reading four registers
	// needs an array of four elements and a length of 16, not 4.
	int iidc2_getregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc2_setregister(uint64_t address, uint32_t *data, uint32_t bytes, int timeout, int flags) override;
	int iidc_regpreset(uint64_t address, uint32_t value) override;

	// IIDC camera features
	int iidc_precapture(int value) override;
	int iidc_resetprecapture(int value) override;
	// The arpapi and iusb families have set-capture-mode calls of their own. All of them take a
	// plain int, so the compiler will not notice a mode value meant for another family.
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
	// Reports six values through separate references, while iidc_getsubarray returns four. Each
	// needs its own int variable, because passing one variable twice would leave only the last
	// value written.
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
	// Both the type and the direction are hidden behind a void pointer and two ints, so the caller
	// must make sure the memory matches what those ints select.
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
	// No length is passed, so the array must already have the full size of the address; a shorter
	// one would be overrun without any warning from the compiler.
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
	// The address refers to the device side and data to the caller's memory. The count is in
	// bytes, whatever element type the caller's buffer has.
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

	// Initialisation command bracket: views bracket their camera initialisation commands
	int start_sending_initialize_commands() override;
	// The bridge has no field that remembers an open bracket, so an early return between start and
	// finish has to call this too.
	int finish_sending_initialize_commands() override;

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
	// The five limits and settings are all plain ints, so a call with two of them exchanged
	// compiles just as well.
	int set_capture_copyprocess_valueclip(int a0, int a1, int a2, int a3, int a4) override;

private:
	// Answer of a direct query: the value, or `fail` when the message failed.
	int get_direct(int32_t attribute, int fail);

	// A pointer lets this header manage with the forward declaration. Code that locks or deletes
	// the mutex needs the full class; deleting it while the type is incomplete could skip its
	// destructor.
	syncMutex *m_sendrecv;
	// Points to code in the grabber module, so that module has to stay loaded for as long as the
	// bridge may be called.
	GRABPROC m_entry;
	// Goes with m_entry: the handle has meaning only to the module that the entry point belongs
	// to, so the two must never be mixed between bridges.
	_grabbase *m_handle;
	int m_slaveword;
	// Next older bridge, or null at the end of the list. The link sits inside the object, so a
	// bridge can be on only one list and needs no separate node. With no lock on the list,
	// creating or destroying a bridge must not overlap a lookup on another thread.
	grabbridge *m_next;
};

// Head of the list of live bridges, newest first. Touched only by bridge
// construction, destruction and get_grabbridge, from the module's
// initialisation and views' own operations; it has no lock.
extern grabbridge *root_grabbridge;
