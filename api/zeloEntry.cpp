/*
 * Exported entry functions and the current interface: each function packs its
 * arguments into a ZELOMSG and answers the ZELOERR code unchanged.
 *
 * The process-wide objects of the library are defined here, in this order, so
 * that their construction follows the library's load order: the manager, the
 * last-error store, the call log's sink and then the load hook, which needs
 * the other three (and, being destroyed first, flushes the log before they go).
 */
#include "zeloEntry.h"

#include <string.h>

#include "cboundary.h"
#include "manager.h"
#include "lnxzelomanager.h"
#include "portablelnx.h"
#include "qMisc.h"
#include "troubleshoot.h"
#include "zeloerrhandler.h"
#include "zelolog.h"

// Both pointers start as null by constant initialisation, before any constructor runs, so an entry
// object that registers itself during its own construction is not overwritten afterwards.
zeloentry *theEntry = nullptr;
std::atomic<void *> g_hzeloproxy{ nullptr };

lnxzelomanager a_manager;
zeloerrhandler theErrorHandler;
i_zelolog_impl aZelologImpl;

namespace {

/* The load and unload hooks run between the manager and the stores. */
class loadhook
{
public:
	loadhook()
	{
		qMisc::getstarttickcount();
		theErrorHandler.on_load();
		zelolog_initialize();
	}
	~loadhook()
	{
		// The flag is static and not a member, so it still holds if the destructor is entered a
		// second time, and the log is flushed and finalised once.
		static int done = 0;
		if (done)
			return;
		done = 1;
		// The flush has to come first, while the log has not yet been finalised.
		zelolog_flush();
		zelolog_finalize();
	}
};

loadhook my_load;

} /* namespace */

/* theEntry may only be missing while static objects are torn down. */
static int32_t call_entry(void *handle, ZELOMSG *msg)
{
	// The pointer is read once into a local, so the null check and the call below use the same
	// object even if theEntry changes in between.
	zeloentry *entry = theEntry;
	if (!entry)
		return ZELOERR_UNLOADED;
	return cboundary_call<int32_t>("libzeloapi", ZELOERR_NOMEMORY, ZELOERR_UNKNOWN,
				       [&] { return (int32_t)entry->zeloproc(handle, msg); });
}

extern "C" {

ZELO_EXPORT int32_t zelo213entry(void *handle, ZELOMSG *msg)
{
	// Folds the code into a BOOL: a negative code gives 0, while 0 and positive codes give 1. The
	// code itself is lost here, so a caller that needs it has to ask for the last error.
	return call_entry(handle, msg) < 0 ? 0 : 1;
}

ZELO_EXPORT int32_t zelo220entry(void *handle, ZELOMSG *msg)
{
	// Hands the code through unfolded, which is why zelo_getlasterror uses this entry and not
	// zelo213entry.
	return call_entry(handle, msg);
}

ZELO_EXPORT int32_t zelo40entry(void *handle, ZELOMSG *msg)
{
	return call_entry(handle, msg);
}

} /* extern "C" */

namespace {

// The message lives on this function's stack, so it is valid only until the entry returns. With
// the defaults it is a bare command: no parameter, no data, 0 bytes.
ZELOERR send40(void *handle, int32_t id, int32_t param = 0, void *data = nullptr,
	       int32_t bytes = 0, intptr_t extra = 0)
{
	ZELOMSG msg;
	msg.id = id;
	msg.param = param;
	msg.data = data;
	msg.bytes = bytes;
	msg.extra = extra;
	return zelo40entry(handle, &msg);
}

/* The record rule: the caller's size word is the byte count; a null record sends nothing. */
template<typename T>
ZELOERR send_record(void *handle, int32_t id, T *record, intptr_t extra = 0)
{
	// The message is sent even without a record, with null data and 0 bytes, so that the refusal
	// comes from the entry like that of any other call.
	if (!record)
		return send40(handle, id, 0, nullptr, 0, extra);
	// Reads the first four bytes of the record as its size. Any type passed here must therefore
	// begin with an int32_t byte count, and the caller must have filled it in before the call.
	return send40(handle, id, 0, record, *reinterpret_cast<const int32_t *>(record), extra);
}

/* Wait records of size 0 are sent with the size this build gives them. */
template<typename T>
int32_t wait_record_bytes(const T *record)
{
	// A size word of 0 yields sizeof(T), while a word of 16 stays 16. Only the message's byte
	// count is adjusted; the caller's record keeps its 0.
	int32_t size = *reinterpret_cast<const int32_t *>(record);
	return size == 0 ? static_cast<int32_t>(sizeof(T)) : size;
}

// The atomic is loaded anew for each message, so a proxy set by a later initialise is used from
// the next call on.
void *proxy()
{
	return g_hzeloproxy;
}

// The proxy takes the place of the device handle, so the recording handle has to travel in extra.
ZELOERR send_rec(int32_t id, HZELOREC hrec)
{
	return send40(proxy(), id, 0, nullptr, 0, reinterpret_cast<intptr_t>(hrec));
}

// Same route for calls with a record: its size word becomes the byte count, and a null record is
// sent as none.
template<typename T>
ZELOERR send_rec(int32_t id, HZELOREC hrec, T *param)
{
	return send_record(proxy(), id, param, reinterpret_cast<intptr_t>(hrec));
}

} /* namespace */

