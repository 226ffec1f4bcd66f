// Bridge operations that travel as one value-family message with a fixed
// attribute: settings, queries and the small argument records.
#include "grabbridge.h"

// Forwards one integer under a fixed attribute and returns set_valuelong's result unchanged. The
// other operations keep to a few such shapes: single integers and reals go through the set_value
// and get_value helpers, direct queries return what get_direct returns, and longer argument lists
// are packed into a local record for callgrabber_putblock or callgrabber_getblock. Where a setting
// can also be read back, both directions use the same attribute, so the helper, not the attribute,
// tells a write from a read. Nothing is range-checked or remembered here, so each call stands
// alone.
int grabbridge::set_openstatus(int value)
{
	return set_valuelong(GRABATTR_SET_OPENSTATUS, (int32_t)value);
}

int grabbridge::set_nouse_port(int value)
{
	return set_valuelong(GRABATTR_SET_NOUSE_PORT, (int32_t)value);
}

// The enum travels as its plain number, so the numeric values of GRABSPEC_INTERFACE are part of
// the message. Renumbering the enumerators would change what is sent without any change showing
// here.
int grabbridge::use_grabspec_as(GRABSPEC_INTERFACE value)
{
	return set_valuelong(GRABATTR_USE_GRABSPEC_AS, (int32_t)value);
}

int grabbridge::set_allocated_devicebuffercount(int value)
{
	return set_valuelong(GRABATTR_SET_ALLOCATED_DEVICEBUFFERCOUNT, (int32_t)value);
}

// Reads back under the SET attribute because the setter and getter share one. The count arrives
// through the reference, while the return value is only the status of the call, so a caller must
// not take the returned int for the count.
int grabbridge::get_allocated_devicebuffercount(int &value)
{
	return get_valuelong(GRABATTR_SET_ALLOCATED_DEVICEBUFFERCOUNT, value);
}

// Unlike the getters with a reference parameter, this has one int to report with, and it is
// whatever get_direct returns. The same holds for the other get_direct queries below.
int grabbridge::get_support_callback()
{
	return get_direct(GRABATTR_GET_SUPPORT_CALLBACK, 0);
}

int grabbridge::is_busy()
{
	return get_direct(GRABATTR_IS_BUSY, 0);
}

int grabbridge::check_missingframe_trouble()
{
	return get_direct(GRABATTR_CHECK_MISSINGFRAME_TROUBLE, 0);
}

int grabbridge::get_missingframe_trouble()
{
	return get_direct(GRABATTR_GET_MISSINGFRAME_TROUBLE, 0);
}

// Passes -1 as the second argument where the yes/no queries pass 0. An index may itself be 0, so
// keep the -1 when reshaping this wrapper; get_nextcopied_dataindex does the same.
int grabbridge::get_nextcopied_frameindex()
{
	return get_direct(GRABATTR_GET_NEXTCOPIED_FRAMEINDEX, -1);
}

int grabbridge::abandon_frame(int value)
{
	return set_valuelong(GRABATTR_ABANDON_FRAME, (int32_t)value);
}

// A separate attribute from get_nextcopied_frameindex, so the two indexes are fetched by two
// independent calls. Nothing here ties them to the same moment, and a caller should not assume
// that they describe one frame.
int grabbridge::get_nextcopied_dataindex()
{
	return get_direct(GRABATTR_GET_NEXTCOPIED_DATAINDEX, -1);
}

int grabbridge::set_fps_sensormode(int value)
{
	return set_valuelong(GRABATTR_SET_FPS_SENSORMODE, (int32_t)value);
}

int grabbridge::set_fps_binning(int value)
{
	return set_valuelong(GRABATTR_SET_FPS_BINNING, (int32_t)value);
}

int grabbridge::set_fps_triggermode(int value)
{
	return set_valuelong(GRABATTR_SET_FPS_TRIGGERMODE, (int32_t)value);
}

// The one real-valued member of the set_fps group. It goes through set_valuereal so that a
// fraction survives; sending it the way its integer neighbours are sent would cut 0.75 down to 0.
int grabbridge::set_fps_framereadouttime(double value)
{
	return set_valuereal(GRABATTR_SET_FPS_FRAMEREADOUTTIME, value);
}

int grabbridge::set_interfacetrigger(int value)
{
	return set_valuelong(GRABATTR_SET_INTERFACETRIGGER, (int32_t)value);
}

int grabbridge::set_commportindex(int value)
{
	return set_valuelong(GRABATTR_SET_COMMPORTINDEX, (int32_t)value);
}

int grabbridge::set_recoverytime_for_recvcomm(int value)
{
	return set_valuelong(GRABATTR_SET_RECOVERYTIME_FOR_RECVCOMM, (int32_t)value);
}

// Shares its attribute with set_recoverytime_for_recvcomm. Changing the attribute in one of the
// two without the other would make the readback report a different setting from the one written.
int grabbridge::get_recoverytime_for_recvcomm(int &value)
{
	return get_valuelong(GRABATTR_SET_RECOVERYTIME_FOR_RECVCOMM, value);
}

int grabbridge::set_cameratype(CAMERATYPE value)
{
	return set_valuelong(GRABATTR_SET_CAMERATYPE, (int32_t)value);
}

// Breaks the pattern of the other readbacks: it asks under the SET attribute but through
// get_direct, so the camera type is the return value and not an out parameter. Comparing the
// result with CAMERATYPE needs a cast back from int.
int grabbridge::get_cameratype()
{
	return get_direct(GRABATTR_SET_CAMERATYPE, 0);
}

// The only query here that passes 1 to get_direct; the others pass 0 or -1. Copying a neighbouring
// wrapper over this one would silently change that argument.
int grabbridge::is_channel_master()
{
	return get_direct(GRABATTR_IS_CHANNEL_MASTER, 1);
}

int grabbridge::is_channel_free()
{
	return get_direct(GRABATTR_IS_CHANNEL_FREE, 0);
}

int grabbridge::get_slave_type()
{
	return get_direct(GRABATTR_GET_SLAVE_TYPE, 0);
}

int grabbridge::is_support_triggerperiod()
{
	return get_direct(GRABATTR_IS_SUPPORT_TRIGGERPERIOD, 0);
}

int grabbridge::is_required_delayed_idle()
{
	return get_direct(GRABATTR_IS_REQUIRED_DELAYED_IDLE, 0);
}

