// Plain default answers of the default grabber for operations that keep no
// state: unsupported features, fixed answers and the camera families that
// only grabber modules implement.
#include "grabimpl.h"

// The methods from here on touch no member and write through none of their pointer or reference
// arguments. They answer 1 where a request is accepted with nothing to do, 0 where the answer is
// no or none, and a graberr code where it is refused. A caller must therefore look at the return
// value before it reads an output argument, which still holds what it held before the call.
int grabimpl::initializeslave()
{
	return 1;
}

// dispatch() splits the record's flag word into these two arguments; neither changes the answer.
int grabimpl::closeex(int, int)
{
	return 1;
}

// The 1 matches what dispatch_putlong reports for this attribute, which it does without looking at
// the answer.
int grabimpl::set_nouse_port(int)
{
	return 1;
}

// The record is left unfilled. dispatch_getblock hands a negative answer straight back and skips
// its copy-back, so the caller's block stays as it was.
int grabimpl::get_camerainfo(GRABBER_CAMERAINFO *, int)
{
	return graberr::notsupport;
}

// dispatch_getblock turns this 0 into graberr::noareaunit, so the caller sees an error and not an
// empty unit record.
int grabimpl::inquiry_grabareaunit(GRABAREAUNIT &)
{
	return 0;
}

// Unlike the area unit query, the 0 is not turned into an error: dispatch_getblock ignores it and
// copies the record back, so the caller receives its own values again.
int grabimpl::inquiry_grabarea(GRABAREA &)
{
	return 0;
}

// Handled as inquiry_grabarea is: the answer is dropped and the caller's record returns with the
// values it came with.
int grabimpl::inquiry_grablineunit(GRABLINEUNIT &)
{
	return 0;
}

// One message serves both this method and unlockusermemory; the record's lock field picks between
// them. Both refuse, so no memory is ever pinned here and there is nothing to undo.
int grabimpl::lockusermemory(void *, int64_t)
{
	return graberr::notsupport;
}

int grabimpl::unlockusermemory(void *, int64_t)
{
	return graberr::notsupport;
}

int grabimpl::set_allocated_devicebuffercount(int)
{
	return graberr::notsupport;
}

// The count is not set to 0 on refusal, so a caller that ignores the result reads its own old
// value.
int grabimpl::get_allocated_devicebuffercount(int &)
{
	return graberr::notsupport;
}

// dispatch() passes the addresses of the record's own data and rowbytes fields. As nothing is
// stored, a refused lock leaves both fields as the sender filled them.
int grabimpl::grab_lockdata(void **, int *, int)
{
	return graberr::notsupport;
}

int grabimpl::grab_lockbits(uint8_t **, int *, int)
{
	return graberr::notsupport;
}

// Refused just as the lock is, so code that pairs the two calls never holds a lock that it cannot
// release.
int grabimpl::grab_unlockdata()
{
	return graberr::notsupport;
}

int grabimpl::grab_unlockbits()
{
	return graberr::notsupport;
}

int grabimpl::firetrigger(int)
{
	return graberr::notsupport;
}

// A 0 here is an answer, not an error code: no missing-frame trouble is known.
int grabimpl::check_missingframe_trouble()
{
	return 0;
}

int grabimpl::get_missingframe_trouble()
{
	return 0;
}

// The index is accepted without a range check, because no frame is given up and nothing depends on
// it.
int grabimpl::abandon_frame(int)
{
	return 1;
}

// Stopping and restarting both refuse, so a recovery sequence fails at its first step and does not
// leave the capture stopped.
int grabimpl::stop_to_recover()
{
	return graberr::notsupport;
}

int grabimpl::restart_to_recover()
{
	return graberr::notsupport;
}

// dispatch() passes 0 when the record ends before its value field; the result is 1 either way.
int grabimpl::prelock_capture_buffer(int)
{
	return 1;
}

// Refused together with resume_trigger, so a caller cannot end up with a trigger that is suspended
// for good.
int grabimpl::suspend_trigger()
{
	return graberr::notsupport;
}

int grabimpl::resume_trigger()
{
	return graberr::notsupport;
}

int grabimpl::set_fps_sensormode(int)
{
	return graberr::notsupport;
}

