/* Handle-less device object: wait and recording handles arrive in the extra word. */
#include "zeloproxy.h"

#include <string.h>

#include "deverr.h"
#include "recmsgtable.h"
#include "zelowait.h"

/* The recording side is linked in when it is built (see device.cmake). */
#ifdef ZELO_HAVE_RECORDING
#include "zelorec.h"
// Answers the messages that are about a wait or recording handle and not about a camera. dispatch
// takes the handle from the message, refuses a null one, checks the data block where one is needed
// and calls a wait_* method or recording_call; each answer goes out through keep. wait_start and
// recording_call acquire their handle before they use it and give it back at the end. wait_start
// then works on the device behind the handle, while the device overrides of this object refuse or
// answer a neutral value.
#define ZELOPROXY_HAVE_RECORDING 1
#endif

zeloproxy::zeloproxy() = default;

zeloproxy::~zeloproxy() = default;

namespace {

#ifdef ZELOPROXY_HAVE_RECORDING
/* The handle is looked up among the live sessions by its address and never
 * followed before that; the session stays allocated until this call gives
 * it back, also when another thread closes it meanwhile. */
int recording_call(int id, void *handle, void *data)
{
	// After a successful acquire each path must end in exactly one retire or release.
	ZELOREC *rec = ZELOREC::acquire(handle);
	if (rec == nullptr)
		return deverr::INVALIDRECHANDLE;
	int r;
	switch (id) {
	// The result of close decides how the session is given back: on success retire takes it and
	// the function returns here, on failure the case breaks out to the common release.
	case 0x24C3:
		r = rec->close();
		if (r >= 0) {
			ZELOREC::retire(rec);
			return r;
		}
		break;
	case 0x24C5: r = rec->resume(); break;
	case 0x24C6: r = rec->pause(); break;
	// The casts from here on rely on dispatch, which has compared data and its byte count with the
	// bound of the row, if the row has one.
	case 0x24C8: r = rec->lockframe((ZELOREC_FRAME *)data); break;
	case 0x24C9: r = rec->copyframe((ZELOREC_FRAME *)data); break;
	case 0x24CA: r = rec->writeuserdata((const ZELO_USERDATA *)data); break;
	case 0x24CB: r = rec->status((ZELOREC_STATUS *)data); break;
	case 0x24CC: r = rec->getuserdata((ZELO_USERDATA *)data); break;
	case 0x24CE: r = rec->copymetadata((ZELO_METADATAHDR *)data); break;
	case 0x24CF: r = rec->writemetadata((const ZELO_METADATAHDR *)data); break;
	case 0x24D0: r = rec->lockmetadata((ZELO_METADATAHDR *)data); break;
	case 0x24D1: r = rec->copymetadatablock((ZELO_METADATABLOCKHDR *)data); break;
	// Any row id without a case of its own lands here, so a new row in the table needs a case
	// above.
	default: r = rec->lockmetadatablock((ZELO_METADATABLOCKHDR *)data); break;
	}
	ZELOREC::release(rec);
	return r;
}
#else
/* Without the recording side no recording object can be live. */
int recording_call(int, void *, void *)
{
	return deverr::INVALIDRECHANDLE;
}
#endif

} // namespace

// Unlike the camera device's dispatch, this one does not ask zelobase about ids it does not know:
// they end in UNKNOWNMSGID. A null handle is reported before a bad data block, so a message with
// both answers with the handle error.
int32_t zeloproxy::dispatch(ZELOMSG *msg)
{
	if (msg == nullptr)
		return keep(deverr::INVALIDPARAM);
	// The pointer is only compared with null in this function; whether it is live is for ZELOWAIT
	// and ZELOREC to say.
	void *handle = (void *)msg->extra;
	switch (msg->id) {
	case 0x24F2:
		if (handle == nullptr)
			return keep(deverr::INVALIDWAITHANDLE);
		return keep(wait_close((ZELOWAIT *)handle));
	case 0x24F3:
		if (handle == nullptr)
			return keep(deverr::INVALIDWAITHANDLE);
		// The start record needs at least 16 bytes. The event mask and timeout are read from it,
		// and the events that happened are written back into it.
		if (msg->data == nullptr || msg->bytes <= 15)
			return keep(deverr::INVALIDPARAM);
		return keep(wait_start((ZELOWAIT *)handle, (ZELOWAIT_START *)msg->data));
	case 0x24F4:
		if (handle == nullptr)
			return keep(deverr::INVALIDWAITHANDLE);
		return keep(wait_abort((ZELOWAIT *)handle));
	default:
		break;
	}
	// The table ends with id 0, so a message with id 0 matches no row.
	for (const recmsgrow *row = g_recmsgrows; row->id != 0; row++) {
		if (row->id != msg->id)
			continue;
		// The error for a null handle comes from the row, so recording messages can differ in it.
		if (handle == nullptr)
			return keep(row->nullhandle);
		// bound is the largest size that is still too small: with a bound of 15 a block of 16
		// bytes passes. A negative bound demands no block, and data may then reach recording_call
		// as null.
		if (row->bound >= 0 && (msg->data == nullptr || msg->bytes <= row->bound))
			return keep(deverr::INVALIDPARAM);
		return keep(recording_call(msg->id, handle, msg->data));
	}
	return keep(deverr::UNKNOWNMSGID);
}