// The attribute is spelled SUPPORT, yet it carries the write here and the read in
// get_cc2_on_grabber. The cc3 setter below uses a SET attribute and has no matching getter among
// these operations.
int grabbridge::set_cc2_on_grabber(int value)
{
	return set_valuelong(GRABATTR_SUPPORT_CC2_ON_GRABBER, (int32_t)value);
}

int grabbridge::get_cc2_on_grabber(int &value)
{
	return get_valuelong(GRABATTR_SUPPORT_CC2_ON_GRABBER, value);
}

int grabbridge::set_cc3_on_grabber(int value)
{
	return set_valuelong(GRABATTR_SET_CC3_ON_GRABBER, (int32_t)value);
}

int grabbridge::set_needdatamask(int value)
{
	return set_valuelong(GRABATTR_SET_NEEDDATAMASK, (int32_t)value);
}

// Despite the is_ prefix, the answer comes through the reference. Testing the return value as a
// yes/no would test the status of the call; look at value once the call has succeeded.
int grabbridge::is_datastream_emulated(int &value)
{
	return get_valuelong(GRABATTR_IS_DATASTREAM_EMULATED, value);
}

int grabbridge::set_dataclock_polarity(int value)
{
	return set_valuelong(GRABATTR_SET_DATACLOCK_POLARITY, (int32_t)value);
}

// Fetches the maximum under its own attribute, apart from the one use_channeldistribution writes.
// The setter does not consult this limit, so a caller that wants to stay inside it has to ask
// first and compare for itself.
int grabbridge::get_maxchanneldistribution(int &value)
{
	return get_valuelong(GRABATTR_GET_MAXCHANNELDISTRIBUTION, value);
}

int grabbridge::use_channeldistribution(int value)
{
	return set_valuelong(GRABATTR_USE_CHANNELDISTRIBUTION, (int32_t)value);
}

int grabbridge::set_oem_mode(int value)
{
	return set_valuelong(GRABATTR_SET_OEM_MODE, (int32_t)value);
}

int grabbridge::get_oem_mode(int &value)
{
	return get_valuelong(GRABATTR_SET_OEM_MODE, value);
}

int grabbridge::get_oemcutoff_size(int &value)
{
	return get_valuelong(GRABATTR_GET_OEMCUTOFF_SIZE, value);
}

int grabbridge::set_embedded_linefooter(int value)
{
	return set_valuelong(GRABATTR_SET_EMBEDDED_LINEFOOTER, (int32_t)value);
}

int grabbridge::get_embedded_linefooter(int &value)
{
	return get_valuelong(GRABATTR_SET_EMBEDDED_LINEFOOTER, value);
}

// The interval and the period below are two settings with two attributes, both carried as doubles.
// The code gives no unit and converts nothing, so the number is sent in whatever unit the caller
// uses.
int grabbridge::set_triggerinterval(double value)
{
	return set_valuereal(GRABATTR_SET_TRIGGERINTERVAL, value);
}

int grabbridge::get_triggerinterval(double &value)
{
	return get_valuereal(GRABATTR_SET_TRIGGERINTERVAL, value);
}

int grabbridge::set_triggerperiod(double value)
{
	return set_valuereal(GRABATTR_SET_TRIGGERPERIOD, value);
}

int grabbridge::get_triggerperiod(double &value)
{
	return get_valuereal(GRABATTR_SET_TRIGGERPERIOD, value);
}

// Writes under an attribute spelled SUPPORT, so the name of the attribute does not show the
// direction. No readback under this attribute is offered here, unlike the trigger sync mode that
// follows.
int grabbridge::set_triggerpolarity(int value)
{
	return set_valuelong(GRABATTR_SUPPORT_TRIGGERPOLARITY, (int32_t)value);
}

int grabbridge::set_triggersyncmode(int value)
{
	return set_valuelong(GRABATTR_SET_TRIGGERSYNCMODE, (int32_t)value);
}

int grabbridge::get_triggersyncmode(int &value)
{
	return get_valuelong(GRABATTR_SET_TRIGGERSYNCMODE, value);
}

int grabbridge::get_legacymodulesupport(int &value)
{
	return get_valuelong(GRABATTR_GET_LEGACYMODULESUPPORT, value);
}

int grabbridge::trust_datavalid_signal(int value)
{
	return set_valuelong(GRABATTR_TRUST_DATAVALID_SIGNAL, (int32_t)value);
}

int grabbridge::set_primarybuffercount(int value)
{
	return set_valuelong(GRABATTR_SET_PRIMARYBUFFERCOUNT, (int32_t)value);
}

int grabbridge::set_framepercycle(int value)
{
	return set_valuelong(GRABATTR_SET_FRAMEPERCYCLE, (int32_t)value);
}

// The byte total is an int carried as 32 bits, so the largest total that can be passed is
// 2147483647, one byte short of 2 GiB. A caller computing it from larger types must check that
// before the call.
int grabbridge::set_primarybuffer_totalbytes(int value)
{
	return set_valuelong(GRABATTR_SET_PRIMARYBUFFER_TOTALBYTES, (int32_t)value);
}

int grabbridge::get_primarybuffer_totalbytes(int &value)
{
	return get_valuelong(GRABATTR_SET_PRIMARYBUFFER_TOTALBYTES, value);
}

// Fills one integer through the reference. It is separate from support_outputdata_rotation further
// down, which takes three doubles and a record, so the two cannot be swapped for one another.
int grabbridge::support_outputdata_orientation(int &value)
{
	return get_valuelong(GRABATTR_SUPPORT_OUTPUTDATA_ORIENTATION, value);
}

int grabbridge::get_outputdata_rotation(double &value)
{
	return get_valuereal(GRABATTR_SET_OUTPUTDATA_ROTATION, value);
}

int grabbridge::set_outputdata_rotation(double value)
{
	return set_valuereal(GRABATTR_SET_OUTPUTDATA_ROTATION, value);
}

// The unsigned value goes into the signed 32-bit slot with its bit pattern kept on the usual two's
// complement platforms: 0xFFFFFFFF travels as -1. A receiver gets the original number back by
// casting to uint32_t.
int grabbridge::set_initialize_buffer(uint32_t value)
{
	return set_valuelong(GRABATTR_SET_INITIALIZE_BUFFER, (int32_t)value);
}