int grabimpl::set_fps_binning(int)
{
	return graberr::notsupport;
}

int grabimpl::set_fps_triggermode(int)
{
	return graberr::notsupport;
}

// The one set_fps_ setter here that answers 1 instead of refusing. A caller that sends the whole
// group has to expect this mixed result.
int grabimpl::set_fps_framereadouttime(double)
{
	return 1;
}

// dispatch_putblock unpacks the two integers from a block of at least 8 bytes before it calls
// this.
int grabimpl::set_fps_digitizedimagesize(int, int)
{
	return graberr::notsupport;
}

// The stream type arrives by value, already zero-extended by dispatch_putblock from a block that
// may be as short as 4 bytes.
int grabimpl::set_fps_tapgeometry(streamtype)
{
	return graberr::notsupport;
}

int grabimpl::set_interfacetrigger(int)
{
	return graberr::notsupport;
}

// The text pointer is not read. A null block never gets this far through dispatch_putblock, which
// refuses it as a bad message.
int grabimpl::setupcomm(const char *)
{
	return graberr::notsupport;
}

// dispatch_putlong stores this answer in the message's value field and itself returns 1, so a
// sender finds the refusal in the value and not in the result.
int grabimpl::settimeoutcomm(int)
{
	return graberr::notsupport;
}

// The refusal is visible to direct callers only; dispatch_putlong drops it and reports 1.
int grabimpl::set_onetime_waitrecv(int)
{
	return graberr::notsupport;
}

// The reply buffer is not even terminated, so it must not be read as a string after this refusal.
int grabimpl::sendrecvcomm(const char *, char *, int)
{
	return graberr::notsupport;
}

int grabimpl::sendcomm_bin(const char *, int)
{
	return graberr::notsupport;
}

// dispatch_getblock returns this result as it stands, without its copy-back step, since a receiver
// is meant to write into the caller's block directly.
int grabimpl::recvcomm(char *, int)
{
	return graberr::notsupport;
}

int grabimpl::recvcomm_bin(char *, int, char *)
{
	return graberr::notsupport;
}

// Succeeds although the receive calls refuse: with no receive in progress there is nothing to
// cancel. dispatch() reports 1 whatever is returned here.
int grabimpl::cancel_recvcomm()
{
	return 1;
}

int grabimpl::set_recoverytime_for_recvcomm(int)
{
	return graberr::notsupport;
}

int grabimpl::get_recoverytime_for_recvcomm(int &)
{
	return graberr::notsupport;
}

// Answers no for whatever grabber is passed, null included, as the pointer is not looked at.
int grabimpl::is_slave_of(grabbase3 *, int)
{
	return 0;
}

int grabimpl::is_support_triggersyncslave()
{
	return 0;
}

int grabimpl::is_required_delayed_idle()
{
	return 0;
}

// The support question itself is refused with an error code, not answered with 0. Code that tests
// the result for non-zero would take that refusal as a yes if it did not check for errors first.
int grabimpl::support_cc2_on_grabber(int)
{
	return graberr::notsupport;
}

int grabimpl::set_cc2_on_grabber(int)
{
	return graberr::notsupport;
}

int grabimpl::get_cc2_on_grabber(int &)
{
	return graberr::notsupport;
}

int grabimpl::set_cc3_on_grabber(int)
{
	return graberr::notsupport;
}

// The yes or no belongs in the reference and the return is only a status, unlike
// is_required_delayed_idle, whose return is the answer itself.
int grabimpl::is_datastream_emulated(int &)
{
	return graberr::notsupport;
}

int grabimpl::set_dataclock_polarity(int)
{
	return graberr::notsupport;
}

int grabimpl::get_maxchanneldistribution(int &)
{
	return graberr::notsupport;
}

int grabimpl::use_channeldistribution(int)
{
	return graberr::notsupport;
}

// Takes a stream type as well as the output count; the refusal is the same for every type.
int grabimpl::get_numberof_channeldistribution(int &, streamtype)
{
	return graberr::notsupport;
}

int grabimpl::set_oem_mode(int)
{
	return graberr::notsupport;
}

int grabimpl::get_oem_mode(int &)
{
	return graberr::notsupport;
}