// Zeroing first gives a defined value to any member or padding not set below. The text pointer is
// stored, not copied, so the caller's buffer must outlive the query.
_ZELOPARAM_PROPERTYNAME make_name_query(int32_t iProp, char *text, int32_t textbytes)
{
	_ZELOPARAM_PROPERTYNAME query;
	memset(&query, 0, sizeof(query));
	query.iProp = iProp;
	query.text = text;
	query.textbytes = textbytes;
	return query;
}

// Reads the record without a check: param must be non-null and long enough for its members, which
// both callers test first. pValue points into that record, so the record must stay alive until the
// message has been answered.
_ZELOPARAM_PROPERTYVALUETEXT make_valuetext_query(ZELOPROP_VALUETEXT *param)
{
	_ZELOPARAM_PROPERTYVALUETEXT query;
	memset(&query, 0, sizeof(query));
	query.iProp = param->iProp;
	query.pValue = &param->value;
	query.valuebytes = sizeof(double);
	query.text = param->text;
	query.textbytes = param->textbytes;
	return query;
}

extern "C" {

// There is no device yet, so the handle is null, as it is for the uninitialise and the open.
ZELO_EXPORT ZELOERR zeloapi_init(ZELOAPI_INIT *param)
{
	return send_record(nullptr, ZELOMSG_ID_ZELOAPI_INIT, param);
}

ZELO_EXPORT ZELOERR zeloapi_uninit(void)
{
	return send40(nullptr, ZELOMSG_ID_ZELOAPI_UNINIT);
}

ZELO_EXPORT ZELOERR zelodev_open(ZELODEV_OPEN *param)
{
	// Without a record there is no size word to read and no handle to run the workaround on, so
	// the call ends with the entry's answer.
	if (!param)
		return send40(nullptr, ZELOMSG_ID_ZELODEV_OPEN);
	ZELOERR err = send_record(nullptr, ZELOMSG_ID_ZELODEV_OPEN, param);
	// A failed open must not reach the workaround, which would send its messages to a handle that
	// was not given out.
	if (err < 0)
		return err;
	/* The manager wrote the handle only when the record could hold it. */
	if (param->size >= static_cast<int32_t>(sizeof(ZELODEV_OPEN)))
		troubleshoot_on_open(param->hzelo);
	// The answer is still the open's own code; troubleshoot_on_open returns nothing that could
	// replace it.
	return err;
}

ZELO_EXPORT ZELOERR zelodev_close(HZELO h)
{
	return send40(h, ZELOMSG_ID_ZELODEV_CLOSE);
}

ZELO_EXPORT ZELOERR zelodev_showpanel(HZELO h, int32_t option)
{
	return send40(h, ZELOMSG_ID_ZELODEV_SHOWPANEL, option);
}

ZELO_EXPORT ZELOERR zelodev_getcapability(HZELO h, ZELODEV_CAPABILITY *param)
{
	return send_record(h, ZELOMSG_ID_ZELODEV_GETCAPABILITY, param);
}

ZELO_EXPORT ZELOERR zelodev_getstring(HZELO h, ZELODEV_STRING *param)
{
	return send_record(h, ZELOMSG_ID_ZELODEV_GETSTRING, param);
}

ZELO_EXPORT ZELOERR zelodev_setdata(HZELO h, ZELODATA_HDR *param)
{
	// The caller's size word, not sizeof(ZELODATA_HDR), becomes the byte count, so a block that is
	// larger than its header must state its whole length there.
	return send_record(h, ZELOMSG_ID_ZELODEV_SETDATA, param);
}

ZELO_EXPORT ZELOERR zelodev_getdata(HZELO h, ZELODATA_HDR *param)
{
	return send_record(h, ZELOMSG_ID_ZELODEV_GETDATA, param);
}

ZELO_EXPORT ZELOERR zeloprop_getattr(HZELO h, ZELOPROP_ATTR *param)
{
	return send_record(h, ZELOMSG_ID_ZELOPROP_GETATTR, param);
}

ZELO_EXPORT ZELOERR zeloprop_getvalue(HZELO h, int32_t iProp, double *pValue)
{
	// The byte count is that of a double whatever pValue is; a null pointer is passed on
	// unchecked.
	return send40(h, ZELOMSG_ID_ZELOPROP_GETVALUE, iProp, pValue, sizeof(double));
}

ZELO_EXPORT ZELOERR zeloprop_setvalue(HZELO h, int32_t iProp, double fValue)
{
	// The address is that of the by-value parameter, which is gone once this function returns, so
	// the value has to be used during the call.
	return send40(h, ZELOMSG_ID_ZELOPROP_SETVALUE, iProp, &fValue, sizeof(double));
}

ZELO_EXPORT ZELOERR zeloprop_setgetvalue(HZELO h, int32_t iProp, double *pValue, int32_t option)
{
	// The property id already occupies param, so the option travels in extra. The one pointer
	// serves both directions: it carries the wanted value in and has room for the answer.
	return send40(h, ZELOMSG_ID_ZELOPROP_SETGETVALUE, iProp, pValue, sizeof(double), option);
}

ZELO_EXPORT ZELOERR zeloprop_queryvalue(HZELO h, int32_t iProp, double *pValue, int32_t option)
{
	return send40(h, ZELOMSG_ID_ZELOPROP_QUERYVALUE, iProp, pValue, sizeof(double), option);
}

ZELO_EXPORT ZELOERR zeloprop_getnextid(HZELO h, int32_t *pProp, int32_t option)
{
	// The current id is sent twice: by value in param and as the variable that data points to.
	// With *pProp at 5, param is 5; with a null pProp, param is 0 and data is null.
	return send40(h, ZELOMSG_ID_ZELOPROP_GETNEXTID, pProp ? *pProp : 0, pProp, sizeof(int32_t), option);
}

ZELO_EXPORT ZELOERR zeloprop_getname(HZELO h, int32_t iProp, char *text, int32_t textbytes)
{
	_ZELOPARAM_PROPERTYNAME query = make_name_query(iProp, text, textbytes);
	ZELOERR err = send40(h, ZELOMSG_ID_ZELOPROP_GETNAME, 0, &query, sizeof(query));
	// Positive codes are flattened to 1, so 12 becomes 1, while 0 and negative codes pass
	// unchanged.
	return err > 1 ? 1 : err;
}

ZELO_EXPORT ZELOERR zeloprop_getvaluetext(HZELO h, ZELOPROP_VALUETEXT *param)
{
	/* The query is built from the record's members: a record too short to
	 * hold them all is sent as none, and refused like a missing one. */
	if (!param || param->size < static_cast<int32_t>(sizeof(ZELOPROP_VALUETEXT)))
		return send40(h, ZELOMSG_ID_ZELOPROP_GETVALUETEXT);
	// From here on the record is known to hold the members that the query points to and copies.
	_ZELOPARAM_PROPERTYVALUETEXT query = make_valuetext_query(param);
	return send40(h, ZELOMSG_ID_ZELOPROP_GETVALUETEXT, 0, &query, sizeof(query));
}

ZELO_EXPORT ZELOERR zelobuf_alloc(HZELO h, int32_t framecount)
{
	return send40(h, ZELOMSG_ID_ZELOBUF_ALLOC, framecount);
}

ZELO_EXPORT ZELOERR zelobuf_attach(HZELO h, ZELOBUF_ATTACH *param)
{
	return send_record(h, ZELOMSG_ID_ZELOBUF_ATTACH, param);
}

ZELO_EXPORT ZELOERR zelobuf_release(HZELO h, int32_t option)
{
	return send40(h, ZELOMSG_ID_ZELOBUF_RELEASE, option);
}

ZELO_EXPORT ZELOERR zelobuf_lockphysical(HZELO h, void *buffer, intptr_t second)
{
	// A byte count of 0 goes with a non-null buffer here, so the message does not tell the
	// buffer's length; the second argument rides in extra.
	return send40(h, ZELOMSG_ID_ZELOBUF_LOCKPHYSICAL, 0, buffer, 0, second);
}

ZELO_EXPORT ZELOERR zelobuf_unlockphysical(HZELO h, void *buffer, intptr_t second)
{
	return send40(h, ZELOMSG_ID_ZELOBUF_UNLOCKPHYSICAL, 0, buffer, 0, second);
}

ZELO_EXPORT ZELOERR zelobuf_setlut(HZELO h, void *param)
{
	// The cast gives send_record a type to read the size word through. The block behind the void
	// pointer must therefore start with an int32_t byte count like the typed records.
	return send_record(h, ZELOMSG_ID_ZELOBUF_SETLUT, static_cast<int32_t *>(param));
}

ZELO_EXPORT ZELOERR zelobuf_lockframe(HZELO h, ZELOBUF_FRAME *param)
{
	return send_record(h, ZELOMSG_ID_ZELOBUF_LOCKFRAME, param);
}

ZELO_EXPORT ZELOERR zelobuf_getdata(HZELO h, ZELOBUF_FRAME *param)
{
	// A second name for the same call: the message id is that of the lock, so the receiver cannot
	// tell the two apart.
	return zelobuf_lockframe(h, param);
}

ZELO_EXPORT ZELOERR zelobuf_copyframe(HZELO h, ZELOBUF_FRAME *param)
{
	return send_record(h, ZELOMSG_ID_ZELOBUF_COPYFRAME, param);
}

ZELO_EXPORT ZELOERR zelobuf_copydata(HZELO h, ZELOBUF_FRAME *param)
{
	// Likewise an alias, sending the copy-frame message.
	return zelobuf_copyframe(h, param);
}

ZELO_EXPORT ZELOERR zelobuf_copymetadata(HZELO h, ZELO_METADATAHDR *param)
{
	return send_record(h, ZELOMSG_ID_ZELOBUF_COPYMETADATA, param);
}

ZELO_EXPORT ZELOERR zelocap_status(HZELO h, int32_t *pStatus)
{
	return send40(h, ZELOMSG_ID_ZELOCAP_STATUS, 0, pStatus, sizeof(int32_t));
}

ZELO_EXPORT ZELOERR zelocap_start(HZELO h, int32_t mode)
{
	return send40(h, ZELOMSG_ID_ZELOCAP_START, mode);
}

ZELO_EXPORT ZELOERR zelocap_stop(HZELO h)
{
	return send40(h, ZELOMSG_ID_ZELOCAP_STOP);
}

ZELO_EXPORT ZELOERR zelocap_firetrigger(HZELO h, int32_t option)
{
	return send40(h, ZELOMSG_ID_ZELOCAP_FIRETRIGGER, option);
}

ZELO_EXPORT ZELOERR zelocap_record(HZELO h, HZELOREC hrec)
{
	// This one is addressed to the device, with the recording handle in extra, whereas the zelorec
	// calls address the proxy.
	return send40(h, ZELOMSG_ID_ZELOCAP_RECORD, 0, nullptr, 0, reinterpret_cast<intptr_t>(hrec));
}

ZELO_EXPORT ZELOERR zelocap_transferinfo(HZELO h, ZELOCAP_TRANSFERINFO *param)
{
	return send_record(h, ZELOMSG_ID_ZELOCAP_TRANSFERINFO, param);
}

ZELO_EXPORT ZELOERR zelowait_open(ZELOWAIT_OPEN *param)
{
	// The null check comes first because both the size word and the device handle are read from
	// the record below.
	if (!param)
		return send40(nullptr, ZELOMSG_ID_ZELOWAIT_OPEN);
	// A size word of 0 counts as the full record, so the handle is then read from it as well.
	int32_t bytes = wait_record_bytes(param);
	/* The device handle is the record's last member; a short record has none. */
	HZELO h = bytes >= static_cast<int32_t>(sizeof(ZELOWAIT_OPEN)) ? param->hzelo : nullptr;
	return send40(h, ZELOMSG_ID_ZELOWAIT_OPEN, 0, param, bytes);
}

ZELO_EXPORT ZELOERR zelowait_close(HZELOWAIT hwait)
{
	// A wait handle is not a device handle: the message is addressed to the proxy, and extra says
	// which wait is meant.
	return send40(proxy(), ZELOMSG_ID_ZELOWAIT_CLOSE, 0, nullptr, 0, reinterpret_cast<intptr_t>(hwait));
}

ZELO_EXPORT ZELOERR zelowait_start(HZELOWAIT hwait, ZELOWAIT_START *param)
{
	intptr_t extra = reinterpret_cast<intptr_t>(hwait);
	if (!param)
		return send40(proxy(), ZELOMSG_ID_ZELOWAIT_START, 0, nullptr, 0, extra);
	// As in zelowait_open, a size word of 0 is sent as the full record size, and the record itself
	// is not changed.
	return send40(proxy(), ZELOMSG_ID_ZELOWAIT_START, 0, param, wait_record_bytes(param), extra);
}

ZELO_EXPORT ZELOERR zelowait_abort(HZELOWAIT hwait)
{
	return send40(proxy(), ZELOMSG_ID_ZELOWAIT_ABORT, 0, nullptr, 0, reinterpret_cast<intptr_t>(hwait));
}

ZELO_EXPORT ZELOERR zelorec_close(HZELOREC hrec)
{
	// Close, resume and pause carry no record, so the recording handle in extra is their only
	// argument.
	return send_rec(ZELOMSG_ID_ZELOREC_CLOSE, hrec);
}

ZELO_EXPORT ZELOERR zelorec_resume(HZELOREC hrec)
{
	return send_rec(ZELOMSG_ID_ZELOREC_RESUME, hrec);
}

ZELO_EXPORT ZELOERR zelorec_pause(HZELOREC hrec)
{
	return send_rec(ZELOMSG_ID_ZELOREC_PAUSE, hrec);
}

ZELO_EXPORT ZELOERR zelorec_lockframe(HZELOREC hrec, ZELOREC_FRAME *param)
{
	// The record's size word must be set before the call even though the record is there to be
	// filled, since it becomes the message's byte count.
	return send_rec(ZELOMSG_ID_ZELOREC_LOCKFRAME, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_getdata(HZELOREC hrec, ZELOREC_FRAME *param)
{
	// An alias of the lock, not a separate message.
	return zelorec_lockframe(hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_copyframe(HZELOREC hrec, ZELOREC_FRAME *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_COPYFRAME, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_copydata(HZELOREC hrec, ZELOREC_FRAME *param)
{
	// An alias of the copy, not a separate message.
	return zelorec_copyframe(hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_writeuserdata(HZELOREC hrec, ZELO_USERDATA *param)
{
	// The size word in the user data record is what tells the receiver how many bytes it may read.
	return send_rec(ZELOMSG_ID_ZELOREC_WRITEUSERDATA, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_status(HZELOREC hrec, ZELOREC_STATUS *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_STATUS, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_getuserdata(HZELOREC hrec, ZELO_USERDATA *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_GETUSERDATA, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_copymetadata(HZELOREC hrec, ZELO_METADATAHDR *param)
{
	// Metadata of a recording goes to the proxy under its own message id; zelobuf_copymetadata
	// sends the device a different one for the same record type.
	return send_rec(ZELOMSG_ID_ZELOREC_COPYMETADATA, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_writemetadata(HZELOREC hrec, ZELO_METADATAHDR *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_WRITEMETADATA, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_lockmetadata(HZELOREC hrec, ZELO_METADATAHDR *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_LOCKMETADATA, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_copymetadatablock(HZELOREC hrec, ZELO_METADATABLOCKHDR *param)
{
	// The block variants take another header type under their own message ids, so they cannot be
	// swapped with the single-record calls above.
	return send_rec(ZELOMSG_ID_ZELOREC_COPYMETADATABLOCK, hrec, param);
}

ZELO_EXPORT ZELOERR zelorec_lockmetadatablock(HZELOREC hrec, ZELO_METADATABLOCKHDR *param)
{
	return send_rec(ZELOMSG_ID_ZELOREC_LOCKMETADATABLOCK, hrec, param);
}

} /* extern "C" */