int grabbridge::support_lutinfo(int &value)
{
	return get_valuelong(GRABATTR_SUPPORT_LUTINFO, value);
}

int grabbridge::get_numberof_tdistage(int &value)
{
	return get_valuelong(GRABATTR_GET_NUMBEROF_TDISTAGE, value);
}

int grabbridge::set_bitdepth_alignment(int value)
{
	return set_valuelong(GRABATTR_SET_BITDEPTH_ALIGNMENT, (int32_t)value);
}

// Takes an unsigned argument although the message slot is signed. Values up to 0x7FFFFFFF travel
// as the same number; 0x80000000 travels as -2147483648, with the same 32 bits.
int grabbridge::enable_shared_commport(uint32_t value)
{
	return set_valuelong(GRABATTR_ENABLE_SHARED_COMMPORT, (int32_t)value);
}

int grabbridge::is_support_attachbuffer()
{
	return get_direct(GRABATTR_IS_SUPPORT_ATTACHBUFFER, 0);
}

int grabbridge::get_lostframe_totalcount(int &value)
{
	return get_valuelong(GRABATTR_GET_LOSTFRAME_TOTALCOUNT, value);
}

// iidc_getsystemalive sends this very attribute too, so the two are interchangeable, and a change
// to the attribute has to be made in both.
int grabbridge::get_systemalive(int &value)
{
	return get_valuelong(GRABATTR_GET_SYSTEMALIVE, value);
}

// The size comes back as the int return value, which leaves no separate status and limits what can
// be reported to 2147483647.
int grabbridge::get_maxallocatesize()
{
	return get_direct(GRABATTR_GET_MAXALLOCATESIZE, 0);
}

int grabbridge::set_ignoreframeevent(int value)
{
	return set_valuelong(GRABATTR_SET_IGNOREFRAMEEVENT, (int32_t)value);
}

int grabbridge::set_attachbuffer_type(int value)
{
	return set_valuelong(GRABATTR_SET_ATTACHBUFFER_TYPE, (int32_t)value);
}

int grabbridge::is_support_timestamp()
{
	return get_direct(GRABATTR_IS_SUPPORT_TIMESTAMP, 0);
}

int grabbridge::is_support_framestamp()
{
	return get_direct(GRABATTR_IS_SUPPORT_FRAMESTAMP, 0);
}

int grabbridge::set_ignore_cxp_acktimeout(int value)
{
	return set_valuelong(GRABATTR_SET_IGNORE_CXP_ACKTIMEOUT, (int32_t)value);
}

int grabbridge::is_necessary_firmwareupdate()
{
	return get_direct(GRABATTR_IS_NECESSARY_FIRMWAREUPDATE, 0);
}

int grabbridge::set_protectiontime_for_recovery(int value)
{
	return set_valuelong(GRABATTR_SET_PROTECTIONTIME_FOR_RECOVERY, (int32_t)value);
}

// The readback of arpapi_setexposuretime, under the same attribute. The related property and query
// operations further down have attributes of their own and use records, because they carry more
// than one double.
int grabbridge::arpapi_getexposuretime(double &value)
{
	return get_valuereal(GRABATTR_ARPAPI_SETEXPOSURETIME, value);
}

int grabbridge::arpapi_setexposuretime(double value)
{
	return set_valuereal(GRABATTR_ARPAPI_SETEXPOSURETIME, value);
}

int grabbridge::arpapi_setbiningmultiplevenable(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETBININGMULTIPLEVENABLE, (int32_t)value);
}

int grabbridge::arpapi_getbiningmultiplevenable(int &value)
{
	return get_valuelong(GRABATTR_ARPAPI_SETBININGMULTIPLEVENABLE, value);
}

int grabbridge::arpapi_setlutenable(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETLUTENABLE, (int32_t)value);
}

int grabbridge::arpapi_getlutenable(int &value)
{
	return get_valuelong(GRABATTR_ARPAPI_SETLUTENABLE, value);
}

// Sends an integer under a load attribute, separate from the one behind arpapi_setlutenable.
// Neither wrapper calls the other, so loading and enabling stay two distinct requests that the
// caller has to make.
int grabbridge::arpapi_loadlut(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_LOADLUT, (int32_t)value);
}

int grabbridge::arpapi_setmultishotframecount(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETMULTISHOTFRAMECOUNT, (int32_t)value);
}

int grabbridge::arpapi_setcurrentsetupframe(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETCURRENTSETUPFRAME, (int32_t)value);
}

// The caller's value is unsigned while the long helper fills a signed integer, so the result takes
// a detour through a local and is cast back. A reported -1 reaches the caller as 0xFFFFFFFF.
int grabbridge::arpapi_getcoolingcapability(uint32_t &value)
{
	// A uint32_t cannot bind to the signed reference that get_valuelong takes, hence this local.
	// Starting it at 0 means that it is never read uninitialised, even if the helper succeeds
	// without storing anything.
	int32_t v = 0;
	int r = get_valuelong(GRABATTR_ARPAPI_GETCOOLINGCAPABILITY, v);
	// Zero counts as success, since only negative results are failures. On failure the caller's
	// value keeps what it held before the call, so it must not be read as a capability then.
	if (r >= 0)
		value = (uint32_t)v;
	// The helper's own result is passed on, not turned into 1 as the record-based getters below
	// do. Callers should therefore test for a negative result and not for exactly 1.
	return r;
}

int grabbridge::arpapi_setcoolingstatus(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETCOOLINGSTATUS, (int32_t)value);
}

int grabbridge::arpapi_getcoolingstatus(int &value)
{
	return get_valuelong(GRABATTR_ARPAPI_SETCOOLINGSTATUS, value);
}

int grabbridge::arpapi_settargettemperature(double value)
{
	return set_valuereal(GRABATTR_ARPAPI_SETTARGETTEMPERATURE, value);
}

int grabbridge::arpapi_gettargettemperature(double &value)
{
	return get_valuereal(GRABATTR_ARPAPI_SETTARGETTEMPERATURE, value);
}

// A measured quantity with its own attribute, kept apart from the target temperature, which is
// written and read under one shared attribute. Reading this one never returns the target by
// accident.
int grabbridge::arpapi_getcurrenttemperature(double &value)
{
	return get_valuereal(GRABATTR_ARPAPI_GETCURRENTTEMPERATURE, value);
}