int grabimpl::get_oemcutoff_size(int &)
{
	return graberr::notsupport;
}

// Through dispatch_putblock the pointer is the caller's own block, checked only to be non-null and
// at least 8 bytes long. An implementation that reads further must find the length in the data
// itself.
int grabimpl::set_initoption(int *)
{
	return graberr::notsupport;
}

int grabimpl::set_triggerinterval(double)
{
	return graberr::notsupport;
}

int grabimpl::get_triggerinterval(double &)
{
	return graberr::notsupport;
}

int grabimpl::set_triggerperiod(double)
{
	return graberr::notsupport;
}

int grabimpl::get_triggerperiod(double &)
{
	return graberr::notsupport;
}

int grabimpl::support_triggerpolarity(int)
{
	return graberr::notsupport;
}

int grabimpl::set_triggerpolarity(int)
{
	return graberr::notsupport;
}

// The structure is neither read nor kept, so the caller may free it as soon as the call returns.
int grabimpl::set_multilines(GRAB_MULTILINES *)
{
	return graberr::notsupport;
}

int grabimpl::trust_datavalid_signal(int)
{
	return graberr::notsupport;
}

int grabimpl::set_primarybuffercount(int)
{
	return graberr::notsupport;
}

int grabimpl::set_primarybuffer_totalbytes(int)
{
	return graberr::notsupport;
}

int grabimpl::get_primarybuffer_totalbytes(int &)
{
	return graberr::notsupport;
}

int grabimpl::support_outputdata_orientation(int &)
{
	return graberr::notsupport;
}

// None of the three outputs is set, so they cannot serve as a zero range after a refusal.
int grabimpl::support_outputdata_rotation(double &, double &, double &)
{
	return graberr::notsupport;
}

int grabimpl::get_outputdata_rotation(double &)
{
	return graberr::notsupport;
}

int grabimpl::set_outputdata_rotation(double)
{
	return graberr::notsupport;
}

int grabimpl::support_lutinfo(int &)
{
	return graberr::notsupport;
}

int grabimpl::reload_camerasettings()
{
	return graberr::notsupport;
}

// The structure that dispatch_getblock passes carries only the first 4 bytes of the caller's
// block; the rest of it is zero.
int grabimpl::get_gatingattr(_GATINGATTR &)
{
	return graberr::notsupport;
}

int grabimpl::get_numberof_tdistage(int &)
{
	return graberr::notsupport;
}

int grabimpl::get_devicebuffer_info(GRAB_DEVICEBUFFERINFO &)
{
	return graberr::notsupport;
}

int grabimpl::enable_shared_commport(uint32_t)
{
	return graberr::notsupport;
}

// A plain 0 means no. Attach requests go to attachbuffer() from dispatch() without asking this
// first.
int grabimpl::is_support_attachbuffer()
{
	return 0;
}

// Register access has error codes of its own, so a caller can tell a refused write from a refused
// read and both from graberr::notsupport.
int grabimpl::zeloreg_write(int, uint32_t, uint32_t)
{
	return graberr::cannotwrite;
}

// On a read request dispatch() binds the output to the record's second field, which therefore
// keeps the value that was sent.
int grabimpl::zeloreg_read(int, uint32_t &)
{
	return graberr::cannotread;
}

int grabimpl::get_lostframe_totalcount(int &)
{
	return graberr::notsupport;
}

// dispatch() copies the feature record back even after a refusal; since it is not changed here,
// the sender gets the same bytes again.
int grabimpl::setget_feature(_GRAB_FEATURE &)
{
	return graberr::notsupport;
}

int grabimpl::get_maxallocatesize()
{
	return 0;
}

int grabimpl::set_ignoreframeevent(int)
{
	return graberr::notsupport;
}

// Stamp support is answered with 0 and no error code, so the result can be used directly as a
// condition.
int grabimpl::is_support_timestamp()
{
	return 0;
}

int grabimpl::is_support_framestamp()
{
	return 0;
}

// Refuses with an error code where is_support_timestamp and is_support_framestamp answer 0, and
// dispatch_putlong passes that code on unchanged. Check for an error before using the result as a
// yes or no.
int grabimpl::is_support_packeddata(int)
{
	return graberr::notsupport;
}