int zeloproxy::wait_start(ZELOWAIT *hwait, ZELOWAIT_START *rec)
{
	zelobase *device = nullptr;
	/* The handle stays allocated until this call gives it back. */
	if (!ZELOWAIT::acquire(hwait, device))
		return deverr::INVALIDWAITHANDLE;
	int r;
	// A closed device is answered like a dead handle. There is no early return, because the handle
	// still has to be released.
	if (!device->is_opened(0)) {
		r = deverr::INVALIDWAITHANDLE;
	} else {
		// A local copy carries the mask in and the events out: the eventmask of the record stays
		// as asked, and eventhappened is written only when the wait succeeded.
		uint32_t events = (uint32_t)rec->eventmask;
		r = device->wait(&events, rec->timeout, hwait->get_habort());
		if (r >= 0)
			rec->eventhappened = (int32_t)events;
	}
	ZELOWAIT::release(hwait);
	return r;
}

// No acquire is needed here: the static close takes the handle itself, and its false becomes the
// handle error.
int zeloproxy::wait_close(ZELOWAIT *hwait)
{
	return ZELOWAIT::close(hwait) ? 1 : deverr::INVALIDWAITHANDLE;
}

int zeloproxy::wait_abort(ZELOWAIT *hwait)
{
	return ZELOWAIT::abort(hwait) ? 1 : deverr::INVALIDWAITHANDLE;
}

/* Device operations: the proxy serves no camera. */


int zeloproxy::on_open(const char *, int)
{
	// The refusing overrides below give this same answer. They leave reference and pointer
	// arguments untouched, so a caller must test the result before it reads an output.
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::on_close(int, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::usermemory(int, void *, void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::allocframe(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::attachbuffer(void **, int, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::freeframe()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::buf_release(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::releasebuffer()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::precapture(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::capture()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::_captureex(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::captureex(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::cap_start(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::cap_bufrecord()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::idle()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::wait(uint32_t *, int, void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::firetrigger(int, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::lockdata(void **, int32_t *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::lockbits(char **, int32_t *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::unlockdata()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::unlockbits()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::query_propertyvalue(int, int, double &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::set_propertyvalue(int, int, double, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::get_propertyvalue(int, int, double &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setget_propertyvalue(int, int, double &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::propertyattr(int, ZELOPROP_ATTR *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::propertyvaluetext(int, void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::propertyname(int, void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getnextpropertyid(int, int, int32_t &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::queryparamcount(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::queryparamid(int32_t *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvaluemap(int, int32_t &, const void *&, int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::refreshbackfocusposini()
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata(ZELODATA_HDR *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata(ZELODATA_HDR *, int)
{
	return deverr::NOTIMPLEMENT;
}

// A caller that tests for an open device first, as wait_start does, gets no further.
bool zeloproxy::is_opened(int)
{
	return false;
}

bool zeloproxy::is_busy()
{
	return false;
}

// The refusal, not a status of 0, tells the caller that there is no camera state to report.
int zeloproxy::getvalue_status(int32_t &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::set_harmonious_parameters(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

// With no return value to refuse through, this and set_relation drop their pointer; nothing is
// stored.
void zeloproxy::set_xml(void *)
{
}

void zeloproxy::set_relation(zelobase *)
{
}

int zeloproxy::getstring(int, char *, int)
{
	return deverr::NOTIMPLEMENT;
}

// The four capability calls return the value itself and have no separate output, so 0 stands for
// no capability. A negative error code would look like set bits.
int zeloproxy::getvalue_capability_functions()
{
	return 0;
}

int zeloproxy::getvalue_capability_datatype()
{
	return 0;
}

int zeloproxy::getvalue_capability_bitstype()
{
	return 0;
}

int zeloproxy::getvalue_capability_event()
{
	return 0;
}

int zeloproxy::setvalue_bitstype(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setvalue_datatype(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_bitstype(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_datatype(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::queryupdate(uint32_t &, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setvalue_triggermode(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_triggermode(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_framecount(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_dataframebytes(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setvalue_lutbitsinputrange(int, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setvalue_lutbitsoutputrange(uint8_t, uint8_t)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_transferinfo(int32_t &, int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_transferinfo(ZELOCAP_TRANSFERINFO *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_framereadouttime(double &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_scanspeed(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::setvalue_scanspeed(int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::getvalue_scanspeedmax(int32_t &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::get_subarrayinq(int, int, int &, int &, int &, int &, int &, int &)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::get_gatingattr(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::set_gatingvalue(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::get_gatingvalue(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::set_ipaddr(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::get_ipaddr(void *)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_region(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_lut(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_directcomm(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_directio(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_directio(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_auxdata(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_ipaddrv4(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_ipaddrv4(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_directgrab(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_directgrab(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_directcommode(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_directcommode(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devgetdata_directgenicam(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

int zeloproxy::devsetdata_directgenicam(void *, int)
{
	return deverr::NOTIMPLEMENT;
}

// Succeeds instead of refusing: there are no properties to refresh.
int zeloproxy::update_properties(int)
{
	return 1;
}