int grabbridge::arpapi_setcapturemode(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_SETCAPTUREMODE, (int32_t)value);
}

int grabbridge::arpapi_captureex(int value)
{
	return set_valuelong(GRABATTR_ARPAPI_CAPTUREEX, (int32_t)value);
}

int grabbridge::iusb_setcapturemode(int value)
{
	return set_valuelong(GRABATTR_IUSB_SETCAPTUREMODE, (int32_t)value);
}

int grabbridge::iidc_precapture(int value)
{
	return set_valuelong(GRABATTR_IIDC_PRECAPTURE, (int32_t)value);
}

// The undo request has its own attribute and still takes a value, which is forwarded as given. It
// is not the same as calling iidc_precapture with 0.
int grabbridge::iidc_resetprecapture(int value)
{
	return set_valuelong(GRABATTR_IIDC_RESETPRECAPTURE, (int32_t)value);
}

int grabbridge::iidc_setcapturemode(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETCAPTUREMODE, (int32_t)value);
}

int grabbridge::iidc_getsupportsensormode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTSENSORMODE, value);
}

// Pairs with iidc_setsensormode. The four-argument iidc_setsensormodeex further down writes under
// a different attribute, and nothing here keeps the two in step.
int grabbridge::iidc_getsensormode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETSENSORMODE, value);
}

int grabbridge::iidc_setsensormode(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETSENSORMODE, (int32_t)value);
}

int grabbridge::iidc_getscanspeedmax(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSCANSPEEDMAX, value);
}

int grabbridge::iidc_getscanspeed(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETSCANSPEED, value);
}

int grabbridge::iidc_setscanspeed(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETSCANSPEED, (int32_t)value);
}

int grabbridge::iidc_getscanspeeddefault(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSCANSPEEDDEFAULT, value);
}

int grabbridge::iidc_getsupportdatatype(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTDATATYPE, value);
}

int grabbridge::iidc_getcolorcoding(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETCOLORCODING, value);
}

int grabbridge::iidc_setcolorcoding(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETCOLORCODING, (int32_t)value);
}

int grabbridge::iidc_getsupportbinning(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTBINNING, value);
}

int grabbridge::iidc_getbinning(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETBINNING, value);
}

int grabbridge::iidc_setbinning(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETBINNING, (int32_t)value);
}

int grabbridge::iidc_getsupportcolortype(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTCOLORTYPE, value);
}

int grabbridge::iidc_getcolortype(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETCOLORTYPE, value);
}

int grabbridge::iidc_setcolortype(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETCOLORTYPE, (int32_t)value);
}

int grabbridge::iidc_getsupportbitsperchannel(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTBITSPERCHANNEL, value);
}

int grabbridge::iidc_getbitsperchannel(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETBITSPERCHANNEL, value);
}

int grabbridge::iidc_setbitsperchannel(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETBITSPERCHANNEL, (int32_t)value);
}

int grabbridge::iidc_getsupportacquiretrigger(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTACQUIRETRIGGER, value);
}

int grabbridge::iidc_getacquiretrigger(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETACQUIRETRIGGER, value);
}

int grabbridge::iidc_setacquiretrigger(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETACQUIRETRIGGER, (int32_t)value);
}

// Clearing is a request of its own, not a write of 0 through iidc_setacquiretrigger. The argument
// is still sent, as the long message has a value slot to fill.
int grabbridge::iidc_clearacquiretrigger(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEARACQUIRETRIGGER, (int32_t)value);
}

int grabbridge::iidc_getsupportimagecorrect(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTIMAGECORRECT, value);
}

int grabbridge::iidc_getimagecorrect(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETIMAGECORRECT, value);
}

int grabbridge::iidc_setimagecorrect(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETIMAGECORRECT, (int32_t)value);
}

int grabbridge::iidc_clearimagecorrect(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEARIMAGECORRECT, (int32_t)value);
}

int grabbridge::iidc_getsupportframebundlemode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTFRAMEBUNDLEMODE, value);
}

int grabbridge::iidc_getframebundlemode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETFRAMEBUNDLEMODE, value);
}

int grabbridge::iidc_setframebundlemode(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETFRAMEBUNDLEMODE, (int32_t)value);
}

// The data size and the footer size come from two attributes and two calls. No wrapper adds them
// up, so a caller needing both has to fetch each one and check each result.
int grabbridge::iidc_getdataframebytes(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETDATAFRAMEBYTES, value);
}

int grabbridge::iidc_getfooterbytes(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETFOOTERBYTES, value);
}

int grabbridge::iidc_getsupportcameracounter(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTCAMERACOUNTER, value);
}

int grabbridge::iidc_getsupportfgtrigger(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTFGTRIGGER, value);
}

int grabbridge::iidc_getfgtrigger(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETFGTRIGGER, value);
}

int grabbridge::iidc_setfgtrigger(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETFGTRIGGER, (int32_t)value);
}

int grabbridge::iidc_getsupporttrigpol(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTTRIGPOL, value);
}

int grabbridge::iidc_gettrigpol(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETTRIGPOL, value);
}

int grabbridge::iidc_settrigpol(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETTRIGPOL, (int32_t)value);
}

int grabbridge::iidc_getsupportmechanicalshutter(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTMECHANICALSHUTTER, value);
}

int grabbridge::iidc_getmechanicalshutter(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETMECHANICALSHUTTER, value);
}

int grabbridge::iidc_setmechanicalshutter(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETMECHANICALSHUTTER, (int32_t)value);
}

int grabbridge::iidc_getsupportsensorcooler(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTSENSORCOOLER, value);
}

int grabbridge::iidc_getsensorcoolerswitch(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETSENSORCOOLERSWITCH, value);
}

int grabbridge::iidc_setsensorcoolerswitch(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETSENSORCOOLERSWITCH, (int32_t)value);
}

int grabbridge::iidc_getsensorcoolerfan(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETSENSORCOOLERFAN, value);
}

int grabbridge::iidc_setsensorcoolerfan(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETSENSORCOOLERFAN, (int32_t)value);
}

int grabbridge::iidc_getsensorcoolerstatus(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSENSORCOOLERSTATUS, value);
}

int grabbridge::iidc_getcoolingmethod(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETCOOLINGMETHOD, value);
}