int grabimpl::set_ignore_cxp_acktimeout(int)
{
	return graberr::notsupport;
}

int grabimpl::is_necessary_firmwareupdate()
{
	return 0;
}

int grabimpl::set_protectiontime_for_recovery(int)
{
	return graberr::notsupport;
}

// Has no effect and no way to say so: dispatch_putlong reports 1 for this attribute, so a sender
// cannot tell that the priority was left alone.
void grabimpl::hold_priorityclass(int)
{
}

// No lock is taken, and unlock_sendrecv is empty to match. Callers of this pair get no mutual
// exclusion from it.
int grabimpl::lock_sendrecv()
{
	return 0;
}

void grabimpl::unlock_sendrecv()
{
}

// First of the arpapi_ methods, which refuse without exception down to arpapi_getdeviceid. A
// caller may probe any one of them to learn that the family is absent.
int grabimpl::arpapi_getcamerainfo(ARPAPI_CAMERAINFO *, int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getfeatureinfo(int, int &, int &, int &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getexposuretime(double &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setexposuretime(double)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getexposuretimeproperty(int, double &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_queryexposuretime(double *, int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setbiningsubarrayex(int, int, int, int, int, int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setbiningmultiplevenable(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getbiningmultiplevenable(int &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getfeature(int, int &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setfeature(int, int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setlutenable(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getlutenable(int &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_loadlut(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setmultishotframecount(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setcurrentsetupframe(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getcoolingcapability(uint32_t &)
{
	return graberr::notsupport;
}

// Three outputs stay unset together, so no partial range can result.
int grabimpl::arpapi_gettargettemperaturerange(double &, double &, double &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setcoolingstatus(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getcoolingstatus(int &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_settargettemperature(double)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_gettargettemperature(double &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getcurrenttemperature(double &)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_setcapturemode(int)
{
	return graberr::notsupport;
}

// Capture and abort in this family both refuse, so no capture started through it can be left
// running.
int grabimpl::arpapi_capture()
{
	return graberr::notsupport;
}

int grabimpl::arpapi_captureex(int)
{
	return graberr::notsupport;
}

int grabimpl::arpapi_abortcapture()
{
	return graberr::notsupport;
}

int grabimpl::arpapi_getimagesize(int &, int &)
{
	return graberr::notsupport;
}

// The buffer gets no terminator; treat it as uninitialised text after the refusal.
int grabimpl::arpapi_getdeviceid(char *, int)
{
	return graberr::notsupport;
}

// The iusb_ methods refuse as a group too, setters and getters alike.
int grabimpl::iusb_setcapturemode(int)
{
	return graberr::notsupport;
}

int grabimpl::iusb_getcamerainfo(IUSB_CAMERAINFO *, int)
{
	return graberr::notsupport;
}

int grabimpl::iusb_getfeaturevalueinfo(int, double &, double &, double &, double &)
{
	return graberr::notsupport;
}

int grabimpl::iusb_getfeaturevalue(int, double &)
{
	return graberr::notsupport;
}

int grabimpl::iusb_setfeaturevalue(int, double)
{
	return graberr::notsupport;
}

// The six outputs keep their old contents, so limits must not be computed from them after a
// refusal.
int grabimpl::xeneth_getsubarrayinfo(int, int &, int &, int &, int &, int &, int &)
{
	return graberr::notsupport;
}

int grabimpl::xeneth_getsubarray(int &, int &, int &, int &)
{
	return graberr::notsupport;
}

int grabimpl::xeneth_setsubarray(int, int, int, int)
{
	return graberr::notsupport;
}

// dispatch_getblock packs the identifier and the four outputs into one 40-byte record and copies
// it back only if the answer is not negative.
int grabimpl::get_zeloprop_attr(int, double &, double &, double &, double &)
{
	return graberr::notsupport;
}

// Reached with the same attribute as set_zeloprop_value; the message id, get or put, decides which
// of the two runs.
int grabimpl::get_zeloprop_value(int, double &)
{
	return graberr::notsupport;
}

int grabimpl::set_zeloprop_value(int, double)
{
	return graberr::notsupport;
}

// The text pointer comes out of the sender's record and is followed by nobody here, so its
// lifetime ends with the call.
int grabimpl::set_zeloprop_text_w(int, wchar_t *)
{
	return graberr::notsupport;
}

// Shares its block layout with iidc_regpreset: dispatch_putblock decodes one record for both and
// chooses by attribute.
int grabimpl::iidc_regwrite(uint64_t, uint32_t)
{
	return graberr::notsupport;
}

int grabimpl::iidc_regread(uint64_t, uint32_t &)
{
	return graberr::notsupport;
}

// dispatch_getblock takes the five arguments from a 32-byte record. The data pointer leads to
// memory of the caller, so results would travel through it and not through the record.
int grabimpl::iidc2_getregister(uint64_t, uint32_t *, uint32_t, int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc2_setregister(uint64_t, uint32_t *, uint32_t, int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_regpreset(uint64_t, uint32_t)
{
	return graberr::notsupport;
}

int grabimpl::iidc_precapture(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_resetprecapture(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setcapturemode(int)
{
	return graberr::notsupport;
}

// dispatch_supportlong passes the message's value field by reference, so an unset output means
// that the sender's value comes back.
int grabimpl::iidc_getsupportsensormode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsensormode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setsensormode(int)
{
	return graberr::notsupport;
}

// The four integers fill a block of at least 16 bytes, which dispatch_putblock checks before
// unpacking them.
int grabimpl::iidc_setsensormodeex(int, int, int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getscanspeedmax(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getscanspeed(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setscanspeed(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getscanspeeddefault(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportdatatype(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getcolorcoding(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setcolorcoding(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportbinning(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getbinning(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setbinning(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportcolortype(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getcolortype(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setcolortype(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportbitsperchannel(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getbitsperchannel(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setbitsperchannel(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportacquiretrigger(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getacquiretrigger(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setacquiretrigger(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clearacquiretrigger(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportimagecorrect(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getimagecorrect(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setimagecorrect(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clearimagecorrect(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportframebundlemode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getframebundlemode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setframebundlemode(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getdataframebytes(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getfooterbytes(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportcameracounter(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsubarrayinfo(int, int &, int &, int &, int &, int &, int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsubarray(int &, int &, int &, int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setsubarray(int, int, int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_use_multiline_binning(int, int, int, int, int, int)
{
	return graberr::notsupport;
}

// dispatch_putlong calls this only for a value of 0 and refuses other values as invalid, so the
// sender sees two different errors depending on what it sent.
int grabimpl::iidc_unuse_multiline_binning()
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportfgtrigger(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getfgtrigger(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setfgtrigger(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupporttrigpol(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_gettrigpol(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_settrigpol(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getfeatureinfo(int, int &, double &, double &, double &, double &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getfeaturevalue(int, double &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setfeaturevalue(int, double)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getfeatureflags(int, int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setfeatureflags(int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportmechanicalshutter(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getmechanicalshutter(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setmechanicalshutter(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportsensorcooler(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsensorcoolerswitch(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setsensorcoolerswitch(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsensorcoolerfan(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setsensorcoolerfan(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsensorcoolerstatus(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getcoolingmethod(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportdynamicrangemode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getdynamicrangemode(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setdynamicrangemode(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportoutputtriggerpolarity(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getdefaultoutputtriggerpolarity(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getoutputtriggerpolarity(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setoutputtriggerpolarity(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupporttimingexposure(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_gettimingexposure(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getexposuretimecontrol(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setexposuretimecontrol(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clearlostframetimer(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupportoutputtriggerkind(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getoutputtriggerkind(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setoutputtriggerkind(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsystemalive(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clear_timestamp(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clear_framestamp(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_clear_camerastamp(int)
{
	return graberr::notsupport;
}

// dispatch() forwards the pointer and both integers unchecked; nothing is read through the pointer
// here.
int grabimpl::_setgetparam(void *, int, int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_emgainwarning_statussupport(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainwarning_status(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainwarning_maxlevel(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_emgainwarning_level(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainwarning_level(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_emgainwarning_alarm(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainwarning_alarm(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainprotect_maxframes(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_emgainprotect_frames(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_emgainprotect_frames(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupport_realemgain(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_realemgain(double &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupport_mastertrigger(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_mastertrigger_setup(uint32_t)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_mastertrigger_interval(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getsupport_readoutdirection(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_get_readoutdirection(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_set_readoutdirection(int)
{
	return graberr::notsupport;
}

// Answers 0, in contrast to the error codes of the iidc_ methods around it.
int grabimpl::is_support_devicereset()
{
	return 0;
}

int grabimpl::iidc_getsupportdevicebuffernumber(double &, double &, double &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_getdevicebuffernumber(int &)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setdevicebuffernumber(int)
{
	return graberr::notsupport;
}

int grabimpl::iidc_setacquirenumber(int)
{
	return graberr::notsupport;
}

// Addresses, masks and gateways are passed as a pointer to the caller's block, which
// dispatch_putblock has checked for at least 8 bytes.
int grabimpl::gige_set_persistentipaddress(uint8_t *)
{
	return graberr::notsupport;
}

// Uses the attribute of its setter, sent as a get-block message. The result goes back without a
// copy-back step, so an implementation would write into the caller's block itself.
int grabimpl::gige_get_persistentipaddress(uint8_t *)
{
	return graberr::notsupport;
}

int grabimpl::gige_set_persistentsubnetmask(uint8_t *)
{
	return graberr::notsupport;
}

int grabimpl::gige_get_persistentsubnetmask(uint8_t *)
{
	return graberr::notsupport;
}

int grabimpl::gige_set_persistentgateway(uint8_t *)
{
	return graberr::notsupport;
}

int grabimpl::gige_get_persistentgateway(uint8_t *)
{
	return graberr::notsupport;
}

int grabimpl::gige_set_persistentenableflag(int)
{
	return graberr::notsupport;
}

int grabimpl::gige_get_persistentenableflag(int &)
{
	return graberr::notsupport;
}

int grabimpl::gige_set_dhcpenableflag(int)
{
	return graberr::notsupport;
}

int grabimpl::gige_get_dhcpenableflag(int &)
{
	return graberr::notsupport;
}

int grabimpl::gige_set_readout_timeout(double)
{
	return graberr::notsupport;
}

int grabimpl::gige_setup_resetonidle(int, double)
{
	return graberr::notsupport;
}

int grabimpl::gige_setup_pipelineevent(int)
{
	return graberr::notsupport;
}

// Distinct from get_genicam_feature_value, whose name differs by one underscore: that one has
// another attribute and works directly on the caller's block, while this one gets a local copy.
int grabimpl::get_genicamfeature_value(GENICAMFEATURE_VALUE &)
{
	return graberr::notsupport;
}

int grabimpl::gige_writememory(uint64_t, void *, int, int)
{
	return graberr::notsupport;
}

// The data pointer is the sender's, and dispatch_getblock does not check it or the byte count
// against each other.
int grabimpl::gige_readmemory(uint64_t, void *, int, int)
{
	return graberr::notsupport;
}

int grabimpl::is_support_recover_coaxmissorder_by_restart()
{
	return 0;
}

int grabimpl::is_support_notify_coaxmissorder()
{
	return 0;
}

int grabimpl::is_happen_crcerror()
{
	return 0;
}

// dispatch_putlong accepts only an answer above zero as success, so a 0 from here would be
// reported as unsupported as well.
int grabimpl::use_slaveboard(int)
{
	return graberr::notsupport;
}

// Agrees with use_mergedbuffer, which refuses: merging cannot have been switched on.
int grabimpl::is_using_mergedbuffer()
{
	return 0;
}

int grabimpl::use_mergedbuffer(int)
{
	return graberr::notsupport;
}

// The grabber pointer is not stored, so this call creates no tie between the lifetimes of the two
// objects.
int grabimpl::set_slaveboard_mergechan(grabbase3 *)
{
	return graberr::notsupport;
}

int grabimpl::get_countofsharedcomm()
{
	return 0;
}

// Null for every index, in line with the count of 0 above. dispatch() stores it as a null handle
// and still returns 32, so a sender has to test the handle.
grabbase3* grabimpl::get_grabsharedcomm(int)
{
	return nullptr;
}