int grabbridge::iidc_getsupportdynamicrangemode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTDYNAMICRANGEMODE, value);
}

int grabbridge::iidc_getdynamicrangemode(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETDYNAMICRANGEMODE, value);
}

int grabbridge::iidc_setdynamicrangemode(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETDYNAMICRANGEMODE, (int32_t)value);
}

int grabbridge::iidc_getsupportoutputtriggerpolarity(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTOUTPUTTRIGGERPOLARITY, value);
}

int grabbridge::iidc_getdefaultoutputtriggerpolarity(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETDEFAULTOUTPUTTRIGGERPOLARITY, value);
}

int grabbridge::iidc_getoutputtriggerpolarity(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETOUTPUTTRIGGERPOLARITY, value);
}

int grabbridge::iidc_setoutputtriggerpolarity(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETOUTPUTTRIGGERPOLARITY, (int32_t)value);
}

int grabbridge::iidc_getsupporttimingexposure(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTTIMINGEXPOSURE, value);
}

// Uses a GET attribute, since this setting has no writer here. The exposure time control that
// follows is the usual pair on one shared SET attribute.
int grabbridge::iidc_gettimingexposure(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETTIMINGEXPOSURE, value);
}

int grabbridge::iidc_getexposuretimecontrol(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETEXPOSURETIMECONTROL, value);
}

int grabbridge::iidc_setexposuretimecontrol(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETEXPOSURETIMECONTROL, (int32_t)value);
}

int grabbridge::iidc_clearlostframetimer(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEARLOSTFRAMETIMER, (int32_t)value);
}

int grabbridge::iidc_getsupportoutputtriggerkind(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORTOUTPUTTRIGGERKIND, value);
}

int grabbridge::iidc_getoutputtriggerkind(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETOUTPUTTRIGGERKIND, value);
}

int grabbridge::iidc_setoutputtriggerkind(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETOUTPUTTRIGGERKIND, (int32_t)value);
}

// Sends the general GET_SYSTEMALIVE attribute with no IIDC prefix, which makes it an alias of
// get_systemalive. There is no IIDC-specific answer to be had from calling this one instead.
int grabbridge::iidc_getsystemalive(int &value)
{
	return get_valuelong(GRABATTR_GET_SYSTEMALIVE, value);
}

int grabbridge::iidc_clear_timestamp(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEAR_TIMESTAMP, (int32_t)value);
}

int grabbridge::iidc_clear_framestamp(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEAR_FRAMESTAMP, (int32_t)value);
}

int grabbridge::iidc_clear_camerastamp(int value)
{
	return set_valuelong(GRABATTR_IIDC_CLEAR_CAMERASTAMP, (int32_t)value);
}

int grabbridge::iidc_emgainwarning_statussupport(int &value)
{
	return get_valuelong(GRABATTR_IIDC_EMGAINWARNING_STATUSSUPPORT, value);
}

int grabbridge::iidc_get_emgainwarning_status(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GET_EMGAINWARNING_STATUS, value);
}

int grabbridge::iidc_get_emgainwarning_maxlevel(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GET_EMGAINWARNING_MAXLEVEL, value);
}

int grabbridge::iidc_set_emgainwarning_level(int value)
{
	return set_valuelong(GRABATTR_IIDC_SET_EMGAINWARNING_LEVEL, (int32_t)value);
}

// Reads the level through the setter's attribute. The status and the maximum level have attributes
// of their own, so neither is altered by changing this pair, and iidc_set_emgainwarning_level does
// not compare its argument with the maximum.
int grabbridge::iidc_get_emgainwarning_level(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SET_EMGAINWARNING_LEVEL, value);
}

int grabbridge::iidc_set_emgainwarning_alarm(int value)
{
	return set_valuelong(GRABATTR_IIDC_SET_EMGAINWARNING_ALARM, (int32_t)value);
}

int grabbridge::iidc_get_emgainwarning_alarm(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SET_EMGAINWARNING_ALARM, value);
}

int grabbridge::iidc_get_emgainprotect_maxframes(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GET_EMGAINPROTECT_MAXFRAMES, value);
}

int grabbridge::iidc_set_emgainprotect_frames(int value)
{
	return set_valuelong(GRABATTR_IIDC_SET_EMGAINPROTECT_FRAMES, (int32_t)value);
}

int grabbridge::iidc_get_emgainprotect_frames(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SET_EMGAINPROTECT_FRAMES, value);
}

int grabbridge::iidc_getsupport_realemgain(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORT_REALEMGAIN, value);
}

// Fetched as a double, whereas the support query above fetches an integer. The query is not made
// here, so checking for support first is left to the caller.
int grabbridge::iidc_get_realemgain(double &value)
{
	return get_valuereal(GRABATTR_IIDC_GET_REALEMGAIN, value);
}

int grabbridge::iidc_getsupport_mastertrigger(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORT_MASTERTRIGGER, value);
}

// The setup word is unsigned and is sent through the signed slot, so a word with its top bit set
// travels as a negative number with the same bits. The interval setter that follows is a separate
// message, so setting both takes two calls, either of which may fail alone.
int grabbridge::iidc_set_mastertrigger_setup(uint32_t value)
{
	return set_valuelong(GRABATTR_IIDC_SET_MASTERTRIGGER_SETUP, (int32_t)value);
}

int grabbridge::iidc_set_mastertrigger_interval(int value)
{
	return set_valuelong(GRABATTR_IIDC_SET_MASTERTRIGGER_INTERVAL, (int32_t)value);
}

int grabbridge::iidc_getsupport_readoutdirection(int &value)
{
	return get_valuelong(GRABATTR_IIDC_GETSUPPORT_READOUTDIRECTION, value);
}

int grabbridge::iidc_get_readoutdirection(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SET_READOUTDIRECTION, value);
}

int grabbridge::iidc_set_readoutdirection(int value)
{
	return set_valuelong(GRABATTR_IIDC_SET_READOUTDIRECTION, (int32_t)value);
}

int grabbridge::is_support_devicereset()
{
	return get_direct(GRABATTR_IS_SUPPORT_DEVICERESET, 0);
}

// Reads the integer written by iidc_setdevicebuffernumber. The support query for the same feature,
// near the end, answers with three doubles and so needs the record path.
int grabbridge::iidc_getdevicebuffernumber(int &value)
{
	return get_valuelong(GRABATTR_IIDC_SETDEVICEBUFFERNUMBER, value);
}

int grabbridge::iidc_setdevicebuffernumber(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETDEVICEBUFFERNUMBER, (int32_t)value);
}

int grabbridge::iidc_setacquirenumber(int value)
{
	return set_valuelong(GRABATTR_IIDC_SETACQUIRENUMBER, (int32_t)value);
}

int grabbridge::gige_set_persistentenableflag(int value)
{
	return set_valuelong(GRABATTR_GIGE_SET_PERSISTENTENABLEFLAG, (int32_t)value);
}

int grabbridge::gige_get_persistentenableflag(int &value)
{
	return get_valuelong(GRABATTR_GIGE_SET_PERSISTENTENABLEFLAG, value);
}

int grabbridge::gige_set_dhcpenableflag(int value)
{
	return set_valuelong(GRABATTR_GIGE_SET_DHCPENABLEFLAG, (int32_t)value);
}

int grabbridge::gige_get_dhcpenableflag(int &value)
{
	return get_valuelong(GRABATTR_GIGE_SET_DHCPENABLEFLAG, value);
}

// The timeout stays a double all the way, so fractions are kept. No unit is stated or converted
// here.
int grabbridge::gige_set_readout_timeout(double value)
{
	return set_valuereal(GRABATTR_GIGE_SET_READOUT_TIMEOUT, value);
}

int grabbridge::gige_setup_pipelineevent(int value)
{
	return set_valuelong(GRABATTR_GIGE_SETUP_PIPELINEEVENT, (int32_t)value);
}

int grabbridge::is_support_recover_coaxmissorder_by_restart()
{
	return get_direct(GRABATTR_IS_SUPPORT_RECOVER_COAXMISSORDER_BY_RESTART, 0);
}

int grabbridge::is_support_notify_coaxmissorder()
{
	return get_direct(GRABATTR_IS_SUPPORT_NOTIFY_COAXMISSORDER, 0);
}

int grabbridge::is_happen_crcerror()
{
	return get_direct(GRABATTR_IS_HAPPEN_CRCERROR, 0);
}

int grabbridge::use_as_slaveboard(int value)
{
	return set_valuelong(GRABATTR_USE_AS_SLAVEBOARD, (int32_t)value);
}

int grabbridge::use_slaveboard(int value)
{
	return set_valuelong(GRABATTR_USE_SLAVEBOARD, (int32_t)value);
}

// Asks under the attribute that use_mergedbuffer writes, but through get_direct, so the state is
// the return value. Its sibling setter returns a status instead; the two results mean different
// things.
int grabbridge::is_using_mergedbuffer()
{
	return get_direct(GRABATTR_USE_MERGEDBUFFER, 0);
}

int grabbridge::use_mergedbuffer(int value)
{
	return set_valuelong(GRABATTR_USE_MERGEDBUFFER, (int32_t)value);
}

int grabbridge::get_countofsharedcomm()
{
	return get_direct(GRABATTR_GET_COUNTOFSHAREDCOMM, 0);
}

int grabbridge::is_used_as_selectormode()
{
	return get_direct(GRABATTR_IS_USED_AS_SELECTORMODE, 0);
}

// Packs both dimensions into one message so that they arrive together; two single-value messages
// could leave a new width paired with an old height if the second one failed.
int grabbridge::set_fps_digitizedimagesize(int width, int height)
{
	struct {
		// Field order and width form the message layout: width sits at offset 0 and height at
		// offset 4, 8 bytes in all. Swapping the fields would still compile and would exchange the
		// two numbers for the receiver.
		int32_t width;
		int32_t height;
	} rec = { width, height };
	return callgrabber_putblock(GRABATTR_SET_FPS_DIGITIZEDIMAGESIZE, &rec, sizeof(rec));
}

// Shows the pattern of the record getters: zero a record, let callgrabber_getblock fill it, and
// copy out only on success. The caller's variables thus change all together or not at all.
int grabbridge::support_outputdata_rotation(double &a, double &b, double &c)
{
	struct {
		double a;
		double b;
		double c;
	} rec = { 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_SUPPORT_OUTPUTDATA_ROTATION, &rec, sizeof(rec));
	// Negative codes pass through unchanged and the outputs stay untouched. Zero is not a failure:
	// a result of 0 goes on to the copies and is reported as 1.
	if (r < 0)
		return r;
	a = rec.a;
	b = rec.b;
	c = rec.c;
	return 1;
}

// The record works in both directions: a0 goes in to select the feature, and the other three
// fields start at 0 and are read back afterwards. A field that a successful call leaves alone
// therefore reaches the caller as 0, not as garbage.
int grabbridge::arpapi_getfeatureinfo(int a0, int &a1, int &a2, int &a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { a0, 0, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_GETFEATUREINFO, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	return 1;
}

int grabbridge::arpapi_getexposuretimeproperty(int a0, double &a1)
{
	struct {
		int32_t a0;
		// Where doubles are aligned to 8 bytes, this field sits at offset 8 after four bytes of
		// padding, making the record 16 bytes, not 12. Packing the struct or changing a0's type
		// would move it.
		double a1;
	} rec = { a0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_GETEXPOSURETIMEPROPERTY, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	return 1;
}

// The array itself is not copied: only its address and a1 travel in the record, and no output is
// copied back here. The memory behind a0 must stay valid at least until the call returns.
int grabbridge::arpapi_queryexposuretime(double *a0, int a1)
{
	struct {
		// A pointer member makes the record size depend on the build: with 8-byte pointers it is
		// 16 bytes including tail padding, with 4-byte pointers it is 8.
		double * a0;
		int32_t a1;
	} rec = { a0, a1 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_QUERYEXPOSURETIME, &rec, sizeof(rec));
	if (r < 0)
		return r;
	return 1;
}

// Sends six integers as one 24-byte block, so they travel in one request. The fields must keep the
// order of the parameters, because nothing but position tells them apart.
int grabbridge::arpapi_setbiningsubarrayex(int a0, int a1, int a2, int a3, int a4, int a5)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
		int32_t a4;
		int32_t a5;
	} rec = { a0, a1, a2, a3, a4, a5 };
	return callgrabber_putblock(GRABATTR_ARPAPI_SETBININGSUBARRAYEX, &rec, sizeof(rec));
}

// Reads under the SETFEATURE attribute with the same two-field layout that arpapi_setfeature
// writes. The feature number must be in the record before the call, as it says which value is
// wanted; only a1 is copied back.
int grabbridge::arpapi_getfeature(int a0, int &a1)
{
	struct {
		int32_t a0;
		int32_t a1;
	} rec = { a0, 0 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_SETFEATURE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	return 1;
}

int grabbridge::arpapi_setfeature(int a0, int a1)
{
	struct {
		int32_t a0;
		int32_t a1;
	} rec = { a0, a1 };
	// The raw result is returned here, so success may be 0 or a positive number, while
	// arpapi_getfeature reports success as exactly 1. Code that handles both should test for a
	// negative result.
	return callgrabber_putblock(GRABATTR_ARPAPI_SETFEATURE, &rec, sizeof(rec));
}

int grabbridge::arpapi_gettargettemperaturerange(double &a, double &b, double &c)
{
	struct {
		double a;
		double b;
		double c;
	} rec = { 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_GETTARGETTEMPERATURERANGE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a = rec.a;
	b = rec.b;
	c = rec.c;
	return 1;
}

// Both fields are outputs, so the record goes in as zeros and nothing selects a particular image.
// The two sizes come from one call and so belong together.
int grabbridge::arpapi_getimagesize(int &a0, int &a1)
{
	struct {
		int32_t a0;
		int32_t a1;
	} rec = { 0, 0 };
	int r = callgrabber_getblock(GRABATTR_ARPAPI_GETIMAGESIZE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a0 = rec.a0;
	a1 = rec.a1;
	return 1;
}

int grabbridge::iusb_getfeaturevalueinfo(int a0, double &a1, double &a2, double &a3, double &a4)
{
	struct {
		int32_t a0;
		// Starts at offset 8 where doubles are 8-byte aligned, so the whole record takes 40 bytes:
		// 4 for a0, 4 of padding and 4 times 8 for the doubles.
		double a1;
		double a2;
		double a3;
		double a4;
	} rec = { a0, 0.0, 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_IUSB_GETFEATUREVALUEINFO, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	a4 = rec.a4;
	return 1;
}

// The read half of iusb_setfeaturevalue. Both declare the same two-field record, and the layouts
// have to change together since they share an attribute.
int grabbridge::iusb_getfeaturevalue(int a0, double &a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_IUSB_SETFEATUREVALUE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	return 1;
}

int grabbridge::iusb_setfeaturevalue(int a0, double a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, a1 };
	return callgrabber_putblock(GRABATTR_IUSB_SETFEATUREVALUE, &rec, sizeof(rec));
}

// The first argument is the only input; the six fields after it are results, and the record is 28
// bytes. Contrast xeneth_getsubarray below, whose a0 is a result, so the same parameter name has
// opposite directions in the two calls.
int grabbridge::xeneth_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
		int32_t a4;
		int32_t a5;
		int32_t a6;
	} rec = { a0, 0, 0, 0, 0, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_XENETH_GETSUBARRAYINFO, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	a4 = rec.a4;
	a5 = rec.a5;
	a6 = rec.a6;
	return 1;
}

int grabbridge::xeneth_getsubarray(int &a0, int &a1, int &a2, int &a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { 0, 0, 0, 0 };
	// Uses the setter's attribute with the setter's four-integer layout. All four values come from
	// one call, so a failure cannot leave the caller with a mixture of old and new ones.
	int r = callgrabber_getblock(GRABATTR_XENETH_SETSUBARRAY, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a0 = rec.a0;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	return 1;
}

int grabbridge::xeneth_setsubarray(int a0, int a1, int a2, int a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { a0, a1, a2, a3 };
	return callgrabber_putblock(GRABATTR_XENETH_SETSUBARRAY, &rec, sizeof(rec));
}

// Takes a property number and returns four doubles about it. The current value is not among the
// fields by any rule stated here; it has its own getter, which shares an attribute with
// set_zeloprop_value.
int grabbridge::get_zeloprop_attr(int a0, double &a1, double &a2, double &a3, double &a4)
{
	struct {
		int32_t a0;
		double a1;
		double a2;
		double a3;
		double a4;
	} rec = { a0, 0.0, 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_GET_ZELOPROP_ATTR, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	a4 = rec.a4;
	return 1;
}

int grabbridge::get_zeloprop_value(int a0, double &a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_SET_ZELOPROP_VALUE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	return 1;
}

int grabbridge::set_zeloprop_value(int a0, double a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, a1 };
	return callgrabber_putblock(GRABATTR_SET_ZELOPROP_VALUE, &rec, sizeof(rec));
}

// The address is 64 bits wide and the value 32. Both are sent as given: no byte swapping or
// alignment check takes place at this level.
int grabbridge::iidc_regwrite(uint64_t address, uint32_t value)
{
	struct {
		uint64_t address;
		// Ends at byte 12, but the 8-byte field before it gives the struct 8-byte alignment on
		// common 64-bit platforms, so sizeof(rec) is 16. The length sent therefore includes four
		// bytes of tail padding.
		uint32_t value;
	} rec = { address, value };
	return callgrabber_putblock(GRABATTR_IIDC_REGWRITE, &rec, sizeof(rec));
}

int grabbridge::iidc_regread(uint64_t address, uint32_t &value)
{
	struct {
		uint64_t address;
		uint32_t value;
	} rec = { address, 0 };
	// The REGWRITE attribute is deliberate in a read: callgrabber_getblock supplies the direction.
	// Replacing it with callgrabber_putblock would turn this into a request to write 0 to the
	// address, as the value field starts at 0.
	int r = callgrabber_getblock(GRABATTR_IIDC_REGWRITE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	value = rec.value;
	return 1;
}

// The same record as iidc_regwrite under a different attribute. Only the attribute separates the
// two requests, and iidc_regread goes with the write, not with this one.
int grabbridge::iidc_regpreset(uint64_t address, uint32_t value)
{
	struct {
		uint64_t address;
		uint32_t value;
	} rec = { address, value };
	return callgrabber_putblock(GRABATTR_IIDC_REGPRESET, &rec, sizeof(rec));
}

int grabbridge::iidc_setsensormodeex(int a0, int a1, int a2, int a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { a0, a1, a2, a3 };
	return callgrabber_putblock(GRABATTR_IIDC_SETSENSORMODEEX, &rec, sizeof(rec));
}

// Seven 32-bit fields, 28 bytes, of which a0 goes in and six come back. It has the same shape as
// xeneth_getsubarrayinfo but its own attribute, so each camera family has to be asked through its
// own wrapper.
int grabbridge::iidc_getsubarrayinfo(int a0, int &a1, int &a2, int &a3, int &a4, int &a5, int &a6)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
		int32_t a4;
		int32_t a5;
		int32_t a6;
	} rec = { a0, 0, 0, 0, 0, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_GETSUBARRAYINFO, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	a4 = rec.a4;
	a5 = rec.a5;
	a6 = rec.a6;
	return 1;
}

int grabbridge::iidc_getsubarray(int &a0, int &a1, int &a2, int &a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { 0, 0, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_SETSUBARRAY, &rec, sizeof(rec));
	if (r < 0)
		return r;
	// The copies start at a0 because every field is a result in this call. In iidc_getsubarrayinfo
	// the first field is the question, which is why the copying there starts at a1.
	a0 = rec.a0;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	return 1;
}

int grabbridge::iidc_setsubarray(int a0, int a1, int a2, int a3)
{
	struct {
		int32_t a0;
		int32_t a1;
		int32_t a2;
		int32_t a3;
	} rec = { a0, a1, a2, a3 };
	return callgrabber_putblock(GRABATTR_IIDC_SETSUBARRAY, &rec, sizeof(rec));
}

int grabbridge::iidc_getfeatureinfo(int a0, int &a1, double &a2, double &a3, double &a4, double &a5)
{
	struct {
		int32_t a0;
		// Besides being a result, this integer fills the four bytes before the first double, so a2
		// lies at offset 8 without padding and the record is 40 bytes. Removing it would leave the
		// doubles in place on 8-byte alignment but lose the field.
		int32_t a1;
		double a2;
		double a3;
		double a4;
		double a5;
	} rec = { a0, 0, 0.0, 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_GETFEATUREINFO, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	a2 = rec.a2;
	a3 = rec.a3;
	a4 = rec.a4;
	a5 = rec.a5;
	return 1;
}

int grabbridge::iidc_getfeaturevalue(int a0, double &a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_SETFEATUREVALUE, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.a1;
	return 1;
}

// The value is a double even for features that take whole numbers. Flags do not go this way: they
// have their own 12-byte record and attribute below.
int grabbridge::iidc_setfeaturevalue(int a0, double a1)
{
	struct {
		int32_t a0;
		double a1;
	} rec = { a0, a1 };
	return callgrabber_putblock(GRABATTR_IIDC_SETFEATUREVALUE, &rec, sizeof(rec));
}

// The feature id, four bytes the grabbers leave alone, then the flags: the
// grabbers take no shorter record and read the flags at offset 8.
namespace {
struct featureflags_record {
	int32_t id;
	// Keeps the flags at offset 4 + 4 = 8. Without this field they would fall at offset 4 and the
	// record would shrink to 8 bytes.
	int32_t reserved;
	int32_t flags;
};
// Stops the build if a field is added, removed or widened. It checks only the total size, so
// swapping reserved and flags would pass the check and still break the layout.
static_assert(sizeof(featureflags_record) == 12, "the feature flags record is 12 bytes");
} // namespace

int grabbridge::iidc_getfeatureflags(int a0, int &a1)
{
	// The initialiser follows field order: id, reserved, flags. Only the id means anything on the
	// way in; the zeros give the other two a known starting state.
	featureflags_record rec = { a0, 0, 0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_SETFEATUREFLAGS, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a1 = rec.flags;
	return 1;
}

int grabbridge::iidc_setfeatureflags(int a0, int a1)
{
	// The middle 0 belongs to the reserved field. Writing { a0, a1 } would compile as well, but
	// would put the flags at offset 4 and leave 0 where they are read.
	featureflags_record rec = { a0, 0, a1 };
	return callgrabber_putblock(GRABATTR_IIDC_SETFEATUREFLAGS, &rec, sizeof(rec));
}

// The support information is three doubles, though the buffer number itself is written and read as
// an integer. A caller who derives a setting from these must convert it before calling
// iidc_setdevicebuffernumber.
int grabbridge::iidc_getsupportdevicebuffernumber(double &a, double &b, double &c)
{
	struct {
		double a;
		double b;
		double c;
	} rec = { 0.0, 0.0, 0.0 };
	int r = callgrabber_getblock(GRABATTR_IIDC_GETSUPPORTDEVICEBUFFERNUMBER, &rec, sizeof(rec));
	if (r < 0)
		return r;
	a = rec.a;
	b = rec.b;
	c = rec.c;
	return 1;
}

// An integer and a double of different sizes share one record, with the double at offset 8 where
// it is 8-byte aligned. Sending them together keeps the pair in one request.
int grabbridge::gige_setup_resetonidle(int first, double second)
{
	struct {
		int32_t first;
		double second;
	} rec = { first, second };
	return callgrabber_putblock(GRABATTR_GIGE_SETUP_RESETONIDLE, &rec, sizeof(rec));
}

// Only the address of the data is placed in the record; the bytes behind it are not copied here.
// The caller keeps ownership of the buffer, and bytes must match what data really points to.
int grabbridge::gige_writememory(uint64_t address, void *data, int bytes, int fourth)
{
	struct {
		uint64_t address;
		// With 8-byte pointers this occupies offsets 8 to 15, bytes follows at 16 and fourth at
		// 20, 24 bytes in all and without padding.
		void * data;
		int32_t bytes;
		int32_t fourth;
	} rec = { address, data, bytes, fourth };
	return callgrabber_putblock(GRABATTR_GIGE_WRITEMEMORY, &rec, sizeof(rec));
}

// Uses the write attribute with the read helper and the same record as gige_writememory. The
// contents are delivered through data, so there is no copy-out step, and the return value is 1 on
// success and not a byte count.
int grabbridge::gige_readmemory(uint64_t address, void *data, int bytes, int fourth)
{
	struct {
		uint64_t address;
		void * data;
		int32_t bytes;
		int32_t fourth;
	} rec = { address, data, bytes, fourth };
	int r = callgrabber_getblock(GRABATTR_GIGE_WRITEMEMORY, &rec, sizeof(rec));
	if (r < 0)
		return r;
	return 1;
}
